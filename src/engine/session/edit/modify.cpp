/*
 * Changes the coordinates, sizes and angles of the selected entities, and turns polygons into
 * lines. Scaling and rotation each build one function that moves a single position; ForSelected
 * picks the entities and ForEachPosition feeds it every position they have, after which sizes,
 * radii or text angles are adjusted separately. The grip drag instead compares the press with the
 * cached canvas positions and changes only the first entity that matches, so those caches must
 * match what is on the screen.
 */
#include "engine/session/edit/modify.h"

#include <cmath>
#include <cstdlib>

#include "engine/model/measure.h"

namespace tavorin {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Calls f on each selected entity of one store and returns how many there were. The count is read
// again on each pass, so f should not add to the store being walked.
template <class T, class F>
std::uint32_t ForSelected(Store<T>& store, F&& f) {
  std::uint32_t n = 0;
  for (std::uint32_t s = 1; s <= store.Count(); ++s) {
    T& e = store[s];
    if (!CountsAsSelected(e)) continue;
    f(e);
    ++n;
  }
  return n;
}

template <class F>
std::uint32_t ForEverySelected(Drawing& d, F&& f) {
  return ForSelected(d.CadPoints, f) + ForSelected(d.CadLines, f) + ForSelected(d.CadPolygons, f) +
         ForSelected(d.CadCircles, f) + ForSelected(d.CadTexts, f);
}

// Every position an entity has in the plane, handed to `move` as (x, y) to change.
template <class F>
void ForEachPosition(TCadPoint& p, F&& move) {
  move(p.X, p.Y);
}
template <class F>
void ForEachPosition(TCadLine& l, F&& move) {
  move(l.X1, l.Y1);
  move(l.X2, l.Y2);
}
template <class F>
void ForEachPosition(TCadPolygon& p, F&& move) {
  for (std::uint32_t i = 0; i < p.VertexCount; ++i) move(p.VertexX[i], p.VertexY[i]);
}
template <class F>
void ForEachPosition(TCadCircle& c, F&& move) {
  move(c.X, c.Y);
}
template <class F>
void ForEachPosition(TCadText& t, F&& move) {
  move(t.X, t.Y);
  // The box follows, so hit tests agree with the entity until the next redraw.
  for (int i = 0; i < 10; i += 2) move(t.Corners[i], t.Corners[i + 1]);
}

// Both pixels are widened to double before the subtraction, so far-off canvas positions cannot
// overflow a 32-bit integer. The limit itself counts as near.
bool Near(std::int32_t grip, std::int32_t press, double tolerance) {
  return std::abs(static_cast<double>(grip) - static_cast<double>(press)) <= tolerance;
}
// Tests each axis on its own, so the reach is a square: with a tolerance of 5, a press 5 pixels
// off in both x and y still hits.
bool NearPixel(std::int32_t gx, std::int32_t gy, std::int32_t px, std::int32_t py, double t) {
  return Near(gx, px, t) && Near(gy, py, t);
}

}  // namespace

void MoveSelection(Drawing& drawing, double dx, double dy, double dz) {
  ForEverySelected(drawing, [&](auto& e) { MoveEntity(e, dx, dy, dz); });
}

std::uint32_t ScaleSelection(Drawing& drawing, double baseX, double baseY, double factor) {
  // Written as !(factor > 0) so that NaN is refused along with zero and negative factors; isfinite
  // then refuses infinity.
  if (!(factor > 0) || !std::isfinite(factor)) return 0;
  // Each position keeps its bearing from the base and takes `factor` times its
  // true distance from it.
  auto scale = [&](double& x, double& y) {
    // With a base of 10 and a factor of 2, an x of 13 becomes 10 + 2 * 3 = 16. A position on the
    // base stays where it is.
    x = baseX + factor * (x - baseX);
    y = baseY + factor * (y - baseY);
  };
  std::uint32_t n = 0;
  n += ForSelected(drawing.CadPoints, [&](TCadPoint& p) {
    ForEachPosition(p, scale);
    p.Size *= factor;
  });
  n += ForSelected(drawing.CadLines, [&](TCadLine& l) { ForEachPosition(l, scale); });
  n += ForSelected(drawing.CadPolygons, [&](TCadPolygon& p) { ForEachPosition(p, scale); });
  n += ForSelected(drawing.CadCircles, [&](TCadCircle& c) {
    ForEachPosition(c, scale);
    c.Radius *= factor;
  });
  n += ForSelected(drawing.CadTexts, [&](TCadText& t) {
    ForEachPosition(t, scale);
    t.Size *= factor;
  });
  return n;
}

