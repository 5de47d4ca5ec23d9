/*
 * Keeps the table of exchange formats, with their names, dialog filters and import and export
 * functions, and runs one of them for a page. Standard fills the rows in a fixed order; the
 * lookups and lists walk them in that order, so it settles both the order of the lists and which
 * of several matches wins. A row found there goes to ImportForPage or ExportForPage, which calls
 * the row's function and turns its report into the user's message.
 */
#include "engine/exchange/format_table.h"

#include <algorithm>

#include "engine/exchange/dxf/dxf.h"
#include "engine/exchange/gpx/gpx.h"
#include "engine/exchange/gsi/gsi.h"
#include "engine/exchange/sdr33/sdr33.h"
#include "engine/exchange/svg_kml/svg_kml.h"
#include "engine/exchange/topcon/topcon.h"

namespace tavorin {

namespace {

// The layout comes by name from the options and is resolved before the file is touched, so an
// unknown name gives a report with Opened false and the name in its message.
ImportReport ImportPointListWith(Drawing& d, const std::string& file, const ExchangeOptions& o) {
  const auto layout = PointLayoutOf(o.Layout);
  if (!layout) {
    ImportReport report;
    report.Opened = false;
    report.Messages.push_back("Unknown point layout \"" + o.Layout + "\"");
    return report;
  }
  return ImportPointList(d, *layout, o.Separator, file, &o.Progress);
}

ExportReport ExportPointListWith(Drawing& d, const std::string& file, const ExchangeOptions& o) {
  const auto layout = PointLayoutOf(o.Layout);
  if (!layout) {
    ExportReport report;
    report.Error = "Unknown point layout \"" + o.Layout + "\"";
    return report;
  }
  return ExportPointList(d, o.SelectedOnly, *layout, file, o.Separator, &o.Progress);
}

FormatRow PointListRow(std::string id, std::string family, std::string extension, std::string filter) {
  FormatRow row;
  row.Id = std::move(id);
  row.Family = std::move(family);
  row.Extension = std::move(extension);
  row.ImportFilter = filter;
  row.ExportFilter = std::move(filter);
  // The format names stay empty for these rows: Imports and Exports let them through on this flag,
  // and FindImport and FindExport then accept any format text.
  row.UsesLayout = true;
  row.FamilyDefault = true;
  row.Import = ImportPointListWith;
  row.Export = ExportPointListWith;
  return row;
}

FormatRow TopconRow(std::string id, std::string format, TopconFormat which, std::string extension,
                    std::string filter, bool readable, bool familyDefault) {
  FormatRow row;
  row.Id = std::move(id);
  row.Family = "TOPCON";
  // A format that can only be written leaves ImportFormat, ImportFilter and Import unset together,
  // which keeps the row out of the import lists and lookups.
  if (readable) row.ImportFormat = format;
  row.ExportFormat = format;
  row.Extension = std::move(extension);
  if (readable) row.ImportFilter = filter;
  row.ExportFilter = std::move(filter);
  row.FamilyDefault = familyDefault;
  if (readable)
    row.Import = [which](Drawing& d, const std::string& f, const ExchangeOptions& o) {
      return ImportTopcon(d, which, f, &o.Progress);
    };
  row.Export = [which](Drawing& d, const std::string& f, const ExchangeOptions& o) {
    return ExportTopcon(d, o.SelectedOnly, which, f, &o.Progress);
  };
  return row;
}

FormatRow GsiRow(std::string id, std::string format, GsiWidth width, bool familyDefault) {
  FormatRow row;
  row.Id = std::move(id);
  row.Family = "LEICA";
  row.ImportFormat = format;
  row.ExportFormat = format;
  row.Extension = ".gsi";
  // GSI 8 gives the filter LEICA GSI 8|*.gsi for both directions. Both widths share the extension,
  // so the width is bound into the row's functions and does not come from the file name.
  row.ImportFilter = row.ExportFilter = "LEICA " + format + "|*.gsi";
  row.FamilyDefault = familyDefault;
  row.Import = [width](Drawing& d, const std::string& f, const ExchangeOptions& o) {
    return ImportGsi(d, width, f, &o.Progress);
  };
  row.Export = [width](Drawing& d, const std::string& f, const ExchangeOptions& o) {
    return ExportGsi(d, o.SelectedOnly, width, f, &o.Progress);
  };
  return row;
}

// Builds an export-only row without an Export function; one has to be put in with SetExporter, and
// until then ExportForPage answers with its "No writer for" message.
FormatRow ImageRow(std::string id, std::string format, std::string filterName) {
  FormatRow row;
  row.Family = "IMAGE";
  row.ExportFormat = format;
  row.Extension = "." + id;
  row.ExportFilter = "IMAGE " + filterName + "|*." + id;
  row.FamilyDefault = id == "bmp";
  // Moved last, because the extension, the filter and the default test above still read id.
  row.Id = std::move(id);
  return row;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Goes by the names, not by the functions: an image row counts as exportable even while its Export
// is empty.
bool Imports(const FormatRow& row) { return row.UsesLayout || !row.ImportFormat.empty(); }
bool Exports(const FormatRow& row) { return row.UsesLayout || !row.ExportFormat.empty(); }

}  // namespace

FormatTable FormatTable::Standard() {
  FormatTable table;
  auto& rows = table.rows_;
  rows.push_back(PointListRow("csv", "CSV", ".csv", "CSV file|*.csv"));
  rows.push_back(PointListRow("txt", "TXT", ".txt", "TEXT file|*.txt"));
  {
    FormatRow row;
    row.Id = "svg";
    row.Family = "SVG";
    row.ExportFormat = "SVG";
    row.Extension = ".svg";
    row.ExportFilter = "Scalable Vector Graphics|*.svg";
    row.FamilyDefault = true;
    row.Export = [](Drawing& d, const std::string& f, const ExchangeOptions& o) {
      return ExportSvg(d, o.SelectedOnly, f, &o.Progress);
    };
    rows.push_back(std::move(row));
  }
  {
    FormatRow row;
    row.Id = "dxf";
    row.Family = "AUTODESK";
    // The two directions have different names, so FindImport with DXF 12 finds nothing, while
    // FindExport needs exactly that text.
    row.ImportFormat = "DXF (ascii)";
    row.ExportFormat = "DXF 12";
    row.Extension = ".dxf";
    row.ImportFilter = "AUTODESK DXF (ascii)|*.dxf";
    row.ExportFilter = "AUTODESK DXF 12|*.dxf";
    row.FamilyDefault = true;
    row.CreatesLayers = true;
    row.Import = [](Drawing& d, const std::string& f, const ExchangeOptions& o) {
      return ImportDxf(d, f, &o.Progress);
    };
    row.Export = [](Drawing& d, const std::string& f, const ExchangeOptions& o) {
      return ExportDxf(d, o.SelectedOnly, f, &o.Progress);
    };
    rows.push_back(std::move(row));
  }
  {
    FormatRow row;
    row.Id = "sdr";
    row.Family = "SOKKIA";
    row.ImportFormat = row.ExportFormat = "SDR 33";
    row.Extension = ".sdr";
    row.ImportFilter = row.ExportFilter = "SOKKIA SDR 33|*.sdr";
    row.FamilyDefault = true;
    row.Import = [](Drawing& d, const std::string& f, const ExchangeOptions& o) {
      return ImportSdr33(d, f, &o.Progress);
    };
    row.Export = [](Drawing& d, const std::string& f, const ExchangeOptions& o) {
      return ExportSdr33(d, o.SelectedOnly, f, &o.Progress);
    };
    rows.push_back(std::move(row));
  }
  rows.push_back(TopconRow("fc4", "FC 4", TopconFormat::Fc4, ".fc4", "TOPCON FC 4|*.fc4", true, true));
  rows.push_back(TopconRow("gts7", "GTS 7", TopconFormat::Gts7, ".pnt", "TOPCON GTS 7|*.pnt", true, false));
  // This row and the next share .xml and neither is a family default, so an export lookup by
  // extension gives the first, xml, and an import lookup gives none.
  rows.push_back(TopconRow("xml", "XML", TopconFormat::Xml, ".xml", "TOPCON XML|*.xml", false, false));
  rows.push_back(TopconRow("landxml", "LANDXML", TopconFormat::LandXml, ".xml", "TOPCON LANDXML|*.xml", false, false));
  rows.push_back(GsiRow("gsi8", "GSI 8", GsiWidth::Gsi8, false));
  rows.push_back(GsiRow("gsi16", "GSI 16", GsiWidth::Gsi16, true));
  {
    FormatRow row;
    row.Id = "kml";
    row.Family = "GOOGLE";
    row.ExportFormat = "KML 3D POINTS";
    row.Extension = ".kml";
    row.ExportFilter = "GOOGLE KML 3D POINTS|*.kml";
    row.FamilyDefault = true;
    row.Export = [](Drawing& d, const std::string& f, const ExchangeOptions& o) {
      // A coordinate system is optional for KML: without one the writer gets a null pointer, and
      // the row does not set NeedsCoordinateSystem.
      return ExportKml(d, o.SelectedOnly, f, &o.Progress, o.System ? &*o.System : nullptr);
    };
    rows.push_back(std::move(row));
  }
  {
    FormatRow row;
    row.Id = "geojson";
    row.Family = "GEOJSON";
    row.ExportFormat = "GeoJSON (WGS 84)";
    row.Extension = ".geojson";
    row.ExportFilter = "GeoJSON|*.geojson";
    row.FamilyDefault = true;
    row.NeedsCoordinateSystem = true;
    row.Export = [](Drawing& d, const std::string& f, const ExchangeOptions& o) {
      // Tested before the dereference below; a missing system ends in an error report and the
      // writer is not called.
      if (!o.System) {
        ExportReport report;
        report.Error = std::string(kGeoJsonNeedsSystemMessage);
        return report;
      }
      return ExportGeoJson(d, o.SelectedOnly, f, *o.System, o.CircleSegments, &o.Progress);
    };
    rows.push_back(std::move(row));
  }
  {
    FormatRow row;
    row.Id = "gpx";
    row.Family = "GPX";
    row.ImportFormat = "GPX (WGS 84)";
    row.Extension = ".gpx";
    row.ImportFilter = "GPS exchange GPX|*.gpx";
    row.FamilyDefault = true;
    row.NeedsCoordinateSystem = true;
    row.Import = [](Drawing& d, const std::string& f, const ExchangeOptions& o) {
      return ImportGpx(d, f, o.System ? &*o.System : nullptr, &o.Progress);
    };
    rows.push_back(std::move(row));
  }
  rows.push_back(ImageRow("bmp", "BMP", "BMP"));
  rows.push_back(ImageRow("png", "PNG", "PNG"));
  rows.push_back(ImageRow("jpg", "JPG", "JPG"));
  rows.push_back(ImageRow("pnm", "PNM", "PNM"));
  rows.push_back(ImageRow("xpm", "XPM", "Pixmap"));
  rows.push_back(ImageRow("ico", "ICO", "ICON"));
  return table;
}

const FormatRow* FormatTable::FindById(std::string_view id) const {
  // Only the argument is lowered, so the ids in the rows have to be lower case to be found. The
  // returned pointer refers into rows_ and holds as long as the table and its rows stay in place.
  const std::string wanted = Lower(id);
  for (const FormatRow& row : rows_)
    if (row.Id == wanted) return &row;
  return nullptr;
}

// Family and format must match exactly, including case. For a layout row the format is ignored,
// since a point layout is named there instead: CSV with whatever format gives the csv row.
const FormatRow* FormatTable::FindImport(std::string_view family, std::string_view format) const {
  for (const FormatRow& row : rows_)
    if (Imports(row) && row.Family == family && (row.UsesLayout || row.ImportFormat == format)) return &row;
  return nullptr;
}

const FormatRow* FormatTable::FindExport(std::string_view family, std::string_view format) const {
  for (const FormatRow& row : rows_)
    if (Exports(row) && row.Family == family && (row.UsesLayout || row.ExportFormat == format)) return &row;
  return nullptr;
}

const FormatRow* FormatTable::FindByExtension(std::string_view extension, bool forImport) const {
  const std::string wanted = Lower(extension);
  // The first match stands unless a later one is its family's default and the first is not. For
  // .GSI, lowered to .gsi, gsi8 is found first and gsi16 replaces it; a default once found is
  // kept.
  const FormatRow* found = nullptr;
  for (const FormatRow& row : rows_) {
    if (row.Extension != wanted || !(forImport ? Imports(row) : Exports(row))) continue;
    if (!found || (row.FamilyDefault && !found->FamilyDefault)) found = &row;
  }
  return found;
}

// The search in out lists a family once, at its first row: LEICA has two rows but one entry.
std::vector<std::string> FormatTable::ImportFamilies() const {
  std::vector<std::string> out;
  for (const FormatRow& row : rows_)
    if (Imports(row) && std::find(out.begin(), out.end(), row.Family) == out.end()) out.push_back(row.Family);
  return out;
}

// Without a coordinate system the rows that need one are left out, which drops GEOJSON from the
// standard table. ImportFamilies makes no such test, so GPX stays listed there.
std::vector<std::string> FormatTable::ExportFamilies(bool withCoordinateSystem) const {
  std::vector<std::string> out;
  for (const FormatRow& row : rows_)
    if (Exports(row) && (withCoordinateSystem || !row.NeedsCoordinateSystem) && std::find(out.begin(), out.end(), row.Family) == out.end()) out.push_back(row.Family);
  return out;
}

namespace {

std::vector<std::string> FormatsOf(const std::vector<FormatRow>& rows, std::string_view family, bool import) {
  std::vector<std::string> out;
  for (const FormatRow& row : rows) {
    if (row.Family != family || !(import ? Imports(row) : Exports(row))) continue;
    // A layout row answers for its whole family: the formats offered are the names of the point
    // layouts, and names gathered before are dropped.
    if (row.UsesLayout) return std::vector<std::string>(kPointLayoutNames.begin(), kPointLayoutNames.end());
    out.push_back(import ? row.ImportFormat : row.ExportFormat);
  }
  return out;
}

// LEICA gives GSI 16. A family whose default row lacks the direction gives an empty string, as GPX
// does for export.
std::string DefaultOf(const std::vector<FormatRow>& rows, std::string_view family, bool import) {
  for (const FormatRow& row : rows) {
    if (row.Family != family || !(import ? Imports(row) : Exports(row)) || !row.FamilyDefault) continue;
    if (row.UsesLayout) return std::string(kDefaultPointLayout);
    return import ? row.ImportFormat : row.ExportFormat;
  }
  return {};
}

}  // namespace

std::vector<std::string> FormatTable::ImportFormats(std::string_view family) const {
  return FormatsOf(rows_, family, true);
}
std::vector<std::string> FormatTable::ExportFormats(std::string_view family) const {
  return FormatsOf(rows_, family, false);
}
std::string FormatTable::DefaultImportFormat(std::string_view family) const { return DefaultOf(rows_, family, true); }
std::string FormatTable::DefaultExportFormat(std::string_view family) const { return DefaultOf(rows_, family, false); }

bool FormatTable::SetExporter(std::string_view id, ExportFunction exporter) {
  for (FormatRow& row : rows_) {
    // The id must match exactly; unlike in FindById it is not lowered. An exporter already set is
    // replaced and the rest of the row stays.
    if (row.Id == id) {
      row.Export = std::move(exporter);
      return true;
    }
  }
  return false;
}

std::string ImportedMessage(std::uint32_t count, const std::string& file) {
  return "Imported  " + std::to_string(count) + " entities from  " + file;
}
std::string NothingImportedMessage(const std::string& file) { return "No entities imported,Check the data in  " + file; }
std::string ExportedMessage(std::uint32_t count, const std::string& file) {
  return "Exported  " + std::to_string(count) + " entities to  " + file;
}
std::string ImportCanceledMessage(const std::string& file) {
  return "Import canceled, nothing was imported from  " + file;
}
std::string ExportCanceledMessage(const std::string& file) { return "Export canceled, nothing was written to  " + file; }
std::string ImportDialogTitle(std::string_view format) { return "Import " + std::string(format) + " Format"; }
std::string ExportDialogTitle(std::string_view format) { return "Export " + std::string(format) + " Format"; }
std::string ReplaceQuestion(const std::string& file) { return file + "  already exists,Do you want to replace it ?"; }

ImportReport ImportForPage(Drawing& drawing, const FormatRow& row, const std::string& file,
                           const ExchangeOptions& options) {
  // Taken before the deselection, so a cancelled import gives the selection back too.
  const DrawingMark before = drawing.Mark();
  drawing.DeselectAll();
  ImportReport report;
  if (!row.Import) {
    report.Opened = false;
    report.Messages.push_back(NothingImportedMessage(file));
    return report;
  }
  report = row.Import(drawing, file, options);
  if (report.Cancelled) {
    drawing.RollBack(before);
    // A fresh report drops the counts, skipped lines and layers of the reader, which describe a
    // reading the roll-back has just undone.
    ImportReport cancelled;
    cancelled.Cancelled = true;
    cancelled.Opened = report.Opened;
    cancelled.Messages.push_back(ImportCanceledMessage(file));
    return cancelled;
  }
  if (report.Count > 0) {
    drawing.DrawingModified = true;
    if (options.PolygonsFromCodes) CreatePolygonsFromCodes(drawing);
    report.Messages.push_back(ImportedMessage(report.Count, file));
  } else {
    // Also reached when the file could not be opened, so the reader's own message, if there is
    // one, comes before this one.
    report.Messages.push_back(NothingImportedMessage(file));
  }
  return report;
}

PageExport ExportForPage(Drawing& drawing, const FormatRow& row, const std::string& file,
                         const ExchangeOptions& options) {
  PageExport result;
  if (!row.Export) {
    result.Report.Error = "No writer for " + row.ExportFormat;
    result.Message = result.Report.Error;
    return result;
  }
  result.Report = row.Export(drawing, file, options);
  // Cancelled is tested first because EndExport leaves Written false and sets no Error on a
  // cancel, which the next branch would turn into an empty message. The last branch is a completed
  // file with no entities counted.
  if (result.Report.Cancelled) result.Message = ExportCanceledMessage(file);
  else if (!result.Report.Written) result.Message = result.Report.Error;
  else if (result.Report.Count > 0) result.Message = ExportedMessage(result.Report.Count, file);
  else result.Message = std::string(kNothingExportedMessage);
  return result;
}

}  // namespace tavorin
