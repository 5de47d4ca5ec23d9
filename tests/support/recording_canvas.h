#pragma once
// RecordingCanvas: a Canvas that draws nothing and remembers every primitive
// together with the pen, brush, font and background in force at that moment,
// so tests can check drawing geometry exactly. Text measuring is a simple
// fixed rule (or one the test supplies), independent of installed fonts.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/view/canvas.h"

namespace tavorin::test {

enum class CallKind { Line, Rectangle, Ellipse, Polygon, Polyline, TextOut, TextRect, SetClip, ClearClip };

struct Call {
  CallKind Kind = CallKind::Line;
  // Line: x1 y1 x2 y2; Rectangle, Ellipse, SetClip: l t r b; TextOut: x y;
  // TextRect: l t r b x y.
  std::int32_t A[6] = {};
  std::vector<CanvasPoint> Points;  // Polygon, Polyline
  std::string Text;                 // TextOut, TextRect
  Pen PenState;
  Brush BrushState;
  Font FontState;
  bool Opaque = false;
  Color Background = 0;
};

class RecordingCanvas : public Canvas {
 public:
  RecordingCanvas(std::int32_t width = 800, std::int32_t height = 600) : width_(width), height_(height) {}

  // Default measure: each byte of the text is `Font.Size` pixels wide; the
  // height is twice the font size.
  using MeasureFunction = std::function<TextExtent(const Font&, std::string_view)>;
  void SetMeasure(MeasureFunction f) { measure_ = std::move(f); }

  std::int32_t Width() const override { return width_; }
  std::int32_t Height() const override { return height_; }
  void SetPen(const Pen& pen) override { pen_ = pen; }
  void SetBrush(const Brush& brush) override { brush_ = brush; }
  void SetFont(const Font& font) override { font_ = font; }
  void SetBackground(bool opaque, Color color) override {
    opaque_ = opaque;
    background_ = color;
  }
  TextExtent MeasureText(std::string_view text) override;

  void Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) override;
  void Rectangle(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) override;
  void Ellipse(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) override;
  void Polygon(std::span<const CanvasPoint> points) override;
  void Polyline(std::span<const CanvasPoint> points) override;
  void TextOut(std::int32_t x, std::int32_t y, std::string_view text) override;
  void TextRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::int32_t x, std::int32_t y,
                std::string_view text) override;
  void SetClipRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) override;
  void ClearClip() override;

  const std::vector<Call>& Calls() const { return calls_; }
  std::vector<Call> Of(CallKind kind) const;
  std::size_t Count(CallKind kind) const;
  void Clear() { calls_.clear(); }
  std::size_t MeasureCount() const { return measures_; }
  // One line per call, for failure messages: "Line 1 2 3 4 pen=ff/1/0".
  std::string Dump() const;

 private:
  Call& Add(CallKind kind);

  std::int32_t width_, height_;
  Pen pen_;
  Brush brush_;
  Font font_;
  bool opaque_ = false;
  Color background_ = 0;
  MeasureFunction measure_;
  std::size_t measures_ = 0;
  std::vector<Call> calls_;
};

}  // namespace tavorin::test
