/*
 * Runs one print job from the printer's resolution to the finished page, and turns paper names and
 * printer dots into page sizes and centimetres. The resolution goes into the settings before
 * PrintDrawing reads them, and a painter that can not begin ends the job with the reason as text.
 */
#include "ui/canvas/print_job.h"

#include <QPainter>
#include <QPrinter>

#include "engine/model/drawing.h"
#include "ui/canvas/qpainter_canvas.h"

namespace tavorin {

std::string PrintSheet(Drawing& drawing, QPrinter& printer, PrintSettings& settings, double viewScale) {
  settings.PrintDpiX = printer.logicalDpiX();
  settings.PrintDpiY = printer.logicalDpiY();
  QPainter painter;
  if (!painter.begin(&printer)) {
    const QString target = printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName();
    return "Can not print on  " + target.toStdString();
  }
  {
    // The canvas borrows the painter and its destructor leaves it open, so the job ends at end(),
    // after the canvas is gone.
    QPainterCanvas canvas(painter, printer);
    PrintDrawing(drawing, canvas, settings, viewScale);
  }
  painter.end();
  return {};
}

std::optional<QPageSize::PageSizeId> PaperSizeOf(std::string_view name) {
  if (name == "A4") return QPageSize::A4;
  if (name == "A3") return QPageSize::A3;
  if (name == "A2") return QPageSize::A2;
  if (name == "A1") return QPageSize::A1;
  if (name == "A0") return QPageSize::A0;
  if (name == "Letter") return QPageSize::Letter;
  return std::nullopt;
}

// 4960 dots at 600 per inch give 4960 * 2.54 / 600 = 21.0 cm.
double PrintableWidthCm(const QPrinter& printer) { return printer.width() * 2.54 / printer.logicalDpiX(); }
double PrintableHeightCm(const QPrinter& printer) { return printer.height() * 2.54 / printer.logicalDpiY(); }

}  // namespace tavorin
