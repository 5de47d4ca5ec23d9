/*
 * Moves the mouse point onto a characteristic point of the drawing close to it, and supplies the
 * near and crossing tests for this. The snap kinds that are switched on run one after another on
 * the same MouseState, so each searches around the place where the one before left the mouse.
 * Point, end, midpoint and centre snaps compare cached pixels and set the drawing point and the
 * pixel together; the intersection snap solves for the crossing and sets only MouseWorldX/Y. The
 * circle tests share one quadratic solver, which writes the accepted root to the mouse as well as
 * returning true.
 */
#include "engine/session/interaction/snap.h"

#include <algorithm>
#include <cmath>

#include "engine/io/settings_file.h"
#include "engine/session/session.h"

namespace tavorin {

// Each axis is compared on its own: with the mouse at (100, 100) and a tolerance of 10, (110, 90)
// is near and (111, 100) is not. A coordinate that is not a number fails the comparison and is
// never near.
bool PointerContext::Near(double px, double py) const {
  return std::abs(px - mouse.MouseCanvasX) <= tolerance && std::abs(py - mouse.MouseCanvasY) <= tolerance;
}

// x and y are filled in even when null is returned. The mouse pixel is read at each call, so after
// a snap has moved it, the next search covers the cells around the new pixel.
const SpatialIndex* PointerContext::Covering(std::int32_t& x, std::int32_t& y) const {
  x = mouse.MouseCanvasX;
  y = mouse.MouseCanvasY;
  return index != nullptr && index->Covers(x, y, tolerance) ? index : nullptr;
}

// ---------------------------------------------------------------- geometry

bool NearSegment(const PointerContext& c, double x1, double y1, double x2, double y2) {
  const double mx = c.mouse.MouseWorldX, my = c.mouse.MouseWorldY;
  const double dx = x2 - x1, dy = y2 - y1;
  const double length2 = dx * dx + dy * dy;
  double qx = x1, qy = y1;
  // Projects the mouse on the segment and keeps the result between its ends. From (0, 0) to (10,
  // 0) with the mouse at (4, 3), t = 40 / 100 = 0.4 and the closest point is (4, 0). A t below 0
  // leaves the start chosen above, and so does a segment of zero length, for which the division is
  // skipped.
  if (length2 != 0) {
    const double t = ((mx - x1) * dx + (my - y1) * dy) / length2;
    if (t > 1) {
      qx = x2;
      qy = y2;
    } else if (t >= 0) {
      qx = x1 + t * dx;
      qy = y1 + t * dy;
    }
  }
  // Nearness is judged in pixels after mapping, so the tolerance feels the same at every zoom.
  return c.Near(c.mapping.WorldToCanvasX(qx), c.mapping.WorldToCanvasY(qy));
}

namespace {

// Tries the roots of a x^2 + b x + cc = 0, the one with the minus sign first;
// `point` turns a root into a drawing point. The first root with a near pixel
// becomes the mouse drawing point.
template <class ToPoint>
bool AcceptRoot(PointerContext& c, double a, double b, double cc, ToPoint&& point) {
  const double disc = b * b - 4 * a * cc;
  // A negative discriminant means that the curves do not meet. Very large coordinates can overflow
  // to infinity, and a zero a would divide by zero below.
  if (!std::isfinite(disc) || disc < 0 || a == 0) return false;
  const double root = std::sqrt(disc);
  // For x^2 - 6x + 5 the discriminant is 16 and the roots are 1 and 5, tried in that order. When
  // both are near, the smaller one wins here, as the callers pass a positive a.
  const double roots[2] = {(-b - root) / (2 * a), (-b + root) / (2 * a)};
  // A zero discriminant is a tangent: both roots are equal, so one try is enough.
  const int n = disc == 0 ? 1 : 2;
  for (int i = 0; i < n; ++i) {
    double x, y;
    point(roots[i], x, y);
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    if (c.Near(c.mapping.WorldToCanvasX(x), c.mapping.WorldToCanvasY(y))) {
      c.mouse.MouseWorldX = x;
      c.mouse.MouseWorldY = y;
      return true;
    }
  }
  return false;
}

}  // namespace

bool LineCircleIntersection(PointerContext& c, double x1, double y1, double x2, double y2, double cx, double cy,
                            double r) {
  if (x1 != x2) {
    // Puts y = m x + k into the circle equation, which leaves a quadratic in x. The line through
    // (0, 0) and (1, 1) and a circle around (0, 0) with r * r = 8 give 2 x^2 - 8 = 0, so the
    // points tried are (-2, -2) and (2, 2).
    const double m = (y2 - y1) / (x2 - x1);
    const double k = y1 - m * x1;
    if (!std::isfinite(m) || !std::isfinite(k)) return false;
    return AcceptRoot(c, 1 + m * m, 2 * m * (k - cy) - 2 * cx, (k - cy) * (k - cy) + cx * cx - r * r,
                      [&](double root, double& x, double& y) {
                        x = root;
                        y = m * root + k;
                      });
  }
  // A vertical line has no slope, so x is fixed and the quadratic is solved for y. With x1 = 3 and
  // a circle of radius 5 around (0, 0), y is -4 or 4.
  return AcceptRoot(c, 1, -2 * cy, cy * cy + (x1 - cx) * (x1 - cx) - r * r, [&](double root, double& x, double& y) {
    x = x1;
    y = root;
  });
}

bool NearCircle(PointerContext& c, const TCadCircle& circle) {
  // The tolerance only sets the direction of the line, since the solver takes the line as infinite
  // and checks nearness in pixels itself. With the mouse at (4, 3) and a circle of radius 5 around
  // (0, 0), the line y = x - 1 meets it at (-3, -4) and (4, 3). A success moves the mouse point
  // even where the caller only wants a yes or no.
  const double mx = c.mouse.MouseWorldX, my = c.mouse.MouseWorldY, t = c.tolerance;
  return LineCircleIntersection(c, mx - t, my - t, mx + t, my + t, circle.X, circle.Y, circle.Radius);
}

bool CircleCircleIntersection(PointerContext& c, const TCadCircle& a, const TCadCircle& b) {
  const double x1 = a.X, y1 = a.Y, r1 = a.Radius, x2 = b.X, y2 = b.Y, r2 = b.Radius;
  if (y1 != y2) {
    // Subtracting the two circle equations cancels the squares and leaves the line y = k - m x
    // through both crossings, which is then put into the second circle. It needs a division by y2
    // - y1, hence the separate case below for centres at the same height.
    const double m = (x2 - x1) / (y2 - y1);
    const double k = (r1 * r1 - r2 * r2 - x1 * x1 + x2 * x2 - y1 * y1 + y2 * y2) / (2 * (y2 - y1));
    if (!std::isfinite(m) || !std::isfinite(k)) return false;
    return AcceptRoot(c, 1 + m * m, 2 * (m * y2 - m * k - x2), x2 * x2 + (k - y2) * (k - y2) - r2 * r2,
                      [&](double root, double& x, double& y) {
                        x = root;
                        y = k - m * root;
                      });
  }
  if (x1 == x2) return false;  // the same centre: no single crossing
  // With centres at the same height the common line is vertical at x = k. Centres (0, 0) and (6,
  // 0) with both radii 5 give k = 36 / 12 = 3, and then y = -4 or 4.
  const double k = (r1 * r1 - r2 * r2 - x1 * x1 + x2 * x2) / (2 * (x2 - x1));
  if (!std::isfinite(k)) return false;
  return AcceptRoot(c, 1, -2 * y2, y2 * y2 + (k - x2) * (k - x2) - r2 * r2, [&](double root, double& x, double& y) {
    x = k;
    y = root;
  });
}

bool SegmentIntersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                         double& x, double& y) {
  // First compares the extents of the segments on each axis and rejects those that lie apart. The
  // comparisons are strict, so extents that only touch go on to the full test.
  const double ax = x2 - x1, bx = x3 - x4;
  const double x1lo = ax < 0 ? x2 : x1, x1hi = ax < 0 ? x1 : x2;
  if (bx > 0) {
    if (x1hi < x4 || x3 < x1lo) return false;
  } else if (x1hi < x3 || x4 < x1lo) {
    return false;
  }
  const double ay = y2 - y1, by = y3 - y4;
  const double y1lo = ay < 0 ? y2 : y1, y1hi = ay < 0 ? y1 : y2;
  if (by > 0) {
    if (y1hi < y4 || y3 < y1lo) return false;
  } else if (y1hi < y3 || y4 < y1lo) {
    return false;
  }
  const double cx = x1 - x3, cy = y1 - y3;
  // d / f is the position of the crossing along the first segment and e / f along the second. For
  // (0, 0) to (10, 0) against (5, -5) to (5, 5), d = 50, e = 50 and f = 100, so both are 0.5 and
  // the crossing is (5, 0).
  const double d = by * cx - bx * cy;
  const double e = ax * cy - ay * cx;
  const double f = ay * bx - ax * by;
  // Checks that both positions lie between 0 and 1 without dividing, so the comparisons turn round
  // with the sign of f. Parallel segments have f = 0 and take the second branch, which lets them
  // pass only if d and e are 0 too, that is, if they lie on one line.
  if (f > 0) {
    if (d < 0 || d > f || e < 0 || e > f) return false;
  } else if (d > 0 || d < f || e > 0 || e < f) {
    return false;
  }
  if (f != 0) {
    x = x1 + d / f * ax;
    y = y1 + d / f * ay;
  } else {
    x = x3;
    y = y3;
  }
  // Input that is not a number makes the comparisons above false and so gets this far; it is
  // turned down here. x and y have been written by then, so they mean something only when the
  // result is true.
  return std::isfinite(x) && std::isfinite(y);
}

