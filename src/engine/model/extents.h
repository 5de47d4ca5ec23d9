#pragma once
// The drawing extents: the box zoom extended fits into the canvas and the DXF
// header announces.

#include "engine/model/drawing.h"

namespace tavorin {

struct Extents {
  double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
};

// The box around every entity that is not deleted and visible: points, line
// ends, polygon vertices, text anchors (the glyphs are not measured) and circles
// with their radius. Each value starts from the first entity of the first kind
// (points, lines, polygons, texts, circles) whose value is not exactly 0, then
// every entity is folded in. An empty drawing gives 0 for all four values.
Extents DrawingExtents(const Drawing& drawing);

}  // namespace tavorin
