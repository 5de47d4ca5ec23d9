#pragma once
// The mapping between drawing coordinates and canvas pixels. Drawing Y grows
// upward, canvas rows downward; rounding is to the nearest integer, ties to even.

#include <cmath>
#include <cstdint>

#include "engine/model/records.h"

namespace tavorin {

// The largest pixel coordinate a cache holds.
inline constexpr std::int32_t kPixelLimit = 2147483520;

// Rounds ties to even and keeps the result inside the int range (a far-away
// entity at a high zoom must not overflow the cache).
inline std::int32_t RoundToPixel(double v) {
  constexpr double kLimit = kPixelLimit;
  if (!(v > -kLimit && v < kLimit)) {
    if (!(v == v)) return 0;
    return v > 0 ? static_cast<std::int32_t>(kLimit) : -static_cast<std::int32_t>(kLimit);
  }
  // Adding and removing 1.5 * 2^52 leaves v rounded to a whole number by the
  // FPU's default mode, round half to even, without a library call.
  constexpr double kMagic = 6755399441055744.0;
  const double shifted = v + kMagic;  // not folded away: floating-point addition does not reassociate
  return static_cast<std::int32_t>(shifted - kMagic);
}

struct CanvasMapping {
  double Scale = 1.0;
  double OriginX = 0;
  double OriginY = 0;
  std::int32_t Height = 0;  // pixel height of the canvas drawn on

  static CanvasMapping Of(const TCadPlan& plan, std::int32_t height) {
    return CanvasMapping{plan.ViewScale, plan.ViewOriginX, plan.ViewOriginY, height};
  }
  std::int32_t WorldToCanvasX(double x) const { return RoundToPixel(x * Scale + OriginX); }
  // Rows count down from the canvas height; the difference stays in the cache's range too.
  std::int32_t WorldToCanvasY(double y) const {
    const std::int64_t row = std::int64_t{Height} - RoundToPixel(y * Scale + OriginY);
    return static_cast<std::int32_t>(row < -kPixelLimit ? -kPixelLimit : row > kPixelLimit ? kPixelLimit : row);
  }
  double CanvasToWorldX(double column) const { return (column - OriginX) / Scale; }
  double CanvasToWorldY(double row) const { return (Height - row - OriginY) / Scale; }
};

// Fill the cached canvas coordinates of an entity from a mapping.
inline void FillCanvasCache(TCadPoint& p, const CanvasMapping& m) {
  p.CanvasX = m.WorldToCanvasX(p.X);
  p.CanvasY = m.WorldToCanvasY(p.Y);
  p.CanvasZ = RoundToPixel(p.Z);
}
inline void FillCanvasCache(TCadLine& l, const CanvasMapping& m) {
  l.CanvasX1 = m.WorldToCanvasX(l.X1);
  l.CanvasY1 = m.WorldToCanvasY(l.Y1);
  l.CanvasZ1 = RoundToPixel(l.Z1);
  l.CanvasX2 = m.WorldToCanvasX(l.X2);
  l.CanvasY2 = m.WorldToCanvasY(l.Y2);
  l.CanvasZ2 = RoundToPixel(l.Z2);
  l.CanvasXM = m.WorldToCanvasX((l.X1 + l.X2) / 2);
  l.CanvasYM = m.WorldToCanvasY((l.Y1 + l.Y2) / 2);
  l.CanvasZM = RoundToPixel((l.Z1 + l.Z2) / 2);
}
inline void FillCanvasCache(TCadCircle& c, const CanvasMapping& m) {
  c.CanvasX = m.WorldToCanvasX(c.X);
  c.CanvasY = m.WorldToCanvasY(c.Y);
  c.CanvasRadius = RoundToPixel(m.Scale * c.Radius);
}
inline void FillCanvasCache(TCadPolygon& p, const CanvasMapping& m) {
  p.CanvasPoints.resize(p.VertexCount);
  for (std::uint32_t i = 0; i < p.VertexCount; ++i)
    p.CanvasPoints[i] = CanvasPoint{m.WorldToCanvasX(p.VertexX[i]), m.WorldToCanvasY(p.VertexY[i])};
}

}  // namespace tavorin
