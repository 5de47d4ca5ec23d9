#include "support/recording_canvas.h"

#include <cstdio>

namespace tavorin::test {

TextExtent RecordingCanvas::MeasureText(std::string_view text) {
  ++measures_;
  if (measure_) return measure_(font_, text);
  return TextExtent{static_cast<std::int32_t>(text.size()) * font_.Size, 2 * font_.Size};
}

Call& RecordingCanvas::Add(CallKind kind) {
  Call& c = calls_.emplace_back();
  c.Kind = kind;
  c.PenState = pen_;
  c.BrushState = brush_;
  c.FontState = font_;
  c.Opaque = opaque_;
  c.Background = background_;
  return c;
}

void RecordingCanvas::Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  Call& c = Add(CallKind::Line);
  c.A[0] = x1, c.A[1] = y1, c.A[2] = x2, c.A[3] = y2;
}
void RecordingCanvas::Rectangle(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
  Call& c = Add(CallKind::Rectangle);
  c.A[0] = l, c.A[1] = t, c.A[2] = r, c.A[3] = b;
}
void RecordingCanvas::Ellipse(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
  Call& c = Add(CallKind::Ellipse);
  c.A[0] = l, c.A[1] = t, c.A[2] = r, c.A[3] = b;
}
void RecordingCanvas::Polygon(std::span<const CanvasPoint> points) {
  Add(CallKind::Polygon).Points.assign(points.begin(), points.end());
}
void RecordingCanvas::Polyline(std::span<const CanvasPoint> points) {
  Add(CallKind::Polyline).Points.assign(points.begin(), points.end());
}
void RecordingCanvas::TextOut(std::int32_t x, std::int32_t y, std::string_view text) {
  Call& c = Add(CallKind::TextOut);
  c.A[0] = x, c.A[1] = y;
  c.Text = text;
}
void RecordingCanvas::TextRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::int32_t x,
                               std::int32_t y, std::string_view text) {
  Call& c = Add(CallKind::TextRect);
  c.A[0] = l, c.A[1] = t, c.A[2] = r, c.A[3] = b, c.A[4] = x, c.A[5] = y;
  c.Text = text;
}
void RecordingCanvas::SetClipRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
  Call& c = Add(CallKind::SetClip);
  c.A[0] = l, c.A[1] = t, c.A[2] = r, c.A[3] = b;
}
void RecordingCanvas::ClearClip() { Add(CallKind::ClearClip); }

std::vector<Call> RecordingCanvas::Of(CallKind kind) const {
  std::vector<Call> out;
  for (const Call& c : calls_)
    if (c.Kind == kind) out.push_back(c);
  return out;
}

std::size_t RecordingCanvas::Count(CallKind kind) const {
  std::size_t n = 0;
  for (const Call& c : calls_) n += c.Kind == kind;
  return n;
}

std::string RecordingCanvas::Dump() const {
  static const char* const kNames[] = {"Line", "Rectangle", "Ellipse", "Polygon", "Polyline",
                                       "TextOut", "TextRect", "SetClip", "ClearClip"};
  std::string out;
  char buf[160];
  for (const Call& c : calls_) {
    std::snprintf(buf, sizeof buf, "%s %d %d %d %d %d %d pen=%06x/%d/%d brush=%06x/%d", kNames[static_cast<int>(c.Kind)],
                  c.A[0], c.A[1], c.A[2], c.A[3], c.A[4], c.A[5], static_cast<unsigned>(c.PenState.PenColor),
                  c.PenState.Width, c.PenState.Style, static_cast<unsigned>(c.BrushState.BrushColor),
                  c.BrushState.Filling);
    out += buf;
    for (const CanvasPoint& p : c.Points) out += " (" + std::to_string(p.X) + "," + std::to_string(p.Y) + ")";
    if (!c.Text.empty()) out += " \"" + c.Text + "\"";
    out += '\n';
  }
  return out;
}

}  // namespace tavorin::test