std::uint32_t RotateSelection(Drawing& drawing, double baseX, double baseY, double angle) {
  if (!(angle > 0) || !std::isfinite(angle)) return 0;
  const std::string& unit = drawing.CadPlan.AngleUnit;
  double radians;
  // The unit is matched by its exact stored spelling. A half turn is 180 in "degre" and 200 in
  // "grade", so 100 grade equals 90 degrees.
  if (unit == "radian") radians = angle;
  else if (unit == "degre") radians = angle * kPi / 180.0;
  else if (unit == "grade") radians = angle * kPi / 200.0;
  else return 0;
  const double degrees = radians * 180.0 / kPi;
  const double c = std::cos(radians), s = std::sin(radians);
  // Clockwise: the bearing from the base grows by the angle, the distance stays.
  auto turn = [&](double& x, double& y) {
    const double dx = x - baseX, dy = y - baseY;
    // dx and dy are taken before x and y are overwritten, since both results need both old values.
    // For a quarter turn (c = 0, s = 1), a point 1 east of the base goes from (1, 0) to (0, -1),
    // which is clockwise.
    x = baseX + dx * c + dy * s;
    y = baseY - dx * s + dy * c;
  };
  std::uint32_t n = 0;
  n += ForSelected(drawing.CadPoints, [&](TCadPoint& p) { ForEachPosition(p, turn); });
  n += ForSelected(drawing.CadLines, [&](TCadLine& l) { ForEachPosition(l, turn); });
  n += ForSelected(drawing.CadPolygons, [&](TCadPolygon& p) { ForEachPosition(p, turn); });
  n += ForSelected(drawing.CadCircles, [&](TCadCircle& ci) { ForEachPosition(ci, turn); });
  n += ForSelected(drawing.CadTexts, [&](TCadText& t) {
    ForEachPosition(t, turn);
    // A text's angle runs counter-clockwise, so it decreases.
    t.Angle -= degrees;
    while (t.Angle < 0) t.Angle += 360;
  });
  return n;
}

ExplodeResult ExplodeSelection(Drawing& drawing) {
  ExplodeResult r;
  Store<TCadPolygon>& polygons = drawing.CadPolygons;
  for (std::uint32_t s = 1; s <= polygons.Count(); ++s) {
    TCadPolygon& p = polygons[s];
    if (!CountsAsSelected(p)) continue;
    // An open shape gives one line fewer than its vertices, a closed one as many: 4 vertices need
    // 3 or 4 lines. A selected polygon has at least two vertices, so the unsigned subtraction
    // cannot wrap.
    const std::uint32_t needed = p.VertexCount - 1 + (p.Closed == 1 ? 1 : 0);
    if (drawing.CadLines.Capacity() - drawing.CadLines.Count() < needed) {
      r.StoreFull = true;
      // Shapes exploded earlier in the run stay exploded, so the result can report both a full
      // store and a count above zero.
      break;
    }
    // The new line starts from NewLine() and takes only the end points, heights included, and the
    // pen colour from the polygon. The lines go to another store, so the polygon reference stays
    // valid while they are added.
    auto addLine = [&](std::uint32_t i, std::uint32_t j) {
      TCadLine l = drawing.NewLine();
      l.X1 = p.VertexX[i];
      l.Y1 = p.VertexY[i];
      l.Z1 = p.VertexZ[i];
      l.X2 = p.VertexX[j];
      l.Y2 = p.VertexY[j];
      l.Z2 = p.VertexZ[j];
      l.PenColor = p.PenColor;
      if (drawing.AddLine(l)) ++r.Lines;
    };
    for (std::uint32_t i = 0; i + 1 < p.VertexCount; ++i) addLine(i, i + 1);
    if (p.Closed == 1) addLine(p.VertexCount - 1, 0);
    p.Deleted = 1;
    ++r.Exploded;
  }
  return r;
}