// ---------------------------------------------------------------- the five kinds

namespace {

// Sets the drawing point and the pixel together so that they keep describing the same place for
// the snap kinds that run afterwards.
void MoveMouseTo(PointerContext& c, double x, double y, double z, std::int32_t px, std::int32_t py) {
  c.mouse.MouseWorldX = x;
  c.mouse.MouseWorldY = y;
  c.mouse.MouseWorldZ = z;
  c.mouse.MouseCanvasX = px;
  c.mouse.MouseCanvasY = py;
}

// The cached canvas points of a polygon that go with its vertices.
std::uint32_t CachedVertices(const TCadPolygon& p) {
  return std::min<std::uint32_t>(p.VertexCount, static_cast<std::uint32_t>(p.CanvasPoints.size()));
}

}  // namespace

bool SnapToPoint(PointerContext& c) {
  Drawing& d = c.drawing;
  if (ForEachCandidate(c, IndexKind::Point, d.CadPoints, [&](std::uint32_t s) {
        const TCadPoint& p = d.CadPoints[s];
        if (!Eligible(p) || !c.Near(p.CanvasX, p.CanvasY)) return false;
        MoveMouseTo(c, p.X, p.Y, p.Z, p.CanvasX, p.CanvasY);
        return true;
      }))
    return true;
  // The reference point is a fallback after the stored points. It may be null, and it is not
  // tested for visibility as the stored points are.
  if (const TCadPoint* r = c.referencePoint; r && c.Near(r->CanvasX, r->CanvasY)) {
    MoveMouseTo(c, r->X, r->Y, r->Z, r->CanvasX, r->CanvasY);
    return true;
  }
  return false;
}

