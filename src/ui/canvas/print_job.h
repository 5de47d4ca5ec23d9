#pragma once
// Printing a map sheet on a QPrinter (a system printer or a PDF file): the
// job, the printer's resolution taken into the settings, and the drawing of
// the plot area through the QPainter canvas. Shared by the Print dialog and
// tavorin-cli print, so both make the same sheet.

#include <QPageSize>
#include <optional>
#include <string>
#include <string_view>

#include "engine/view/print.h"

class QPrinter;

namespace tavorin {

class Drawing;

// Begins the job, prints the sheet and ends the job (also when drawing
// fails). Sets the settings' resolution from the printer. Returns an empty
// string on success, else the reason.
std::string PrintSheet(Drawing& drawing, QPrinter& printer, PrintSettings& settings, double viewScale);

// The paper sizes offered by name ("A4" ... "A0", "Letter").
std::optional<QPageSize::PageSizeId> PaperSizeOf(std::string_view name);
inline constexpr const char* kPaperNames[] = {"A4", "A3", "A2", "A1", "A0", "Letter"};

// The printable area of the printer's page in centimetres.
double PrintableWidthCm(const QPrinter& printer);
double PrintableHeightCm(const QPrinter& printer);

}  // namespace tavorin
