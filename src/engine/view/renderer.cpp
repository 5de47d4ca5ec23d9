#include "engine/view/renderer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>
#include <numbers>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/model/cores.h"
#include "engine/model/drawing.h"
#include "engine/model/measure.h"
#include "engine/model/numbers.h"

namespace tavorin {

namespace {

constexpr std::int32_t kGripHalf = 2;
// A text whose box is this many times taller than the canvas is not written:
// the canvas would show a fragment of one glyph, and font engines fail at such sizes.
constexpr std::int64_t kMaxTextToCanvas = 32;

std::int32_t Clamp32(std::int64_t v) {
  constexpr std::int64_t kLimit = 2147483520;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -kLimit, kLimit));
}

// True when the box (inclusive pixel bounds) grown by `margin` misses the canvas.
bool Outside(const DrawContext& c, std::int64_t minX, std::int64_t minY, std::int64_t maxX, std::int64_t maxY,
             std::int64_t margin) {
  return maxX + margin < 0 || maxY + margin < std::max(0, c.Top) || minX - margin >= c.Width ||
         minY - margin >= std::min(c.Height, c.Bottom);
}

void UsePen(Canvas& canvas, Color color, std::int32_t width = 1, std::uint8_t style = StyleSolid) {
  canvas.SetPen(Pen{color, width, style, PenMode::Copy});
}
void UseBrush(Canvas& canvas, Color color, std::uint8_t filling) { canvas.SetBrush(Brush{color, filling}); }
void Transparent(Canvas& canvas) { canvas.SetBackground(false, 0); }

// A grip: the 4 x 4 square around a defining point, in the current pen and brush.
void Grip(Canvas& canvas, const DrawContext& c, std::int32_t x, std::int32_t y) {
  if (Outside(c, x, y, x, y, kGripHalf + 1)) return;
  canvas.Rectangle(x - kGripHalf, y - kGripHalf, x + kGripHalf, y + kGripHalf);
}

bool LineOutside(const DrawContext& c, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
                 std::int64_t margin) {
  return Outside(c, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), margin);
}

void FillCircleCache(TCadCircle& circle, const CanvasMapping& m) {
  FillCanvasCache(circle, m);
  circle.CanvasRadius = std::max<std::int32_t>(1, circle.CanvasRadius);
}

struct Bounds {
  std::int64_t MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
};
Bounds BoundsOf(const std::vector<CanvasPoint>& points) {
  if (points.empty()) return Bounds{};
  // In the points' own width, which the compiler turns into a few wide
  // minimum and maximum steps: a redraw takes the bounds of every polygon.
  std::int32_t minX = points[0].X, maxX = points[0].X, minY = points[0].Y, maxY = points[0].Y;
  for (const CanvasPoint& p : points) {
    minX = std::min(minX, p.X);
    maxX = std::max(maxX, p.X);
    minY = std::min(minY, p.Y);
    maxY = std::max(maxY, p.Y);
  }
  return Bounds{minX, minY, maxX, maxY};
}
Bounds BoundsOfCorners(const std::int32_t corners[10]) {
  Bounds b{corners[0], corners[1], corners[0], corners[1]};
  for (int k = 1; k < 4; ++k) {
    b.MinX = std::min<std::int64_t>(b.MinX, corners[2 * k]);
    b.MaxX = std::max<std::int64_t>(b.MaxX, corners[2 * k]);
    b.MinY = std::min<std::int64_t>(b.MinY, corners[2 * k + 1]);
    b.MaxY = std::max<std::int64_t>(b.MaxY, corners[2 * k + 1]);
  }
  return b;
}

// True when a circle's outline lies wholly outside the canvas: its box misses
// the canvas, or the whole canvas lies inside the ring's inner edge.
bool CircleOutlineOutside(const DrawContext& c, std::int64_t cx, std::int64_t cy, std::int64_t r, std::int64_t margin) {
  if (Outside(c, cx - r, cy - r, cx + r, cy + r, margin)) return true;
  const double inner = static_cast<double>(r - margin);
  if (inner <= 0) return false;
  const double fx = std::max(std::fabs(static_cast<double>(cx)), std::fabs(static_cast<double>(cx - c.Width)));
  const double fy = std::max(std::fabs(static_cast<double>(cy)), std::fabs(static_cast<double>(cy - c.Height)));
  return fx * fx + fy * fy < inner * inner;
}

// ---- Text box ------------------------------------------------------------------------

// Corners P0..P3 and the centre of a text box whose anchor is at canvas (f, g),
// for a text of d x e pixels at angle `angle` (degrees, already in [0, 360)).
void ComputeTextBox(double angle, std::int32_t f, std::int32_t g, std::int32_t d, std::int32_t e,
                    std::int32_t out[10]) {
  // Bearing of the baseline, degrees clockwise from screen up.
  double bearing = 0;
  if (angle >= 0 && angle <= 90) bearing = 90 - angle;
  else if (angle > 90 && angle <= 360) bearing = 450 - angle;
  double ux, uy, vx, vy;
  if (bearing == 90) {  // level text, the common case: exact and without trigonometry
    ux = 1, uy = 0, vx = 0, vy = 1;
  } else if (bearing == 0) {
    ux = 0, uy = -1, vx = 1, vy = 0;
  } else if (bearing == 270) {
    ux = -1, uy = 0, vx = 0, vy = -1;
  } else if (bearing == 180) {
    ux = 0, uy = 1, vx = -1, vy = 0;
  } else {
    const double b = bearing * std::numbers::pi / 180;
    ux = std::sin(b), uy = -std::cos(b);
    vx = std::sin(b + std::numbers::pi / 2), vy = -std::cos(b + std::numbers::pi / 2);
  }
  const double x0 = f, y0 = g;
  const std::int32_t x1 = RoundToPixel(x0 + d * ux), y1 = RoundToPixel(y0 + d * uy);
  const std::int32_t x2 = RoundToPixel(x1 + e * vx), y2 = RoundToPixel(y1 + e * vy);
  const std::int32_t x3 = RoundToPixel(x0 + e * vx), y3 = RoundToPixel(y0 + e * vy);
  const std::int64_t up = e;
  out[0] = f;
  out[1] = Clamp32(std::int64_t{g} - up);
  out[2] = x1;
  out[3] = Clamp32(std::int64_t{y1} - up);
  out[4] = x2;
  out[5] = Clamp32(std::int64_t{y2} - up);
  out[6] = x3;
  out[7] = Clamp32(std::int64_t{y3} - up);
  out[8] = RoundToPixel((static_cast<double>(out[0]) + out[4]) / 2);
  out[9] = RoundToPixel((static_cast<double>(out[3]) + out[7]) / 2);
}

void StoreWorldCorners(TCadText& t, const CanvasMapping& m) {
  for (int k = 0; k < 4; ++k) {
    t.Corners[2 * k] = m.CanvasToWorldX(t.CanvasCorners[2 * k]);
    t.Corners[2 * k + 1] = m.CanvasToWorldY(t.CanvasCorners[2 * k + 1]);
  }
  t.Corners[8] = (t.Corners[0] + t.Corners[4]) / 2;
  t.Corners[9] = (t.Corners[3] + t.Corners[7]) / 2;
}

// A fingerprint of everything a text box depends on besides its anchor,
// the canvas's resolution included.
std::uint64_t TextGeometryKey(const TCadText& t, std::int32_t fontSize, std::int32_t dotsPerInch) {
  const auto mix = [](std::uint64_t h, std::uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h * 0xFF51AFD7ED558CCDull;
  };
  std::uint64_t angle;
  static_assert(sizeof angle == sizeof t.Angle);
  std::memcpy(&angle, &t.Angle, sizeof angle);
  std::uint64_t h = std::hash<std::string_view>{}(t.Text);
  h = mix(h, std::hash<std::string_view>{}(t.FontName));
  h = mix(h, angle);
  h = mix(h, (std::uint64_t{static_cast<std::uint32_t>(fontSize)} << 32) | static_cast<std::uint32_t>(dotsPerInch));
  h = mix(h, t.FontStyle);
  return h | 1;  // never 0, the value of a text never measured
}

// Texts whose characters stand below this many pixels on the canvas cannot be
// read: they are drawn as a filled box of their extent, which costs no glyph
// shaping (at zoom extended of a large drawing nearly every text is one).
constexpr double kLegiblePixels = 3.0;

