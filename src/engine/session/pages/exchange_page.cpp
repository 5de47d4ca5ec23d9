/*
 * Keeps the choices of one Import or Export page and turns them into what a run needs: a format
 * row, options, a dialog request and a note about coordinates. Choosing a family refills the
 * format list and resets the separator, and the row is looked up afresh from family and format
 * whenever it is needed, so it follows the latest choice. The free functions at the end use the
 * same table to build the Open dialog and the texts about which files can be read.
 */
#include "engine/session/pages/exchange_page.h"

#include <algorithm>

#include "engine/exchange/gpx/gpx.h"

namespace tavorin {

ExchangePage::ExchangePage(const FormatTable& table, Side side)
    : table_(table),
      side_(side),
      families_(side == Side::Import ? table.ImportFamilies() : table.ExportFamilies(false)) {
  // Default takes the first family, so the family list has to be filled by the initializers before
  // this call.
  Default();
}

void ExchangePage::ChooseFamily(const std::string& family) {
  // A family this side does not offer leaves the whole page as it was.
  if (std::find(families_.begin(), families_.end(), family) == families_.end()) return;
  family_ = family;
  const bool import = side_ == Side::Import;
  formats_ = import ? table_.ImportFormats(family) : table_.ExportFormats(family);
  format_ = import ? table_.DefaultImportFormat(family) : table_.DefaultExportFormat(family);
  separator_ = "space";
  const FormatRow* row = Row();
  separatorEnabled_ = row && row->UsesLayout;
}

void ExchangePage::ChooseFormat(const std::string& format) {
  if (std::find(formats_.begin(), formats_.end(), format) != formats_.end()) format_ = format;
}

void ExchangePage::Default() {
  family_ = families_.empty() ? std::string() : families_.front();
  // The list is the fixed set of point layouts, not a query of the table. Row looks family and
  // format up together, so the first family has to be the one that holds these layouts.
  formats_.assign(kDefaultPointLayoutNames.begin(), kDefaultPointLayoutNames.end());
  format_ = std::string(kDefaultPointLayout);
  separator_ = "space";
  separatorEnabled_ = true;
  option_ = false;
  result_.clear();
}

const FormatRow* ExchangePage::Row() const {
  return side_ == Side::Import ? table_.FindImport(family_, format_) : table_.FindExport(family_, format_);
}

ExchangeOptions ExchangePage::Options() const {
  ExchangeOptions o;
  const FormatRow* row = Row();
  // For other formats the layout stays at its default, because their format name is not a point
  // layout.
  if (row && row->UsesLayout) o.Layout = format_;
  o.Separator = SeparatorOf(separator_);
  // One check box serves both sides, so its meaning is settled here.
  if (side_ == Side::Import) o.PolygonsFromCodes = option_;
  else o.SelectedOnly = option_;
  o.System = system_;
  o.CircleSegments = circleSegments_;
  return o;
}

void ExchangePage::SetCoordinateSystem(const std::optional<CoordinateSystem>& system) {
  system_ = system;
  // The import families do not depend on the system, which is still stored for Options and
  // CoordinateNote.
  if (side_ == Side::Import) return;
  families_ = table_.ExportFamilies(system.has_value());
  // Losing the system can take the chosen target off the list. The page then starts again from its
  // defaults, which also clears the check box and the result line.
  if (std::find(families_.begin(), families_.end(), family_) == families_.end()) Default();
}

std::string ExchangePage::CoordinateNote() const {
  const FormatRow* row = Row();
  if (!row) return {};
  if (side_ == Side::Export && row->Id == "kml") {
    if (!system_) return "No coordinate system: X and Y are written unchanged as longitude and latitude";
    return "Coordinates are transformed from " + system_->Label() + " to WGS 84 longitude and latitude";
  }
  if (side_ == Side::Export && row->Id == "geojson" && system_)
    return "Coordinates are transformed from " + system_->Label() + " to WGS 84 longitude and latitude";
  if (side_ == Side::Import && row->NeedsCoordinateSystem) {
    if (!system_) return std::string(kGpxNeedsSystemMessage);
    return "Positions are transformed from WGS 84 to " + system_->Label();
  }
  return {};
}

FileDialogRequest ExchangePage::Dialog() const {
  FileDialogRequest d;
  const FormatRow* row = Row();
  if (side_ == Side::Import) {
    d.Title = ImportDialogTitle(format_);
    if (row) d.Filter = row->ImportFilter;
  } else {
    d.Title = ExportDialogTitle(format_);
    if (row) d.Filter = row->ExportFilter;
  }
  if (row) d.DefaultExtension = row->Extension;
  return d;
}

std::string LowerExtension(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder: in "a.b/plan" the dot is at 1 and the slash
  // at 3, so the file has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string out = path.substr(dot);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string ImportableExtensions(const FormatTable& table) {
  std::string out = ".tvd";
  for (const FormatRow& row : table.Rows()) {
    // Formats that share an extension are listed once.
    if (!row.Import || out.find(row.Extension) != std::string::npos) continue;
    out += ", " + row.Extension;
  }
  return out;
}

std::string NotOpenableMessage(const std::string& path, const FormatTable& table) {
  return "Can not open  " + path + "\r\nIt is neither a drawing file nor a file that can be imported (" +
         ImportableExtensions(table) + ")";
}

FileDialogRequest OpenDialog(const FormatTable& table) {
  FileDialogRequest d{"Open", "Drawing Tavorin|*.tvd", ".tvd", ""};
  std::string extensions;
  std::string filters;
  for (const FormatRow& row : table.Rows()) {
    if (!row.Import || extensions.find(row.Extension) != std::string::npos) continue;
    // The family's default stands for formats that share an extension (GSI 8 and 16).
    const FormatRow* shown = table.FindByExtension(row.Extension, true);
    // The first pattern has no semicolon before it: ".csv" and then ".txt" give "*.csv;*.txt".
    extensions += (extensions.empty() ? "*" : ";*") + row.Extension;
    filters += "|" + shown->ImportFilter;
  }
  // The combined entry stands ahead of the single formats but needs all their patterns, so it is
  // put together after the loop.
  d.Filter += "|Files that can be imported|" + extensions + filters;
  return d;
}

}  // namespace tavorin
