/*
 * Pins the text layout of GSI lines and the round trip through files. The first tests format
 * single points with FormatGsiLine and compare columns, signs and the largest coordinate that
 * fits. The tests on the GsiFiles fixture go through the disk: ExportGsi writes the fixture's
 * drawing, whose lines are inspected or read back with ImportGsi, or a hand-written text is saved
 * and imported into a fresh drawing. Imported points are looked up by numbers that start at 1, in
 * the order of their lines.
 */
#include "engine/exchange/gsi/gsi.h"

#include <gtest/gtest.h>

#include "engine/model/numbers.h"
#include "exchange/test_files.h"

namespace tavorin {
namespace {

using test::CrLfLines;
using test::NewDrawing;
using test::ReadBytes;
using test::ScratchDir;
using test::WriteBytes;

TCadPoint Point(const std::string& name, double x, double y, double z, const std::string& code = "") {
  TCadPoint p;
  p.Name = name;
  p.X = x;
  p.Y = y;
  p.Z = z;
  p.Code = code;
  return p;
}

std::string Line(GsiWidth width, std::uint32_t block, const TCadPoint& p) {
  std::string out;
  EXPECT_TRUE(FormatGsiLine(out, width, block, p));
  return out;
}

TEST(GsiWrite, Gsi8ColumnsSignsAndPadding) {
  const std::string line = Line(GsiWidth::Gsi8, 1, Point("007", 1234.5678, 0, -5.25, "B1"));
  // Six characters of index, a sign and eight digits make a word, so five words and four blanks
  // give 79. The sixth character, 0, means millimetres: 1234.5678 m rounds to 1234568. A zero
  // coordinate carries a minus sign.
  EXPECT_EQ(line, "110001+00000007 71....+000000B1 81..10+01234568 82..10-00000000 83..10-00005250");
  EXPECT_EQ(line.size(), 79u);
  // A name of twelve characters keeps its first eight.
  EXPECT_EQ(Line(GsiWidth::Gsi8, 12, Point("ABCDEFGHIJKL", 1, 2, 3)).substr(0, 15), "110012+ABCDEFGH");
}

TEST(GsiWrite, Gsi16ColumnsSignsAndPadding) {
  const std::string line = Line(GsiWidth::Gsi16, 1, Point("007", 1234.5678, 0, -5.25, "B1"));
  // Sixteen digits per word and a leading asterisk give 1 + 5 * 23 + 4 = 120. Unit digit 6 means
  // tenths of a millimetre, which keeps the fourth decimal.
  EXPECT_EQ(line,
            "*110001+0000000000000007 71....+00000000000000B1 81..16+0000000012345678 82..16-0000000000000000 "
            "83..16-0000000000052500");
  EXPECT_EQ(line.size(), 120u);
  EXPECT_EQ(Line(GsiWidth::Gsi16, 1, Point("ABCDEFGHIJKL", 1, 2, 3)).substr(0, 24), "*110001+0000ABCDEFGHIJKL");
}

TEST(GsiWrite, CoordinatesThatDoNotFitAreRefused) {
  std::string out;
  // 100000 m is 100000000 mm, nine digits for eight places, and the output stays empty; 99999.999
  // m just fits. In the wide form 1e12 m would need seventeen digits.
  EXPECT_FALSE(FormatGsiLine(out, GsiWidth::Gsi8, 1, Point("P", 100000, 1, 1)));
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(FormatGsiLine(out, GsiWidth::Gsi8, 1, Point("P", 99999.999, 1, 1)));
  out.clear();
  EXPECT_TRUE(FormatGsiLine(out, GsiWidth::Gsi16, 1, Point("P", 999999999999.0, 1, 1)));
  out.clear();
  EXPECT_FALSE(FormatGsiLine(out, GsiWidth::Gsi16, 1, Point("P", 1e12, 1, 1)));
}

class GsiFiles : public ::testing::Test {
 protected:
  void AddPoint(const TCadPoint& q) {
    TCadPoint p = drawing_.NewPoint();
    p.Name = q.Name;
    p.Code = q.Code;
    p.X = q.X;
    p.Y = q.Y;
    p.Z = q.Z;
    drawing_.AddPoint(p);
  }
  // Gsi16 is passed even for lines without an asterisk, so these tests also rely on the importer
  // taking the width from the line itself.
  ImportReport Read(const std::string& text, Drawing& into) {
    WriteBytes(dir_.File("in.gsi"), text);
    return ImportGsi(into, GsiWidth::Gsi16, dir_.File("in.gsi"));
  }
  ScratchDir dir_;
  Drawing drawing_ = NewDrawing();
};

TEST_F(GsiFiles, LeftOutPointsStillUseTheirBlockNumber) {
  AddPoint(Point("1", 10, 20, 30));
  AddPoint(Point("2", 100000, 20, 30));
  AddPoint(Point("3", 11, 21, 31));
  const auto report = ExportGsi(drawing_, false, GsiWidth::Gsi8, dir_.File("out.gsi"));
  EXPECT_EQ(report.Count, 2u);
  const auto lines = CrLfLines(ReadBytes(dir_.File("out.gsi")));
  // Point 2 is too large for eight digits and is left out, yet it uses up block 2, so the second
  // line carries block 3.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(0, 6), "110001");
  EXPECT_EQ(lines[1].substr(0, 6), "110003");
}

TEST_F(GsiFiles, BlockNumbersWrapAfter9999) {
  for (int i = 0; i < 10001; ++i) AddPoint(Point(std::to_string(i), i, i, 0));
  ASSERT_EQ(ExportGsi(drawing_, false, GsiWidth::Gsi16, dir_.File("out.gsi")).Count, 10001u);
  const auto lines = CrLfLines(ReadBytes(dir_.File("out.gsi")));
  ASSERT_EQ(lines.size(), 10001u);
  // Index 9998 holds the 9999th point. The next number is 1, not 0.
  EXPECT_EQ(lines[9998].substr(0, 7), "*119999");
  EXPECT_EQ(lines[9999].substr(0, 7), "*110001");
  EXPECT_EQ(lines[10000].substr(0, 7), "*110002");
  for (const auto& l : lines) ASSERT_EQ(l.size(), 120u);
}

TEST_F(GsiFiles, WrittenPointsReadBack) {
  AddPoint(Point("007", 1234.5678, 0, -5.25, "B1"));
  AddPoint(Point("ABCDEFGHIJKL", -3.25, 99999.999, 0.0004, ""));
  AddPoint(Point("P 1", 1, 2, 3, "A B"));
  for (GsiWidth width : {GsiWidth::Gsi8, GsiWidth::Gsi16}) {
    const bool wide = width == GsiWidth::Gsi16;
    ASSERT_EQ(ExportGsi(drawing_, false, width, dir_.File("out.gsi")).Count, 3u);
    Drawing back = NewDrawing();
    const auto report = ImportGsi(back, width, dir_.File("out.gsi"));
    ASSERT_EQ(report.Count, 3u);
    const TCadPoint& a = back.CadPoints[1];
    // Padding zeros are stripped on reading, so 007 returns as 7 and a code written as zeros alone
    // returns empty.
    EXPECT_EQ(a.Name, "7");
    EXPECT_EQ(a.Code, "B1");
    // The narrow form holds whole millimetres: 1234.5678 returns as 1234.568, and 0.0004 below as
    // 0.
    EXPECT_EQ(FormatFixed(a.X, 4), wide ? "1234.5678" : "1234.5680");
    EXPECT_EQ(a.Y, 0);
    EXPECT_EQ(a.Z, -5.25);
    const TCadPoint& b = back.CadPoints[2];
    EXPECT_EQ(b.Name, wide ? "ABCDEFGHIJKL" : "ABCDEFGH");
    EXPECT_EQ(b.Code, "");
    EXPECT_EQ(b.X, -3.25);
    EXPECT_EQ(FormatFixed(b.Y, 4), wide ? "99999.9990" : "99999.9990");
    EXPECT_EQ(FormatFixed(b.Z, 4), wide ? "0.0004" : "0.0000");
    // Blanks inside a name or code survive, so a reader cannot simply cut the line at each blank.
    EXPECT_EQ(back.CadPoints[3].Name, "P 1");
    EXPECT_EQ(back.CadPoints[3].Code, "A B");
  }
}

TEST_F(GsiFiles, WordsAreFoundByTheirIndexWhereverTheyStand) {
  Drawing d = NewDrawing();
  const auto report = Read(
      // coordinates behind measurement words, code last, no code at all, height missing
      "110001+00000001 21.322+03496940 22.322+09364360 31..00+00030485 81..00+00515836 82..00+00525871 "
      "83..00+00003079 71....+0000TREE 32..10+00030333 \r\n"
      "*110002+000000002160STKE 83..06+0000000002995666 82..06+0000000020773762 81..06+0000000065639031\n"
      "110003+00000003 81..00-00001500 82..00+00002000\r\n",
      d);
  ASSERT_EQ(report.Count, 3u);
  EXPECT_EQ(d.CadPoints[1].Name, "1");
  EXPECT_EQ(d.CadPoints[1].Code, "TREE");
  EXPECT_EQ(FormatFixed(d.CadPoints[1].X, 3), "515.836");
  EXPECT_EQ(FormatFixed(d.CadPoints[1].Y, 3), "525.871");
  EXPECT_EQ(FormatFixed(d.CadPoints[1].Z, 3), "3.079");
  EXPECT_EQ(d.CadPoints[2].Name, "2160STKE");
  EXPECT_EQ(FormatFixed(d.CadPoints[2].X, 4), "6563.9031");
  EXPECT_EQ(FormatFixed(d.CadPoints[2].Y, 4), "2077.3762");
  EXPECT_EQ(FormatFixed(d.CadPoints[2].Z, 4), "299.5666");
  EXPECT_EQ(d.CadPoints[3].X, -1.5);
  // A missing height gives 0 and still makes a point, whereas a missing Y drops the line, as the
  // next test shows.
  EXPECT_EQ(d.CadPoints[3].Z, 0);
}

TEST_F(GsiFiles, MeasurementAndStationLinesMakeNoPoints) {
  Drawing d = NewDrawing();
  // Carriage returns alone part the first line from the asterisk line, and the empty lines do not
  // add to Skipped. The last line has X and height but no Y.
  const auto report = Read(
      "\r110001+00000100 21.102+11545200 22.102+09885300 31..00+00000000 32..00+00000000 \r\r\r"
      "*110001+000000000000FS01 84..06+0000000066006088 85..06+0000000020851498 86..06+0000000002985772\n"
      "110002+00000101 81..00+00001000 83..00+00000000 \r\r\r\n\n",
      d);
  EXPECT_EQ(report.Count, 0u);
  EXPECT_EQ(report.Skipped, 3u);
  EXPECT_EQ(d.PointCount(), 0u);
}

struct UnitCase {
  char digit;
  const char* value;
  double metres;  // 0: the line is skipped
};

TEST_F(GsiFiles, TheLastDigitOfTheInformationBlockIsTheUnit) {
  // Digits 0, 6 and 8 divide by 1000, 10000 and 100000. Digits 1 and 7 are thousandths and
  // ten-thousandths of a foot: 10000 / 1000 * 0.3048 = 3.048. Digits 5 and 2 are refused as units,
  // and so is a letter among the value's digits.
  const UnitCase cases[] = {
      {'0', "+00012345", 12.345},  {'6', "+00012345", 1.2345},        {'8', "+00012345", 0.12345},
      {'1', "+00010000", 3.048},   {'7', "-00010000", -0.3048},       {'5', "+00012345", 0},
      {'2', "+00012345", 0},       {'0', "+000A2345", 0},
  };
  for (const auto& c : cases) {
    Drawing d = NewDrawing();
    const std::string unit(1, c.digit);
    const std::string text = "110001+00000001 81..0" + unit + c.value + " 82..0" + unit + c.value + " 83..0" + unit +
                             c.value + "\r\n";
    const auto report = Read(text, d);
    // 0 can mark a skipped line because no case expects a real coordinate of 0.
    if (c.metres == 0) {
      EXPECT_EQ(report.Count, 0u) << text;
      continue;
    }
    ASSERT_EQ(report.Count, 1u) << text;
    EXPECT_NEAR(d.CadPoints[1].X, c.metres, 1e-12) << text;
    EXPECT_NEAR(d.CadPoints[1].Y, c.metres, 1e-12) << text;
    EXPECT_NEAR(d.CadPoints[1].Z, c.metres, 1e-12) << text;
  }
}

TEST_F(GsiFiles, UnreadableFileSaysSo) {
  Drawing d = NewDrawing();
  const auto report = ImportGsi(d, GsiWidth::Gsi8, dir_.File("none.gsi"));
  EXPECT_FALSE(report.Opened);
  ASSERT_EQ(report.Messages.size(), 1u);
  EXPECT_EQ(report.Messages[0], "Can not open the file  " + dir_.File("none.gsi"));
}

}  // namespace
}  // namespace tavorin