// The text's height in pixels at the view's scale, before the font size is
// rounded up to the smallest font a canvas can set.
double TextPixels(const TCadText& t, double viewScale, std::int32_t dotsPerInch) {
  const double points = t.FixedSize == 1 ? t.Size : viewScale * t.Size;
  return points * dotsPerInch / 72.0;
}

// The extent of an illegible text from the advances of its characters,
// measured once per font and style at a reference size and scaled down,
// instead of shaping every text.
TextExtent TinyTextExtent(const TCadText& t, Canvas& canvas, double pixels) {
  constexpr std::int32_t kReferenceSize = 48;  // points
  struct Advances {
    const Canvas* canvas = nullptr;
    std::string font;
    std::uint8_t style = 0;
    std::int32_t dotsPerInch = 0;
    double height = 0;
    std::array<double, 128> width{};  // ASCII; other characters take the width of 'n'
  };
  static thread_local Advances a;
  if (a.canvas != &canvas || a.dotsPerInch != canvas.DotsPerInch() || a.font != t.FontName || a.style != t.FontStyle) {
    a.canvas = &canvas;
    a.font = t.FontName;
    a.style = t.FontStyle;
    a.dotsPerInch = canvas.DotsPerInch();
    Font f;
    f.Name = t.FontName;
    f.Size = kReferenceSize;
    f.Style = t.FontStyle;
    canvas.SetFont(f);
    const double reference = kReferenceSize * a.dotsPerInch / 72.0;
    a.height = canvas.MeasureText("Xg").Height / reference;
    for (int ch = 32; ch < 127; ++ch) {
      const char c = static_cast<char>(ch);
      a.width[static_cast<std::size_t>(ch)] = canvas.MeasureText(std::string_view(&c, 1)).Width / reference;
    }
  }
  double width = 0;
  for (const char c : t.Text) {
    const auto u = static_cast<unsigned char>(c);
    if ((u & 0xC0) == 0x80) continue;  // a UTF-8 continuation byte
    width += u >= 32 && u < 127 ? a.width[u] : a.width['n'];
  }
  return TextExtent{std::max(1, RoundToPixel(width * pixels)), std::max(1, RoundToPixel(a.height * pixels))};
}

// The text box on the screen. With `fromCache`, the anchor pixel is taken back
// from the cached box instead of being mapped again (a redraw without a view
// change). The text is measured again only when its font, size, style, angle or
// text changed (`measure` forces it), and the drawing coordinates of the box
// are refreshed only when the box moved.
void TextGeometry(TCadText& t, Canvas& canvas, const DrawContext& c, bool fromCache, bool measure = false) {
  t.Angle = t.NormalizedAngle();
  const double pixels = TextPixels(t, c.Mapping.Scale, canvas.DotsPerInch());
  const bool tiny = pixels < kLegiblePixels;
  // An illegible text's box follows its exact scale (its font size would be
  // the smallest one at every such scale): the key takes the scale then.
  const std::int32_t fontSize = tiny ? -1 - RoundToPixel(pixels * 1024) : FontSizeOf(t, c.Mapping.Scale);
  const std::uint64_t key = TextGeometryKey(t, fontSize, canvas.DotsPerInch());
  const bool known = t.CanvasHeight > 0;
  const bool sameInputs = known && t.GeometryKey == key && !measure;
  if (sameInputs && fromCache) return;  // nothing the box depends on has changed
  TextExtent extent{t.CanvasWidth, t.CanvasHeight};
  if (!sameInputs) {
    if (tiny) {
      extent = TinyTextExtent(t, canvas, pixels);
    } else {
      canvas.SetFont(FontOf(t, c.Mapping.Scale));
      extent = canvas.MeasureText(t.Text);
    }
  }
  std::int32_t f, g;
  if (fromCache && known) {
    f = t.CanvasCorners[0];
    g = Clamp32(std::int64_t{t.CanvasCorners[1]} + t.CanvasHeight);
  } else {
    fromCache = false;
    f = c.Mapping.WorldToCanvasX(t.X);
    g = c.Mapping.WorldToCanvasY(t.Y);
  }
  std::int32_t box[10];
  ComputeTextBox(t.Angle, f, g, extent.Width, extent.Height, box);
  const bool unchanged = fromCache && std::equal(box, box + 10, t.CanvasCorners);
  t.CanvasWidth = extent.Width;
  t.CanvasHeight = extent.Height;
  t.GeometryKey = key;
  std::copy(box, box + 10, t.CanvasCorners);
  if (!unchanged) StoreWorldCorners(t, c.Mapping);
}

// ---- Selection marks (the cache is current when these run) -------------------------

void MarkPoint(TCadPoint& p, Canvas& canvas, const DrawContext& c, Color color) {
  UsePen(canvas, color);
  UseBrush(canvas, color, FillSolid);
  Grip(canvas, c, p.CanvasX, p.CanvasY);
}

// `dashes` over an opaque `gaps` background: the two-colour dotted outline.
void MarkLine(TCadLine& l, Canvas& canvas, const DrawContext& c, Color dashes, Color gaps) {
  if (!LineOutside(c, l.CanvasX1, l.CanvasY1, l.CanvasX2, l.CanvasY2, 2)) {
    UsePen(canvas, dashes, 1, StyleDot);
    canvas.SetBackground(true, gaps);
    canvas.Line(l.CanvasX1, l.CanvasY1, l.CanvasX2, l.CanvasY2);
    Transparent(canvas);
  }
  UsePen(canvas, gaps);
  UseBrush(canvas, gaps, FillSolid);
  Grip(canvas, c, l.CanvasX1, l.CanvasY1);
  Grip(canvas, c, l.CanvasX2, l.CanvasY2);
  Grip(canvas, c, l.CanvasXM, l.CanvasYM);
}

void MarkPolygon(TCadPolygon& p, Canvas& canvas, const DrawContext& c, Color dashes, Color gaps) {
  const std::vector<CanvasPoint>& pts = p.CanvasPoints;
  const Bounds b = BoundsOf(pts);
  if (Outside(c, b.MinX, b.MinY, b.MaxX, b.MaxY, kGripHalf + 2)) return;
  UsePen(canvas, gaps);
  UseBrush(canvas, gaps, FillSolid);
  for (const CanvasPoint& q : pts) Grip(canvas, c, q.X, q.Y);
  UsePen(canvas, dashes, 1, StyleDot);
  canvas.SetBackground(true, gaps);
  for (std::size_t i = 0; i + 1 < pts.size(); ++i)
    if (!LineOutside(c, pts[i].X, pts[i].Y, pts[i + 1].X, pts[i + 1].Y, 2))
      canvas.Line(pts[i].X, pts[i].Y, pts[i + 1].X, pts[i + 1].Y);
  if (p.Closed == 1 && pts.size() > 1 && !LineOutside(c, pts.front().X, pts.front().Y, pts.back().X, pts.back().Y, 2))
    canvas.Line(pts.front().X, pts.front().Y, pts.back().X, pts.back().Y);
  Transparent(canvas);
}

// `color` for grips and the dotted circle; `opaqueGaps` paints the dots' gaps too (erasing).
void MarkCircle(TCadCircle& circle, Canvas& canvas, const DrawContext& c, Color color, bool opaqueGaps) {
  const std::int64_t x = circle.CanvasX, y = circle.CanvasY, r = circle.CanvasRadius;
  UsePen(canvas, color);
  UseBrush(canvas, color, FillSolid);
  Grip(canvas, c, circle.CanvasX, circle.CanvasY);
  Grip(canvas, c, Clamp32(x - r), circle.CanvasY);
  Grip(canvas, c, Clamp32(x + r), circle.CanvasY);
  Grip(canvas, c, circle.CanvasX, Clamp32(y - r));
  Grip(canvas, c, circle.CanvasX, Clamp32(y + r));
  if (CircleOutlineOutside(c, x, y, r, 2)) return;
  UsePen(canvas, color, 1, StyleDot);
  UseBrush(canvas, color, FillClear);
  if (opaqueGaps) canvas.SetBackground(true, color);
  canvas.Ellipse(Clamp32(x - r), Clamp32(y - r), Clamp32(x + r), Clamp32(y + r));
  if (opaqueGaps) Transparent(canvas);
}

