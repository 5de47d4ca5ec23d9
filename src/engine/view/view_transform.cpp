/*
 * Moves the plan's view, a scale in pixels per drawing unit with an origin in pixels, for zooming
 * and panning, and turns lengths into printer dots. The view functions compute new values in
 * locals and write them with ViewChanged only once they prove finite, so a false return leaves the
 * plan as it was. ViewChanged makes the next redraw recompute cached canvas coordinates.
 */
#include "engine/view/view_transform.h"

#include <algorithm>
#include <cmath>

#include "engine/model/drawing.h"

namespace tavorin {

namespace {

bool AllFinite(double a, double b, double c) { return std::isfinite(a) && std::isfinite(b) && std::isfinite(c); }

// Steps shared by zoom window and zoom extended: fit the box into the canvas,
// `fill` being the part of the canvas the box takes in its tighter direction.
bool FitBox(TCadPlan& plan, double minX, double minY, double maxX, double maxY, int width, int height,
            double fill, const ZoomLimits& limits) {
  const double w = width, h = height;
  // A box without width would divide by zero below; on an 800 pixel canvas it becomes 400 units
  // wide, giving sx = 2.
  if (maxX == minX) maxX = minX + w / 2;
  if (maxY == minY) maxY = minY + h / 2;
  const double spanX = std::fabs(minX - maxX), spanY = std::fabs(minY - maxY);
  // A span that vanished in floating point (huge coordinates) or overflowed
  // stands for the division failure: the view stays as it was.
  if (!(spanX > 0) || !(spanY > 0) || !std::isfinite(spanX) || !std::isfinite(spanY)) return false;
  const double sx = w / spanX, sy = h / spanY;
  // The smaller ratio keeps both directions inside: a 100 x 100 box on 800 x 600 gives min(8, 6),
  // so 6, or 3 with fill 0.5.
  double scale = std::min(sx, sy) * fill;
  scale = std::clamp(scale, limits.Minimum, limits.Maximum);
  // Puts the box centre at the canvas centre, so it needs the scale after clamping.
  const double originX = w / 2 - (minX + maxX) / 2 * scale;
  const double originY = h / 2 - (minY + maxY) / 2 * scale;
  if (!AllFinite(scale, originX, originY) || !(scale > 0)) return false;
  plan.ViewScale = scale;
  plan.ViewOriginX = originX;
  plan.ViewOriginY = originY;
  plan.ViewChanged = 1;
  return true;
}

}  // namespace

// The drawing point under the mouse moves to the canvas centre.
bool ZoomAtCursor(TCadPlan& plan, double factor, bool zoomIn, double mouseWorldX, double mouseWorldY,
                  int width, int height, const ZoomLimits& limits) {
  double scale = plan.ViewScale;
  if (zoomIn) {
    if (scale >= limits.Maximum) return false;
    scale *= factor;
  } else {
    if (!(scale > limits.Minimum)) return false;
    scale /= factor;
  }
  const double originX = width / 2.0 - mouseWorldX * scale;
  const double originY = height / 2.0 - mouseWorldY * scale;
  if (!AllFinite(scale, originX, originY) || !(scale > 0)) return false;
  plan.ViewScale = scale;
  plan.ViewOriginX = originX;
  plan.ViewOriginY = originY;
  plan.ViewChanged = 1;
  return true;
}

bool ZoomWindow(TCadPlan& plan, double x1, double y1, double x2, double y2, int width, int height,
                const ZoomLimits& limits) {
  // The corners may come in either order; FitBox needs them sorted.
  return FitBox(plan, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), width, height, 1.0,
                limits);
}

bool ZoomExtended(TCadPlan& plan, const Drawing& drawing, int width, int height, const ZoomLimits& limits) {
  const Extents e = DrawingExtents(drawing);
  return FitBox(plan, e.MinX, e.MinY, e.MaxX, e.MaxY, width, height, 0.5, limits);
}

bool PanView(TCadPlan& plan, double mouseWorldX, double mouseWorldY, double anchorX, double anchorY) {
  // Shifts the anchor point to the mouse: at scale 2, from 10 to 15 adds 10 pixels.
  const double originX = plan.ViewOriginX + (mouseWorldX - anchorX) * plan.ViewScale;
  const double originY = plan.ViewOriginY + (mouseWorldY - anchorY) * plan.ViewScale;
  if (!std::isfinite(originX) || !std::isfinite(originY)) return false;
  plan.ViewOriginX = originX;
  plan.ViewOriginY = originY;
  plan.ViewChanged = 1;
  return true;
}

std::int32_t PrinterMapping::ScaledLength(double drawingLength) const {
  // Metres become inches, then dots; at least one dot remains.
  return std::max<std::int32_t>(1, RoundToPixel(Scale * drawingLength * DpiX / 0.0254));
}

std::int32_t PrinterMapping::PaperWidth(double metres) const {
  // Scale is left out, so the width on paper is the same at any print scale.
  return std::max<std::int32_t>(1, RoundToPixel(DpiX * metres / 0.0254));
}

}  // namespace tavorin
