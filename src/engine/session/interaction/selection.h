#pragma once
// Selection by the mouse: the hover test that marks the entity under the
// mouse in the select command, the pick by click, the selection window and
// the grip search. A click or a window only ever adds to the selection.
//
// The selection filter ("all", "points", "lines", "polygons", "circles",
// "texts") limits every mouse operation here to one kind; "polygons" covers
// polylines, polygons and rectangles.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/session/interaction/snap.h"
#include "engine/view/canvas.h"
#include "engine/view/renderer.h"

namespace tavorin {

// True when entities of `kind` take part in mouse selection under `filter`.
bool TakesPart(const std::string& filter, IndexKind kind);

// The entity under the mouse, as the last hover test left it.
struct HoverState {
  std::string HoverKind;  // "point", "line", "text", "polygon", "circle" or empty
  std::uint32_t HoverIndex = 0;
  // Every entity whose Hover mark is set: the hover test clears the marks
  // through this list instead of visiting every entity.
  std::vector<std::pair<IndexKind, std::uint32_t>> Marked;
};

// Clears the hover marks of the kinds that take part, then marks the first
// entity under the mouse (kinds in the order points, lines, texts, polygons,
// circles; selected points, lines, polygons and circles are skipped) and
// draws its highlight on `paintbox`.
void HoverTest(PointerContext& c, const std::string& filter, HoverState& hover, Canvas& paintbox,
               const DrawContext& context);

// Selects every hovered entity of the kinds that take part (marks drawn on
// `canvas` when given). True when anything was selected.
bool PickByClick(Drawing& drawing, const std::string& filter, HoverState& hover, Canvas* canvas,
                 const DrawContext& context);

struct WindowSelection {
  std::uint32_t Selected = 0;
  bool Texts = false;  // a text was selected: the caller redraws the drawing
};
// Selects what the window spanned by two drawing points (any order) touches:
// points inside, lines and polygons with a vertex inside or a segment
// crossing a side, circles with their centre inside, texts with a box corner
// or the box centre inside.
WindowSelection SelectInWindow(Drawing& drawing, const std::string& filter, double x1, double y1, double x2,
                               double y2, Canvas* canvas, const DrawContext& context);

// A grip of a selected entity under the mouse.
struct Grip {
  double X = 0, Y = 0, Z = 0;
  std::string Mode;  // "move", or "rotate" for the rotation grip of a text
};
// The first near grip of the selected entities of the kinds that take part
// (points, lines, polygons, circles, texts; stores in order; grips in their
// order). A text's grips take Z from `altitude`; `texts` false leaves texts
// out (while copy properties is armed, texts are restyled, not dragged).
std::optional<Grip> PickGrip(PointerContext& c, const std::string& filter, double altitude, bool texts = true);

}  // namespace tavorin
