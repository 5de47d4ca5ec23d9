#include "engine/exchange/sdr33/sdr33.h"

#include "engine/io/line_io.h"
#include "engine/model/numbers.h"

namespace tavorin {

namespace {

constexpr std::size_t kField = 16;

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Columns [from, from + 16) of the record, or what a short line leaves of them.
std::string_view Field(std::string_view record, std::size_t from) {
  if (from >= record.size()) return {};
  return record.substr(from, kField);
}

// Serial downloads wrap the file in STX/ETX: control characters before a record are not part of it.
std::string_view WithoutLeadingControls(std::string_view line) {
  std::size_t k = 0;
  while (k < line.size() && static_cast<unsigned char>(line[k]) < 32) ++k;
  return line.substr(k);
}

}  // namespace

ImportReport ImportSdr33(Drawing& drawing, const std::string& file, const ProgressCallback* progress) {
  ImportReport report;
  LineReader reader;
  if (!OpenForImport(reader, file, progress)) {
    report.Opened = false;
    report.Messages.push_back(CannotOpenMessage(file));
    return report;
  }
  const TCadPoint proto = ImportedPointTemplate(drawing);
  // The header record "00NM" ends in six unit flags; the fifth gives the
  // coordinate order, "1" for northing before easting. Files without the
  // flags (such as those this program writes) hold the easting first.
  bool northingFirst = false;
  std::string_view line;
  while (reader.Next(line)) {
    const std::string_view record = WithoutLeadingControls(WithoutByteOrderMark(line, reader.LineNumber()));
    if (record.size() < 4) continue;
    if ((record[0] == '0' && record[1] == '0') && (record[2] == 'N' || record[2] == 'n')) {
      if (record.size() >= 45 && (record[44] == '1' || record[44] == '2')) northingFirst = record[44] == '1';
      continue;
    }
    if (record[0] != '0' || record[1] != '8' || !IsLetter(record[2]) || !IsLetter(record[3])) continue;
    double first = 0, second = 0, z = 0;
    if (!ParseLooseReal(Field(record, 20), first) || !ParseLooseReal(Field(record, 36), second) ||
        !ParseLooseReal(Field(record, 52), z)) {
      NoteSkipped(report, reader.LineNumber());
      continue;
    }
    TCadPoint p = proto;
    p.Name.assign(TrimBlanks(Field(record, 4)));
    p.Code.assign(TrimBlanks(Field(record, 68)));
    p.X = northingFirst ? second : first;
    p.Y = northingFirst ? first : second;
    p.Z = z;
    if (!AddImportedPoint(drawing, report, std::move(p))) break;
  }
  return report;
}

namespace {

void AppendRightAligned(std::string& out, std::string_view text) {
  if (text.size() > kField) text = text.substr(0, kField);
  out.append(kField - text.size(), ' ');
  AppendOneLine(out, text);
}

bool AppendNumber(std::string& out, std::string& scratch, double value) {
  scratch.clear();
  AppendFixed(scratch, value, 4);
  if (scratch.size() > kField) return false;
  out.append(kField - scratch.size(), ' ');
  out += scratch;
  return true;
}

}  // namespace

ExportReport ExportSdr33(const Drawing& drawing, bool selectedOnly, const std::string& file,
                         const ProgressCallback* progress) {
  ExportReport report;
  AtomicTextWriter writer;
  if (!writer.Open(file)) {
    report.Error = writer.Error();
    return report;
  }
  writer.Line("00NMSDR33  V04-03.00");
  writer.Line("10NM");
  writer.Line("06NM1.00000000");
  writer.Line("13NM Version");
  writer.Line("13OOOBS");
  std::string& out = writer.Buffer();
  std::string scratch;
  const std::uint32_t count = drawing.PointCount();
  ProgressTicker ticker(progress, count);
  ticker.Start();
  for (std::uint32_t s = 1; s <= count; ++s) {
    if (!ticker.Step()) break;
    const TCadPoint& p = drawing.CadPoints[s];
    if (!TakenForExport(p, selectedOnly)) continue;
    const std::size_t mark = out.size();
    out += "08KI";
    AppendRightAligned(out, p.Name);
    if (!AppendNumber(out, scratch, p.X) || !AppendNumber(out, scratch, p.Y) || !AppendNumber(out, scratch, p.Z)) {
      out.resize(mark);  // the columns would no longer line up
      continue;
    }
    AppendRightAligned(out, p.Code);
    writer.EndLine();
    ++report.Count;
  }
  EndExport(writer, ticker, report);
  return report;
}

}  // namespace tavorin