void MarkText(TCadText& t, Canvas& canvas, const DrawContext& c) {
  const std::int32_t* k = t.CanvasCorners;
  const Bounds b = BoundsOfCorners(k);
  if (Outside(c, b.MinX, b.MinY, b.MaxX, b.MaxY, 4)) return;
  UsePen(canvas, c.SelectionColor);
  UseBrush(canvas, c.SelectionColor, FillClear);
  canvas.Ellipse(k[2] - 2, k[3] - 2, k[2] + 2, k[3] + 2);
  UsePen(canvas, c.SelectionColor, 1, StyleDot);
  canvas.Line(k[0], k[1], k[2], k[3]);
  canvas.Line(k[2], k[3], k[4], k[5]);
  canvas.Line(k[4], k[5], k[6], k[7]);
  canvas.Line(k[6], k[7], k[0], k[1]);
}

// ---- Per-kind drawing ------------------------------------------------------------------
// Prepare brings an entity's cache up to date (mapping it while the view
// changed) and tells whether any of it, selection mark included, may show on
// the canvas; Paint draws it from its cache. A redraw prepares every entity in
// store order and paints only those that may show.

// Room around a box for grips, the small text-mark circle and pen widths.
constexpr std::int64_t kMarkMargin = kGripHalf + 2;

std::int32_t SymbolHalfSize(const TCadPoint& p, double scale) {
  const double a = scale * p.Size;
  if (a < 1.5) return 1;
  return std::max<std::int32_t>(1, RoundToPixel(a));
}

bool Prepare(TCadPoint& p, Canvas&, const DrawContext& c) {
  if (IsDeleted(p) || !IsVisible(p)) return false;
  if (c.ViewChanged) FillCanvasCache(p, c.Mapping);
  const std::int64_t a = SymbolHalfSize(p, c.Mapping.Scale) + 1;
  const std::int64_t x = p.CanvasX, y = p.CanvasY;
  return !Outside(c, x - a, y - a, x + a, y + a,
                  std::max<std::int64_t>(PenWidthOf(c.Mapping.Scale, p.Thickness), kMarkMargin));
}

PointItem ItemOf(const TCadPoint& p, std::uint32_t slot, const DrawContext& c) {
  const double scale = c.Mapping.Scale;
  return PointItem{
      p.CanvasX, p.CanvasY, SymbolHalfSize(p, scale), PenWidthOf(scale, p.Thickness), p.PenColor, p.Symbol, slot,
      p.Style,   p.Selected};
}
LineItem ItemOf(const TCadLine& l, std::uint32_t slot, const DrawContext& c) {
  return LineItem{l.CanvasX1, l.CanvasY1, l.CanvasX2, l.CanvasY2, PenWidthOf(c.Mapping.Scale, l.Thickness),
                  l.PenColor, slot,       l.Style,    l.Selected};
}
CircleItem ItemOf(const TCadCircle& e, std::uint32_t slot, const DrawContext& c) {
  return CircleItem{e.CanvasX,  e.CanvasY,   e.CanvasRadius, PenWidthOf(c.Mapping.Scale, e.Thickness),
                    e.PenColor, e.FillColor, slot,           e.Style,
                    e.Filling,  e.Selected};
}

// The entity itself, without its selection mark.
void PaintItem(const PointItem& p, Canvas& canvas, const DrawContext& c) {
  const std::int64_t x = p.X, y = p.Y, a = p.A;
  if (Outside(c, x - a - 1, y - a - 1, x + a + 1, y + a + 1, p.Width)) return;
  UsePen(canvas, ContrastRules(c.BackgroundColor, p.PenColor), p.Width, p.Style);
  UseBrush(canvas, c.BackgroundColor, FillClear);
  DrawPointSymbol(canvas, p.Symbol, p.X, p.Y, p.A);
}
void PaintItem(const LineItem& l, Canvas& canvas, const DrawContext& c) {
  if (LineOutside(c, l.X1, l.Y1, l.X2, l.Y2, l.Width)) return;
  UsePen(canvas, ContrastRules(c.BackgroundColor, l.PenColor), l.Width, l.Style);
  UseBrush(canvas, c.BackgroundColor, FillSolid);
  canvas.Line(l.X1, l.Y1, l.X2, l.Y2);
}
void PaintItem(const CircleItem& e, Canvas& canvas, const DrawContext& c) {
  const std::int64_t x = e.X, y = e.Y, r = e.R;
  const bool hollow = e.Filling == FillClear;
  if (hollow ? CircleOutlineOutside(c, x, y, r, e.Width + 1) : Outside(c, x - r, y - r, x + r, y + r, e.Width)) return;
  UsePen(canvas, ContrastRules(c.BackgroundColor, e.PenColor), e.Width, e.Style);
  UseBrush(canvas, ContrastRules(c.BackgroundColor, e.FillColor), e.Filling);
  canvas.Ellipse(Clamp32(x - r), Clamp32(y - r), Clamp32(x + r), Clamp32(y + r));
}

// A selected point's grip among the paint items, filled without the pen and
// brush where the canvas can: the next item sets its own, and a picture of
// many selected points (a point list just imported) no longer turns the
// painter's pen and brush twice for every point.
void PaintMark(TCadPoint& p, Canvas& canvas, const DrawContext& c) {
  const std::int32_t x = p.CanvasX, y = p.CanvasY;
  if (Outside(c, x, y, x, y, kGripHalf + 1)) return;
  canvas.FillBox(x - kGripHalf, y - kGripHalf, x + kGripHalf, y + kGripHalf, c.SelectionColor);
}
void PaintMark(TCadLine& l, Canvas& canvas, const DrawContext& c) {
  MarkLine(l, canvas, c, c.BackgroundColor, c.SelectionColor);
}
void PaintMark(TCadCircle& e, Canvas& canvas, const DrawContext& c) {
  MarkCircle(e, canvas, c, c.SelectionColor, false);
}

void Paint(TCadPoint& p, Canvas& canvas, const DrawContext& c) {
  PaintItem(ItemOf(p, 0, c), canvas, c);
  if (p.Selected == 1) PaintMark(p, canvas, c);
}

bool Prepare(TCadLine& l, Canvas&, const DrawContext& c) {
  if (IsDeleted(l) || !IsVisible(l)) return false;
  if (c.ViewChanged) FillCanvasCache(l, c.Mapping);
  return !LineOutside(c, l.CanvasX1, l.CanvasY1, l.CanvasX2, l.CanvasY2,
                      std::max<std::int64_t>(PenWidthOf(c.Mapping.Scale, l.Thickness), kMarkMargin));
}

void Paint(TCadLine& l, Canvas& canvas, const DrawContext& c) {
  PaintItem(ItemOf(l, 0, c), canvas, c);
  if (l.Selected == 1) PaintMark(l, canvas, c);
}

// `b` takes the bounds of the polygon's canvas points.
bool Prepare(TCadPolygon& p, Canvas&, const DrawContext& c, Bounds& b) {
  if (IsDeleted(p) || !IsVisible(p)) return false;
  // A polygon that never went through a mapped redraw has no cache yet.
  if (c.ViewChanged || p.CanvasPoints.size() != p.VertexCount) FillCanvasCache(p, c.Mapping);
  b = BoundsOf(p.CanvasPoints);
  return !Outside(c, b.MinX, b.MinY, b.MaxX, b.MaxY,
                  std::max<std::int64_t>(PenWidthOf(c.Mapping.Scale, p.Thickness), kMarkMargin));
}
bool Prepare(TCadPolygon& p, Canvas& canvas, const DrawContext& c) {
  Bounds b;
  return Prepare(p, canvas, c, b);
}

// `b`: the bounds of the polygon's canvas points.
void Paint(TCadPolygon& p, Canvas& canvas, const DrawContext& c, const Bounds& b) {
  const std::int32_t width = PenWidthOf(c.Mapping.Scale, p.Thickness);
  if (!Outside(c, b.MinX, b.MinY, b.MaxX, b.MaxY, width)) {
    UsePen(canvas, ContrastRules(c.BackgroundColor, p.PenColor), width, p.Style);
    if (p.Closed == 1) {
      UseBrush(canvas, ContrastRules(c.BackgroundColor, p.FillColor), p.Filling);
      canvas.Polygon(p.CanvasPoints);
    } else {
      UseBrush(canvas, c.BackgroundColor, FillClear);
      canvas.Polyline(p.CanvasPoints);
    }
  }
  if (p.Selected == 1) MarkPolygon(p, canvas, c, c.BackgroundColor, c.SelectionColor);
}
void Paint(TCadPolygon& p, Canvas& canvas, const DrawContext& c) { Paint(p, canvas, c, BoundsOf(p.CanvasPoints)); }

