/*
 * Checks the Topcon exchange code by writing points to a scratch file and comparing the text line
 * by line, and by reading small texts back into a drawing. The tests share a fixture that holds
 * the drawing to export, the scratch folder and helpers for both directions. An export test first
 * adds points and then calls the export helper, which checks the report before it returns the
 * lines. The two line-based formats are tested in both directions, the two XML formats as output
 * only.
 */
#include "engine/exchange/topcon/topcon.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "exchange/test_files.h"

namespace tavorin {
namespace {

using test::CrLfLines;
using test::NewDrawing;
using test::ReadBytes;
using test::ScratchDir;
using test::WriteBytes;

// googletest builds a new fixture object for each test, so every test starts with an empty scratch
// folder and a drawing without the points of the others.
class Topcon : public ::testing::Test {
 protected:
  // Starts from NewPoint, so the fields not set here keep the drawing's own values for a new
  // point.
  void Add(const std::string& name, double x, double y, double z, const std::string& code, bool selected = false) {
    TCadPoint p = drawing_.NewPoint();
    p.Name = name;
    p.X = x;
    p.Y = y;
    p.Z = z;
    p.Code = code;
    p.Selected = selected ? 1 : 0;
    drawing_.AddPoint(p);
  }
  // The expected count defaults to 0, so a test that exports points must pass their number or the
  // count check fails. CrLfLines also fails the test on a bare LF or a last line without its end,
  // so each export checks the line ends too.
  std::vector<std::string> Export(TopconFormat format, bool selectedOnly = false, std::uint32_t expected = 0) {
    const auto report = ExportTopcon(drawing_, selectedOnly, format, File());
    EXPECT_TRUE(report.Written) << report.Error;
    EXPECT_EQ(report.Count, expected);
    return CrLfLines(ReadBytes(File()));
  }
  // Uses a file name other than the export's, so reading a text does not overwrite what the same
  // test exported. The points go into the caller's drawing, not into the fixture's.
  ImportReport Read(TopconFormat format, const std::string& text, Drawing& into) {
    WriteBytes(dir_.File("in.txt"), text);
    return ImportTopcon(into, format, dir_.File("in.txt"));
  }
  std::string File() const { return dir_.File("out.xml"); }
  ScratchDir dir_;
  Drawing drawing_ = NewDrawing();
};

TEST_F(Topcon, Fc4WritesFiveLinesPerPoint) {
  Add("P1", 1000.5, 2000.25, 100, "B1");
  // The blank in the name must survive, and the empty code must still take up its line: two points
  // give exactly ten lines.
  Add("P 2", -1, 0, 0, "");
  EXPECT_EQ(Export(TopconFormat::Fc4, false, 2),
            (std::vector<std::string>{"P1", "1000.5000000000", "2000.2500000000", "100.0000000000", "B1", "P 2",
                                      "-1.0000000000", "0.0000000000", "0.0000000000", ""}));
}

TEST_F(Topcon, Fc4ReadsRecordsOfFiveLinesAndSkipsACutOffLastOne) {
  Drawing d = NewDrawing();
  // Four records, two taken. The Y of P 2 is no number, so that record is dropped, but all its
  // five lines are used up and P3 starts at the right place. The empty code of P3 counts as its
  // fifth line. P4 ends after three lines and is left out.
  const auto report = Read(TopconFormat::Fc4,
                           "P1\r\n1.5\r\n2.5\r\n3.5\r\nB1\r\n"
                           " P 2 \r\n10\r\nbad\r\n30\r\nC\r\n"
                           "P3\r\n7\r\n8\r\n9\r\n\r\n"
                           "P4\r\n1\r\n2\r\n",
                           d);
  ASSERT_EQ(report.Count, 2u);
  // CadPoints is counted from 1, so the first point read is at index 1.
  EXPECT_EQ(d.CadPoints[1].Name, "P1");
  EXPECT_EQ(d.CadPoints[1].Z, 3.5);
  EXPECT_EQ(d.CadPoints[1].Code, "B1");
  EXPECT_EQ(d.CadPoints[2].Name, "P3");
  EXPECT_EQ(d.CadPoints[2].Code, "");
}

TEST_F(Topcon, Gts7WritesAndReadsCommaLines) {
  Add("P1", 1000.5, 2000.25, 100, "B1");
  Add("P 2", -1, 0, 0, "");
  Add("A,B", 1, 2, 3, "X");
  // An empty code leaves the comma in front of it, so the line still has five fields. The name
  // with a comma is put in quotes, otherwise it would read as two fields.
  EXPECT_EQ(Export(TopconFormat::Gts7, false, 3),
            (std::vector<std::string>{"P1,1000.5000000000,2000.2500000000,100.0000000000,B1",
                                      "P 2,-1.0000000000,0.0000000000,0.0000000000,",
                                      "\"A,B\",1.0000000000,2.0000000000,3.0000000000,X"}));
  Drawing back = NewDrawing();
  // Reads the file Export has just written, which shows that the quotes are taken off again and
  // the comma stays in the name.
  ASSERT_EQ(ImportTopcon(back, TopconFormat::Gts7, File()).Count, 3u);
  EXPECT_EQ(back.CadPoints[2].Name, "P 2");
  EXPECT_EQ(back.CadPoints[3].Name, "A,B");
}

TEST_F(Topcon, Gts7NeedsFiveFields) {
  Drawing d = NewDrawing();
  // The first line has four fields and is dropped. The second ends in a comma, which makes an
  // empty fifth field, and is kept. Blanks around the name are trimmed while the one inside stays,
  // and plain LF line ends are accepted.
  const auto report = Read(TopconFormat::Gts7, "P1,100.0,200.0,10.0\nP2,100.0,200.0,10.0,\nP 3 ,1,2,3,C D\n", d);
  ASSERT_EQ(report.Count, 2u);
  EXPECT_EQ(d.CadPoints[1].Name, "P2");
  EXPECT_EQ(d.CadPoints[1].Code, "");
  EXPECT_EQ(d.CadPoints[2].Name, "P 3");
  EXPECT_EQ(d.CadPoints[2].Code, "C D");
}

TEST_F(Topcon, XmlPointJobLines) {
  Add("P1", 1000.5, 2000.25, 100, "B1", true);
  // Holds the five characters that XML text must escape, spread over the name and the code.
  Add("A&B<1>", 1, 2, 3, "\"q'", false);
  const auto lines = Export(TopconFormat::Xml, false, 2);
  // The document names its own file by absolute path, so this part of the expected text is only
  // known at run time.
  const std::string path = std::filesystem::absolute(File()).string();
  // The tag that opens a point stands at the end of the line before it, so the last point is
  // followed by the closing data tag on the same line. Northing takes Y and Easting takes X: P1
  // with X 1000.5 and Y 2000.25 has 2000.25 as its northing.
  const std::vector<std::string> expected = {
      "<?xml version=\"1.0\"?>",
      "<data>",
      "<Project>",
      "<FileName>" + path +
          "</FileName><JobName>Job created by Tavorin 0.3</JobName><DistanceUnitIndicator>Meters"
          "</DistanceUnitIndicator></Project><Point>",
      "<PointNumber>P1</PointNumber><Code>B1</Code><Feature>",
      "<Code>B1</Code></Feature><Fixed>Both</Fixed><Northing>2000.2500000000</Northing><Easting>1000.5000000000"
      "</Easting><OrthoHeight>100.0000000000</OrthoHeight></Point><Point>",
      "<PointNumber>A&amp;B&lt;1&gt;</PointNumber><Code>&quot;q&apos;</Code><Feature>",
      "<Code>&quot;q&apos;</Code></Feature><Fixed>Both</Fixed><Northing>2.0000000000</Northing><Easting>"
      "1.0000000000</Easting><OrthoHeight>3.0000000000</OrthoHeight></Point></data>"};
  EXPECT_EQ(lines, expected);

  // Only the selected point: it closes the document.
  const auto selected = Export(TopconFormat::Xml, true, 1);
  // Four lines of head and two for the single point; both points together gave eight.
  ASSERT_EQ(selected.size(), 6u);
  EXPECT_EQ(selected[5].substr(selected[5].size() - 29), "</OrthoHeight></Point></data>");
}

TEST_F(Topcon, XmlPointJobWithoutPointsIsStillADocument) {
  // With no point to follow, the fourth line must end at the project's closing tag and not open a
  // point.
  const auto lines = Export(TopconFormat::Xml, true, 0);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[3].substr(lines[3].size() - 10), "</Project>");
  EXPECT_EQ(lines[4], "</data>");
}

TEST_F(Topcon, LandXmlLines) {
  Add("P1", 1000.5, 2000.25, 100, "B1");
  Add("<2>", 1, 2, 3, "");
  const auto lines = Export(TopconFormat::LandXml, false, 2);
  // Eight lines up to the opening of the point list, one for each of the two points, and two
  // closing tags.
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], "<?xml version=\"1.0\"?>");
  // Date and time change with each run, so the line is matched by pattern, and the schema location
  // may be any text that is not empty.
  EXPECT_TRUE(std::regex_match(
      lines[1], std::regex("<LandXML xmlns=\"http://www.landxml.org/schema/LandXML-1.0\" xmlns:xsi=\"http://"
                           "www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\"[^\"]+\" version=\"1.0\" "
                           "date=\"\\d{4}-\\d\\d-\\d\\d\" time=\"\\d\\d:\\d\\d:\\d\\d\" readOnly=\"false\" "
                           "language=\"English\">")))
      << lines[1];
  EXPECT_EQ(lines[2], "<Project name=\"Project created by Tavorin 0.3\"/>");
  EXPECT_EQ(lines[3], "<Units>");
  EXPECT_EQ(lines[4],
            "<Metric linearUnit=\"meter\" areaUnit=\"squareMeter\" volumeUnit=\"cubicMeter\" "
            "temperatureUnit=\"celsius\" pressureUnit=\"mmHG\" angularUnit=\"decimal dd.mm.ss\" "
            "directionUnit=\"decimal dd.mm.ss\"/>");
  EXPECT_EQ(lines[5], "</Units>");
  EXPECT_NE(lines[6].find("manufacturer=\"Topcon\""), std::string::npos);
  EXPECT_NE(lines[6].find("manufacturerURL=\""), std::string::npos);
  EXPECT_EQ(lines[7], "<CgPoints>");
  // The coordinates stand as Y, X, Z, so the 2000.25 given as Y comes first.
  EXPECT_EQ(lines[8],
            "<CgPoint name=\"P1\" code=\"B1\" state=\"existing\">2000.2500000000 1000.5000000000 "
            "100.0000000000</CgPoint>");
  EXPECT_EQ(lines[9],
            "<CgPoint name=\"&lt;2&gt;\" code=\"\" state=\"existing\">2.0000000000 1.0000000000 "
            "3.0000000000</CgPoint>");
  EXPECT_EQ(lines[10], "</CgPoints>");
  EXPECT_EQ(lines[11], "</LandXML>");
}

TEST_F(Topcon, FormatNames) {
  EXPECT_EQ(TopconFormatOf("FC 4"), TopconFormat::Fc4);
  EXPECT_EQ(TopconFormatOf("GTS 7"), TopconFormat::Gts7);
  EXPECT_EQ(TopconFormatOf("XML"), TopconFormat::Xml);
  EXPECT_EQ(TopconFormatOf("LANDXML"), TopconFormat::LandXml);
  // The blank is part of the name; without it the lookup gives a result that tests false.
  EXPECT_FALSE(TopconFormatOf("FC4"));
}

}  // namespace
}  // namespace tavorin