bool SnapToEndpoint(PointerContext& c) {
  Drawing& d = c.drawing;
  // Any near line end wins over a polygon vertex, even one closer to the mouse, because the
  // polygons are searched only when no line has hit.
  if (ForEachCandidate(c, IndexKind::Line, d.CadLines, [&](std::uint32_t s) {
        const TCadLine& l = d.CadLines[s];
        if (!Eligible(l)) return false;
        if (c.Near(l.CanvasX1, l.CanvasY1)) {
          MoveMouseTo(c, l.X1, l.Y1, l.Z1, l.CanvasX1, l.CanvasY1);
          return true;
        }
        if (c.Near(l.CanvasX2, l.CanvasY2)) {
          MoveMouseTo(c, l.X2, l.Y2, l.Z2, l.CanvasX2, l.CanvasY2);
          return true;
        }
        return false;
      }))
    return true;
  return ForEachCandidate(c, IndexKind::Polygon, d.CadPolygons, [&](std::uint32_t s) {
    const TCadPolygon& p = d.CadPolygons[s];
    if (!Eligible(p)) return false;
    const std::uint32_t n = CachedVertices(p);
    for (std::uint32_t i = 0; i < n; ++i) {
      const CanvasPoint& k = p.CanvasPoints[i];
      if (c.Near(k.X, k.Y)) {
        MoveMouseTo(c, p.VertexX[i], p.VertexY[i], p.VertexZ[i], k.X, k.Y);
        return true;
      }
    }
    return false;
  });
}

