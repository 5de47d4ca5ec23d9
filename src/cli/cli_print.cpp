// tavorin-cli print: a map sheet to PDF exactly as the Print dialog prints it.

#include <QPrinter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "engine/io/drawing_file.h"
#include "engine/model/drawing.h"
#include "engine/model/extents.h"
#include "engine/model/numbers.h"
#include "engine/session/pages/print_page.h"
#include "ui/canvas/print_job.h"

namespace tavorin::cli {

namespace {

// Turns the arguments into a plot area, a paper and a scale, then has PrintSheet draw the drawing
// through a QPrinter that writes the PDF. Arguments are checked before the drawing is read, so a
// bad one costs no loading time. The printer must have its paper and orientation before the scale
// is chosen, because FittingScale works from the printable size the printer reports. Failures
// print their reason on standard error and give status 2.
void PrintUsage() {
  std::fputs(
      "usage: tavorin-cli print DRAWING OUT.pdf [--scale N] [--paper A4|A3|A2|A1|A0] [--landscape]\n"
      "                        [--offset X,Y] [--window X1,Y1,X2,Y2] [--copies N]\n"
      "  --scale N      scale 1:N (default: the largest scale of the dialog's list at which the window fits)\n"
      "  --offset X,Y   left and top offsets on the paper in cm\n"
      "  --window ...   plot area: X1,Y1 its top-left corner, X2,Y2 its bottom-right (default: the drawing's extents)\n",
      stderr);
}

// "a,b,..." into exactly `count` reals.
bool ParseReals(const std::string& text, std::size_t count, double* out) {
  // A comma must follow each value but the last: "1,2" with count 2 passes, while "1,2,3" fails at
  // the second value because a comma is still found there. A failure can leave the first elements
  // of out already written.
  std::size_t start = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t comma = text.find(',', start);
    if ((comma == std::string::npos) != (i + 1 == count)) return false;
    // For the last value comma is npos, so the length is huge and substr cuts it at the end of the
    // text.
    const auto v = ParseReal(TrimBlanks(std::string_view(text).substr(start, comma - start)));
    if (!v) return false;
    out[i] = *v;
    start = comma + 1;
  }
  return true;
}

// The largest scale of the dialog's list (the smallest denominator) at which
// the plot area fits the paper.
double FittingScale(double metresX, double metresY, double paperXcm, double paperYcm) {
  // The denominator each direction needs is ground metres over paper metres, and the larger one
  // decides: 500 m across 20 cm of paper needs 500 / 0.2 = 2500.
  const double needed = std::max(metresX / (paperXcm / 100), metresY / (paperYcm / 100));
  double best = 0;
  for (const char* s : kPrintScales) {
    const double denominator = ParseReal(s).value_or(0);
    // Zero in best means that no scale has fitted yet, so the list may be in any order.
    if (denominator >= needed && (best == 0 || denominator < best)) best = denominator;
  }
  // When no listed scale is small enough, the exact need is rounded up, which still fits: 12345.2
  // becomes 12346.
  return best > 0 ? best : std::ceil(needed);
}

}  // namespace

