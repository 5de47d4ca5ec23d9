#pragma once
// A map sheet: the print settings (scale, offsets on the paper, the plot
// area of the drawing, the printer's resolution), the clipping rectangle they
// give on the page, and the drawing of the printable layers on a printer
// canvas with the printer mapping.

#include <cstdint>

#include "engine/model/drawing.h"
#include "engine/view/canvas.h"
#include "engine/view/view_transform.h"

namespace tavorin {

struct PrintSettings {
  double PrintScale = 0.001;               // paper metres per drawing unit: 1 / scale denominator
  double PrintOffsetX = 0, PrintOffsetY = 0;  // left and top offsets on the paper, centimetres
  double PlotFromX = 0, PlotFromY = 0;     // drawing X of the left edge, drawing Y of the top edge
  double PlotToX = 1000, PlotToY = 1000;   // drawing X of the right edge, drawing Y of the bottom edge
  int PrintDpiX = 100, PrintDpiY = 100;    // the printer's resolution, set at each print
};

// The printed area in printer dots (ties rounded to even). With the plot area
// given top-left to bottom-right, right > left and bottom > top; otherwise the
// rectangle is empty and nothing prints.
struct PrintClip {
  std::int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};
PrintClip PrintClipRectangle(const PrintSettings& settings);
PrinterMapping PrintMapping(const PrintSettings& settings);

// Clips the canvas to the plot area and prints every layer in store order:
// deleted, hidden and non-printable layers and entities are left out, and
// within a layer polygons, circles, texts, lines, then points. `viewScale`
// keeps texts at the size the screen shows them.
void PrintDrawing(Drawing& drawing, Canvas& canvas, const PrintSettings& settings, double viewScale);

}  // namespace tavorin
