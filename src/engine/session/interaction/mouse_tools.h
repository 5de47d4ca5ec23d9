#pragma once
// The state the mouse tools keep between events: drags, windows, the corners
// they span, the distance measurement, the grip being dragged and the hover
// mark. Everything here is transient and never saved.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/session/interaction/selection.h"

namespace tavorin {

enum class MouseButton { Left, Middle, Right };

// A drawing point with the canvas pixel it was taken at.
struct Corner {
  double X = 0, Y = 0, Z = 0;
  std::int32_t CanvasX = 0, CanvasY = 0;
};

struct InteractionState {
  bool Dragging = false;       // a move drag or a grip drag
  bool WindowStarted = false;  // a selection, zoom or print window
  std::int32_t PressCanvasX = 0, PressCanvasY = 0;
  Corner SelectionCorner1, SelectionCorner2;
  Corner ZoomCorner1, ZoomCorner2;  // also the print window
  Corner MoveStart;
  bool DistanceStarted = false;
  Corner DistanceFirst, DistanceSecond;
  std::string GripMode;  // "move" or "rotate"
  double GripX = 0, GripY = 0, GripZ = 0;
  HoverState Hover;
  // Where the last move's snap mark lies in the feedback list: its calls
  // [SnapMarkBegin, SnapMarkEnd) while the list has not been cleared since
  // (SnapMarkClears); SnapMarkEnd 0 when there is none.
  std::size_t SnapMarkBegin = 0, SnapMarkEnd = 0;
  std::uint64_t SnapMarkClears = 0;
};

// The Position tab: the last picked point and the list of picked points.
struct PositionTabState {
  std::string X, Y, Z;
  std::vector<std::string> Lines;
};

}  // namespace tavorin