bool SnapToMidpoint(PointerContext& c) {
  Drawing& d = c.drawing;
  if (ForEachCandidate(c, IndexKind::Line, d.CadLines, [&](std::uint32_t s) {
        const TCadLine& l = d.CadLines[s];
        if (!Eligible(l) || !c.Near(l.CanvasXM, l.CanvasYM)) return false;
        MoveMouseTo(c, (l.X1 + l.X2) / 2, (l.Y1 + l.Y2) / 2, (l.Z1 + l.Z2) / 2, l.CanvasXM, l.CanvasYM);
        return true;
      }))
    return true;
  return ForEachCandidate(c, IndexKind::Polygon, d.CadPolygons, [&](std::uint32_t s) {
    const TCadPolygon& p = d.CadPolygons[s];
    if (!Eligible(p)) return false;
    const std::uint32_t n = CachedVertices(p);
    auto tryMiddle = [&](std::uint32_t i, std::uint32_t j) {
      const CanvasPoint& a = p.CanvasPoints[i];
      const CanvasPoint& b = p.CanvasPoints[j];
      // Adding as double avoids overflow and keeps the half pixel: 10 and 15 give 12.5. The near
      // test uses that exact value, and only the pixel stored in the mouse is rounded.
      const double hx = (static_cast<double>(a.X) + b.X) / 2, hy = (static_cast<double>(a.Y) + b.Y) / 2;
      if (!c.Near(hx, hy)) return false;
      MoveMouseTo(c, (p.VertexX[i] + p.VertexX[j]) / 2, (p.VertexY[i] + p.VertexY[j]) / 2,
                  (p.VertexZ[i] + p.VertexZ[j]) / 2, RoundToPixel(hx), RoundToPixel(hy));
      return true;
    };
    for (std::uint32_t i = 0; i + 1 < n; ++i)
      if (tryMiddle(i, i + 1)) return true;
    // The closing edge from the last point to the first. n > 1 also keeps n - 1 from wrapping when
    // no points are cached.
    return p.Closed == 1 && n > 1 && tryMiddle(n - 1, 0);
  });
}

bool SnapToCenter(PointerContext& c) {
  Drawing& d = c.drawing;
  return ForEachCandidate(c, IndexKind::Circle, d.CadCircles, [&](std::uint32_t s) {
    const TCadCircle& ci = d.CadCircles[s];
    if (!Eligible(ci) || !c.Near(ci.CanvasX, ci.CanvasY)) return false;
    MoveMouseTo(c, ci.X, ci.Y, ci.Z, ci.CanvasX, ci.CanvasY);
    return true;
  });
}

bool SnapToIntersection(PointerContext& c) {
  Drawing& d = c.drawing;
  // The count and the first segment are shared by the line and the polygon search, so a line can
  // be crossed with a polygon edge. Two edges that meet at a corner cross there as well.
  int n = 0;
  double s1[4] = {};
  // Every near candidate segment in turn: the first two are crossed with
  // each other, the first with every near circle.
  auto nearSegment = [&](double x1, double y1, double x2, double y2) {
    if (!NearSegment(c, x1, y1, x2, y2)) return false;
    ++n;
    if (n == 1) {
      s1[0] = x1, s1[1] = y1, s1[2] = x2, s1[3] = y2;
    } else if (n == 2) {
      double x, y;
      if (SegmentIntersection(s1[0], s1[1], s1[2], s1[3], x1, y1, x2, y2, x, y)) {
        c.mouse.MouseWorldX = x;
        c.mouse.MouseWorldY = y;
        return true;
      }
    }
    // From the third near segment on, only this circle search runs, and it still uses the first
    // segment. The pixel does not move during this snap, so the nested search covers the same
    // cells as the outer one.
    return ForEachCandidate(c, IndexKind::Circle, d.CadCircles, [&](std::uint32_t s) {
      const TCadCircle& ci = d.CadCircles[s];
      return Eligible(ci) && NearCircle(c, ci) &&
             LineCircleIntersection(c, s1[0], s1[1], s1[2], s1[3], ci.X, ci.Y, ci.Radius);
    });
  };
  if (ForEachCandidate(c, IndexKind::Line, d.CadLines, [&](std::uint32_t s) {
        const TCadLine& l = d.CadLines[s];
        return Eligible(l) && nearSegment(l.X1, l.Y1, l.X2, l.Y2);
      }))
    return true;
  if (ForEachCandidate(c, IndexKind::Polygon, d.CadPolygons, [&](std::uint32_t s) {
        const TCadPolygon& p = d.CadPolygons[s];
        if (!Eligible(p)) return false;
        const std::uint32_t v = p.VertexCount;
        for (std::uint32_t i = 0; i + 1 < v; ++i)
          if (nearSegment(p.VertexX[i], p.VertexY[i], p.VertexX[i + 1], p.VertexY[i + 1])) return true;
        return p.Closed == 1 && nearSegment(p.VertexX[0], p.VertexY[0], p.VertexX[v - 1], p.VertexY[v - 1]);
      }))
    return true;
  // Reached only when no segment gave a crossing.
  return ForEachCandidate(c, IndexKind::Circle, d.CadCircles, [&](std::uint32_t i) {
    const TCadCircle& ci = d.CadCircles[i];
    if (!Eligible(ci) || !NearCircle(c, ci)) return false;
    // The inner search also meets circle i itself, which CircleCircleIntersection turns down
    // because the centres are the same.
    return ForEachCandidate(c, IndexKind::Circle, d.CadCircles, [&](std::uint32_t j) {
      const TCadCircle& cj = d.CadCircles[j];
      return Eligible(cj) && NearCircle(c, cj) && CircleCircleIntersection(c, ci, cj);
    });
  });
}