// The outline of a hollow, unselected circle that encloses the whole canvas never shows.
bool CircleShows(const TCadCircle& circle, const DrawContext& c, std::int64_t margin) {
  const std::int64_t x = circle.CanvasX, y = circle.CanvasY, r = circle.CanvasRadius;
  if (circle.Filling == FillClear && circle.Selected != 1) return !CircleOutlineOutside(c, x, y, r, margin + 1);
  return !Outside(c, x - r, y - r, x + r, y + r, margin);
}

bool Prepare(TCadCircle& circle, Canvas&, const DrawContext& c) {
  if (IsDeleted(circle) || !IsVisible(circle)) return false;
  if (c.ViewChanged) FillCircleCache(circle, c.Mapping);
  return CircleShows(circle, c, std::max<std::int64_t>(PenWidthOf(c.Mapping.Scale, circle.Thickness), kMarkMargin));
}

void Paint(TCadCircle& circle, Canvas& canvas, const DrawContext& c) {
  PaintItem(ItemOf(circle, 0, c), canvas, c);
  if (circle.Selected == 1) PaintMark(circle, canvas, c);
}

// Texts: the colour substitution, the angle and the box are brought up to date
// whether the text shows or not. Without a view change the anchor pixel comes
// from the cached box (no mapping), with one it is mapped.
bool Prepare(TCadText& t, Canvas& canvas, const DrawContext& c, bool fromCache) {
  if (IsDeleted(t) || !IsVisible(t)) return false;
  // The substituted colours stay in the text; the font colour is the pen colour.
  t.PenColor = ContrastRules(c.BackgroundColor, t.PenColor);
  t.FillColor = ContrastRules(c.BackgroundColor, t.FillColor);
  TextGeometry(t, canvas, c, fromCache);
  const Bounds b = BoundsOfCorners(t.CanvasCorners);
  return !Outside(c, b.MinX, b.MinY, b.MaxX, b.MaxY, std::int64_t{t.CanvasHeight} + kMarkMargin);
}
bool Prepare(TCadText& t, Canvas& canvas, const DrawContext& c) { return Prepare(t, canvas, c, !c.ViewChanged); }

void Paint(TCadText& t, Canvas& canvas, const DrawContext& c) {
  const std::int32_t* k = t.CanvasCorners;
  const Bounds b = BoundsOfCorners(k);
  const std::int64_t tallest = kMaxTextToCanvas * std::max(c.Width, c.Height);
  if (!Outside(c, b.MinX, b.MinY, b.MaxX, b.MaxY, std::int64_t{t.CanvasHeight} + 4) &&
      TextPixels(t, c.Mapping.Scale, canvas.DotsPerInch()) < kLegiblePixels) {
    // Too small to read: a box of the text's extent in its colour.
    UsePen(canvas, t.PenColor);
    UseBrush(canvas, t.PenColor, FillSolid);
    if (t.Angle == 0) {
      canvas.Rectangle(k[0], k[1], k[4], k[5]);
    } else {
      const CanvasPoint corners[4] = {{k[0], k[1]}, {k[2], k[3]}, {k[4], k[5]}, {k[6], k[7]}};
      canvas.Polygon(corners);
    }
  } else if (!Outside(c, b.MinX, b.MinY, b.MaxX, b.MaxY, std::int64_t{t.CanvasHeight} + 4)) {
    canvas.SetFont(FontOf(t, c.Mapping.Scale));
    UsePen(canvas, t.PenColor);
    const bool level = t.Angle == 0;
    if (t.Filling != FillClear && level) {
      UsePen(canvas, t.FillColor);
      UseBrush(canvas, t.FillColor, t.Filling);
      canvas.Rectangle(k[0], k[1], k[4], k[5]);
    }
    if (t.CanvasHeight <= tallest) {
      if (!level) {
        UsePen(canvas, c.BackgroundColor);
        UseBrush(canvas, c.BackgroundColor, t.Filling);
        if (t.Filling == FillSolid) canvas.SetBackground(true, c.BackgroundColor);
        canvas.TextOut(k[0], k[1], t.Text);
      } else {
        UseBrush(canvas, t.FillColor, t.Filling);
        if (t.Filling == FillSolid) canvas.SetBackground(true, t.FillColor);
        canvas.TextRect(k[0], k[1], k[4], k[5], k[0], k[1], t.Text);
      }
      if (t.Filling == FillSolid) Transparent(canvas);
    }
  }
  if (t.Selected == 1) MarkText(t, canvas, c);
}

template <class T>
void DrawImpl(T& e, Canvas& canvas, const DrawContext& c) {
  if (!Prepare(e, canvas, c)) return;
  Paint(e, canvas, c);
}
void DrawPointImpl(TCadPoint& e, Canvas& canvas, const DrawContext& c) { DrawImpl(e, canvas, c); }
void DrawLineImpl(TCadLine& e, Canvas& canvas, const DrawContext& c) { DrawImpl(e, canvas, c); }
void DrawPolygonImpl(TCadPolygon& e, Canvas& canvas, const DrawContext& c) { DrawImpl(e, canvas, c); }
void DrawCircleImpl(TCadCircle& e, Canvas& canvas, const DrawContext& c) { DrawImpl(e, canvas, c); }
void DrawTextImpl(TCadText& t, Canvas& canvas, const DrawContext& c, bool fromCache) {
  if (!Prepare(t, canvas, c, fromCache)) return;
  Paint(t, canvas, c);
}

// ---- Layers --------------------------------------------------------------------------

template <class T>
void DrawKindOfLayer(Store<T>& store, std::int32_t layerId, Canvas& canvas, const DrawContext& c) {
  for (std::uint32_t s = 1; s <= store.Count(); ++s) {
    T& e = store.Display(s);
    if (e.LayerId == layerId) DrawImpl(e, canvas, c);
  }
}

// Rank of each shown layer id: its position among the shown layers in store order.
class LayerRanks {
 public:
  explicit LayerRanks(const std::vector<std::int32_t>& ids) {
    if (ids.empty()) return;
    const auto [lo, hi] = std::minmax_element(ids.begin(), ids.end());
    const std::int64_t span = std::int64_t{*hi} - *lo + 1;
    if (span <= std::int64_t{4} * static_cast<std::int64_t>(ids.size()) + 4096) {
      base_ = *lo;
      dense_.assign(static_cast<std::size_t>(span), -1);
      for (std::size_t r = 0; r < ids.size(); ++r)
        dense_[static_cast<std::size_t>(ids[r] - base_)] = static_cast<std::int32_t>(r);
    } else {
      for (std::size_t r = 0; r < ids.size(); ++r) sparse_.emplace(ids[r], static_cast<std::int32_t>(r));
    }
  }
  std::int32_t Of(std::int32_t id) const {
    if (!dense_.empty()) {
      const std::int64_t i = std::int64_t{id} - base_;
      return (i >= 0 && i < static_cast<std::int64_t>(dense_.size())) ? dense_[static_cast<std::size_t>(i)] : -1;
    }
    const auto it = sparse_.find(id);
    return it == sparse_.end() ? -1 : it->second;
  }

 private:
  std::int32_t base_ = 0;
  std::vector<std::int32_t> dense_;
  std::unordered_map<std::int32_t, std::int32_t> sparse_;
};

// The paint lists of each kind: copied items for points, lines and circles,
// slots with their canvas bounds for polygons, slots for texts.
auto& ListsOf(PaintLists& l, const Store<TCadPoint>&) { return l.Points; }
auto& ListsOf(PaintLists& l, const Store<TCadLine>&) { return l.Lines; }
auto& ListsOf(PaintLists& l, const Store<TCadCircle>&) { return l.Circles; }
auto& ListsOf(PaintLists& l, const Store<TCadPolygon>&) { return l.Polygons; }
auto& ListsOf(PaintLists& l, const Store<TCadText>&) { return l.Texts; }

// Asks for every cache line of a record ahead of its use.
template <class T>
void PrefetchRecord(const T& record) {
  const char* bytes = reinterpret_cast<const char*>(&record);
  for (std::size_t line = 0; line < sizeof(T); line += 64) __builtin_prefetch(bytes + line);
}