bool ChangeVertex(Drawing& drawing, std::int32_t px, std::int32_t py, double oldX, double oldY, double newX,
                  double newY, double t, bool textsTakePart) {
  // Used where a grip carries the whole entity. A dragged end or vertex takes the new position
  // itself, so it lands exactly there even if the press was a few pixels off.
  const double dX = newX - oldX, dY = newY - oldY;
  for (std::uint32_t s = 1; s <= drawing.PointCount(); ++s) {
    TCadPoint& p = drawing.CadPoints[s];
    if (!CountsAsSelected(p)) continue;
    if (NearPixel(p.CanvasX, p.CanvasY, px, py, t)) {
      p.X = newX;
      p.Y = newY;
      return true;
    }
  }
  for (std::uint32_t s = 1; s <= drawing.LineCount(); ++s) {
    TCadLine& l = drawing.CadLines[s];
    if (!CountsAsSelected(l)) continue;
    if (NearPixel(l.CanvasX1, l.CanvasY1, px, py, t)) {
      l.X1 = newX;
      l.Y1 = newY;
      return true;
    }
    if (NearPixel(l.CanvasX2, l.CanvasY2, px, py, t)) {
      l.X2 = newX;
      l.Y2 = newY;
      return true;
    }
    // Tested after both ends, so on a line short enough for its grips to overlap, an end is moved
    // rather than the whole line.
    if (NearPixel(l.CanvasXM, l.CanvasYM, px, py, t)) {
      MoveEntity(l, dX, dY, 0);
      return true;
    }
  }
  for (std::uint32_t s = 1; s <= drawing.PolygonCount(); ++s) {
    TCadPolygon& p = drawing.CadPolygons[s];
    if (!CountsAsSelected(p)) continue;
    // The canvas cache may hold fewer points than the polygon has vertices; taking the smaller
    // count keeps both arrays within bounds.
    const std::uint32_t n = std::min<std::uint32_t>(p.VertexCount, static_cast<std::uint32_t>(p.CanvasPoints.size()));
    for (std::uint32_t i = 0; i < n; ++i) {
      if (NearPixel(p.CanvasPoints[i].X, p.CanvasPoints[i].Y, px, py, t)) {
        p.VertexX[i] = newX;
        p.VertexY[i] = newY;
        return true;
      }
    }
  }
  for (std::uint32_t s = 1; s <= drawing.CircleCount(); ++s) {
    TCadCircle& c = drawing.CadCircles[s];
    if (!CountsAsSelected(c)) continue;
    const std::int32_t cx = c.CanvasX, cy = c.CanvasY, r = c.CanvasRadius;
    // The four points on the rim are tested before the centre. With a canvas radius of 3 and a
    // tolerance of 5, a press on the centre is already near the rim and changes the radius.
    if (NearPixel(cx + r, cy, px, py, t) || NearPixel(cx - r, cy, px, py, t) || NearPixel(cx, cy + r, px, py, t) ||
        NearPixel(cx, cy - r, px, py, t)) {
      c.SetRadiusThrough(newX, newY);
      return true;
    }
    if (NearPixel(cx, cy, px, py, t)) {
      c.MoveBy(dX, dY, 0);
      return true;
    }
  }
  if (!textsTakePart) return false;
  for (std::uint32_t s = 1; s <= drawing.TextCount(); ++s) {
    TCadText& x = drawing.CadTexts[s];
    if (!CountsAsSelected(x)) continue;
    const std::int32_t* k = x.CanvasCorners;
    // The box cache holds the four corners in drawing order, then the centre.
    if (NearPixel(k[0], k[1], px, py, t)) {
      // The first corner brings the text's own X and Y to the new position, whereas the centre and
      // the third and fourth corners shift it by the drag.
      x.MoveBy(newX - x.X, newY - x.Y, 0);
      return true;
    }
    if (NearPixel(k[8], k[9], px, py, t) || NearPixel(k[4], k[5], px, py, t) || NearPixel(k[6], k[7], px, py, t)) {
      x.MoveBy(dX, dY, 0);
      return true;
    }
    if (NearPixel(k[2], k[3], px, py, t)) {
      // The second corner turns the text about its first. An azimuth runs clockwise from north and
      // a text angle counter-clockwise from east, hence 90 minus the azimuth: 90 gives 0, and 120
      // gives -30, brought to 330.
      double a = 90.0 - AzimuthDegrees(x.Corners[0], x.Corners[1], newX, newY);
      while (a < 0) a += 360;
      while (a >= 360) a -= 360;
      x.Angle = a;
      return true;
    }
  }
  return false;
}

}  // namespace tavorin
