/*
 * Runs the SDR33 writer and reader through files in a scratch folder. The writer is checked by
 * comparing its output with literal lines, the reader by importing records typed into the tests,
 * and one test sends points through both. The fixture's own drawing is the source of the exports,
 * while imports go into a separate drawing, so their points count from 1. Coordinate order runs
 * through the whole file: the first value of a record is X unless the header's flags say
 * otherwise.
 */
#include "engine/exchange/sdr33/sdr33.h"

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

class Sdr33 : public ::testing::Test {
 protected:
  // The values are set on a local point, which joins the drawing only with AddPoint; fields not
  // named here keep what NewPoint gave them.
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
  // The text is written byte for byte, so line ends and control characters are those of the
  // literal. Each call writes in.sdr anew, which lets one test read several texts in turn.
  ImportReport Read(const std::string& text, Drawing& into) {
    WriteBytes(dir_.File("in.sdr"), text);
    return ImportSdr33(into, dir_.File("in.sdr"));
  }
  ScratchDir dir_;
  Drawing drawing_ = NewDrawing();
};

TEST_F(Sdr33, WritesTheHeaderAndOneFixedColumnRecordPerPoint) {
  Add("P1", 1000.5, 2000.25, 100, "B1");
  Add("NAME-LONGER-THAN-16", -1.23456, 0, 0, "CODE-LONGER-THAN-16", true);
  const auto report = ExportSdr33(drawing_, false, dir_.File("out.sdr"));
  EXPECT_TRUE(report.Written);
  EXPECT_EQ(report.Count, 2u);
  const auto lines = CrLfLines(ReadBytes(dir_.File("out.sdr")));
  // Five header lines, then one record per point. Numbers are rounded to four decimals (-1.23456
  // becomes -1.2346), and names and codes over 16 characters lose their end.
  const std::vector<std::string> expected = {
      "00NMSDR33  V04-03.00",
      "10NM",
      "06NM1.00000000",
      "13NM Version",
      "13OOOBS",
      "08KI              P1       1000.5000       2000.2500        100.0000              B1",
      "08KINAME-LONGER-THAN         -1.2346          0.0000          0.0000CODE-LONGER-THAN",
  };
  EXPECT_EQ(lines, expected);
  // Four characters of record type and five fields of 16: 4 + 5 * 16 = 84.
  EXPECT_EQ(lines[5].size(), 84u);

  // Only the second point is selected, so the file has the five header lines and one record.
  ASSERT_EQ(ExportSdr33(drawing_, true, dir_.File("sel.sdr")).Count, 1u);
  EXPECT_EQ(CrLfLines(ReadBytes(dir_.File("sel.sdr"))).size(), 6u);
}

TEST_F(Sdr33, CoordinatesWiderThanTheColumnsLeaveThePointOut) {
  // With four decimals this takes 13 + 1 + 4 = 18 characters and the column has 16. Cutting it
  // would write a different number, so the whole point is dropped and not counted.
  Add("BIG", 1e12, 0, 0, "");
  Add("OK", 1, 2, 3, "");
  EXPECT_EQ(ExportSdr33(drawing_, false, dir_.File("out.sdr")).Count, 1u);
  const auto lines = CrLfLines(ReadBytes(dir_.File("out.sdr")));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[5].substr(4, 16), "              OK");
}

