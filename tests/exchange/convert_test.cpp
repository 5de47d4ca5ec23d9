// tavorin-cli convert from the outside: formats by extension or by name,
// options, the pages' messages and the exit status.

#include <gtest/gtest.h>

#include "engine/exchange/dxf/dxf.h"
#include "engine/io/drawing_file.h"
#include "exchange/test_files.h"

namespace tavorin {
namespace {

using test::CrLfLines;
using test::NewDrawing;
using test::ReadBytes;
using test::RunCommand;
using test::ScratchDir;
using test::WriteBytes;

int Convert(const std::string& arguments, std::string* output = nullptr) {
  // Standard error is discarded, so the messages these tests look for have to be printed on
  // standard output, and noise from Qt can not disturb the comparison.
  return RunCommand("QT_QPA_PLATFORM=offscreen " + std::string(TAVORIN_CLI) + " convert " + arguments + " 2>/dev/null",
                    output);
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(Convert, PointListToEveryPointFormatAndBack) {
  ScratchDir dir;
  const std::string in = dir.File("in.csv");
  // The second point has a space in both its name and its code, so the file can be split correctly
  // by the comma alone. Two entities come from three lines, as the first line is the header.
  WriteBytes(in, "Name,X,Y,Z,Code\r\nP1,1000.5,2000.25,100,B1\r\nP 2,1,2,3,TREE OAK\r\n");
  std::string out;
  ASSERT_EQ(Convert(in + " " + dir.File("out.gsi") + " --separator ,", &out), 0) << out;
  EXPECT_TRUE(Contains(out, "Imported  2 entities from  " + in)) << out;
  EXPECT_TRUE(Contains(out, "Exported  2 entities to  " + dir.File("out.gsi"))) << out;
  // The length tells the two GSI variants apart: GSI 16 has data fields of 16 characters, GSI 8 of
  // 8, so a GSI 8 line with the same words would be shorter.
  EXPECT_EQ(CrLfLines(ReadBytes(dir.File("out.gsi")))[0].size(), 120u);  // GSI 16 for ".gsi"

  // Each target is written from the same list and then read back to a point list. A .txt name does
  // not say which format is meant, so that step names gsi8 both when writing and when reading.
  const struct {
    const char* target;
    const char* extra;
  } chain[] = {{"out.sdr", ""}, {"out.fc4", ""}, {"out.pnt", ""}, {"out.txt", " --to gsi8"}, {"out.dxf", ""}};
  for (const auto& step : chain) {
    ASSERT_EQ(Convert(in + " " + dir.File(step.target) + " --separator ," + step.extra, &out), 0) << step.target << out;
    Drawing back = NewDrawing();
    const std::string from = std::string(step.target) == "out.txt" ? " --from gsi8" : "";
    // The semicolon is quoted because the shell would otherwise end the command there.
    ASSERT_EQ(Convert(dir.File(step.target) + " " + dir.File("back.csv") + from + " --separator \";\"", &out), 0)
        << step.target << out;
    const auto lines = CrLfLines(ReadBytes(dir.File("back.csv")));
    ASSERT_EQ(lines.size(), 2u) << step.target;
    // The text starts at the separator after the name, so the coordinates are compared and the
    // name is left out. That keeps one expectation valid for all five formats.
    EXPECT_TRUE(Contains(lines[0], ";1000.5000000000;2000.2500000000;100.0000000000")) << step.target << lines[0];
  }
}

TEST(Convert, LayoutsSeparatorsAndPolygonsFromCodes) {
  ScratchDir dir;
  WriteBytes(dir.File("in.txt"), "1 10 20 5 A\n2 11 21 5 A\n3 12 22 5 B\n");
  std::string out;
  ASSERT_EQ(Convert(dir.File("in.txt") + " " + dir.File("out.dxf") + " --layout \"Name Y X Z Code\" --polygons-from-codes",
                    &out),
            0)
      << out;
  // Three points and one polygon: the two neighbouring points with code A are joined, while the
  // single B makes no polygon.
  EXPECT_TRUE(Contains(out, "Exported  4 entities to")) << out;
  Drawing d = NewDrawing();
  ImportDxf(d, dir.File("out.dxf"));
  EXPECT_EQ(d.PointCount(), 3u);
  EXPECT_EQ(d.PolygonCount(), 1u);
  // The layout puts Y before X, so in "1 10 20 5 A" the 20 is the X. Entities are numbered from 1,
  // so this is the first point.
  EXPECT_EQ(d.CadPoints[1].X, 20);

  // The layout and separator apply to whichever side is a point list.
  ASSERT_EQ(Convert(dir.File("out.dxf") + " " + dir.File("out.csv") + " --layout \"X Y\" --separator \"|\"", &out), 0);
  // The same first point with X leading again, which shows that the layout orders the columns on
  // export just as it does on import.
  EXPECT_EQ(CrLfLines(ReadBytes(dir.File("out.csv")))[0], "20.0000000000|10.0000000000");
}

// Status 0 means that something was converted, 1 that the files were usable but no entity came
// through, and 2 that the request or a file was refused.
TEST(Convert, ExitStatusAndMessages) {
  ScratchDir dir;
  std::string out;
  // A well-formed GSI line with a point number and two angles but no coordinates, so the file
  // opens and yields no point.
  WriteBytes(dir.File("empty.gsi"), "110001+00000100 21.102+11545200 22.102+09885300\r\n");
  EXPECT_EQ(Convert(dir.File("empty.gsi") + " " + dir.File("x.csv"), &out), 1);
  EXPECT_TRUE(Contains(out, "No entities imported,Check the data in  " + dir.File("empty.gsi"))) << out;

  EXPECT_EQ(Convert(dir.File("missing.sdr") + " " + dir.File("x.csv"), &out), 2);
  EXPECT_TRUE(Contains(out, "Can not open the file  " + dir.File("missing.sdr"))) << out;

  WriteBytes(dir.File("one.csv"), "P1 1 2 3 C\n");
  EXPECT_EQ(Convert(dir.File("one.csv") + " " + dir.File("x.kml"), &out), 0) << out;
  // Imported points are selected, so only-selected still has them; a drawing
  // file keeps no selection, so nothing is left to export.
  EXPECT_EQ(Convert(dir.File("one.csv") + " " + dir.File("x.xml") + " --selected-only", &out), 0) << out;
  ASSERT_EQ(Convert(dir.File("one.csv") + " " + dir.File("one.tvd"), &out), 0) << out;
  // Same option and same point as above, but read from the drawing file, where the selection is
  // gone: status 1 instead of 0.
  EXPECT_EQ(Convert(dir.File("one.tvd") + " " + dir.File("x.xml") + " --selected-only", &out), 1);
  EXPECT_TRUE(Contains(out, "No entities exported")) << out;
  EXPECT_EQ(Convert(dir.File("one.tvd") + " " + dir.File("y.landxml") + " --to landxml", &out), 0) << out;

  // From here on each call breaks one rule: no target, an unknown extension, a format that can not
  // be read, a layout without Y, a separator of two characters, an unknown option, and a target
  // directory that does not exist.
  EXPECT_EQ(Convert(dir.File("one.csv"), &out), 2);
  EXPECT_EQ(Convert(dir.File("one.csv") + " " + dir.File("x.unknown"), &out), 2);
  EXPECT_EQ(Convert(dir.File("one.csv") + " " + dir.File("x.xml") + " --from xml", &out), 2);
  EXPECT_EQ(Convert(dir.File("one.csv") + " " + dir.File("x.csv") + " --layout \"Name X\"", &out), 2);
  EXPECT_EQ(Convert(dir.File("one.csv") + " " + dir.File("x.csv") + " --separator ab", &out), 2);
  EXPECT_EQ(Convert(dir.File("one.csv") + " " + dir.File("x.csv") + " --bogus", &out), 2);
  EXPECT_EQ(Convert(dir.File("one.csv") + " " + dir.File("no/such/dir/x.csv"), &out), 2);
}

}  // namespace
}  // namespace tavorin

namespace tavorin {
namespace {

// Works like Convert for the print command, but leaves standard error as it is.
int Print(const std::string& arguments, std::string* output = nullptr) {
  return test::RunCommand("QT_QPA_PLATFORM=offscreen " + std::string(TAVORIN_CLI) + " print " + arguments, output);
}

TEST(CliPrint, ASheetOfTheDrawingsExtentsAtAFittingScale) {
  test::ScratchDir dir;
  Drawing d = test::NewDrawing();
  TCadLine l = d.NewLine();
  l.X1 = 1000, l.Y1 = 2000, l.X2 = 1300, l.Y2 = 2150;  // 300 m x 150 m
  d.AddLine(l);
  const std::string in = dir.File("site.tvd");
  ASSERT_TRUE(WriteDrawing(in, d).Ok);
  std::string out;
  ASSERT_EQ(Print(in + " " + dir.File("sheet.pdf") + " --paper A3 --landscape", &out), 0) << out;
  // 306 m on about 41 cm of A3 landscape: 1:1000 is the largest scale of the list that fits.
  EXPECT_NE(out.find("Printed  1 entities to  " + dir.File("sheet.pdf") + " at 1:1000 on A3 landscape"),
            std::string::npos)
      << out;
  // The signature that a PDF file starts with, checked without needing any PDF tool.
  EXPECT_EQ(test::ReadBytes(dir.File("sheet.pdf")).substr(0, 5), "%PDF-");
  if (test::ToolPresent("pdfinfo")) {
    ASSERT_EQ(test::RunCommand("pdfinfo " + dir.File("sheet.pdf"), &out), 0);
    // A3 is 420 x 297 mm, which at 72 points to the inch gives 1190.55 x 841.89, rounded here to
    // 1191 x 842.
    EXPECT_NE(out.find("1191 x 842 pts (A3)"), std::string::npos) << out;  // lying: wider than high
  }
  ASSERT_EQ(Print(in + " " + dir.File("window.pdf") + " --scale 500 --window 1000,2150,1100,2000 --offset 1,2", &out),
            0)
      << out;
  // No paper was named, so A4 portrait is the default. The window of 100 m x 150 m takes 20 x 30
  // cm at 1:500, slightly more than the 29.7 cm height of A4, and the scale that was asked for is
  // still kept.
  EXPECT_NE(out.find("at 1:500 on A4 portrait"), std::string::npos) << out;

  EXPECT_EQ(Print(in + " " + dir.File("bad.pdf") + " --scale 0", &out), 2);
  EXPECT_NE(out.find("Check value of scale"), std::string::npos);
  EXPECT_EQ(Print(in + " " + dir.File("bad.pdf") + " --paper B5", &out), 2);
  EXPECT_EQ(Print(dir.File("missing.tvd") + " " + dir.File("bad.pdf"), &out), 2);
  // The output file is left out, which is refused like the bad values above.
  EXPECT_EQ(Print(in, &out), 2);
}

// A drawing file of another version, or a file that is no drawing, converts to nothing.
TEST(Convert, RefusesWhatIsNotADrawingOfThisVersion) {
  test::ScratchDir dir;
  test::WriteBytes(dir.File("one.tvd"), "x");
  test::WriteBytes(dir.File("world.tvd"), "@entityplan\r\nworld\r\n");
  std::string out;
  EXPECT_EQ(Convert(dir.File("one.tvd") + " " + dir.File("out.tvd"), &out), 2) << out;
  EXPECT_EQ(Convert(dir.File("world.tvd") + " " + dir.File("out.tvd"), &out), 2) << out;
  // Both refusals use the same target, so this shows that neither of them left a file.
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.tvd")));
}

}  // namespace
}  // namespace tavorin
