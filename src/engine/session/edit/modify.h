#pragma once
// The operations that change the selected entities as a group: move, scale,
// rotate, explode and the grip drag. They change records only; the session
// frames them with messages and redraws.
//
// A selected entity exists, is not deleted, is visible and is marked (a line
// complete, a polygon with at least two vertices). Every operation visits the
// stores in the order points, lines, polygons, circles, texts, each from slot 1.

#include <cstdint>

#include "engine/model/drawing.h"

namespace tavorin {

// Moves every selected entity by (dx, dy, dz).
void MoveSelection(Drawing& drawing, double dx, double dy, double dz);
// Moves one entity by (dx, dy, dz), as MoveSelection moves each; a line
// moves with both ends (the record itself has no MoveBy).
inline void MoveEntity(TCadLine& l, double dx, double dy, double dz) {
  l.X1 += dx;
  l.Y1 += dy;
  l.Z1 += dz;
  l.X2 += dx;
  l.Y2 += dy;
  l.Z2 += dz;
}
template <class T>
void MoveEntity(T& e, double dx, double dy, double dz) {
  e.MoveBy(dx, dy, dz);
}

// Scales every selected entity about (baseX, baseY) by `factor`: positions move
// along their bearing from the base to `factor` times their distance from it;
// point and text sizes and circle radii are multiplied too. Z never changes.
// Nothing happens unless factor > 0. Returns the number of entities changed.
std::uint32_t ScaleSelection(Drawing& drawing, double baseX, double baseY, double factor);

// Turns every selected entity about (baseX, baseY) by `angle` in the plan's
// angle unit, clockwise (toward increasing azimuth); texts turn with it.
// Nothing happens unless angle > 0 and the unit is known. Returns the number of entities changed.
std::uint32_t RotateSelection(Drawing& drawing, double baseX, double baseY, double angle);

struct ExplodeResult {
  std::uint32_t Exploded = 0;  // polylines and polygons replaced by their lines
  std::uint32_t Lines = 0;     // lines added
  bool StoreFull = false;      // stopped: the line store could not take a shape's lines
};
// Replaces every selected polyline and polygon by its segments (closed ones
// with the closing segment), as new lines on the current layer in the shape's
// pen colour; the shape is marked deleted outside any delete generation, so
// Restor does not bring it back. A shape whose lines do not all fit in the
// line store is kept whole and the explode stops there.
ExplodeResult ExplodeSelection(Drawing& drawing);

// The grip drag: finds the first selected entity with a grip within
// `tolerance` pixels of the press pixel (by the canvas caches) and changes it
// by the drag from (oldX, oldY) to (newX, newY). Texts take part only while
// `textsTakePart`. True when an entity was changed.
bool ChangeVertex(Drawing& drawing, std::int32_t pressCanvasX, std::int32_t pressCanvasY, double oldX, double oldY,
                  double newX, double newY, double tolerance, bool textsTakePart = true);

}  // namespace tavorin
