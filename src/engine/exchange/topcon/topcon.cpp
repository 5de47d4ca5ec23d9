/*
 * Turns point files of two plain-text layouts into drawing points, and writes drawing points in
 * those layouts or as one of two XML documents. On import an opened reader goes to the routine for
 * the chosen layout and then to EndImport; on export one writer, one ticker and one report pass
 * through the chosen routine to EndExport. The routines keep nothing between calls: what was read,
 * skipped or written gathers in the report. The plain layouts carry X before Y, while both XML
 * documents put Y, the northing, first.
 */
#include "engine/exchange/topcon/topcon.h"

#include <ctime>
#include <filesystem>
#include <optional>

#include "engine/exchange/point_list/point_list.h"
#include "engine/io/line_io.h"
#include "engine/model/numbers.h"

namespace tavorin {

// Matches the whole text exactly, case and blank included: "FC 4" gives Fc4, while "fc 4" and
// "FC4" give nothing.
std::optional<TopconFormat> TopconFormatOf(std::string_view format) {
  if (format == "FC 4") return TopconFormat::Fc4;
  if (format == "GTS 7") return TopconFormat::Gts7;
  if (format == "XML") return TopconFormat::Xml;
  if (format == "LANDXML") return TopconFormat::LandXml;
  return std::nullopt;
}

namespace {

// Records are found by counting lines alone, since nothing in the layout marks where a point
// starts. A file of 12 lines is taken in passes of 5, 5 and 2, and the short pass ends the loop;
// with 10 lines a third pass gets none and ends it.
void ReadFc4(Drawing& drawing, LineReader& reader, ImportReport& report) {
  // Built once and copied for each point, so whatever the file does not carry comes from the
  // template.
  const TCadPoint proto = ImportedPointTemplate(drawing);
  std::string lines[5];
  for (;;) {
    // A record cut off by the end of the file reads its missing lines as empty.
    int got = 0;
    std::string_view line;
    // The count is tested before Next is called, so a sixth line stays unread for the next record.
    for (; got < 5 && reader.Next(line); ++got) lines[got].assign(WithoutByteOrderMark(line, reader.LineNumber()));
    if (got == 0) break;
    // The array outlives the pass: without this a cut-off record would take over values from the
    // point before it.
    for (int k = got; k < 5; ++k) lines[k].clear();
    double x = 0, y = 0, z = 0;
    if (!ParseLooseReal(lines[1], x) || !ParseLooseReal(lines[2], y) || !ParseLooseReal(lines[3], z)) {
      // The number noted is that of the record's last line, not of the line holding the bad value.
      NoteSkipped(report, reader.LineNumber());
    } else {
      TCadPoint p = proto;
      p.Name = lines[0];
      p.Code = lines[4];
      p.X = x;
      p.Y = y;
      p.Z = z;
      // A false result ends the import: points added so far stay and the rest of the file is not
      // read.
      if (!AddImportedPoint(drawing, report, std::move(p))) break;
    }
    if (got < 5) break;
  }
}

// One line is one point, so a bad line costs only itself. "A1,10,20" is noted as skipped;
// "A1,10,20,5,TREE,x" gives the name A1 and the code TREE, and the sixth field is ignored.
void ReadGts7(Drawing& drawing, LineReader& reader, ImportReport& report) {
  const TCadPoint proto = ImportedPointTemplate(drawing);
  std::vector<std::string_view> fields;
  std::string scratch;
  std::string_view line;
  while (reader.Next(line)) {
    SplitFields(WithoutByteOrderMark(line, reader.LineNumber()), ',', fields, scratch);
    // A line without fields is passed over silently and not noted as skipped.
    if (fields.empty()) continue;
    double x = 0, y = 0, z = 0;
    // The size test has to come first: it keeps the indexing here, and of field 4 below, inside
    // the vector.
    if (fields.size() < 5 || !ParseLooseReal(fields[1], x) || !ParseLooseReal(fields[2], y) ||
        !ParseLooseReal(fields[3], z)) {
      NoteSkipped(report, reader.LineNumber());
      continue;
    }
    TCadPoint p = proto;
    // The fields are only views, so the point takes copies of its texts before the next line is
    // split.
    p.Name.assign(fields[0]);
    p.Code.assign(fields[4]);
    p.X = x;
    p.Y = y;
    p.Z = z;
    if (!AddImportedPoint(drawing, report, std::move(p))) break;
  }
}

}  // namespace

ImportReport ImportTopcon(Drawing& drawing, TopconFormat format, const std::string& file,
                          const ProgressCallback* progress) {
  ImportReport report;
  LineReader reader;
  if (!OpenForImport(reader, file, progress)) {
    report.Opened = false;
    report.Messages.push_back(CannotOpenMessage(file));
    return report;
  }
  if (format == TopconFormat::Fc4) ReadFc4(drawing, reader, report);
  else if (format == TopconFormat::Gts7) ReadGts7(drawing, reader, report);
  // Reached for the two XML formats as well, with nothing read.
  EndImport(reader, report);
  return report;
}

namespace {

void AppendXmlReal(std::string& out, double value) { AppendFixed(out, value, 10); }

// Writes the last two digits with a leading zero: 7 becomes 07 and 123 becomes 23. A negative v
// would not give digits.
void AppendTwoDigits(std::string& out, int v) {
  out += static_cast<char>('0' + (v / 10) % 10);
  out += static_cast<char>('0' + v % 10);
}

// Slots run from 1 up to and including the point count. A slot takes its Step before the selection
// test, because the ticker's total is the number of points in the drawing, not the number written.
void WriteFc4(const Drawing& drawing, bool selectedOnly, AtomicTextWriter& writer, ExportReport& report,
              ProgressTicker& ticker) {
  std::string& out = writer.Buffer();
  const std::uint32_t count = drawing.PointCount();
  for (std::uint32_t s = 1; s <= count; ++s) {
    if (!ticker.Step()) return;
    const TCadPoint& p = drawing.CadPoints[s];
    if (!TakenForExport(p, selectedOnly)) continue;
    // Name and code must each fill exactly one line, or ReadFc4 would group the lines after them
    // wrongly.
    AppendOneLine(out, p.Name);
    writer.EndLine();
    AppendFixed(out, p.X, 10);
    writer.EndLine();
    AppendFixed(out, p.Y, 10);
    writer.EndLine();
    AppendFixed(out, p.Z, 10);
    writer.EndLine();
    AppendOneLine(out, p.Code);
    writer.EndLine();
    ++report.Count;
  }
}

void WriteGts7(const Drawing& drawing, bool selectedOnly, AtomicTextWriter& writer, ExportReport& report,
               ProgressTicker& ticker) {
  std::string& out = writer.Buffer();
  const std::uint32_t count = drawing.PointCount();
  for (std::uint32_t s = 1; s <= count; ++s) {
    if (!ticker.Step()) return;
    const TCadPoint& p = drawing.CadPoints[s];
    if (!TakenForExport(p, selectedOnly)) continue;
    AppendPointListText(out, p.Name, ',');
    out += ',';
    AppendFixed(out, p.X, 10);
    out += ',';
    AppendFixed(out, p.Y, 10);
    out += ',';
    AppendFixed(out, p.Z, 10);
    out += ',';
    AppendPointListText(out, p.Code, ',');
    writer.EndLine();
    ++report.Count;
  }
}

// Needs two passes, because the last point written has a different ending. With 3 points taken out
// of 10, the first two end by opening the next Point and the third closes the document. Both
// passes must apply the same test, or the closing tag would come early or not at all.
void WriteXmlJob(const Drawing& drawing, bool selectedOnly, const std::string& file, AtomicTextWriter& writer,
                 ExportReport& report, ProgressTicker& ticker) {
  std::uint32_t toWrite = 0;
  const std::uint32_t count = drawing.PointCount();
  for (std::uint32_t s = 1; s <= count; ++s)
    if (TakenForExport(drawing.CadPoints[s], selectedOnly)) ++toWrite;

  std::error_code ec;
  // With an error code a failure does not throw, and the path is then written as it was given.
  std::filesystem::path full = std::filesystem::absolute(file, ec);
  if (ec) full = file;
  writer.Line("<?xml version=\"1.0\"?>");
  writer.Line("<data>");
  writer.Line("<Project>");
  std::string& out = writer.Buffer();
  out += "<FileName>";
  AppendXmlEscaped(out, full.string());
  out += "</FileName><JobName>Job created by Tavorin 0.3</JobName>"
         "<DistanceUnitIndicator>Meters</DistanceUnitIndicator></Project>";
  if (toWrite == 0) {
    // Nothing to list: the document is closed at once, so it stays well-formed.
    writer.EndLine();
    writer.Line("</data>");
    return;
  }
  // Opens the first point only; a later one is opened by the ending of the point before it.
  out += "<Point>";
  writer.EndLine();
  for (std::uint32_t s = 1; s <= count; ++s) {
    if (!ticker.Step()) return;
    const TCadPoint& p = drawing.CadPoints[s];
    if (!TakenForExport(p, selectedOnly)) continue;
    out += "<PointNumber>";
    AppendXmlEscaped(out, p.Name);
    out += "</PointNumber><Code>";
    AppendXmlEscaped(out, p.Code);
    out += "</Code><Feature>";
    writer.EndLine();
    out += "<Code>";
    AppendXmlEscaped(out, p.Code);
    out += "</Code></Feature><Fixed>Both</Fixed><Northing>";
    AppendXmlReal(out, p.Y);
    out += "</Northing><Easting>";
    AppendXmlReal(out, p.X);
    out += "</Easting><OrthoHeight>";
    AppendXmlReal(out, p.Z);
    // Raised before the comparison below, which finds the last point only if the count started
    // from 0.
    ++report.Count;
    out += report.Count == toWrite ? "</OrthoHeight></Point></data>" : "</OrthoHeight></Point><Point>";
    writer.EndLine();
  }
}

// Coordinates go out in the order Y, X, Z with blanks between: a point at X 100, Y 200, Z 5 is
// listed as 200, 100, 5.
void WriteLandXml(const Drawing& drawing, bool selectedOnly, AtomicTextWriter& writer, ExportReport& report,
                  ProgressTicker& ticker) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  writer.Line("<?xml version=\"1.0\"?>");
  std::string& out = writer.Buffer();
  out += "<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.0\""
         " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
         " xsi:schemaLocation=\"http://www.landxml.org/schema/LandXML-1.0"
         " http://www.landxml.org/schema/LandXML-1.0/LandXML-1.0.xsd\""
         " version=\"1.0\" date=\"";
  // tm_year counts from 1900 and tm_mon from 0, so 125 and 0 give 2025-01.
  AppendInt(out, local.tm_year + 1900);
  out += '-';
  AppendTwoDigits(out, local.tm_mon + 1);
  out += '-';
  AppendTwoDigits(out, local.tm_mday);
  out += "\" time=\"";
  AppendTwoDigits(out, local.tm_hour);
  out += ':';
  AppendTwoDigits(out, local.tm_min);
  out += ':';
  AppendTwoDigits(out, local.tm_sec);
  out += "\" readOnly=\"false\" language=\"English\">";
  writer.EndLine();
  writer.Line("<Project name=\"Project created by Tavorin 0.3\"/>");
  writer.Line("<Units>");
  writer.Line(
      "<Metric linearUnit=\"meter\" areaUnit=\"squareMeter\" volumeUnit=\"cubicMeter\" temperatureUnit=\"celsius\""
      " pressureUnit=\"mmHG\" angularUnit=\"decimal dd.mm.ss\" directionUnit=\"decimal dd.mm.ss\"/>");
  writer.Line("</Units>");
  writer.Line(
      "<Application name=\"Tavorin\" version=\"0.3\" manufacturer=\"Topcon\""
      " manufacturerURL=\"https://www.topcon.com\"/>");
  writer.Line("<CgPoints>");
  const std::uint32_t count = drawing.PointCount();
  for (std::uint32_t s = 1; s <= count; ++s) {
    if (!ticker.Step()) return;
    const TCadPoint& p = drawing.CadPoints[s];
    if (!TakenForExport(p, selectedOnly)) continue;
    out += "<CgPoint name=\"";
    AppendXmlEscaped(out, p.Name);
    out += "\" code=\"";
    AppendXmlEscaped(out, p.Code);
    out += "\" state=\"existing\">";
    AppendXmlReal(out, p.Y);
    out += ' ';
    AppendXmlReal(out, p.X);
    out += ' ';
    AppendXmlReal(out, p.Z);
    out += "</CgPoint>";
    writer.EndLine();
    ++report.Count;
  }
  writer.Line("</CgPoints>");
  writer.Line("</LandXML>");
}

}  // namespace

ExportReport ExportTopcon(const Drawing& drawing, bool selectedOnly, TopconFormat format, const std::string& file,
                          const ProgressCallback* progress) {
  ExportReport report;
  AtomicTextWriter writer;
  if (!writer.Open(file)) {
    report.Error = writer.Error();
    return report;
  }
  // Made after the file is open, so a failed Open returns before any progress is reported.
  ProgressTicker ticker(progress, drawing.PointCount());
  ticker.Start();
  switch (format) {
    case TopconFormat::Fc4: WriteFc4(drawing, selectedOnly, writer, report, ticker); break;
    case TopconFormat::Gts7: WriteGts7(drawing, selectedOnly, writer, report, ticker); break;
    case TopconFormat::Xml: WriteXmlJob(drawing, selectedOnly, file, writer, report, ticker); break;
    case TopconFormat::LandXml: WriteLandXml(drawing, selectedOnly, writer, report, ticker); break;
  }
  // The writers also return here early when a Step gives false, which is why the ticker is passed
  // along with the writer.
  EndExport(writer, ticker, report);
  return report;
}

}  // namespace tavorin
