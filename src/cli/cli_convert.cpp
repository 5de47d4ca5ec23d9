// tavorin-cli convert: reads a drawing file or imports any exchange format
// into a new drawing, then saves a drawing file or exports, as the Import and
// Export pages would, printing the pages' own result messages.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "engine/crs/prj_file.h"
#include "engine/io/settings_file.h"
#include "engine/view/view_transform.h"
#include "ui/canvas/image_export.h"
#include "engine/exchange/format_table.h"
#include "engine/io/drawing_file.h"
#include "engine/model/drawing.h"

namespace tavorin::cli {

namespace {

void ConvertUsage(const FormatTable& table) {
  std::string formats = "tvd";
  for (const FormatRow& row : table.Rows()) formats += ", " + row.Id;
  std::fprintf(stderr,
               "usage: tavorin-cli convert IN OUT [--from FMT] [--to FMT] [--layout \"Name X Y Z Code\"]\n"
               "                              [--separator C] [--selected-only] [--polygons-from-codes]\n"
               "                              [--crs EPSG:NNNN | --crs-file JOB.prj] [--circle-segments N]\n"
               "  FMT: %s (by default from the file extension)\n"
               "  C: space (the default) or one character\n"
               "  --crs: the drawing's coordinate system (an EPSG code, a PROJ string or WKT), for KML,\n"
               "         GeoJSON and GPX; by default the .prj beside a drawing file read, else none\n",
               formats.c_str());
}

int Fail(const std::string& text) {
  std::fprintf(stderr, "tavorin-cli: %s\n", text.c_str());
  return 2;
}

// The formats convert knows. The raster rows ("bmp" ... "ico") have no writer
// in the exchange library: the rendering side of tavorin-cli provides them
// here with FormatTable::SetExporter, drawing as the canvas would.
// The canvas size pictures are drawn at, and the view an import zooms to.
constexpr int kPictureWidth = 1600, kPictureHeight = 900;

// The standard table with the picture writers of the canvas library: the
// drawing at its current view on a white picture of the canvas's size.
FormatTable ConvertFormats() {
  FormatTable table = FormatTable::Standard();
  SetImageExporters(
      table, [] { return QSize(kPictureWidth, kPictureHeight); }, [] { return Settings{}.SelectionColor; });
  return table;
}

struct ConvertArgs {
  std::string In, Out, From, To;
  std::string Crs, CrsFile;
  ExchangeOptions Options;
};

std::optional<ConvertArgs> ParseArgs(const Args& args, std::string& error) {
  ConvertArgs c;
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const auto value = [&](std::string& into) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      into = args[++i];
      return true;
    };
    if (a == "--from") {
      if (!value(c.From)) return std::nullopt;
    } else if (a == "--to") {
      if (!value(c.To)) return std::nullopt;
    } else if (a == "--layout") {
      if (!value(c.Options.Layout)) return std::nullopt;
      if (!PointLayoutOf(c.Options.Layout)) {
        error = "unknown layout \"" + c.Options.Layout + "\"";
        return std::nullopt;
      }
    } else if (a == "--separator") {
      std::string s;
      if (!value(s)) return std::nullopt;
      if (s != "space" && s.size() != 1) {
        error = "the separator is \"space\" or one character";
        return std::nullopt;
      }
      c.Options.Separator = SeparatorOf(s);
    } else if (a == "--crs") {
      if (!value(c.Crs)) return std::nullopt;
    } else if (a == "--crs-file") {
      if (!value(c.CrsFile)) return std::nullopt;
    } else if (a == "--circle-segments") {
      std::string n;
      if (!value(n)) return std::nullopt;
      char* end = nullptr;
      const long segments = std::strtol(n.c_str(), &end, 10);
      if (n.empty() || *end != '\0' || segments < 3 || segments > 100000) {
        error = "--circle-segments takes a whole number from 3 to 100000";
        return std::nullopt;
      }
      c.Options.CircleSegments = static_cast<int>(segments);
    } else if (a == "--selected-only") {
      c.Options.SelectedOnly = true;
    } else if (a == "--polygons-from-codes") {
      c.Options.PolygonsFromCodes = true;
    } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      error = "unknown option " + a;
      return std::nullopt;
    } else {
      positional.push_back(a);
    }
  }
  if (!c.Crs.empty() && !c.CrsFile.empty()) {
    error = "--crs and --crs-file exclude each other";
    return std::nullopt;
  }
  if (positional.size() != 2) {
    error = "convert takes an input and an output file";
    return std::nullopt;
  }
  c.In = positional[0];
  c.Out = positional[1];
  return c;
}