// The entities of one store that may show, grouped by layer rank, store order
// kept inside each group. One sequential pass over the store prepares every
// entity of a shown layer (caches, text boxes), whatever the number of layers;
// only what may show is painted afterwards.
template <class T, class Item>
void PrepareByLayer(Store<T>& store, const LayerRanks& ranks, std::size_t rankCount, Canvas& canvas,
                    const DrawContext& c, const SlotBits* candidates, std::vector<PaintList<Item>>& groups) {
  // The lists keep their memory from the last redraw.
  groups.resize(rankCount);
  for (auto& g : groups) g.clear();
  const auto visit = [&](std::uint32_t s) {
    T& e = store.Display(s);
    const std::int32_t r = ranks.Of(e.LayerId);
    if (r < 0) return;
    if constexpr (std::is_same_v<Item, PolygonItem>) {
      Bounds b;
      if (!Prepare(e, canvas, c, b)) return;
      groups[static_cast<std::size_t>(r)].push_back(
          PolygonItem{s, static_cast<std::int32_t>(b.MinX), static_cast<std::int32_t>(b.MinY),
                      static_cast<std::int32_t>(b.MaxX), static_cast<std::int32_t>(b.MaxY)});
    } else {
      if (!Prepare(e, canvas, c)) return;
      if constexpr (std::is_same_v<Item, std::uint32_t>) groups[static_cast<std::size_t>(r)].push_back(s);
      else groups[static_cast<std::size_t>(r)].push_back(ItemOf(e, s, c));
    }
  };
  const std::uint32_t n = store.Count();
  // Each list takes its room at once rather than growing into fresh memory
  // step by step, copying itself at every step: all of `count` for a drawing
  // on one layer (the usual large one), twice an even share on several
  // layers, from which a larger layer grows in a step or two (and nothing
  // ahead where the layers outnumber the entities). Room not filled is never
  // touched.
  const auto reserve = [&](std::size_t count) {
    const std::size_t each = rankCount == 1 ? count : std::min(count, 2 * (count / rankCount));
    for (auto& g : groups) g.reserve(each);
  };
  if (candidates == nullptr) {
    reserve(n);
    for (std::uint32_t s = 1; s <= n; ++s) visit(s);
    return;
  }
  // Only the entities the view index found near the canvas, in slot order.
  // They lie scattered over the store, so the records a few steps ahead are
  // fetched while the current one is prepared.
  std::vector<std::uint32_t> slots;
  for (std::size_t w = 0; w < candidates->size(); ++w) {
    for (std::uint64_t bits = (*candidates)[w]; bits != 0; bits &= bits - 1) {
      const auto s = static_cast<std::uint32_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
      if (s >= 1 && s <= n) slots.push_back(s);
    }
  }
  reserve(slots.size());
  constexpr std::size_t kAhead = 8;
  for (std::size_t k = 0; k < slots.size(); ++k) {
    if (k + kAhead < slots.size()) PrefetchRecord(store.Display(slots[k + kAhead]));
    visit(slots[k]);
  }
}

// Polygons and texts are painted from their records, visited in layer order
// rather than memory order: the records a few steps ahead are fetched while
// the current one is drawn.
//
// The paint pass runs on every band's thread at once and only reads the
// records, so it reaches them through Cache(): display access counts its
// touches in the store, a counter that threads must not share, and a
// shared counter is a cache line every thread fights over.
template <class T>
void PaintGroup(Store<T>& store, const PaintList<std::uint32_t>& slots, Canvas& canvas, const DrawContext& c) {
  constexpr std::size_t kAhead = 8;
  const std::size_t n = slots.size();
  for (std::size_t k = 0; k < n; ++k) {
    if (k + kAhead < n) PrefetchRecord(store.Cache(slots[k + kAhead]));
    Paint(store.Cache(slots[k]), canvas, c);
  }
}

void PaintGroup(Store<TCadPolygon>& store, const PaintList<PolygonItem>& items, Canvas& canvas, const DrawContext& c) {
  constexpr std::size_t kAhead = 8;
  const std::size_t n = items.size();
  for (std::size_t k = 0; k < n; ++k) {
    if (k + kAhead < n) PrefetchRecord(store.Cache(items[k + kAhead].Slot));
    const PolygonItem& item = items[k];
    Paint(store.Cache(item.Slot), canvas, c, Bounds{item.MinX, item.MinY, item.MaxX, item.MaxY});
  }
}

template <class T, class Item>
void PaintGroup(Store<T>& store, const PaintList<Item>& items, Canvas& canvas, const DrawContext& c) {
  for (const Item& item : items) {
    PaintItem(item, canvas, c);
    if (item.Selected == 1) PaintMark(store.Cache(item.Slot), canvas, c);
  }
}

// The ids of the layers a redraw shows, in drawing order.
std::vector<std::int32_t> ShownLayerIds(const Drawing& d) {
  std::vector<std::int32_t> ids;
  for (std::uint32_t s = 1; s <= d.LayerCount(); ++s) {
    const TCadLayer& layer = d.CadLayers[s];
    if (IsDeleted(layer) || !IsVisible(layer)) continue;
    // A layer id shown twice would draw its entities twice over themselves.
    if (std::find(ids.begin(), ids.end(), layer.Id) != ids.end()) continue;
    ids.push_back(layer.Id);
  }
  return ids;
}

// Below this many entities to paint, one thread paints the whole canvas.
constexpr std::size_t kBandedItems = 20000;
constexpr int kBandsPerCore = 2;
// Below this many shapes (about a millisecond of mapping), one thread
// prepares them all.
constexpr std::size_t kThreadedPrepare = 4000;

// Candidates per kind (Drawing::ForEachEntityKind order); none means every entity.
using KindCandidates = std::array<const SlotBits*, ViewIndex::kKinds>;

void DrawShownLayers(Drawing& d, Canvas& canvas, const DrawContext& c, const std::vector<std::int32_t>& ids,
                     const KindCandidates& candidates, PaintLists& lists) {
  if (ids.empty()) return;
  const LayerRanks ranks(ids);
  const auto& polygons = lists.Polygons;
  const auto& circles = lists.Circles;
  const auto& points = lists.Points;
  const auto& lines = lists.Lines;
  const auto& texts = lists.Texts;
  const auto prepare = [&](auto& store, int kind) {
    PrepareByLayer(store, ranks, ids.size(), canvas, c, candidates[static_cast<std::size_t>(kind)],
                   ListsOf(lists, store));
  };
  const int cores = static_cast<int>(std::min(4u, UsableCores()));
  // On a large drawing a second core shares the preparing: it takes the
  // shapes' stores one at a time, the polygons first (they map every vertex,
  // the costliest kind), while this thread prepares the texts, which are
  // measured through the canvas, and then takes the stores left. Each store
  // is reached by one thread only.
  const auto toPrepare = [&](const auto& store, int kind) -> std::size_t {
    const SlotBits* only = candidates[static_cast<std::size_t>(kind)];
    if (only == nullptr) return store.Count();
    std::size_t count = 0;
    for (const std::uint64_t word : *only) count += static_cast<std::size_t>(std::popcount(word));
    return count;
  };
  const std::size_t shapeCount = toPrepare(d.CadPolygons, ViewIndex::kPolygons) +
                                 toPrepare(d.CadPoints, ViewIndex::kPoints) + toPrepare(d.CadLines, ViewIndex::kLines) +
                                 toPrepare(d.CadCircles, ViewIndex::kCircles);
  std::atomic<int> nextStore{0};
  const auto prepareShapes = [&] {
    for (int k; (k = nextStore.fetch_add(1, std::memory_order_relaxed)) < 4;) {
      if (k == 0) prepare(d.CadPolygons, ViewIndex::kPolygons);
      if (k == 1) prepare(d.CadPoints, ViewIndex::kPoints);
      if (k == 2) prepare(d.CadLines, ViewIndex::kLines);
      if (k == 3) prepare(d.CadCircles, ViewIndex::kCircles);
    }
  };
  std::thread helper;
  if (cores > 1 && canvas.ThreadsAllowed() && shapeCount >= kThreadedPrepare) helper = std::thread(prepareShapes);
  prepare(d.CadTexts, ViewIndex::kTexts);
  prepareShapes();
  if (helper.joinable()) helper.join();
  const auto paint = [&](Canvas& target, const DrawContext& context) {
    for (std::size_t r = 0; r < ids.size(); ++r) {
      PaintGroup(d.CadPolygons, polygons[r], target, context);
      PaintGroup(d.CadCircles, circles[r], target, context);
      PaintGroup(d.CadPoints, points[r], target, context);
      PaintGroup(d.CadLines, lines[r], target, context);
      PaintGroup(d.CadTexts, texts[r], target, context);
    }
  };
  // A large picture is painted in horizontal bands, one per core: each band
  // paints, in the same order, what reaches its rows. Painting reads the
  // records and the prepared items only.
  std::size_t items = 0;
  for (std::size_t r = 0; r < ids.size(); ++r)
    items += polygons[r].size() + circles[r].size() + points[r].size() + lines[r].size() + texts[r].size();
  // Twice as many bands as cores, each taken by the next thread free: a
  // drawing is seldom spread evenly down the canvas, and with one band per
  // core the core with the emptier band would wait for the other.
  std::vector<Canvas::Band> bands;
  if (items >= kBandedItems && cores > 1) bands = canvas.Bands(kBandsPerCore * cores);
  if (bands.empty()) {
    paint(canvas, c);
    return;
  }
  std::vector<DrawContext> contexts(bands.size(), c);
  for (std::size_t k = 0; k < bands.size(); ++k) {
    contexts[k].Top = bands[k].Top;
    contexts[k].Bottom = bands[k].Bottom;
  }
  std::atomic<std::size_t> nextBand{0};
  const auto paintBands = [&] {
    for (std::size_t k; (k = nextBand.fetch_add(1, std::memory_order_relaxed)) < bands.size();)
      paint(k == 0 ? canvas : *bands[k].Target, contexts[k]);
  };
  std::vector<std::thread> others;
  for (int t = 1; t < cores && static_cast<std::size_t>(t) < bands.size(); ++t) others.emplace_back(paintBands);
  paintBands();
  for (std::thread& t : others) t.join();
  bands.clear();  // the bands' rows reach the canvas
}

