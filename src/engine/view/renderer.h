#pragma once
// The renderer: draws the drawing on a Canvas. RedrawDrawing repaints a whole
// canvas; the per-kind routines draw one entity in its four variants (normal,
// selection mark, removal of the mark, printer) and keep the entity's cached
// canvas coordinates, which hit tests and snap read afterwards.
//
// Caches are recomputed while CadPlan.ViewChanged is set and read otherwise, so
// a redraw after a selection change does no coordinate mapping. Entities that
// lie wholly outside the canvas still get their caches (and, for texts, their
// colour substitution and angle normalisation) but are not sent to the canvas.

#include <cstdint>

#include "engine/model/canvas_mapping.h"
#include "engine/model/records.h"
#include "engine/view/canvas.h"
#include "engine/view/view_index.h"
#include "engine/view/view_transform.h"

namespace tavorin {

class Drawing;

inline constexpr Color kBlack = 0x000000;
inline constexpr Color kGray = 0x808080;
inline constexpr Color kSilver = 0xC0C0C0;
inline constexpr Color kRed = 0x0000FF;
inline constexpr Color kBlue = 0xFF0000;

// The settings the renderer reads.
struct RenderOptions {
  Color BackgroundColor = kBlack;
  Color SelectionColor = kBlue;
};

// The entities under construction that a redraw shows besides the stores; each
// may be absent. They are not in any store, so they are always mapped afresh.
struct TemporaryEntities {
  TCadPoint* ReferencePoint = nullptr;
  TCadPolygon* TempPolyline = nullptr;
  TCadPolygon* TempPolygon = nullptr;
  TCadPolygon* TempRectangle2 = nullptr;
  TCadPolygon* TempRectangle3 = nullptr;
  TCadCircle* TempCircle = nullptr;
  TCadPolygon* TempArea = nullptr;  // drawn closed, with its area written below the first click
};

// The point left at the old position during a move or a vertex drag: red
// "Dia Cross" of size 0.2, solid, thinnest pen, visible, not printable.
TCadPoint MakeReferencePoint(double x, double y, double z, std::int32_t layerId);

// Everything a drawing routine needs besides the entity and the canvas.
struct DrawContext {
  CanvasMapping Mapping;
  bool ViewChanged = false;
  Color BackgroundColor = kBlack;
  Color SelectionColor = kBlue;
  std::int32_t Width = 0, Height = 0;  // the canvas, for leaving out what lies outside it
  // The rows painted (a band of the canvas when several threads paint it):
  // what lies above or below them is left out too.
  std::int32_t Top = 0, Bottom = 0x7FFFFFFF;
};
DrawContext MakeDrawContext(const TCadPlan& plan, const Canvas& canvas, const RenderOptions& options);

// The colour an entity colour is drawn in on a background, so that black, white,
// gray and silver entities stay visible on the four backgrounds.
Color ContrastRules(Color background, Color color);

// Pen width in pixels for a thickness in drawing units: max(1, round(scale x thickness)).
std::int32_t PenWidthOf(double viewScale, double thickness);
// Font size in points of a text: round(scale x Size), or round(Size) for a fixed size; at least 1.
std::int32_t FontSizeOf(const TCadText& text, double viewScale);
// The font a text is written with (colour = its PenColor).
Font FontOf(const TCadText& text, double viewScale);

// ---- Whole canvas ---------------------------------------------------------------
void ClearCanvas(Canvas& canvas, Color color);
// The X/Y arrows in the lower-left corner, white (black on silver and white backgrounds).
void DrawAxisIcon(Canvas& canvas, Color background);
// A colour swatch: the whole canvas filled in `fill`, framed in `frame`.
void DrawRecrangleOnImage(Canvas& canvas, Color fill, Color frame);

// Clears the canvas and draws the axis icon, every shown layer (per layer:
// polygons, circles, points, lines, texts, each store in slot order), the
// temporary entities and the axis icon again. Reads CadPlan.ViewChanged and
// leaves it as it is: the caller clears it afterwards.
void RedrawDrawing(Drawing& drawing, Canvas& canvas, const RenderOptions& options,
                   const TemporaryEntities& temporary = {});
// RedrawDrawing with ViewChanged set for the call and cleared after it: what
// zoom, pan, resize and edits that move entities do.
void RedrawWithViewChange(Drawing& drawing, Canvas& canvas, const RenderOptions& options,
                          const TemporaryEntities& temporary = {});
// The same through a view index kept in `memory` from one call to the next:
// the picture and every cache a later step reads are those of the calls
// above, but when the stores have not changed since the previous call only
// the entities that can reach the canvas are visited. The caches of the
// others are brought up to date by CatchUpCaches, which the caller runs
// before reading caches (hit tests, snap, selection marks); the next redraw
// runs it too when it has to.
void RedrawDrawing(Drawing& drawing, Canvas& canvas, const RenderOptions& options, const TemporaryEntities& temporary,
                   RedrawMemory& memory);
void RedrawWithViewChange(Drawing& drawing, Canvas& canvas, const RenderOptions& options,
                          const TemporaryEntities& temporary, RedrawMemory& memory);
// Maps (and measures) what the last indexed redraws left at an older view;
// nothing when nothing was left.
void CatchUpCaches(Drawing& drawing, Canvas& canvas, RedrawMemory& memory);
// One layer's entities in screen order; nothing for a deleted or hidden layer.
void DrawLayer(Drawing& drawing, const TCadLayer& layer, Canvas& canvas, const DrawContext& context);

// The symbol of a point around (x, y) with half-size a, in the current pen.
void DrawPointSymbol(Canvas& canvas, std::int32_t symbol, std::int32_t x, std::int32_t y, std::int32_t a);

// ---- One entity ---------------------------------------------------------------------
// Draw skips entities that are deleted or hidden (and inert lines and polygons),
// and adds the selection mark of a selected entity.
void Draw(TCadPoint& point, Canvas& canvas, const DrawContext& context);
void Draw(TCadLine& line, Canvas& canvas, const DrawContext& context);
void Draw(TCadPolygon& polygon, Canvas& canvas, const DrawContext& context);
void Draw(TCadCircle& circle, Canvas& canvas, const DrawContext& context);
// Also substitutes the text's own PenColor and FillColor by ContrastRules and
// stores its angle normalised into [0, 360).
void Draw(TCadText& text, Canvas& canvas, const DrawContext& context);

// Set Selected and draw the grips and dotted outline in the selection colour.
void DrawSelectionMark(TCadPoint& point, Canvas& canvas, const DrawContext& context);
void DrawSelectionMark(TCadLine& line, Canvas& canvas, const DrawContext& context);
void DrawSelectionMark(TCadPolygon& polygon, Canvas& canvas, const DrawContext& context);
void DrawSelectionMark(TCadCircle& circle, Canvas& canvas, const DrawContext& context);
void DrawSelectionMark(TCadText& text, Canvas& canvas, const DrawContext& context);

// Clear Selected, paint the mark over in the background colour, draw the entity again.
void DrawUnselected(TCadPoint& point, Canvas& canvas, const DrawContext& context);
void DrawUnselected(TCadLine& line, Canvas& canvas, const DrawContext& context);
void DrawUnselected(TCadPolygon& polygon, Canvas& canvas, const DrawContext& context);
void DrawUnselected(TCadCircle& circle, Canvas& canvas, const DrawContext& context);

// The text box: normalises the angle, measures the text in its font on the
// canvas (CanvasWidth, CanvasHeight) and fills the canvas corner cache (four
// corners and the centre) and the same points in drawing coordinates.
void UpdateTextGeometry(TCadText& text, Canvas& canvas, const DrawContext& context);
// Text geometry of every text from the plan's view, for a canvas of this size:
// what a reader of a drawing runs after loading, since files carry no text boxes.
void UpdateAllTextGeometry(Drawing& drawing, Canvas& canvas);

// ---- Printer -------------------------------------------------------------------------
// The printer canvas is white and no contrast rules apply; white outlines print black.
struct PrintContext {
  PrinterMapping Mapping;
  double ViewScale = 1.0;  // text sizes follow the screen's zoom, as on the screen
};
void DrawOnPrinter(TCadPoint& point, Canvas& canvas, const PrintContext& context);
void DrawOnPrinter(TCadLine& line, Canvas& canvas, const PrintContext& context);
void DrawOnPrinter(TCadPolygon& polygon, Canvas& canvas, const PrintContext& context);
void DrawOnPrinter(TCadCircle& circle, Canvas& canvas, const PrintContext& context);
// A white text prints black (the entity keeps its colour).
void DrawOnPrinter(TCadText& text, Canvas& canvas, const PrintContext& context);
// The text box in printer dots (PrintCorners, PrintWidth, PrintHeight).
void UpdateTextGeometryOnPrinter(TCadText& text, Canvas& canvas, const PrintContext& context);
// One layer in printer order (polygons, circles, texts, lines, points); nothing
// for a deleted, hidden or non-printable layer; only printable entities.
void PrintLayer(Drawing& drawing, const TCadLayer& layer, Canvas& canvas, const PrintContext& context);
// Every layer in store order.
void PrintLayers(Drawing& drawing, Canvas& canvas, const PrintContext& context);

}  // namespace tavorin
