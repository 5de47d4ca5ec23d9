#pragma once
// The table of exchange formats that the Import and Export pages and
// tavorin-cli list from: one row per format with its page entries, file
// dialog filter, extension and the functions that read and write it, plus
// the page sequences around them (deselect, polygons from codes, the result
// messages) so every caller reports alike.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/crs/coordinate_system.h"
#include "engine/exchange/exchange.h"
#include "engine/exchange/geojson/geojson.h"
#include "engine/exchange/point_list/point_list.h"

namespace tavorin {

// The page options a reader or writer may use.
struct ExchangeOptions {
  std::string Layout{kDefaultPointLayout};  // CSV and TXT
  char Separator = ' ';                     // CSV and TXT
  bool SelectedOnly = false;                // "Export only selected entities"
  bool PolygonsFromCodes = false;           // "Create polygon from points have the same code"
  // The drawing's coordinate system: KML and GeoJSON are written in WGS 84
  // through it, GPX positions read into it. None: KML as drawing coordinates.
  std::optional<CoordinateSystem> System;
  int CircleSegments = kDefaultCircleSegments;  // GeoJSON circles as polygons
  // Told of the bytes read or the entities written; false stops the work (see progress.h).
  ProgressCallback Progress;
};

using ImportFunction = std::function<ImportReport(Drawing&, const std::string& file, const ExchangeOptions&)>;
// Writers take the drawing mutable because the image writers draw it, which
// refreshes the entities' canvas caches; the others only read it.
using ExportFunction = std::function<ExportReport(Drawing&, const std::string& file, const ExchangeOptions&)>;

struct FormatRow {
  std::string Id;            // the name tavorin-cli takes: "csv", "dxf", "gsi16", "png"...
  std::string Family;        // the "From"/"To" entry: "CSV", "AUTODESK", "LEICA", "IMAGE"...
  std::string ImportFormat;  // the Import page's "Format" entry ("DXF (ascii)"); empty when not read
  std::string ExportFormat;  // the Export page's "Format" entry ("DXF 12"); empty when not written
  std::string Extension;     // ".dxf"
  std::string ImportFilter;  // "AUTODESK DXF (ascii)|*.dxf"
  std::string ExportFilter;  // "AUTODESK DXF 12|*.dxf"
  bool UsesLayout = false;   // CSV and TXT: the Format list holds the layouts, the separator applies
  bool FamilyDefault = false;  // the Format entry a family selects when chosen
  bool CreatesLayers = false;  // the page refreshes the layer choice after importing
  // Offered (GeoJSON) or read (GPX) only when the drawing has a coordinate system.
  bool NeedsCoordinateSystem = false;
  ImportFunction Import;     // empty when the format is only written
  ExportFunction Export;     // empty when only read, and for images until the rendering side provides it
};

class FormatTable {
 public:
  // Every format of the pages; the raster rows have no writer yet.
  static FormatTable Standard();

  const std::vector<FormatRow>& Rows() const { return rows_; }
  const FormatRow* FindById(std::string_view id) const;
  // The row of a page choice: family and Format entry (any entry for CSV and TXT, which list layouts).
  const FormatRow* FindImport(std::string_view family, std::string_view format) const;
  const FormatRow* FindExport(std::string_view family, std::string_view format) const;
  // The row a file extension (".gsi", case ignored) stands for: the family default where several share it.
  const FormatRow* FindByExtension(std::string_view extension, bool forImport) const;

  // The "From" and "To" lists, in page order. Without a coordinate system the
  // "To" list leaves out the targets that need one.
  std::vector<std::string> ImportFamilies() const;
  std::vector<std::string> ExportFamilies(bool withCoordinateSystem = true) const;
  // The "Format" list of a family (the fourteen layouts for CSV and TXT) and the entry it selects.
  std::vector<std::string> ImportFormats(std::string_view family) const;
  std::vector<std::string> ExportFormats(std::string_view family) const;
  std::string DefaultImportFormat(std::string_view family) const;
  std::string DefaultExportFormat(std::string_view family) const;

  // The rendering side provides the writers of the raster rows ("bmp", "png"...).
  bool SetExporter(std::string_view id, ExportFunction exporter);

 private:
  std::vector<FormatRow> rows_;
};

// The Import page's sequence: deselect everything, read, and when anything was
// imported mark the drawing modified and join points of equal code if asked.
// Messages then holds the reader's messages followed by the page's result
// line. The caller redraws, zooms to the extents (when Count > 0) and, for a
// row that CreatesLayers, refreshes the layer choice. When the progress
// callback stops the reading, the drawing is put back exactly as it was before
// the call (entities and layers read removed, the selection given back) and
// the report says Cancelled with Count 0 and the one message
// ImportCanceledMessage(file).
ImportReport ImportForPage(Drawing& drawing, const FormatRow& row, const std::string& file,
                           const ExchangeOptions& options);

// The Export page's sequence after the replace question: write, then the
// result line ("Exported  N entities to  FILE" or "No entities exported").
// A file that could not be written gets its error text instead, a write the
// progress callback stopped ExportCanceledMessage(file); the previous file is
// then untouched.
struct PageExport {
  ExportReport Report;
  std::string Message;
};
PageExport ExportForPage(Drawing& drawing, const FormatRow& row, const std::string& file,
                         const ExchangeOptions& options);

// The pages' own texts.
std::string ImportedMessage(std::uint32_t count, const std::string& file);
std::string NothingImportedMessage(const std::string& file);
std::string ExportedMessage(std::uint32_t count, const std::string& file);
std::string ImportCanceledMessage(const std::string& file);
std::string ExportCanceledMessage(const std::string& file);
inline constexpr std::string_view kNothingExportedMessage = "No entities exported";
std::string ImportDialogTitle(std::string_view format);
std::string ExportDialogTitle(std::string_view format);
// The question before a file is replaced, asked in a Yes/No box captioned "Save".
std::string ReplaceQuestion(const std::string& file);

}  // namespace tavorin