// Brings the caches of every entity of the listed layers up to date for `c`
// (mapped afresh when c.ViewChanged), painting nothing.
void PrepareAll(Drawing& d, Canvas& canvas, const DrawContext& c, const std::vector<std::int32_t>& ids) {
  if (ids.empty()) return;
  const LayerRanks ranks(ids);
  const auto each = [&](auto& store) {
    store.ForEachDisplay([&](auto& e) {
      if (ranks.Of(e.LayerId) >= 0) Prepare(e, canvas, c);
    });
  };
  each(d.CadPolygons);
  each(d.CadCircles);
  each(d.CadPoints);
  each(d.CadLines);
  each(d.CadTexts);
}

void DrawAreaReadout(TCadPolygon& area, const TCadPlan& plan, Canvas& canvas, const DrawContext& c) {
  const Color box = c.BackgroundColor == kBlack ? kWhite : 0xF8F8F8;
  canvas.SetFont(Font{"Arial", 10, FontBold, 0, kBlack});
  UsePen(canvas, kBlack);
  UseBrush(canvas, box, FillSolid);
  canvas.SetBackground(true, box);
  const CanvasPoint first = area.CanvasPoints.front();
  canvas.TextOut(first.X, Clamp32(std::int64_t{first.Y} + 30),
                 FormatFixed(PolygonArea(area), plan.CoordinatePrecision));
  Transparent(canvas);
}

// ---- Printer ---------------------------------------------------------------------------

Color PrintColor(Color c) { return c == kWhite ? kBlack : c; }

}  // namespace

// ======================================================================================

TCadPoint MakeReferencePoint(double x, double y, double z, std::int32_t layerId) {
  TCadPoint p;
  p.X = x;
  p.Y = y;
  p.Z = z;
  p.LayerId = layerId;
  p.Symbol = SymbolDiaCross;
  p.Size = 0.2;
  p.PenColor = kRed;
  p.Style = StyleSolid;
  p.Thickness = 0.0001;
  p.Visible = 1;
  p.Printable = 0;
  return p;
}

DrawContext MakeDrawContext(const TCadPlan& plan, const Canvas& canvas, const RenderOptions& options) {
  DrawContext c;
  c.Mapping = CanvasMapping::Of(plan, canvas.Height());
  c.ViewChanged = plan.ViewChanged != 0;
  c.BackgroundColor = options.BackgroundColor;
  c.SelectionColor = options.SelectionColor;
  c.Width = canvas.Width();
  c.Height = canvas.Height();
  return c;
}

Color ContrastRules(Color background, Color color) {
  if (background == kBlack && color == kBlack) color = kWhite;
  if (background == kWhite && color == kWhite) color = kBlack;
  if (background == kGray && color == kBlack) color = kWhite;
  if (background == kGray && color == kGray) color = kWhite;
  if (background == kSilver && color == kWhite) color = kBlack;
  if (background == kSilver && color == kSilver) color = kBlack;
  return color;
}

std::int32_t PenWidthOf(double viewScale, double thickness) {
  const double width = viewScale * thickness;
  if (width < 1.5) return 1;  // the thin pen of nearly every entity, without rounding
  return std::max<std::int32_t>(1, RoundToPixel(width));
}

std::int32_t FontSizeOf(const TCadText& text, double viewScale) {
  const double size = text.FixedSize == 1 ? text.Size : viewScale * text.Size;
  return std::max<std::int32_t>(1, RoundToPixel(size));
}

Font FontOf(const TCadText& text, double viewScale) {
  Font f;
  f.Name = text.FontName;
  f.Size = FontSizeOf(text, viewScale);
  f.Style = text.FontStyle;
  f.Orientation = RoundToPixel(text.NormalizedAngle() * 10);
  f.FontColor = text.PenColor;
  return f;
}

void ClearCanvas(Canvas& canvas, Color color) {
  UsePen(canvas, color);
  UseBrush(canvas, color, FillSolid);
  canvas.Rectangle(0, 0, canvas.Width(), canvas.Height());
}

void DrawAxisIcon(Canvas& canvas, Color background) {
  const Color c = (background == kSilver || background == kWhite) ? kBlack : kWhite;
  const std::int32_t h = canvas.Height();
  UsePen(canvas, c);
  UseBrush(canvas, c, FillSolid);
  canvas.Line(20, h - 20, 60, h - 20);
  canvas.Line(20, h - 20, 20, h - 60);
  canvas.Line(60, h - 20, 50, h - 14);
  canvas.Line(60, h - 20, 50, h - 26);
  canvas.Line(20, h - 60, 13, h - 50);
  canvas.Line(20, h - 60, 27, h - 50);
  UseBrush(canvas, c, FillClear);
  canvas.SetFont(Font{"Arial", 10, FontNone, 0, c});
  canvas.TextOut(66, h - 28, "X");
  canvas.TextOut(17, h - 80, "Y");
}

void DrawRecrangleOnImage(Canvas& canvas, Color fill, Color frame) {
  UsePen(canvas, fill);
  UseBrush(canvas, fill, FillSolid);
  canvas.Rectangle(0, 0, canvas.Width(), canvas.Height());
  UsePen(canvas, frame);
  UseBrush(canvas, frame, FillClear);
  canvas.Rectangle(0, 0, canvas.Width(), canvas.Height());
}

void DrawPointSymbol(Canvas& canvas, std::int32_t symbol, std::int32_t x, std::int32_t y, std::int32_t a) {
  const auto cross = [&] {
    canvas.Line(x - a, y, x + a, y);
    canvas.Line(x, y - a, x, y + a);
  };
  const auto diagonalCross = [&] {
    canvas.Line(x - a, y - a, x + a, y + a);
    canvas.Line(x + a, y - a, x - a, y + a);
  };
  const auto box = [&] { canvas.Rectangle(x - a, y - a, x + a, y + a); };
  const auto circle = [&] { canvas.Ellipse(x - a, y - a, x + a, y + a); };
  const auto dot = [&] { canvas.Line(x - 1, y - 1, x, y); };
  switch (symbol) {
    case SymbolDot: canvas.Line(x, y, x + 1, y); break;
    case SymbolCross: cross(); break;
    case SymbolDiaCross: diagonalCross(); break;
    case SymbolBox:
      box();
      dot();
      break;
    case SymbolCircle:
      circle();
      dot();
      break;
    case SymbolTriangle:
      canvas.Line(x - a, y + a, x + a, y + a);
      canvas.Line(x - a, y + a, x, y - a);
      canvas.Line(x + a, y + a, x, y - a);
      dot();
      break;
    case SymbolBoxCross:
      box();
      cross();
      dot();
      break;
    case SymbolBoxDiaCross:
      box();
      diagonalCross();
      dot();
      break;
    case SymbolCircleCross:
      circle();
      cross();
      dot();
      break;
    case SymbolCircleDiaCross:
      circle();
      diagonalCross();
      dot();
      break;
    case SymbolStar:
      cross();
      diagonalCross();
      dot();
      break;
    default: break;  // an unknown symbol code draws nothing
  }
}

