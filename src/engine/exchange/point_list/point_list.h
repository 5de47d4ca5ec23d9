#pragma once
// Point lists as plain text, one point per line (CSV and TXT are the same
// format): the fourteen column layouts, the field splitting, the reader, the
// writer, and the joining of imported points of equal code into polylines.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/exchange/exchange.h"

namespace tavorin {

enum class PointField : std::uint8_t { Name, X, Y, Z, Code };

// The fields of a line in order, by one of the fourteen layout names.
struct PointLayout {
  std::array<PointField, 5> Fields{};
  int FieldCount = 0;

  bool Has(PointField f) const;
  // Position of the field in a line, -1 when the layout lacks it.
  int IndexOf(PointField f) const;
};

inline constexpr std::array<std::string_view, 14> kPointLayoutNames = {
    "Name X Y",   "Name X Y Z",   "Name X Y Z Code", "Name X Y Code", "X Y",   "X Y Z",   "X Y Z Code",
    "Name Y X",   "Name Y X Z",   "Name Y X Z Code", "Name Y X Code", "Y X",   "Y X Z",   "Y X Z Code"};
// The layouts the pages' "Default" button lists: all but "X Y Z Code" and "Y X Z Code".
inline constexpr std::array<std::string_view, 12> kDefaultPointLayoutNames = {
    "Name X Y", "Name X Y Z", "Name X Y Z Code", "Name X Y Code", "X Y", "X Y Z",
    "Name Y X", "Name Y X Z", "Name Y X Z Code", "Name Y X Code", "Y X", "Y X Z"};
inline constexpr std::string_view kDefaultPointLayout = "Name X Y Z Code";

// The separator list of the pages; "space" stands for the blank.
inline constexpr std::array<std::string_view, 8> kSeparatorChoices = {"space", ",", ";", "|", "#", "*", "&", "#"};
// The blank for "space", otherwise the first character of the choice (blank when empty).
char SeparatorOf(std::string_view choice);

// The layout of one of the fourteen names; nothing for any other text.
std::optional<PointLayout> PointLayoutOf(std::string_view name);

// Splits a line into fields. Fields are separated by the separator; blanks and
// control characters around a field are dropped. With the blank as separator,
// any run of blanks and control characters separates. A field that starts with
// a double quote runs to the closing quote, a doubled quote inside standing
// for one. Two separators in a row give an empty field, a line ending in the
// separator a final empty field, and an empty line no field at all.
// The views point into `line` or into `scratch`, which the call reuses.
void SplitFields(std::string_view line, char separator, std::vector<std::string_view>& fields, std::string& scratch);
std::vector<std::string> SplitFields(std::string_view line, char separator);

// Appends a name or code as a field the splitter reads back unchanged: as it
// stands when that is safe, otherwise between double quotes.
void AppendPointListText(std::string& out, std::string_view text, char separator);

// Reads every line whose fields fit the layout into a new imported point on
// the current layer; other lines are skipped.
ImportReport ImportPointList(Drawing& drawing, const PointLayout& layout, char separator, const std::string& file,
                             const ProgressCallback* progress = nullptr);

// Writes the points taken for export, one line each in the layout, reals with 10 decimals, CR LF.
ExportReport ExportPointList(const Drawing& drawing, bool selectedOnly, const PointLayout& layout,
                             const std::string& file, char separator, const ProgressCallback* progress = nullptr);

// Joins the selected points of each code (trimmed, not empty) into one open
// polyline through them in store order, for every code carried by at least
// two points. True when any polyline was made.
bool CreatePolygonsFromCodes(Drawing& drawing);

}  // namespace tavorin