// "tvd" for a drawing file, otherwise the id of a row; empty when unknown.
std::string FormatOf(const FormatTable& table, const std::string& given, const std::string& file, bool forImport) {
  if (!given.empty()) {
    if (given == "tvd" || given == "TVD") return "tvd";
    const FormatRow* row = table.FindById(given);
    if (!row || !(forImport ? row->Import != nullptr : (row->UsesLayout || !row->ExportFormat.empty()))) return {};
    return row->Id;
  }
  std::string extension = std::filesystem::path(file).extension().string();
  for (char& ch : extension)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  if (extension == ".tvd") return "tvd";
  const FormatRow* row = table.FindByExtension(extension, forImport);
  return row ? row->Id : std::string();
}

}  // namespace

int RunConvert(const Args& args) {
  FormatTable table = ConvertFormats();
  std::string error;
  const auto parsed = ParseArgs(args, error);
  if (!parsed) {
    std::fprintf(stderr, "tavorin-cli: %s\n", error.c_str());
    ConvertUsage(table);
    return 2;
  }
  ConvertArgs c = *parsed;
  const std::string from = FormatOf(table, c.From, c.In, true);
  if (from.empty()) return Fail("no reader for " + (c.From.empty() ? c.In : c.From));
  const std::string to = FormatOf(table, c.To, c.Out, false);
  if (to.empty()) return Fail("no writer for " + (c.To.empty() ? c.Out : c.To));
  const FormatRow* target = to == "tvd" ? nullptr : table.FindById(to);
  if (target && !target->Export)
    return Fail("this build has no writer for " + target->Family + " " + target->ExportFormat);

  // The conversion's coordinate system: as given, else the .prj beside a drawing read.
  if (!c.Crs.empty()) {
    std::string why;
    c.Options.System = CoordinateSystemFrom(c.Crs, &why);
    if (!c.Options.System) return Fail("no coordinate system could be made of \"" + c.Crs + "\": " + why);
  } else if (!c.CrsFile.empty()) {
    PrjRead read = ReadPrjFile(c.CrsFile);
    if (!read.Found) return Fail("can not open the file " + c.CrsFile);
    if (!read.System) return Fail("the coordinate system can not be read: " + read.Error);
    c.Options.System = std::move(read.System);
  } else if (from == "tvd") {
    PrjRead read = ReadPrjFile(PrjPathOf(c.In));
    if (read.Found && !read.System)
      std::fprintf(stderr, "tavorin-cli: the coordinate system beside the drawing can not be read, none is used: %s\n",
                   read.Error.c_str());
    c.Options.System = std::move(read.System);
  }

  const FormatRow* source = from == "tvd" ? nullptr : table.FindById(from);
  if (source && source->NeedsCoordinateSystem && !c.Options.System)
    return Fail(source->Family +
                " positions are latitudes and longitudes: give the drawing's system with --crs or --crs-file");

  Drawing drawing;
  if (from == "tvd") {
    // Not a drawing, or one of another version: nothing to convert.
    if (!ReadDrawingForCommand(c.In, drawing)) return 2;
  } else {
    // A new drawing with its first layer, imported onto as the Import page does.
    drawing.AddFirstLayer();
    const ImportReport report = ImportForPage(drawing, *table.FindById(from), c.In, c.Options);
    for (const std::string& line : report.Messages) std::printf("%s\n", line.c_str());
    if (!report.Opened) return 2;
    if (report.Count == 0) return 1;
    // As the Import page does: the view fits what was imported.
    ZoomExtended(drawing.CadPlan, drawing, kPictureWidth, kPictureHeight, ZoomLimits{});
    drawing.CadPlan.ViewChanged = 0;
  }

  if (to == "tvd") {
    const WriteResult written = WriteDrawing(c.Out, drawing);
    if (!written.Ok) return Fail(written.Error);
    const std::string prjError = WritePrjFile(PrjPathOf(c.Out), c.Options.System);
    if (!prjError.empty()) return Fail(prjError);
    ExitKeepingMemory(0);
  }
  const PageExport result = ExportForPage(drawing, *target, c.Out, c.Options);
  if (!result.Report.Written) return Fail(result.Message);
  std::printf("%s\n", result.Message.c_str());
  ExitKeepingMemory(result.Report.Count > 0 ? 0 : 1);
}

}  // namespace tavorin::cli