int RunPrint(const Args& args) {
  std::string in, out, paper = "A4";
  std::optional<double> scale;
  bool landscape = false;
  double offset[2] = {0, 0};
  std::optional<std::array<double, 4>> window;
  int copies = 1;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option that lacks its value as the last argument fails its own test and falls to the '-'
    // branch, which prints the usage.
    const bool more = i + 1 < args.size();
    if (a == "--scale" && more) {
      scale = ParseReal(args[++i]);
      if (!scale || *scale <= 0) {
        std::fputs("Check value of scale\n", stderr);
        return 2;
      }
    } else if (a == "--paper" && more) {
      paper = args[++i];
      // This check is what allows PaperSizeOf(paper) to be dereferenced without a test when the
      // printer is set up.
      if (!PaperSizeOf(paper)) {
        std::fprintf(stderr, "tavorin-cli print: unknown paper %s (A4, A3, A2, A1, A0, Letter)\n", paper.c_str());
        return 2;
      }
    } else if (a == "--landscape") {
      landscape = true;
    } else if (a == "--offset" && more) {
      if (!ParseReals(args[++i], 2, offset) || offset[0] < 0 || offset[1] < 0 || offset[0] > 100 || offset[1] > 100) {
        std::fputs("tavorin-cli print: --offset X,Y takes two values from 0 to 100 cm\n", stderr);
        return 2;
      }
    } else if (a == "--window" && more) {
      // Parsed into a local array so that window is set only when all four values were read.
      std::array<double, 4> w{};
      if (!ParseReals(args[++i], 4, w.data())) {
        std::fputs("tavorin-cli print: --window takes X1,Y1,X2,Y2\n", stderr);
        return 2;
      }
      window = w;
    } else if (a == "--copies" && more) {
      const auto n = ParseUnsignedInt(args[++i]);
      if (!n || *n < 1 || *n > 1000) {
        std::fputs("tavorin-cli print: --copies takes 1 to 1000\n", stderr);
        return 2;
      }
      copies = static_cast<int>(*n);
    } else if (!a.empty() && a[0] == '-') {
      PrintUsage();
      return 2;
    } else if (in.empty()) {
      in = a;
    } else if (out.empty()) {
      out = a;
    } else {
      PrintUsage();
      return 2;
    }
  }
  if (in.empty() || out.empty()) {
    PrintUsage();
    return 2;
  }

  Drawing drawing;
  if (!ReadDrawingForCommand(in, drawing)) return 2;

  QPrinter printer(QPrinter::HighResolution);
  // The format is set explicitly, so the output is a PDF even if OUT has another extension.
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setResolution(600);
  printer.setPageSize(QPageSize(*PaperSizeOf(paper)));
  printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
  printer.setCopyCount(copies);
  printer.setDocName("tavorin.tvd");
  printer.setOutputFileName(QString::fromStdString(out));

  PrintSettings settings;
  settings.PrintOffsetX = offset[0];
  settings.PrintOffsetY = offset[1];
  if (window) {
    settings.PlotFromX = (*window)[0];
    settings.PlotFromY = (*window)[1];
    settings.PlotToX = (*window)[2];
    settings.PlotToY = (*window)[3];
  } else {
    const Extents e = DrawingExtents(drawing);
    // A drawing of one point still gets a sheet around it.
    const double margin = std::max({e.MaxX - e.MinX, e.MaxY - e.MinY, 1.0}) * 0.02;
    // The plot area runs from its top-left to its bottom-right corner, so Y starts at the maximum,
    // as with --window. Extents of 200 by 100 get a margin of 4 on every side.
    settings.PlotFromX = e.MinX - margin;
    settings.PlotFromY = e.MaxY + margin;
    settings.PlotToX = e.MaxX + margin;
    settings.PlotToY = e.MinY - margin;
  }
  // A given scale is used without testing that the area fits. Otherwise the offsets come off the
  // printable size first, since they use up paper, and abs lets the window's corners come in
  // either order.
  const double denominator =
      scale ? *scale
            : FittingScale(std::abs(settings.PlotToX - settings.PlotFromX), std::abs(settings.PlotFromY - settings.PlotToY),
                           PrintableWidthCm(printer) - offset[0], PrintableHeightCm(printer) - offset[1]);
  // PrintScale is the ratio itself: 1:500 is stored as 0.002.
  settings.PrintScale = 1 / denominator;

  const std::string error = PrintSheet(drawing, printer, settings, drawing.CadPlan.ViewScale);
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  std::printf("Printed  %u entities to  %s at 1:%s on %s %s\n", drawing.CountNotDeleted().Total(), out.c_str(),
              FormatGeneral(denominator).c_str(), paper.c_str(), landscape ? "landscape" : "portrait");
  return 0;
}

}  // namespace tavorin::cli
