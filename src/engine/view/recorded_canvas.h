#pragma once
// RecordedCanvas: a Canvas that draws nothing and keeps every call (state
// changes and primitives) as a list, to be replayed later on a real canvas.
//
// The mouse feedback uses it: a window can paint only when the toolkit asks
// it to, so the mouse handlers draw on a recorded canvas and the canvas widget
// replays the list over a copy of the bitmap in its paint event; clearing the
// list is the "repaint from the bitmap" that erases the previous feedback.
// Text is measured on another canvas (normally the drawing bitmap), since the
// list itself has no fonts.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/view/canvas.h"

namespace tavorin {

class RecordedCanvas : public Canvas {
 public:
  enum class Op : std::uint8_t { SetPen, SetBrush, SetFont, SetBackground, Line, Rectangle, Ellipse, Polygon,
                                 Polyline, TextOut, TextRect, SetClip, ClearClip };
  struct Item {
    Op Kind = Op::Line;
    std::int32_t A[6] = {};
    Pen PenState;
    Brush BrushState;
    Font FontState;
    bool Opaque = false;
    Color Background = 0;
    std::vector<CanvasPoint> Points;
    std::string Text;
  };

  // The canvas whose size this one takes and on which texts are measured
  // (null: no size, texts measured by a fixed rule).
  void SetMeasuringCanvas(Canvas* canvas) { measuring_ = canvas; }

  std::int32_t Width() const override { return measuring_ ? measuring_->Width() : 0; }
  std::int32_t Height() const override { return measuring_ ? measuring_->Height() : 0; }
  void SetPen(const Pen& pen) override;
  void SetBrush(const Brush& brush) override;
  void SetFont(const Font& font) override;
  void SetBackground(bool opaque, Color color) override;
  TextExtent MeasureText(std::string_view text) override;
  void Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override;
  void Rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) override;
  void Ellipse(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) override;
  void Polygon(std::span<const CanvasPoint> points) override;
  void Polyline(std::span<const CanvasPoint> points) override;
  void TextOut(std::int32_t x, std::int32_t y, std::string_view text) override;
  void TextRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, std::int32_t x,
                std::int32_t y, std::string_view text) override;
  void SetClipRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) override;
  void ClearClip() override;

  // Forgets the picture (the next paint shows the bitmap alone).
  void Clear() {
    items_.clear();
    ++clears_;
  }
  // Takes back the calls from `count` on: a mark drawn last goes alone.
  void Truncate(std::size_t count) {
    if (count < items_.size()) items_.resize(count);
  }
  // How many times the picture was forgotten, to tell whether a part drawn
  // earlier is still the one at its place in the list.
  std::uint64_t Clears() const { return clears_; }
  bool Empty() const { return items_.empty(); }
  const std::vector<Item>& Items() const { return items_; }
  // Draws the picture on `canvas`, in order, starting from a copy-mode pen, a
  // clear brush and a transparent background.
  void Replay(Canvas& canvas) const;

 private:
  Item& Add(Op kind);

  Canvas* measuring_ = nullptr;
  Font font_;
  std::vector<Item> items_;
  std::uint64_t clears_ = 0;
};

}  // namespace tavorin
