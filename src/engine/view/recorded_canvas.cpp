/*
 * Turns each drawing call into one Item at the end of items_, tagged with its Op and filling just
 * the fields that Op needs; Replay later switches on the tag and makes the same calls on another
 * canvas. State changes share the list with the shapes, so list order alone decides which pen,
 * brush or clip a shape gets. Coordinates sit in A in argument order, and each recorder must agree
 * slot by slot with its case in Replay. MeasureText is the exception: it answers at once and
 * records nothing.
 */
#include "engine/view/recorded_canvas.h"

namespace tavorin {

// The reference holds only until the next Add, which may move the whole vector, so callers fill
// the item straight away.
RecordedCanvas::Item& RecordedCanvas::Add(Op kind) {
  Item& item = items_.emplace_back();
  item.Kind = kind;
  return item;
}

void RecordedCanvas::SetPen(const Pen& pen) { Add(Op::SetPen).PenState = pen; }
void RecordedCanvas::SetBrush(const Brush& brush) { Add(Op::SetBrush).BrushState = brush; }
void RecordedCanvas::SetFont(const Font& font) {
  // Kept apart from the list because MeasureText needs the current font at once; Clear and
  // Truncate leave it as it is.
  font_ = font;
  Add(Op::SetFont).FontState = font;
}
void RecordedCanvas::SetBackground(bool opaque, Color color) {
  Item& item = Add(Op::SetBackground);
  item.Opaque = opaque;
  item.Background = color;
}

TextExtent RecordedCanvas::MeasureText(std::string_view text) {
  if (measuring_) {
    // This leaves the measuring canvas set to font_.
    measuring_->SetFont(font_);
    return measuring_->MeasureText(text);
  }
  // Without a real canvas: a rough cell, each character about 0.6 em wide.
  const std::int32_t height = font_.Size * 4 / 3 + 2;
  return TextExtent{static_cast<std::int32_t>(text.size()) * height * 6 / 10, height};
}

void RecordedCanvas::Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  Item& item = Add(Op::Line);
  item.A[0] = x1, item.A[1] = y1, item.A[2] = x2, item.A[3] = y2;
}
void RecordedCanvas::Rectangle(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
  Item& item = Add(Op::Rectangle);
  item.A[0] = l, item.A[1] = t, item.A[2] = r, item.A[3] = b;
}
void RecordedCanvas::Ellipse(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
  Item& item = Add(Op::Ellipse);
  item.A[0] = l, item.A[1] = t, item.A[2] = r, item.A[3] = b;
}
void RecordedCanvas::Polygon(std::span<const CanvasPoint> points) {
  // Copies the points, since the caller's span may be gone by the time of the replay.
  Add(Op::Polygon).Points.assign(points.begin(), points.end());
}
void RecordedCanvas::Polyline(std::span<const CanvasPoint> points) {
  Add(Op::Polyline).Points.assign(points.begin(), points.end());
}
void RecordedCanvas::TextOut(std::int32_t x, std::int32_t y, std::string_view text) {
  Item& item = Add(Op::TextOut);
  item.A[0] = x, item.A[1] = y;
  item.Text = text;
}
void RecordedCanvas::TextRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::int32_t x,
                              std::int32_t y, std::string_view text) {
  Item& item = Add(Op::TextRect);
  // A[0] to A[3] hold the rectangle, A[4] and A[5] the text position.
  item.A[0] = l, item.A[1] = t, item.A[2] = r, item.A[3] = b, item.A[4] = x, item.A[5] = y;
  item.Text = text;
}
void RecordedCanvas::SetClipRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
  Item& item = Add(Op::SetClip);
  item.A[0] = l, item.A[1] = t, item.A[2] = r, item.A[3] = b;
}
void RecordedCanvas::ClearClip() { Add(Op::ClearClip); }

void RecordedCanvas::Replay(Canvas& canvas) const {
  // The font has no such default: text recorded before any SetFont takes the one the canvas
  // already has.
  canvas.SetPen(Pen{});
  canvas.SetBrush(Brush{0, FillClear});
  canvas.SetBackground(false, 0);
  for (const Item& i : items_) {
    switch (i.Kind) {
      case Op::SetPen: canvas.SetPen(i.PenState); break;
      case Op::SetBrush: canvas.SetBrush(i.BrushState); break;
      case Op::SetFont: canvas.SetFont(i.FontState); break;
      case Op::SetBackground: canvas.SetBackground(i.Opaque, i.Background); break;
      case Op::Line: canvas.Line(i.A[0], i.A[1], i.A[2], i.A[3]); break;
      case Op::Rectangle: canvas.Rectangle(i.A[0], i.A[1], i.A[2], i.A[3]); break;
      case Op::Ellipse: canvas.Ellipse(i.A[0], i.A[1], i.A[2], i.A[3]); break;
      case Op::Polygon: canvas.Polygon(i.Points); break;
      case Op::Polyline: canvas.Polyline(i.Points); break;
      case Op::TextOut: canvas.TextOut(i.A[0], i.A[1], i.Text); break;
      case Op::TextRect: canvas.TextRect(i.A[0], i.A[1], i.A[2], i.A[3], i.A[4], i.A[5], i.Text); break;
      case Op::SetClip: canvas.SetClipRect(i.A[0], i.A[1], i.A[2], i.A[3]); break;
      case Op::ClearClip: canvas.ClearClip(); break;
    }
  }
  // A clip still set at the end of the list must not cut off what is drawn on the canvas next.
  canvas.ClearClip();
}

}  // namespace tavorin
