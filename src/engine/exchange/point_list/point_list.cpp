/*
 * Turns lines of text into points and points back into lines, as a column layout and a separator
 * direct. A layout name is parsed into an ordered list of fields; the import splits each line,
 * picks the columns by their position in that list and adds a point, while the export walks the
 * same list to write them. Splitting and quoting mirror each other, so a change to the quote rules
 * on one side needs the same change on the other. Joining points into polylines works on the
 * drawing alone, from the codes its selected points carry.
 */
#include "engine/exchange/point_list/point_list.h"

#include <unordered_map>

#include "engine/io/line_io.h"
#include "engine/model/numbers.h"

namespace tavorin {

bool PointLayout::Has(PointField f) const { return IndexOf(f) >= 0; }

int PointLayout::IndexOf(PointField f) const {
  // Only the first FieldCount slots count. The unused ones are zero-initialised and so equal
  // PointField::Name: "X Y" is held as X, Y, Name, Name, Name, and a search over the whole array
  // would find a name at 2 instead of returning -1.
  for (int i = 0; i < FieldCount; ++i)
    if (Fields[static_cast<std::size_t>(i)] == f) return i;
  return -1;
}

char SeparatorOf(std::string_view choice) {
  if (choice.empty() || choice == "space") return ' ';
  return choice.front();
}

std::optional<PointLayout> PointLayoutOf(std::string_view name) {
  bool known = false;
  // The match is exact in case and spacing. It also protects the loop below, as no listed name has
  // more than five words, the size of Fields.
  for (std::string_view n : kPointLayoutNames) known = known || n == name;
  if (!known) return std::nullopt;
  PointLayout layout;
  std::size_t i = 0;
  while (i < name.size()) {
    std::size_t e = name.find(' ', i);
    if (e == std::string_view::npos) e = name.size();
    const std::string_view word = name.substr(i, e - i);
    // Name needs no test of its own: the check above leaves it as the one word that is not X, Y, Z
    // or Code.
    PointField f = PointField::Name;
    if (word == "X") f = PointField::X;
    else if (word == "Y") f = PointField::Y;
    else if (word == "Z") f = PointField::Z;
    else if (word == "Code") f = PointField::Code;
    layout.Fields[static_cast<std::size_t>(layout.FieldCount++)] = f;
    i = e + 1;
  }
  return layout;
}

namespace {

inline bool IsControlOrBlank(char c) { return static_cast<unsigned char>(c) <= 32; }

// A field opened by a double quote at `i`; returns where reading resumes (after the closing quote).
std::size_t ReadQuoted(std::string_view line, std::size_t i, std::vector<std::string_view>& fields,
                       std::string& scratch) {
  const std::size_t n = line.size();
  std::size_t k = i + 1;
  std::size_t q = line.find('"', k);
  // A quote that is never closed takes the rest of the line as its field, separators included.
  if (q == std::string_view::npos) {
    fields.push_back(line.substr(k));
    return n;
  }
  // Without a doubled quote the content stands unbroken in the line, so a view into it will do and
  // the scratch text stays untouched.
  if (q + 1 >= n || line[q + 1] != '"') {
    fields.push_back(line.substr(k, q - k));
    return q + 1;
  }
  // Doubled quotes stand for one: the content is rebuilt in the scratch text,
  // which was reserved for the whole line, so earlier views stay valid.
  const std::size_t start = scratch.size();
  // For "a""b" the first round appends a and one quote and moves k past both quotes; the second
  // appends b and stops behind the closing quote, giving a"b.
  for (;;) {
    q = line.find('"', k);
    if (q == std::string_view::npos) {
      scratch.append(line.substr(k));
      k = n;
      break;
    }
    scratch.append(line.substr(k, q - k));
    if (q + 1 < n && line[q + 1] == '"') {
      scratch += '"';
      k = q + 2;
      continue;
    }
    k = q + 1;
    break;
  }
  fields.push_back(std::string_view(scratch).substr(start));
  return k;
}

}  // namespace

void SplitFields(std::string_view line, char separator, std::vector<std::string_view>& fields, std::string& scratch) {
  fields.clear();
  scratch.clear();
  // Unquoted content is never longer than its line, so this one reservation covers all the quoted
  // fields together. Growing the scratch text later would move it and leave views already in
  // `fields` dangling.
  if (scratch.capacity() < line.size()) scratch.reserve(line.size());
  const std::size_t n = line.size();
  std::size_t i = 0;
  while (i < n && IsControlOrBlank(line[i])) ++i;
  if (i == n) return;  // an empty line holds no field

  if (separator == ' ') {
    // Any run of blanks and control characters separates.
    while (i < n) {
      if (line[i] == '"') {
        i = ReadQuoted(line, i, fields, scratch);
      } else {
        const std::size_t start = i;
        while (i < n && !IsControlOrBlank(line[i])) ++i;
        fields.push_back(line.substr(start, i - start));
      }
      while (i < n && IsControlOrBlank(line[i])) ++i;
    }
    return;
  }

  // Only the separator separates; blanks inside a field belong to it.
  for (;;) {
    while (i < n && IsControlOrBlank(line[i])) ++i;
    if (i < n && line[i] == '"') {
      i = ReadQuoted(line, i, fields, scratch);
      while (i < n && line[i] != separator) ++i;  // nothing but blanks belongs after the closing quote
    } else {
      const std::size_t start = i;
      while (i < n && line[i] != separator) ++i;
      // Blanks are trimmed at the ends only: with a comma, " Oak 12 ,5" gives "Oak 12" and "5".
      std::size_t end = i;
      while (end > start && IsControlOrBlank(line[end - 1])) --end;
      fields.push_back(line.substr(start, end - start));
    }
    if (i >= n) break;
    // For "1,2," this step reaches the end of the line, and the next round pushes an empty third
    // field before it leaves the loop.
    ++i;  // over the separator: a field follows, empty at the end of the line
  }
}

std::vector<std::string> SplitFields(std::string_view line, char separator) {
  std::vector<std::string_view> views;
  std::string scratch;
  SplitFields(line, separator, views, scratch);
  return std::vector<std::string>(views.begin(), views.end());
}

void AppendPointListText(std::string& out, std::string_view text, char separator) {
  // This scan lets plain text through at once. A special character does not yet mean quotes; that
  // depends on the separator and on where the character stands.
  bool special = text.empty();
  for (char c : text) {
    if (IsControlOrBlank(c) || c == separator || c == '"') {
      special = true;
      break;
    }
  }
  if (!special) {
    out.append(text);
    return;
  }
  bool quote = false;
  if (text.empty()) {
    quote = separator == ' ';  // an empty field between blanks would vanish
  } else if (text.front() == '"' || text.find(separator) != std::string_view::npos) {
    // A quote matters to the splitter only at the start of a field, so 5"x is written as it
    // stands, while "x has to be quoted.
    quote = true;
  } else if (separator == ' ') {
    for (char c : text) quote = quote || IsControlOrBlank(c);
  } else {
    // With a visible separator the splitter drops blanks at the ends of a field but keeps those
    // inside, so only the ends decide.
    quote = IsControlOrBlank(text.front()) || IsControlOrBlank(text.back());
  }
  if (!quote) {
    AppendOneLine(out, text);
    return;
  }
  out += '"';
  // Line breaks become blanks even between quotes, because a point has to stay on one line for the
  // reader.
  for (char c : text) {
    if (c == '"') out += "\"\"";
    else if (c == '\r' || c == '\n') out += ' ';
    else out += c;
  }
  out += '"';
}

ImportReport ImportPointList(Drawing& drawing, const PointLayout& layout, char separator, const std::string& file,
                             const ProgressCallback* progress) {
  ImportReport report;
  LineReader reader;
  if (!OpenForImport(reader, file, progress)) {
    report.Opened = false;
    report.Messages.push_back(CannotOpenMessage(file));
    return report;
  }
  const int iName = layout.IndexOf(PointField::Name);
  const int iX = layout.IndexOf(PointField::X);
  const int iY = layout.IndexOf(PointField::Y);
  const int iZ = layout.IndexOf(PointField::Z);
  const int iCode = layout.IndexOf(PointField::Code);
  const std::size_t needed = static_cast<std::size_t>(layout.FieldCount);
  const TCadPoint proto = ImportedPointTemplate(drawing);

  PointsAhead ahead(drawing, reader);

  std::vector<std::string_view> fields;
  std::string scratch;
  std::string_view line;
  while (reader.Next(line)) {
    SplitFields(WithoutByteOrderMark(line, reader.LineNumber()), separator, fields, scratch);
    if (fields.empty()) continue;
    double x = 0, y = 0, z = 0;
    // Surplus fields are ignored: "P1 10 20 30" read as "Name X Y" gives X 10 and Y 20. The test
    // also keeps the column indices below within `fields`.
    bool good = fields.size() >= needed;
    if (good) {
      const auto real = [&](int index, double& value) {
        // A column the layout lacks is no error and leaves the value at 0, which is how points of
        // a layout without Z get height 0.
        if (index < 0) return true;
        const auto v = ParseReal(fields[static_cast<std::size_t>(index)]);
        if (!v) return false;
        value = *v;
        return true;
      };
      good = real(iX, x) && real(iY, y) && real(iZ, z);
    }
    if (!good) {
      NoteSkipped(report, reader.LineNumber());
      continue;
    }
    TCadPoint p = proto;
    if (iName >= 0) p.Name.assign(fields[static_cast<std::size_t>(iName)]);
    if (iCode >= 0) p.Code.assign(fields[static_cast<std::size_t>(iCode)]);
    p.X = x;
    p.Y = y;
    p.Z = z;
    if (!AddImportedPoint(drawing, report, std::move(p))) break;
    ahead.Appended();
  }
  EndImport(reader, report);
  return report;
}

ExportReport ExportPointList(const Drawing& drawing, bool selectedOnly, const PointLayout& layout,
                             const std::string& file, char separator, const ProgressCallback* progress) {
  ExportReport report;
  AtomicTextWriter writer;
  if (!writer.Open(file)) {
    report.Error = writer.Error();
    return report;
  }
  std::string& out = writer.Buffer();
  const std::uint32_t count = drawing.PointCount();
  ProgressTicker ticker(progress, count);
  ticker.Start();
  for (std::uint32_t s = 1; s <= count; ++s) {
    if (!ticker.Step()) break;
    const TCadPoint& p = drawing.CadPoints[s];
    if (!TakenForExport(p, selectedOnly)) continue;
    for (int f = 0; f < layout.FieldCount; ++f) {
      // The separator goes between fields, not after the last, since a trailing one would read
      // back as an extra empty field.
      if (f > 0) out += separator;
      switch (layout.Fields[static_cast<std::size_t>(f)]) {
        case PointField::Name:
          // A blank-separated line cannot start with an empty field: the name gets a "_" in front.
          if (separator == ' ' && p.Name.empty()) out += '_';
          else AppendPointListText(out, p.Name, separator);
          break;
        case PointField::X: AppendFixed(out, p.X, 10); break;
        case PointField::Y: AppendFixed(out, p.Y, 10); break;
        case PointField::Z: AppendFixed(out, p.Z, 10); break;
        case PointField::Code: AppendPointListText(out, p.Code, separator); break;
      }
    }
    writer.EndLine();
    ++report.Count;
  }
  EndExport(writer, ticker, report);
  return report;
}

bool CreatePolygonsFromCodes(Drawing& drawing) {
  // One group per distinct code, in the order the codes first appear.
  std::unordered_map<std::string_view, std::size_t> groupOf;
  std::vector<std::vector<std::uint32_t>> groups;
  const std::uint32_t count = drawing.PointCount();
  for (std::uint32_t s = 1; s <= count; ++s) {
    const TCadPoint& p = drawing.CadPoints[s];
    if (!CountsAsSelected(p)) continue;
    const std::string_view code = TrimControl(p.Code);
    if (code.empty()) continue;
    // The group number offered is the next free one and is used only if the code is new, so
    // `groups` grows in step with the map.
    auto [it, added] = groupOf.try_emplace(code, groups.size());
    if (added) groups.emplace_back();
    groups[it->second].push_back(s);
  }
  bool made = false;
  for (const auto& group : groups) {
    // A code carried by one point makes no polyline.
    if (group.size() < 2) continue;
    TCadPolygon polygon = drawing.NewPolygon();
    polygon.VertexX.reserve(group.size());
    polygon.VertexY.reserve(group.size());
    polygon.VertexZ.reserve(group.size());
    for (std::uint32_t s : group) {
      const TCadPoint& p = drawing.CadPoints[s];
      polygon.AddVertex(p.X, p.Y, p.Z);
    }
    // A result of 0 ends the joining, but polylines added before it stay and the function still
    // returns true for them.
    if (drawing.AddPolygon(std::move(polygon)) == 0) break;
    made = true;
  }
  return made;
}

}  // namespace tavorin