// ---- One entity ----------------------------------------------------------------------

void Draw(TCadPoint& point, Canvas& canvas, const DrawContext& context) { DrawPointImpl(point, canvas, context); }
void Draw(TCadLine& line, Canvas& canvas, const DrawContext& context) { DrawLineImpl(line, canvas, context); }
void Draw(TCadPolygon& polygon, Canvas& canvas, const DrawContext& context) {
  DrawPolygonImpl(polygon, canvas, context);
}
void Draw(TCadCircle& circle, Canvas& canvas, const DrawContext& context) { DrawCircleImpl(circle, canvas, context); }
void Draw(TCadText& text, Canvas& canvas, const DrawContext& context) { DrawTextImpl(text, canvas, context, false); }

void DrawSelectionMark(TCadPoint& point, Canvas& canvas, const DrawContext& context) {
  point.Selected = 1;
  if (context.ViewChanged) FillCanvasCache(point, context.Mapping);
  MarkPoint(point, canvas, context, context.SelectionColor);
}
void DrawSelectionMark(TCadLine& line, Canvas& canvas, const DrawContext& context) {
  line.Selected = 1;
  if (context.ViewChanged) FillCanvasCache(line, context.Mapping);
  MarkLine(line, canvas, context, context.BackgroundColor, context.SelectionColor);
}
void DrawSelectionMark(TCadPolygon& polygon, Canvas& canvas, const DrawContext& context) {
  polygon.Selected = 1;
  if (context.ViewChanged || polygon.CanvasPoints.size() != polygon.VertexCount)
    FillCanvasCache(polygon, context.Mapping);
  MarkPolygon(polygon, canvas, context, context.BackgroundColor, context.SelectionColor);
}
void DrawSelectionMark(TCadCircle& circle, Canvas& canvas, const DrawContext& context) {
  circle.Selected = 1;
  if (context.ViewChanged) FillCircleCache(circle, context.Mapping);
  MarkCircle(circle, canvas, context, context.SelectionColor, false);
}
void DrawSelectionMark(TCadText& text, Canvas& canvas, const DrawContext& context) {
  text.Selected = 1;
  if (context.ViewChanged) TextGeometry(text, canvas, context, false);
  MarkText(text, canvas, context);
}

void DrawUnselected(TCadPoint& point, Canvas& canvas, const DrawContext& context) {
  point.Selected = 0;
  if (context.ViewChanged) FillCanvasCache(point, context.Mapping);
  MarkPoint(point, canvas, context, context.BackgroundColor);
  DrawPointImpl(point, canvas, context);
}
void DrawUnselected(TCadLine& line, Canvas& canvas, const DrawContext& context) {
  line.Selected = 0;
  if (context.ViewChanged) FillCanvasCache(line, context.Mapping);
  MarkLine(line, canvas, context, context.BackgroundColor, context.BackgroundColor);
  DrawLineImpl(line, canvas, context);
}
void DrawUnselected(TCadPolygon& polygon, Canvas& canvas, const DrawContext& context) {
  polygon.Selected = 0;
  if (context.ViewChanged || polygon.CanvasPoints.size() != polygon.VertexCount)
    FillCanvasCache(polygon, context.Mapping);
  MarkPolygon(polygon, canvas, context, context.BackgroundColor, context.BackgroundColor);
  DrawPolygonImpl(polygon, canvas, context);
}
void DrawUnselected(TCadCircle& circle, Canvas& canvas, const DrawContext& context) {
  circle.Selected = 0;
  if (context.ViewChanged) FillCircleCache(circle, context.Mapping);
  MarkCircle(circle, canvas, context, context.BackgroundColor, true);
  DrawCircleImpl(circle, canvas, context);
}

void UpdateTextGeometry(TCadText& text, Canvas& canvas, const DrawContext& context) {
  TextGeometry(text, canvas, context, false, true);
}

void UpdateAllTextGeometry(Drawing& drawing, Canvas& canvas) {
  DrawContext c;
  c.Mapping = CanvasMapping::Of(drawing.CadPlan, canvas.Height());
  c.ViewChanged = true;
  c.Width = canvas.Width();
  c.Height = canvas.Height();
  drawing.CadTexts.ForEach([&](TCadText& t) { TextGeometry(t, canvas, c, false, true); });
}

// ---- Whole canvas ----------------------------------------------------------------------

void DrawLayer(Drawing& drawing, const TCadLayer& layer, Canvas& canvas, const DrawContext& context) {
  if (IsDeleted(layer) || !IsVisible(layer)) return;
  DrawKindOfLayer(drawing.CadPolygons, layer.Id, canvas, context);
  DrawKindOfLayer(drawing.CadCircles, layer.Id, canvas, context);
  DrawKindOfLayer(drawing.CadPoints, layer.Id, canvas, context);
  DrawKindOfLayer(drawing.CadLines, layer.Id, canvas, context);
  DrawKindOfLayer(drawing.CadTexts, layer.Id, canvas, context);
}

namespace {

// The frame of every redraw around the shown layers: the cleared canvas, the
// axis icon below and above everything, the temporary entities.
template <class DrawLayers>
void RedrawFrame(Drawing& drawing, Canvas& canvas, const RenderOptions& options, const TemporaryEntities& temporary,
                 const DrawContext& c, DrawLayers&& drawLayers) {
  ClearCanvas(canvas, options.BackgroundColor);
  DrawAxisIcon(canvas, options.BackgroundColor);
  drawLayers();

  DrawContext mapped = c;
  mapped.ViewChanged = true;
  if (temporary.ReferencePoint) DrawPointImpl(*temporary.ReferencePoint, canvas, mapped);
  for (TCadPolygon* p :
       {temporary.TempPolyline, temporary.TempPolygon, temporary.TempRectangle2, temporary.TempRectangle3})
    if (p) DrawPolygonImpl(*p, canvas, mapped);
  if (temporary.TempCircle) DrawCircleImpl(*temporary.TempCircle, canvas, mapped);
  if (TCadPolygon* area = temporary.TempArea; area && area->VertexCount >= 2) {
    area->Closed = 1;
    DrawPolygonImpl(*area, canvas, mapped);
    DrawAreaReadout(*area, drawing.CadPlan, canvas, mapped);
  }
  DrawAxisIcon(canvas, options.BackgroundColor);
}

}  // namespace

void RedrawDrawing(Drawing& drawing, Canvas& canvas, const RenderOptions& options, const TemporaryEntities& temporary) {
  const DrawContext c = MakeDrawContext(drawing.CadPlan, canvas, options);
  RedrawFrame(drawing, canvas, options, temporary, c, [&] {
    PaintLists lists;
    DrawShownLayers(drawing, canvas, c, ShownLayerIds(drawing), KindCandidates{}, lists);
  });
  // The caches now belong to this canvas and view, which a RedrawMemory kept
  // elsewhere does not know of: its next redraw goes through every entity.
  drawing.ForEachEntityKind([](auto& store) { store.MarkChanged(); });
}

void RedrawWithViewChange(Drawing& drawing, Canvas& canvas, const RenderOptions& options,
                          const TemporaryEntities& temporary) {
  drawing.CadPlan.ViewChanged = 1;
  RedrawDrawing(drawing, canvas, options, temporary);
  drawing.CadPlan.ViewChanged = 0;
}

void CatchUpCaches(Drawing& drawing, Canvas& canvas, RedrawMemory& memory) {
  RedrawState& s = memory.State;
  if (!s.Valid || !s.Stale || s.Owner != &drawing) return;
  DrawContext c;
  c.Mapping = s.CacheMapping;
  c.ViewChanged = true;
  c.BackgroundColor = s.Background;
  c.Width = s.Width;
  c.Height = s.Height;
  PrepareAll(drawing, canvas, c, s.ShownLayers);
  s.Stale = false;
}

