// Real files written by instruments and other programs: every one imports
// without trouble and with the counts its content gives. The files come from
// the shared samples folder when it is present, else from the permissively
// licensed copies in tests/data; a test skips when neither has its file.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/exchange/dxf/dxf.h"
#include "engine/exchange/gsi/gsi.h"
#include "engine/exchange/point_list/point_list.h"
#include "engine/exchange/sdr33/sdr33.h"
#include "engine/exchange/topcon/topcon.h"
#include "engine/model/numbers.h"
#include "exchange/test_files.h"

namespace tavorin {
namespace {

using test::NewDrawing;

// The samples folder is tried first, so its copy wins when both folders hold the file. An empty
// string means neither has it, and callers test for that.
std::string FindSample(const std::string& relative) {
  for (const std::string& root : {std::string(TAVORIN_SAMPLES), std::string(TAVORIN_TEST_DATA)}) {
    const std::filesystem::path p = std::filesystem::path(root) / relative;
    // A missing path gives false here, and a directory of that name does not count either.
    if (std::filesystem::is_regular_file(p)) return p.string();
  }
  return {};
}

// This has to be a macro: GTEST_SKIP returns from the function it stands in, so inside a helper it
// would leave only the helper. It expands to two statements and declares var in the caller's
// scope, so it cannot be the body of an if without braces.
#define SAMPLE_OR_SKIP(var, relative)                                      \
  const std::string var = FindSample(relative);                           \
  if (var.empty()) GTEST_SKIP() << relative << " is not available here"

using Reader = std::function<ImportReport(Drawing&, const std::string&)>;

// The lambda copies the layout pointer, not its text, so the text must outlive the reader; the
// string literals in the table do. The layout is looked up at each import and dereferenced
// directly, so it must be one that PointLayoutOf knows.
Reader PointList(const char* layout, char separator) {
  return [=](Drawing& d, const std::string& f) { return ImportPointList(d, *PointLayoutOf(layout), separator, f); };
}
// Every GSI row is read as Gsi16, even the file that GsiCoordinatesAmongMeasurementWords reads as
// Gsi8. Both expect 689 points from it, so its count must not depend on the width passed in.
Reader Gsi() {
  return [](Drawing& d, const std::string& f) { return ImportGsi(d, GsiWidth::Gsi16, f); };
}
Reader Sdr() {
  return [](Drawing& d, const std::string& f) { return ImportSdr33(d, f); };
}
Reader Gts7() {
  return [](Drawing& d, const std::string& f) { return ImportTopcon(d, TopconFormat::Gts7, f); };
}

// One row of the table: count is the number of points expected both in the import report and in
// the drawing.
struct PointSample {
  const char* file;
  Reader read;
  std::uint32_t count;
};

TEST(Samples, PointFilesImportWithTheCountsTheirContentGives) {
  const PointSample samples[] = {
      {"csv/SamplePointFile.txt", PointList("Name X Y Z", ' '), 365},
      {"csv/Test.txt", PointList("Name X Y Z Code", ' '), 446},
      {"csv/topo0.asc", PointList("Name Y X Z Code", ','), 1311},
      {"csv/samepnts.asc", PointList("Name X Y Z Code", ','), 8},
      {"csv/sample_gda2020_cartesian.csv", PointList("Name X Y Z", ','), 8},
      {"csv/Site01-152.txt", PointList("Name X Y Z Code", ','), 25},
      // Coordinates (words 81, 82, 83) in 16 and in 689 lines; the rest are measurements and stations.
      {"gsi/GSI16_Cartesian.GSI", Gsi(), 16},
      {"gsi/leica_gsi8_ertola.gsi", Gsi(), 689},
      {"gsi/RILIEVO.gsi", Gsi(), 0},
      {"gsi/leica_gsi16_gurob.gsi", Gsi(), 0},
      {"gsi/ST0618HZ.gsi", Gsi(), 0},
      {"gsi/gsisample.gsi", Gsi(), 0},
      {"sdr/data.sdr", Sdr(), 3},
      {"sdr/sokkia_sdr33.tops", Sdr(), 12},
      {"sdr/sokkia_sdr33_polar.tops", Sdr(), 33},
      {"topcon/topcon_ascii_sample.txt", Gts7(), 5},
      // Name, SD, X, Y, Z: the second field is no coordinate, so nothing is read.
      {"topcon/topcon_gpt_sample.txt", Gts7(), 0},
  };
  // Absent files are passed over, so one file is enough for the test to run; it is reported as
  // skipped only when none was found.
  int tried = 0;
  for (const auto& s : samples) {
    const std::string file = FindSample(s.file);
    if (file.empty()) continue;
    ++tried;
    // A new drawing for each sample keeps PointCount down to the points of this file alone.
    Drawing d = NewDrawing();
    const ImportReport report = s.read(d, file);
    // Several rows expect 0 points, and a file that could not be opened would match that count
    // too. This check tells the two cases apart.
    EXPECT_TRUE(report.Opened) << s.file;
    EXPECT_EQ(report.Count, s.count) << s.file;
    EXPECT_EQ(d.PointCount(), s.count) << s.file;
  }
  if (tried == 0) GTEST_SKIP() << "no sample available";
}

TEST(Samples, GsiCoordinatesInTenthsOfMillimetresWithoutCodes) {
  SAMPLE_OR_SKIP(file, "gsi/GSI16_Cartesian.GSI");
  Drawing d = NewDrawing();
  ASSERT_EQ(ImportGsi(d, GsiWidth::Gsi16, file).Count, 16u);
  int atOrigin = 0;
  // The condition adds 0 or 1 for each point. Points lying exactly at the origin are still points
  // and belong to the 16.
  d.CadPoints.ForEach([&](const TCadPoint& p) { atOrigin += (p.X == 0 && p.Y == 0 && p.Z == 0); });
  EXPECT_EQ(atOrigin, 3);
  // The asserted count above makes sure that the points at 4 and 5 exist before they are read.
  const TCadPoint& p = d.CadPoints[4];
  EXPECT_EQ(p.Name, "2160STKE");
  EXPECT_EQ(p.Code, "");
  // Four decimals of a metre are tenths of a millimetre, the unit of this file: 65639031 units are
  // 6563.9031 m. Comparing the formatted text keeps binary rounding below that unit out of the
  // test.
  EXPECT_EQ(FormatFixed(p.X, 4), "6563.9031");
  EXPECT_EQ(FormatFixed(p.Y, 4), "2077.3762");
  EXPECT_EQ(FormatFixed(p.Z, 4), "299.5666");
  EXPECT_EQ(d.CadPoints[5].Name, "3.1STKE");
}

TEST(Samples, GsiCoordinatesAmongMeasurementWords) {
  SAMPLE_OR_SKIP(file, "gsi/leica_gsi8_ertola.gsi");
  Drawing d = NewDrawing();
  ASSERT_EQ(ImportGsi(d, GsiWidth::Gsi8, file).Count, 689u);
  const TCadPoint& p = d.CadPoints[1];
  EXPECT_EQ(p.Name, "1");
  EXPECT_EQ(p.Code, "1");
  EXPECT_EQ(FormatFixed(p.X, 3), "515.836");
  EXPECT_EQ(FormatFixed(p.Y, 3), "525.871");
  EXPECT_EQ(FormatFixed(p.Z, 3), "3.079");
}

TEST(Samples, SdrLeftAlignedCodesWithBlanksAndNorthingFirst) {
  SAMPLE_OR_SKIP(file, "sdr/sokkia_sdr33_polar.tops");
  Drawing d = NewDrawing();
  ASSERT_EQ(ImportSdr33(d, file).Count, 33u);
  // The observation before it puts point 1 at 21.9 m, azimuth 27.6 gon from
  // the station at the origin: north-north-east, so 19.914 is its northing.
  const TCadPoint& p1 = d.CadPoints[1];
  EXPECT_EQ(p1.Name, "1");
  EXPECT_EQ(p1.Code, "SOGLIA NORD");
  // Worked through: 27.6 gon are 24.84 degrees, so the easting is about 21.9 * sin = 9.2 and the
  // northing about 21.9 * cos = 19.9. Swapped axes would fail both this line and the next.
  EXPECT_EQ(p1.X, 9.217);
  EXPECT_EQ(p1.Y, 19.914);
  EXPECT_EQ(p1.Z, 0.975);
  // A negative northing puts point 2 south of the station.
  EXPECT_EQ(d.CadPoints[2].Y, -2.161);
  EXPECT_EQ(d.CadPoints[2].Code, "SOGLIA SUD");
}

TEST(Samples, SdrSerialDownloadWithStxAndEtx) {
  SAMPLE_OR_SKIP(file, "sdr/sokkia_sdr33.tops");
  Drawing d = NewDrawing();
  ASSERT_EQ(ImportSdr33(d, file).Count, 12u);
  EXPECT_EQ(d.CadPoints[1].Name, "00000009");
  EXPECT_EQ(d.CadPoints[1].Code, "11");
  // A record without a header in sdr33_test.cpp holds the same pair, and there 510.504 is X. The
  // values alone therefore do not tell which axis comes first.
  EXPECT_EQ(d.CadPoints[1].X, 908.838);
  EXPECT_EQ(d.CadPoints[1].Y, 510.504);
}

TEST(Samples, SdrLeftAlignedNamesAndCodes) {
  SAMPLE_OR_SKIP(file, "sdr/data.sdr");
  Drawing d = NewDrawing();
  ASSERT_EQ(ImportSdr33(d, file).Count, 3u);
  EXPECT_EQ(d.CadPoints[1].Name, "Punkt7");
  EXPECT_EQ(d.CadPoints[1].Code, "P1");
  // Index 3 is the last of three points: CadPoints counts from 1, not from 0.
  EXPECT_EQ(d.CadPoints[3].Z, 3.667);
}

TEST(Samples, PointListDescriptionsWithBlanksSurvive) {
  SAMPLE_OR_SKIP(file, "csv/topo0.asc");
  Drawing d = NewDrawing();
  // The layout names Y before X, so the second field of a line goes to Y and the third to X.
  ASSERT_EQ(ImportPointList(d, *PointLayoutOf("Name Y X Z Code"), ',', file).Count, 1311u);
  int withBlank = 0, empty = 0;
  d.CadPoints.ForEach([&](const TCadPoint& p) {
    // The comparison binds tighter than +=, so this adds 1 for each code that contains a blank,
    // not the position of the blank.
    withBlank += p.Code.find(' ') != std::string::npos;
    empty += p.Code.empty();
  });
  // A reader that ended the code at its first blank would give 0 here, while the total of 1311
  // points would stay the same.
  EXPECT_EQ(withBlank, 146);
  EXPECT_EQ(empty, 4);
  EXPECT_EQ(d.CadPoints[88].Code, "STORM MH");
  // With the layout's order ignored, this value and the next would change places.
  EXPECT_EQ(d.CadPoints[1].X, 1455644.371);
  EXPECT_EQ(d.CadPoints[1].Y, 538542.57);
}

TEST(Samples, PointListNamesKeepTheirLeadingZeros) {
  SAMPLE_OR_SKIP(file, "csv/Site01-152.txt");
  Drawing d = NewDrawing();
  ASSERT_EQ(ImportPointList(d, *PointLayoutOf("Name X Y Z Code"), ',', file).Count, 25u);
  EXPECT_EQ(d.CadPoints[1].Code, "");
  // Names are text: read as a number, this one would come back as 102.
  EXPECT_EQ(d.CadPoints[2].Name, "0102");
  EXPECT_EQ(d.CadPoints[3].Code, "FS");
}

// Expected number of elements of each kind in the drawing. The layers are compared with
// LayersCreated and are not part of the report's total.
struct DxfSample {
  const char* file;
  std::uint32_t points, lines, polygons, circles, texts, layers;
};

TEST(Samples, DxfFilesImportWithTheCountsTheirContentGives) {
  // Counts of the entities the reader takes from the ENTITIES section (ARC,
  // MTEXT, HATCH and INSERT are not imported); layers are those created.
  const DxfSample samples[] = {
      {"dxf/Leica_Disto_S910.dxf", 11, 10, 0, 0, 11, 3},
      {"dxf/cc_dxflib.dxf", 0, 0, 1, 0, 0, 1},
      {"dxf/POLI-ALL210_12.DXF", 0, 0, 31, 0, 0, 2},
      {"dxf/AC1003_LINE_Example.dxf", 0, 13, 0, 0, 0, 1},
      {"dxf/Minimal_DXF_AC1006.dxf", 0, 1, 2, 0, 0, 1},
      {"dxf/small_r13.dxf", 0, 0, 16, 0, 0, 2},
      {"dxf/issue1106.dxf", 0, 5, 0, 3, 0, 1},
      {"dxf/3dface.dxf", 0, 0, 49, 0, 6, 1},
      {"dxf/R12_with_trash_beyond_EOF.dxf", 0, 0, 0, 1, 0, 1},
      {"dxf/empty_handles.dxf", 0, 8, 0, 0, 0, 2},
      {"dxf/polylines.dxf", 0, 0, 12, 0, 0, 1},
      {"dxf/extendeddata.dxf", 0, 8, 0, 0, 0, 1},
      {"dxf/vt16.dxf", 3, 9, 0, 2, 0, 1},
      {"dxf/wt22.dxf", 0, 0, 3, 0, 0, 1},
      {"dxf/solid-vertex-ordering.dxf", 0, 0, 2, 0, 0, 1},
  };
  int tried = 0;
  for (const auto& s : samples) {
    const std::string file = FindSample(s.file);
    if (file.empty()) continue;
    ++tried;
    Drawing d = NewDrawing();
    const ImportReport report = ImportDxf(d, file);
    // The first message is added to the failure text, so the reader's complaint shows beside the
    // file name.
    EXPECT_TRUE(report.Messages.empty()) << s.file << ": " << (report.Messages.empty() ? "" : report.Messages[0]);
    EXPECT_EQ(d.PointCount(), s.points) << s.file;
    EXPECT_EQ(d.LineCount(), s.lines) << s.file;
    EXPECT_EQ(d.PolygonCount(), s.polygons) << s.file;
    EXPECT_EQ(d.CircleCount(), s.circles) << s.file;
    EXPECT_EQ(d.TextCount(), s.texts) << s.file;
    EXPECT_EQ(report.LayersCreated, s.layers) << s.file;
    // The report counts elements of all kinds together but no layers: 11 + 10 + 0 + 0 + 11 = 32
    // for the first row.
    EXPECT_EQ(report.Count, s.points + s.lines + s.polygons + s.circles + s.texts) << s.file;
  }
  if (tried == 0) GTEST_SKIP() << "no sample available";
}

TEST(Samples, DxfNegativePointSizeKeepsTheDefault) {
  SAMPLE_OR_SKIP(file, "dxf/Leica_Disto_S910.dxf");
  Drawing d = NewDrawing();
  ImportDxf(d, file);
  // Point 1 is read below, so the test must stop here if nothing was imported.
  ASSERT_GT(d.PointCount(), 0u);
  EXPECT_EQ(d.CadPoints[1].Size, 0.1);
  EXPECT_EQ(d.CadPoints[1].Symbol, SymbolDiaCross);
  EXPECT_EQ(d.LayerNameOf(d.CadPoints[1].LayerId), "LEICA_DISTO_POINT_ENTITY");
}

TEST(Samples, DxfVerticesOnAnotherLayerStayWithTheirPolyline) {
  SAMPLE_OR_SKIP(file, "dxf/polylines.dxf");
  Drawing d = NewDrawing();
  ImportDxf(d, file);
  // Summed over all polylines of the file: a vertex dropped because of its own layer would lower
  // the total even if every polyline were still there.
  std::uint32_t vertices = 0;
  d.CadPolygons.ForEach([&](const TCadPolygon& p) {
    vertices += p.VertexCount;
    // EXPECT suits a callback: ASSERT would return only from the lambda and let the test run on.
    EXPECT_EQ(d.LayerNameOf(p.LayerId), "LaserWeb");
    EXPECT_EQ(p.Closed, 0);
  });
  EXPECT_EQ(vertices, 316u);
}

TEST(Samples, DxfClosedFlagsAndSolidOrder) {
  {
    SAMPLE_OR_SKIP(file, "dxf/solid-vertex-ordering.dxf");
    Drawing d = NewDrawing();
    ImportDxf(d, file);
    ASSERT_EQ(d.PolygonCount(), 2u);
    const TCadPolygon& second = d.CadPolygons[2];
    // Comparing whole vectors checks the number of vertices and their order together. The same
    // four corners in another order would outline a different shape.
    EXPECT_EQ(second.VertexX, (std::vector<double>{-10, 10, 5, 8}));
    EXPECT_EQ(second.VertexZ, (std::vector<double>{123, 123, 123, 123}));
    EXPECT_EQ(second.Filling, FillSolid);
  }
  // Read these beside the polygon counts of the table above: 15 of 31, 3 of 16, 2 of 3, 0 of 1 and
  // 49 of 49. Files that mix open and closed outlines catch a reader that gives every polygon the
  // same flag.
  const struct {
    const char* file;
    int closed;
  } closedCounts[] = {{"dxf/POLI-ALL210_12.DXF", 15}, {"dxf/small_r13.dxf", 3}, {"dxf/wt22.dxf", 2},
                      {"dxf/cc_dxflib.dxf", 0}, {"dxf/3dface.dxf", 49}};
  for (const auto& c : closedCounts) {
    const std::string file = FindSample(c.file);
    if (file.empty()) continue;
    Drawing d = NewDrawing();
    ImportDxf(d, file);
    int closed = 0;
    // Closed is summed as a number, so it has to be exactly 0 or 1 for the total to be a count.
    d.CadPolygons.ForEach([&](const TCadPolygon& p) { closed += p.Closed; });
    EXPECT_EQ(closed, c.closed) << c.file;
  }
}

}  // namespace
}  // namespace tavorin
