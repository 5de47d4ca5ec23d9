#pragma once
// NullCanvas: a Canvas that paints nothing, for timing what the program does
// around the painter. Text is measured by a fixed rule (0.6 em per byte, 1.5 em
// high) unless a derived canvas measures it otherwise.

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/view/canvas.h"

namespace tavorin::bench {

class NullCanvas : public Canvas {
 public:
  NullCanvas(std::int32_t width, std::int32_t height) : width_(width), height_(height) {}
  std::int32_t Width() const override { return width_; }
  std::int32_t Height() const override { return height_; }
  void SetPen(const Pen&) override {}
  void SetBrush(const Brush&) override {}
  void SetFont(const Font& f) override { size_ = f.Size; }
  void SetBackground(bool, Color) override {}
  TextExtent MeasureText(std::string_view t) override {
    return TextExtent{static_cast<std::int32_t>(t.size()) * size_ * 6 / 10, size_ * 3 / 2};
  }
  void Line(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
  void Rectangle(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
  void Ellipse(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
  void Polygon(std::span<const CanvasPoint>) override {}
  void Polyline(std::span<const CanvasPoint>) override {}
  void TextOut(std::int32_t, std::int32_t, std::string_view) override {}
  void TextRect(std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                std::string_view) override {}
  void SetClipRect(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
  void ClearClip() override {}

 private:
  std::int32_t width_, height_;
  std::int32_t size_ = 10;
};

}  // namespace tavorin::bench