void RedrawDrawing(Drawing& drawing, Canvas& canvas, const RenderOptions& options, const TemporaryEntities& temporary,
                   RedrawMemory& memory) {
  const DrawContext c = MakeDrawContext(drawing.CadPlan, canvas, options);
  RedrawState& s = memory.State;
  const bool unchanged = s.Valid && s.Owner == &drawing && s.Versions == EntityStoreVersions(drawing) &&
                         s.LayersVersion == drawing.CadLayers.Version() && s.Background == c.BackgroundColor &&
                         s.DotsPerInch == canvas.DotsPerInch();
  // Entities an earlier redraw left at an older view get that view first, as
  // a full redraw would have given them, before anything else reads them.
  if (!unchanged || (!c.ViewChanged && (c.Width != s.Width || c.Height != s.Height)))
    CatchUpCaches(drawing, canvas, memory);
  // Without a view change the entities are drawn where their caches put them,
  // so the index can only find them while every cache is of one known view.
  const CanvasMapping& view = c.ViewChanged ? c.Mapping : s.CacheMapping;
  const bool indexed = unchanged && (c.ViewChanged || s.CachesKnown) && view.Scale > 0 && std::isfinite(view.Scale);
  const std::vector<std::int32_t> ids = ShownLayerIds(drawing);
  KindCandidates candidates{};
  if (indexed) {
    if (!memory.Index.Matches(drawing)) memory.Index.Build(drawing, canvas.DotsPerInch() / 72.0);
    const WorldWindow window = WindowOf(view, c.Width, c.Height);
    for (int k = 0; k < ViewIndex::kKinds; ++k) {
      SlotBits& bits = memory.Candidates[static_cast<std::size_t>(k)];
      if (memory.Index.Query(k, window, view.Scale, bits)) candidates[static_cast<std::size_t>(k)] = &bits;
    }
  }
  RedrawFrame(drawing, canvas, options, temporary, c,
              [&] { DrawShownLayers(drawing, canvas, c, ids, candidates, memory.Lists); });
  memory.Lists.TrimToUse();

  s.Valid = true;
  s.Owner = &drawing;
  s.Versions = EntityStoreVersions(drawing);
  s.LayersVersion = drawing.CadLayers.Version();
  s.Background = c.BackgroundColor;
  s.DotsPerInch = canvas.DotsPerInch();
  if (c.ViewChanged) {
    s.CacheMapping = c.Mapping;
    s.CachesKnown = true;
    s.ShownLayers = ids;
    s.Width = c.Width;
    s.Height = c.Height;
    s.Stale = std::any_of(candidates.begin(), candidates.end(), [](const SlotBits* b) { return b != nullptr; });
  } else if (!unchanged) {
    s.CachesKnown = false;
  }
}

void RedrawWithViewChange(Drawing& drawing, Canvas& canvas, const RenderOptions& options,
                          const TemporaryEntities& temporary, RedrawMemory& memory) {
  drawing.CadPlan.ViewChanged = 1;
  RedrawDrawing(drawing, canvas, options, temporary, memory);
  drawing.CadPlan.ViewChanged = 0;
}

// ---- Printer ----------------------------------------------------------------------------

void DrawOnPrinter(TCadPoint& point, Canvas& canvas, const PrintContext& context) {
  if (IsDeleted(point) || !IsVisible(point) || !IsPrintable(point)) return;
  const PrinterMapping& m = context.Mapping;
  UsePen(canvas, PrintColor(point.PenColor), m.PaperWidth(point.Thickness), point.Style);
  UseBrush(canvas, kWhite, FillClear);
  DrawPointSymbol(canvas, point.Symbol, m.ToColumn(point.X), m.ToRow(point.Y), m.ScaledLength(point.Size));
}

void DrawOnPrinter(TCadLine& line, Canvas& canvas, const PrintContext& context) {
  if (IsDeleted(line) || !IsVisible(line) || !IsPrintable(line)) return;
  const PrinterMapping& m = context.Mapping;
  UsePen(canvas, PrintColor(line.PenColor), m.PaperWidth(line.Thickness), line.Style);
  UseBrush(canvas, kWhite, FillSolid);
  canvas.Line(m.ToColumn(line.X1), m.ToRow(line.Y1), m.ToColumn(line.X2), m.ToRow(line.Y2));
}

void DrawOnPrinter(TCadPolygon& polygon, Canvas& canvas, const PrintContext& context) {
  if (IsDeleted(polygon) || !IsVisible(polygon) || !IsPrintable(polygon)) return;
  const PrinterMapping& m = context.Mapping;
  std::vector<CanvasPoint> points(polygon.VertexCount);
  for (std::uint32_t i = 0; i < polygon.VertexCount; ++i)
    points[i] = CanvasPoint{m.ToColumn(polygon.VertexX[i]), m.ToRow(polygon.VertexY[i])};
  UsePen(canvas, PrintColor(polygon.PenColor), m.PaperWidth(polygon.Thickness), polygon.Style);
  if (polygon.Closed == 1) {
    UseBrush(canvas, PrintColor(polygon.FillColor), polygon.Filling);
    canvas.Polygon(points);
  } else {
    UseBrush(canvas, kWhite, FillClear);
    canvas.Polyline(points);
  }
}

void DrawOnPrinter(TCadCircle& circle, Canvas& canvas, const PrintContext& context) {
  if (IsDeleted(circle) || !IsVisible(circle) || !IsPrintable(circle)) return;
  const PrinterMapping& m = context.Mapping;
  const std::int64_t x = m.ToColumn(circle.X), y = m.ToRow(circle.Y), r = m.ScaledLength(circle.Radius);
  UsePen(canvas, PrintColor(circle.PenColor), m.PaperWidth(circle.Thickness), circle.Style);
  UseBrush(canvas, PrintColor(circle.FillColor), circle.Filling);
  canvas.Ellipse(Clamp32(x - r), Clamp32(y - r), Clamp32(x + r), Clamp32(y + r));
}

void UpdateTextGeometryOnPrinter(TCadText& text, Canvas& canvas, const PrintContext& context) {
  text.Angle = text.NormalizedAngle();
  canvas.SetFont(FontOf(text, context.ViewScale));
  const TextExtent extent = canvas.MeasureText(text.Text);
  ComputeTextBox(text.Angle, context.Mapping.ToColumn(text.X), context.Mapping.ToRow(text.Y), extent.Width,
                 extent.Height, text.PrintCorners);
  text.PrintWidth = extent.Width;
  text.PrintHeight = extent.Height;
}

void DrawOnPrinter(TCadText& text, Canvas& canvas, const PrintContext& context) {
  if (IsDeleted(text) || !IsVisible(text) || !IsPrintable(text)) return;
  // A white text prints black; the entity keeps its own colour, which the
  // screen and the file still need.
  struct RestoreColor {
    TCadText& t;
    Color kept;
    ~RestoreColor() { t.PenColor = kept; }
  } restore{text, text.PenColor};
  text.PenColor = PrintColor(text.PenColor);
  UpdateTextGeometryOnPrinter(text, canvas, context);
  const std::int32_t* k = text.PrintCorners;
  UsePen(canvas, text.PenColor);
  const bool level = text.Angle == 0;
  if (text.Filling != FillClear && level) {
    UsePen(canvas, text.FillColor);
    UseBrush(canvas, text.FillColor, text.Filling);
    canvas.Rectangle(k[0], k[1], k[4], k[5]);
  }
  if (std::int64_t{text.PrintHeight} > kMaxTextToCanvas * std::max(canvas.Width(), canvas.Height())) return;
  if (!level) {
    UsePen(canvas, kWhite);
    UseBrush(canvas, kWhite, text.Filling);
    if (text.Filling == FillSolid) canvas.SetBackground(true, kWhite);
    canvas.TextOut(k[0], k[1], text.Text);
  } else {
    UseBrush(canvas, text.FillColor, text.Filling);
    if (text.Filling == FillSolid) canvas.SetBackground(true, text.FillColor);
    canvas.TextRect(k[0], k[1], k[4], k[5], k[0], k[1], text.Text);
  }
  if (text.Filling == FillSolid) Transparent(canvas);
}

void PrintLayer(Drawing& drawing, const TCadLayer& layer, Canvas& canvas, const PrintContext& context) {
  if (IsDeleted(layer) || !IsVisible(layer) || !IsPrintable(layer)) return;
  const auto each = [&](auto& store) {
    for (std::uint32_t s = 1; s <= store.Count(); ++s)
      if (store[s].LayerId == layer.Id) DrawOnPrinter(store[s], canvas, context);
  };
  each(drawing.CadPolygons);
  each(drawing.CadCircles);
  each(drawing.CadTexts);
  each(drawing.CadLines);
  each(drawing.CadPoints);
}

void PrintLayers(Drawing& drawing, Canvas& canvas, const PrintContext& context) {
  for (std::uint32_t s = 1; s <= drawing.LayerCount(); ++s) PrintLayer(drawing, drawing.CadLayers[s], canvas, context);
}

}  // namespace tavorin
