#pragma once
// The operations that change the view held in the project record (ViewScale,
// ViewOriginX, ViewOriginY): zoom at the cursor, zoom window, zoom extended and
// pan, plus the drawing extents and the mapping used on the printer.
//
// Everything here is pure arithmetic on the plan. An operation that changes the
// view sets CadPlan.ViewChanged and returns true; the caller then redraws (so the
// entity caches follow the new view) and clears the flag. An operation that is
// refused leaves the plan exactly as it was and returns false.

#include <cstdint>

#include "engine/model/canvas_mapping.h"
#include "engine/model/extents.h"
#include "engine/model/records.h"

namespace tavorin {

class Drawing;

// Scale limits in pixels per drawing unit (the "@minscale" and "@maxscale" settings).
struct ZoomLimits {
  double Minimum = 0.0000001;
  double Maximum = 263000;
};

// One wheel notch zooms by 1.5; one click of the zoom-in / zoom-out tools by 4.
inline constexpr double kWheelZoomFactor = 1.5;
inline constexpr double kClickZoomFactor = 4.0;


// Zoom in (multiply the scale by `factor`) or out (divide it), moving the drawing
// point under the mouse to the centre of a canvas of width x height pixels.
// Zooming in is refused once the scale has reached limits.Maximum, zooming out
// once it is at or below limits.Minimum; one step may pass a limit.
bool ZoomAtCursor(TCadPlan& plan, double factor, bool zoomIn, double mouseWorldX, double mouseWorldY,
                  int width, int height, const ZoomLimits& limits);

// Fits the rectangle spanned by two drawing points (in any order) into the canvas.
// A degenerate side counts as half the canvas size in drawing units, so a
// window of no size gives a scale of 2. Refused (false, nothing changed) when the
// arithmetic fails: sides that vanish in floating point or results that are not finite.
bool ZoomWindow(TCadPlan& plan, double x1, double y1, double x2, double y2, int width, int height,
                const ZoomLimits& limits);

// Fits the drawing extents into half of the canvas, centred; same failure rule.
bool ZoomExtended(TCadPlan& plan, const Drawing& drawing, int width, int height, const ZoomLimits& limits);

// One step of a pan drag: moves the origin so that the grabbed drawing point
// (anchor) comes back under the mouse, whose drawing position was computed with
// the origin before this step.
bool PanView(TCadPlan& plan, double mouseWorldX, double mouseWorldY, double anchorX, double anchorY);

// The printer mapping: drawing coordinates to printer dots for a print at scale
// `Scale` (paper metres per drawing unit), a printer resolution in dots per inch,
// offsets of the printed area on the paper in centimetres, and the drawing X of
// the left edge and drawing Y of the top edge of the printed window.
struct PrinterMapping {
  double Scale = 0.001;
  int DpiX = 100, DpiY = 100;
  double OffsetXcm = 0, OffsetYcm = 0;
  double LeftX = 0, TopY = 0;

  std::int32_t ToColumn(double x) const {
    return RoundToPixel((x - LeftX) * Scale * DpiX / 0.0254 + DpiX * OffsetXcm / 2.54);
  }
  std::int32_t ToRow(double y) const {
    return RoundToPixel((TopY - y) * Scale * DpiY / 0.0254 + DpiY * OffsetYcm / 2.54);
  }
  // A length on paper in drawing units (a symbol size, a circle radius) in dots, at least 1.
  std::int32_t ScaledLength(double drawingLength) const;
  // A width given in metres on paper (a pen thickness) in dots, at least 1.
  std::int32_t PaperWidth(double metres) const;
};

}  // namespace tavorin
