/*
 * Turns the recorded list of drawing operations into calls that tests can compare, each with the
 * pen, brush, font and background then in force. Calls() replays the list and keeps the result
 * until the list's length changes; the filter, the counter and the text dump all read through it.
 * Text measuring uses the test's own function if there is one, and counts its uses.
 */
#include "support/recording_canvas.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace tavorin::test {

TextExtent RecordingCanvas::MeasureText(std::string_view text) {
  ++measures_;
  if (measure_) return measure_(font_, text);
  return TextExtent{static_cast<std::int32_t>(text.size()) * font_.Size, 2 * font_.Size};
}

const std::vector<Call>& RecordingCanvas::Calls() const {
  const std::vector<Item>& items = Items();
  // Only the length is compared, so Clear() sets the mark to the largest size; a new list as long
  // as the old one would otherwise return stale calls.
  if (readItems_ == items.size()) return calls_;
  calls_.clear();
  Call state;
  for (const Item& i : items) {
    switch (i.Kind) {
      case Op::SetPen: state.PenState = i.PenState; break;
      case Op::SetBrush: state.BrushState = i.BrushState; break;
      case Op::SetFont: state.FontState = i.FontState; break;
      case Op::SetBackground:
        state.Opaque = i.Opaque;
        state.Background = i.Background;
        break;
      default: {
        Call& c = calls_.emplace_back(state);
        // Works only while CallKind lists its values in the order Op has from Line on.
        c.Kind = static_cast<CallKind>(static_cast<int>(i.Kind) - static_cast<int>(Op::Line));
        std::copy(std::begin(i.A), std::end(i.A), c.A);
        c.Points = i.Points;
        c.Text = i.Text;
      }
    }
  }
  readItems_ = items.size();
  return calls_;
}

std::vector<Call> RecordingCanvas::Of(CallKind kind) const {
  std::vector<Call> out;
  for (const Call& c : Calls())
    if (c.Kind == kind) out.push_back(c);
  return out;
}

std::size_t RecordingCanvas::Count(CallKind kind) const {
  std::size_t n = 0;
  for (const Call& c : Calls()) n += c.Kind == kind;
  return n;
}

std::string RecordingCanvas::Dump() const {
  // Indexed by CallKind, so the order must match.
  static const char* const kNames[] = {"Line", "Rectangle", "Ellipse", "Polygon", "Polyline",
                                       "TextOut", "TextRect", "SetClip", "ClearClip"};
  std::string out;
  char buf[160];
  for (const Call& c : Calls()) {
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
