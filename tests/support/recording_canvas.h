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
#include "engine/view/recorded_canvas.h"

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

// Built on the recorded canvas: the calls are its list read with the state in
// force at each primitive.
class RecordingCanvas : public RecordedCanvas {
 public:
  RecordingCanvas(std::int32_t width = 800, std::int32_t height = 600) : width_(width), height_(height) {}

  // Default measure: each byte of the text is `Font.Size` pixels wide; the
  // height is twice the font size.
  using MeasureFunction = std::function<TextExtent(const Font&, std::string_view)>;
  void SetMeasure(MeasureFunction f) { measure_ = std::move(f); }

  std::int32_t Width() const override { return width_; }
  std::int32_t Height() const override { return height_; }
  void SetFont(const Font& font) override {
    RecordedCanvas::SetFont(font);
    font_ = font;
  }
  TextExtent MeasureText(std::string_view text) override;

  const std::vector<Call>& Calls() const;
  std::vector<Call> Of(CallKind kind) const;
  std::size_t Count(CallKind kind) const;
  void Clear() {
    RecordedCanvas::Clear();
    readItems_ = static_cast<std::size_t>(-1);
  }
  std::size_t MeasureCount() const { return measures_; }
  // One line per call, for failure messages: "Line 1 2 3 4 pen=ff/1/0".
  std::string Dump() const;

 private:
  std::int32_t width_, height_;
  Font font_;
  MeasureFunction measure_;
  std::size_t measures_ = 0;
  mutable std::vector<Call> calls_;  // Items() read as calls, rebuilt when the list changed
  mutable std::size_t readItems_ = 0;
};

}  // namespace tavorin::test