SnapKind RunSnapKind(PointerContext& c, const Settings& s) {
  SnapKind hit = SnapKind::None;
  // These are separate tests and not an else chain: a later hit replaces both the mouse point and
  // the kind returned, so the two always agree. The moves can add up. With a tolerance of 10, an
  // end 8 pixels away followed by a centre 8 pixels beyond it takes the mouse 16 pixels from where
  // it was.
  if (Settings::IsOn(s.SnapPoint) && SnapToPoint(c)) hit = SnapKind::Point;
  if (Settings::IsOn(s.SnapEndline) && SnapToEndpoint(c)) hit = SnapKind::Endpoint;
  if (Settings::IsOn(s.SnapMiddleline) && SnapToMidpoint(c)) hit = SnapKind::Midpoint;
  if (Settings::IsOn(s.SnapIntersection) && SnapToIntersection(c)) hit = SnapKind::Intersection;
  if (Settings::IsOn(s.SnapCenter) && SnapToCenter(c)) hit = SnapKind::Center;
  return hit;
}

bool RunSnap(PointerContext& c, const Settings& s) { return RunSnapKind(c, s) != SnapKind::None; }

void DrawSnapMarker(Canvas& canvas, SnapKind kind, std::int32_t x, std::int32_t y, int size, Color color) {
  if (kind == SnapKind::None) return;
  // A size of zero or less still gives a mark that reaches one pixel from the centre.
  const std::int32_t s = std::max(size, 1);
  // Two pixels wide and hollow, so the mark shows over any line and leaves
  // the snapped point itself visible.
  canvas.SetPen(Pen{color, 2, StyleSolid, PenMode::Copy});
  canvas.SetBrush(Brush{color, FillClear});
  switch (kind) {
    case SnapKind::Point:
    // The right and bottom bounds lie one pixel further out than the left and top: x = 100 and s =
    // 5 give 95 and 106, which is even about the centre when those bounds are exclusive.
    case SnapKind::Endpoint: canvas.Rectangle(x - s, y - s, x + s + 1, y + s + 1); break;
    case SnapKind::Midpoint: {
      const CanvasPoint triangle[] = {{x, y - s}, {x + s, y + s}, {x - s, y + s}};
      canvas.Polygon(triangle);
      break;
    }
    case SnapKind::Intersection:
      canvas.Line(x - s, y - s, x + s + 1, y + s + 1);
      // The rising diagonal carries its extra pixel upwards: around (100, 100) with s = 5 it runs
      // from (95, 105) to (106, 94), the mirror image of the first one.
      canvas.Line(x - s, y + s, x + s + 1, y - s - 1);
      break;
    case SnapKind::Center: canvas.Ellipse(x - s, y - s, x + s + 1, y + s + 1); break;
    // Already handled by the early return; listed so that the switch names every kind.
    case SnapKind::None: break;
  }
}

}  // namespace tavorin