TEST_F(Sdr33, WrittenFilesReadBackWithTrimmedNamesAndCodes) {
  Add("P1", 1000.55555, -2000.25, 100, "B1");
  Add("12", 0.5, 1.5, -2.5, "SOGLIA NORD");
  ASSERT_EQ(ExportSdr33(drawing_, false, dir_.File("out.sdr")).Count, 2u);
  Drawing back = NewDrawing();
  const auto report = ImportSdr33(back, dir_.File("out.sdr"));
  ASSERT_EQ(report.Count, 2u);
  EXPECT_EQ(back.CadPoints[1].Name, "P1");
  EXPECT_EQ(back.CadPoints[1].Code, "B1");
  // The file holds four decimals, so the fifth is lost; -2000.25 and -2.5 fit and come back
  // exactly.
  EXPECT_EQ(FormatFixed(back.CadPoints[1].X, 4), "1000.5556");
  EXPECT_EQ(back.CadPoints[1].Y, -2000.25);
  EXPECT_EQ(back.CadPoints[2].Code, "SOGLIA NORD");
  EXPECT_EQ(back.CadPoints[2].Z, -2.5);
  EXPECT_EQ(back.CadPoints[2].Nature, NatureImported);
  // The points were not selected when written: the import itself selects what it brings in.
  EXPECT_EQ(back.CadPoints[2].Selected, 1);
}

TEST_F(Sdr33, ReadsEveryCoordinateRecordInAnyAlignment) {
  Drawing d = NewDrawing();
  // The last literal is split after \x03 because a hex escape takes in every hex digit that
  // follows, here those of 58903.
  const auto report = Read(
      "\x02\r\n"
      "08TP        00000009510.50400000    908.83800000    19.69900000     11              \r\n"
      "08kiPunkt7          1.987           8.123           3.667           P1              \r\n"
      "09F1         STZTEMP               121.949          101.4508        27.5962         SOGLIA NORD     \r\n"
      "08KI              P2             1.0             2.0             3.0     SOGLIA NORD\r\n"
      "08KIshort           1.0             2.0\r\n"
      "08K1              P3             1.0             2.0             3.0\r\n"
      "\x03" "58903\r\n",
      d);
  ASSERT_EQ(report.Count, 3u);
  // Of the eight lines, three become points and one counts as skipped; the other four appear in
  // neither count.
  EXPECT_EQ(report.Skipped, 1u);
  EXPECT_EQ(d.CadPoints[1].Name, "00000009");
  EXPECT_EQ(d.CadPoints[1].X, 510.504);
  EXPECT_EQ(d.CadPoints[1].Y, 908.838);
  EXPECT_EQ(d.CadPoints[1].Code, "11");
  EXPECT_EQ(d.CadPoints[2].Name, "Punkt7");
  EXPECT_EQ(d.CadPoints[2].Code, "P1");
  EXPECT_EQ(d.CadPoints[3].Name, "P2");
  // Padding around a code is removed, but the blank inside it stays.
  EXPECT_EQ(d.CadPoints[3].Code, "SOGLIA NORD");
}

TEST_F(Sdr33, TheHeaderFlagsGiveTheCoordinateOrder) {
  // The same record is read under three headers, so only the header can change which value becomes
  // X.
  const std::string record = "08TP               1          19.914           9.217           0.975 SOGLIA NORD\n";
  Drawing northFirst = NewDrawing();
  Read("00NMSDR33 V04-04.02     05-Nov-20 08:00 213111\n" + record, northFirst);
  ASSERT_EQ(northFirst.PointCount(), 1u);
  EXPECT_EQ(northFirst.CadPoints[1].X, 9.217);
  EXPECT_EQ(northFirst.CadPoints[1].Y, 19.914);
  Drawing eastFirst = NewDrawing();
  // Only the fifth digit of the last group differs from the header above: 1 there makes the second
  // value X, 2 here makes it the first.
  Read("00NMSDR33 V04-04.02     05-Nov-20 08:00 213121\n" + record, eastFirst);
  EXPECT_EQ(eastFirst.CadPoints[1].X, 19.914);
  // A header without flags, like the one ExportSdr33 writes, also means X first; exported files
  // rely on this to read back unswapped.
  Drawing noFlags = NewDrawing();
  Read("00NMSDR33  V04-03.00\n" + record, noFlags);
  EXPECT_EQ(noFlags.CadPoints[1].X, 19.914);
}

}  // namespace
}  // namespace tavorin
