// KML, GeoJSON and GPX with the drawing's coordinate system, checked against
// PROJ's cs2cs and read back by GDAL; and every file written exactly as
// before when the drawing has none.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>

#include "engine/crs/coordinate_system.h"
#include "engine/exchange/format_table.h"
#include "engine/exchange/geojson/geojson.h"
#include "engine/exchange/gpx/gpx.h"
#include "engine/exchange/svg_kml/svg_kml.h"
#include "exchange/survey_fixture.h"
#include "exchange/test_files.h"

namespace tavorin {
namespace {

using test::NewDrawing;
using test::ReadBytes;
using test::RunCommand;
using test::ScratchDir;
using test::SurveyFixture;
using test::ToolPresent;
using test::WriteBytes;

// WGS 84 / UTM zone 33 north, in metres. value() throws if the system cannot be made, so a test
// stops there and does not go on with an empty one.
CoordinateSystem Utm33() { return CoordinateSystemFrom("EPSG:32633").value(); }

// cs2cs's answers, one "a b" pair per input pair, between two systems given
// in the register's axis order.
std::vector<std::pair<double, double>> Cs2cs(const std::string& from, const std::string& to,
                                             const std::vector<std::pair<double, double>>& in, int decimals) {
  // Piped in, so the test's own scratch folder is left alone.
  std::ostringstream text;
  // Seventeen significant digits carry a double through text unchanged, so cs2cs starts from the
  // same numbers as the code under test.
  text.precision(17);
  for (const auto& [a, b] : in) text << a << ' ' << b << '\n';
  std::string out;
  // The text holds only numbers, blanks and line ends, so single quotes are enough for the shell.
  // EXPECT is used because ASSERT cannot stand in a function that returns a value.
  EXPECT_EQ(RunCommand("printf '%s' '" + text.str() + "' | cs2cs -d " + std::to_string(decimals) + " " + from + " " +
                           to,
                       &out),
            0)
      << out;
  // cs2cs prints a third number, the height, which is read and dropped. Reading stops at the first
  // thing that is not a number, so a failed conversion gives a shorter list; callers compare its
  // size before they use an index.
  std::istringstream lines(out);
  std::vector<std::pair<double, double>> result;
  double a = 0, b = 0, z = 0;
  while (lines >> a >> b >> z) result.emplace_back(a, b);
  return result;
}

// ---------------------------------------------------------------- without a system

// Files the writers gave for the survey fixture before coordinate systems
// existed (tests/data/no_system, named by format id). The LandXML and TOPCON
// XML writers put the date and the file name in, so they are compared in the
// next test instead.
TEST(NoCoordinateSystem, EveryFileIsExactlyAsBefore) {
  const FormatTable table = FormatTable::Standard();
  ScratchDir dir;
  int compared = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(TAVORIN_TEST_DATA) + "/no_system")) {
    // The name of the stored file without its extension is the format id, so adding a file to the
    // folder adds a format to the comparison.
    const std::string id = entry.path().stem().string();
    const FormatRow* row = table.FindById(id);
    ASSERT_NE(row, nullptr) << id;
    // ExportForPage takes a drawing it may change, so each format starts from a new fixture.
    Drawing d = SurveyFixture();
    const std::string out = dir.File(entry.path().filename().string());
    const PageExport result = ExportForPage(d, *row, out, ExchangeOptions{});
    ASSERT_TRUE(result.Report.Written) << id << ": " << result.Message;
    EXPECT_EQ(ReadBytes(out), ReadBytes(entry.path().string())) << id;
    ++compared;
  }
  // Guards against a folder that has lost its files, where the loop would compare too little and
  // still pass.
  EXPECT_GE(compared, 9);
}

// A chosen system changes KML and GeoJSON only: every other writer gives the
// same bytes with and without one.
TEST(NoCoordinateSystem, OtherFormatsIgnoreTheSystem) {
  const FormatTable table = FormatTable::Standard();
  ScratchDir dir;
  for (const FormatRow& row : table.Rows()) {
    // Left out are rows that cannot write, the images, and the two formats whose output depends on
    // the system.
    if (!row.Export || row.Family == "IMAGE" || row.Id == "kml" || row.Id == "geojson") continue;
    ExchangeOptions with;
    with.System = Utm33();
    Drawing d = SurveyFixture();
    // The same file name, so the writers that name their file write the same text.
    const std::string out = dir.File("out" + row.Extension);
    ASSERT_TRUE(ExportForPage(d, row, out, ExchangeOptions{}).Report.Written) << row.Id;
    // The bytes must be read before the second export, which writes over the same file.
    std::string without = ReadBytes(out);
    ASSERT_TRUE(ExportForPage(d, row, out, with).Report.Written) << row.Id;
    std::string withSystem = ReadBytes(out);
    if (row.Id == "landxml") {
      // The time of writing; the rest must agree.
      const auto dropTime = [](std::string& s) {
        // Removes 16 characters from the first time attribute: the six of time=" and the ten after
        // them. The count is fixed, so it depends on the writer giving the time in a constant
        // width.
        const auto at = s.find("time=\"");
        if (at != std::string::npos) s.erase(at, 16);
      };
      dropTime(without);
      dropTime(withSystem);
    }
    EXPECT_EQ(withSystem, without) << row.Id;
  }
}

// ---------------------------------------------------------------- KML

// Longitude and latitude of the fixture's points as cs2cs gives them.
std::vector<std::pair<double, double>> FixtureLonLat() {
  // The points keep the order in which ForEach visits them, and the tests match them by index with
  // the points in the written files.
  std::vector<std::pair<double, double>> grid;
  const Drawing d = SurveyFixture();
  d.CadPoints.ForEach([&](const TCadPoint& p) { grid.emplace_back(p.X, p.Y); });
  std::vector<std::pair<double, double>> lonLat;
  // EPSG:4326 has latitude first in the register's axis order, while KML and GeoJSON write
  // longitude first, so each pair is turned round here.
  for (const auto& [lat, lon] : Cs2cs("EPSG:32633", "EPSG:4326", grid, 12)) lonLat.emplace_back(lon, lat);
  return lonLat;
}

TEST(GeoKml, PointsLandInWgs84WithTheirHeights) {
  if (!ToolPresent("cs2cs")) GTEST_SKIP() << "proj-bin is not installed";
  ScratchDir dir;
  const Drawing d = SurveyFixture();
  const CoordinateSystem utm = Utm33();
  const ExportReport report = ExportKml(d, false, dir.File("out.kml"), nullptr, &utm);
  ASSERT_TRUE(report.Written) << report.Error;
  EXPECT_EQ(report.Count, 4u);
  EXPECT_EQ(report.Skipped, 0u);
  // The file's own numbers, to the 10 decimals written.
  const std::string text = ReadBytes(dir.File("out.kml"));
  std::vector<std::array<double, 3>> written;
  // The search resumes one character past the last hit, so each opening tag is found once and the
  // loop ends when none is left.
  for (std::size_t at = text.find("<coordinates>"); at != std::string::npos; at = text.find("<coordinates>", at + 1)) {
    std::array<double, 3> c{};
    // The tag is part of the pattern, and a result of 3 proves that longitude, latitude and height
    // were all there.
    ASSERT_EQ(std::sscanf(text.c_str() + at, "<coordinates>%lf,%lf,%lf", &c[0], &c[1], &c[2]), 3);
    written.push_back(c);
  }
  const auto expected = FixtureLonLat();
  ASSERT_EQ(written.size(), expected.size());
  // Heights are compared exactly, because the system changes the horizontal position and leaves
  // the height as drawn.
  const double heights[] = {34.567, 35.125, 33.0, 0};
  for (std::size_t i = 0; i < written.size(); ++i) {
    // 1e-9 degrees is about a tenth of a millimetre on the ground, which leaves room for the
    // rounding to 10 decimals.
    EXPECT_NEAR(written[i][0], expected[i].first, 1e-9) << i;
    EXPECT_NEAR(written[i][1], expected[i].second, 1e-9) << i;
    EXPECT_EQ(written[i][2], heights[i]) << i;
  }
  // Everything around the coordinates is as without a system.
  const Drawing same = SurveyFixture();
  ExportKml(same, false, dir.File("plain.kml"));
  // Empties each coordinates element and keeps its tags: 13 is the length of "<coordinates>", so
  // "<coordinates>1,2,3</coordinates>" becomes "<coordinates></coordinates>". What remains must be
  // equal in both files.
  const auto skeleton = [](std::string s) {
    for (std::size_t at = s.find("<coordinates>"); at != std::string::npos; at = s.find("<coordinates>", at + 1))
      s.erase(at + 13, s.find("</coordinates>", at) - at - 13);
    return s;
  };
  EXPECT_EQ(skeleton(text), skeleton(ReadBytes(dir.File("plain.kml"))));
}

// GDAL's KML reader, rows of "name,longitude,latitude,height".
std::vector<std::string> GdalRows(const std::string& file, const std::string& select) {
  std::string out;
  // /vsistdout/ makes GDAL write the CSV to standard output, and AS_XYZ puts the position into
  // leading X, Y and Z columns. The select text goes to the shell as it is, so callers must quote
  // conditions themselves. The first row returned is the header.
  EXPECT_EQ(RunCommand("ogr2ogr -f CSV /vsistdout/ " + file + " -lco GEOMETRY=AS_XYZ " + select, &out), 0) << out;
  std::vector<std::string> rows;
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) rows.push_back(line);
  return rows;
}

TEST(GeoKml, GdalReadsTheSameCoordinatesBack) {
  if (!ToolPresent("ogr2ogr") || !ToolPresent("cs2cs")) GTEST_SKIP() << "gdal-bin or proj-bin is not installed";
  ScratchDir dir;
  const Drawing d = SurveyFixture();
  const CoordinateSystem utm = Utm33();
  ASSERT_TRUE(ExportKml(d, false, dir.File("out.kml"), nullptr, &utm).Written);
  const auto rows = GdalRows(dir.File("out.kml"), "-select Name");
  const auto expected = FixtureLonLat();
  ASSERT_EQ(rows.size(), expected.size() + 1) << "a header and one row per point";
  // rfind with position 0 can only match at the start, so this tests for a prefix.
  EXPECT_EQ(rows[0].rfind("X,Y,Z,Name", 0), 0u) << rows[0];
  // The fourth name contains a quotation mark, which CSV output wraps and doubles, so only the
  // three plain names are compared.
  const char* names[] = {"P1", "P2", "P3"};
  for (std::size_t i = 0; i < 3; ++i) {
    double x = 0, y = 0, z = 0;
    char name[32] = {};
    // %31s leaves room for the closing NUL in the 32 characters. It reads up to the next blank and
    // would swallow a further column, which is why the query selects Name alone.
    ASSERT_EQ(std::sscanf(rows[i + 1].c_str(), "%lf,%lf,%lf,%31s", &x, &y, &z, name), 4) << rows[i + 1];
    EXPECT_NEAR(x, expected[i].first, 1e-9);
    EXPECT_NEAR(y, expected[i].second, 1e-9);
    EXPECT_STREQ(name, names[i]);
  }
}

// ---------------------------------------------------------------- GeoJSON

// Checks the rules of RFC 7946 that a file can break, and prints what GDAL
// needs compared: one line per feature, "kind|name|code|comment|z|text|
// positions|ring orientation|first position".
constexpr const char* kRfcCheck = R"PY(
import json, sys
doc = json.load(open(sys.argv[1], encoding='utf-8'))
assert doc['type'] == 'FeatureCollection', 'not a feature collection'
assert 'crs' not in doc, 'RFC 7946 has no crs member'
def position(p):
    assert len(p) == 2, p
    lon, lat = p
    assert -180 <= lon <= 180 and -90 <= lat <= 90, p
def area(ring):
    return sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(ring, ring[1:])) / 2
for f in doc['features']:
    assert f['type'] == 'Feature'
    g, p = f['geometry'], f['properties']
    orientation = ''
    if g['type'] == 'Point':
        position(g['coordinates']); first = g['coordinates']; count = 1
    elif g['type'] == 'LineString':
        for q in g['coordinates']: position(q)
        first = g['coordinates'][0]; count = len(g['coordinates'])
        assert count >= 2
    elif g['type'] == 'Polygon':
        assert len(g['coordinates']) == 1
        ring = g['coordinates'][0]
        for q in ring: position(q)
        assert len(ring) >= 4 and ring[0] == ring[-1], 'ring not closed'
        orientation = 'ccw' if area(ring) > 0 else 'cw'
        first = ring[0]; count = len(ring)
    else:
        raise AssertionError(g['type'])
    print('|'.join(str(x) for x in [p['kind'], p.get('name', ''), p.get('code', ''), p.get('comment', ''),
          p.get('z', ''), p.get('text', ''), count, orientation, '%.10f,%.10f' % tuple(first)]))
)PY";

TEST(GeoJson, FollowsRfc7946) {
  // The check needs python3 only with its standard json module; without it the test is skipped and
  // does not fail.
  if (RunCommand("python3 -c 'import json'") != 0) GTEST_SKIP() << "python3 is not installed";
  ScratchDir dir;
  const Drawing d = SurveyFixture();
  // The last argument sets how many points stand for a circle: 16 give the ring of 17 positions
  // expected below, since the first one is repeated at the end.
  const ExportReport report = ExportGeoJson(d, false, dir.File("out.geojson"), Utm33(), 16);
  ASSERT_TRUE(report.Written) << report.Error;
  EXPECT_EQ(report.Count, 10u);  // 4 points, a line, a polyline, 2 polygons, a circle, a text
  WriteBytes(dir.File("check.py"), kRfcCheck);
  std::string out;
  // A broken rule raises an assertion in the script, which then ends with a non-zero status, and
  // its output is shown with the failure.
  ASSERT_EQ(RunCommand("python3 " + dir.File("check.py") + " " + dir.File("out.geojson"), &out), 0) << out;
  std::vector<std::string> rows;
  std::istringstream lines(out);
  // Cuts off the last field, the first position, so the rows can be compared as exact text.
  // Positions are checked separately below, where only their leading digits count.
  for (std::string line; std::getline(lines, line);) rows.push_back(line.substr(0, line.rfind('|')));
  // The number near the end counts positions. A ring has one more than its corners, so 5 is a
  // four-cornered polygon and 4 a triangle, and ccw is the orientation RFC 7946 asks of an outer
  // ring.
  const std::vector<std::string> expected = {
      "point|P1|BM|bench mark|34.567||1|",
      "point|P2|FENCE|corner & post|35.125||1|",
      "point|P3|TREE||33.0||1|",
      "point|P\xc3\xa4\"4||line \"quoted\"|0.0||1|",
      "line||||||2|",
      "polyline||||||3|",
      "polygon||||||5|ccw",
      // Drawn clockwise with its first vertex repeated: closed once, turned round.
      "polygon||||||4|ccw",
      "circle||||||17|ccw",
      "text|||||Lot 7 <north>|1|",
  };
  EXPECT_EQ(rows, expected);
  // Longitude first: the fixture lies near 13.7 E, 52.4 N.
  EXPECT_NE(out.find("|13.7"), std::string::npos) << out;
  // The position is the last field of a line, so longitude follows a bar and latitude a comma.
  // With swapped axes both searches would fail.
  EXPECT_NE(out.find(",52.4"), std::string::npos) << out;
  // The file's lines end in CR LF, one feature a line.
  const auto fileLines = test::CrLfLines(ReadBytes(dir.File("out.geojson")));
  // Ten features, one line that opens the collection and one that closes it.
  EXPECT_EQ(fileLines.size(), 12u);
}

TEST(GeoJson, GdalReadsTheSameFeaturesAndValues) {
  if (!ToolPresent("ogrinfo") || !ToolPresent("cs2cs")) GTEST_SKIP() << "gdal-bin or proj-bin is not installed";
  ScratchDir dir;
  const Drawing d = SurveyFixture();
  ASSERT_TRUE(ExportGeoJson(d, false, dir.File("out.geojson"), Utm33()).Written);
  std::string out;
  ASSERT_EQ(RunCommand("ogrinfo -ro -al -so " + dir.File("out.geojson"), &out), 0) << out;
  EXPECT_NE(out.find("Feature Count: 10"), std::string::npos) << out;
  // The file names no system of its own, as RFC 7946 wants, so this shows that GDAL takes its
  // coordinates as WGS 84.
  EXPECT_NE(out.find("ID[\"EPSG\",4326]"), std::string::npos) << out;
  // The points' attributes and positions as GDAL reads them.
  const auto rows = GdalRows(dir.File("out.geojson"), "-where \"kind = 'point'\" -select name,code,comment,z");
  // A header and four points; the condition keeps the other six features out.
  ASSERT_EQ(rows.size(), 5u) << out;
  EXPECT_EQ(rows[0], "X,Y,Z,name,code,comment,z");
  const auto expected = FixtureLonLat();
  // Attributes are compared as text and positions as numbers. GDAL prints the height 33.0 as 33,
  // and the two commas after TREE are the missing comment.
  const char* tails[] = {",P1,BM,bench mark,34.567", ",P2,FENCE,corner & post,35.125", ",P3,TREE,,33"};
  for (std::size_t i = 0; i < 3; ++i) {
    double x = 0, y = 0;
    ASSERT_EQ(std::sscanf(rows[i + 1].c_str(), "%lf,%lf", &x, &y), 2) << rows[i + 1];
    EXPECT_NEAR(x, expected[i].first, 1e-9);
    EXPECT_NEAR(y, expected[i].second, 1e-9);
    EXPECT_NE(rows[i + 1].find(tails[i]), std::string::npos) << rows[i + 1];
  }
  // The text travels as a property of a point feature, so its angle brackets must come through
  // unchanged.
  const auto texts = GdalRows(dir.File("out.geojson"), "-where \"kind = 'text'\" -select text,layer");
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_NE(texts[1].find(",Lot 7 <north>,layer 0"), std::string::npos) << texts[1];
}

TEST(GeoJson, OnlyWithACoordinateSystem) {
  const FormatTable table = FormatTable::Standard();
  const FormatRow* row = table.FindById("geojson");
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->NeedsCoordinateSystem);
  ScratchDir dir;
  Drawing d = SurveyFixture();
  // The refusal has to come before the file is created; otherwise the user would be left with an
  // empty file beside the message.
  const PageExport refused = ExportForPage(d, *row, dir.File("out.geojson"), ExchangeOptions{});
  EXPECT_FALSE(refused.Report.Written);
  EXPECT_EQ(refused.Message, kGeoJsonNeedsSystemMessage);
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.geojson")));
  ExchangeOptions options;
  options.System = Utm33();
  options.SelectedOnly = true;
  // Indexes start at 1, so this selects the second point, and the export must then count exactly
  // one entity.
  d.CadPoints[2].Selected = 1;
  const PageExport selected = ExportForPage(d, *row, dir.File("out.geojson"), options);
  EXPECT_EQ(selected.Message, ExportedMessage(1, dir.File("out.geojson")));
}

// ---------------------------------------------------------------- GPX

std::string GarminGpx() { return std::string(TAVORIN_TEST_DATA) + "/gpx/garmin_etrex.gpx"; }

TEST(Gpx, RefusedWithoutACoordinateSystem) {
  Drawing d = NewDrawing();
  const ImportReport report = ImportGpx(d, GarminGpx(), nullptr);
  EXPECT_EQ(report.Count, 0u);
  // Opened stays false on a refusal, which tells it apart from a file that was read but held
  // nothing usable.
  EXPECT_FALSE(report.Opened);
  EXPECT_EQ(report.Messages, std::vector<std::string>{std::string(kGpxNeedsSystemMessage)});
  EXPECT_EQ(d.PointCount() + d.PolygonCount(), 0u);
}

TEST(Gpx, WaypointsRoutesAndTracksOfAGarminFileComeIntoTheGrid) {
  if (!ToolPresent("cs2cs")) GTEST_SKIP() << "proj-bin is not installed";
  Drawing d = NewDrawing();
  const CoordinateSystem utm = Utm33();
  const ImportReport report = ImportGpx(d, GarminGpx(), &utm);
  ASSERT_TRUE(report.Opened);
  EXPECT_EQ(report.Skipped, 0u);
  // Two waypoints, two route points, two track segments.
  EXPECT_EQ(report.Count, 6u);
  // Waypoints and route points become points, while each track segment becomes an open polyline
  // kept among the polygons. That makes 4 and 2, together the count of 6.
  ASSERT_EQ(d.PointCount(), 4u);
  ASSERT_EQ(d.PolygonCount(), 2u);
  // Latitude comes first in these pairs. The first four belong to the points in drawing order, the
  // fifth to the first vertex of the first segment, and the sixth to the second vertex of the
  // second segment.
  const auto grid = Cs2cs("EPSG:4326", "EPSG:32633",
                          {{52.4512345, 13.7123456},
                           {52.4525001, 13.7140002},
                           {52.4500010, 13.7100020},
                           {52.4530030, 13.7150040},
                           {52.4510001, 13.7120001},
                           {52.4521000, 13.7131500}},
                          6);
  ASSERT_EQ(grid.size(), 6u);
  const struct {
    const char* Name;
    const char* Code;
    const char* Comment;
    double Z;
  } points[] = {
      {"001", "", "bench mark & bolt", 34.57},  // the description, not the comment
      {"002", "", "gate post", 35.12},          // no description: the comment
      {"CP1", "TO CP2", "", 33.80},
      {"CP2", "TO CP2", "", 36.01},
  };
  // The drawing counts its points from 1 and the two lists from 0, hence the shift by one.
  for (std::uint32_t i = 0; i < 4; ++i) {
    const TCadPoint& p = d.CadPoints[i + 1];
    EXPECT_EQ(p.Name, points[i].Name);
    EXPECT_EQ(p.Code, points[i].Code);
    EXPECT_EQ(p.Comment, points[i].Comment);
    EXPECT_DOUBLE_EQ(p.Z, points[i].Z);
    // A hundredth of a millimetre, wide enough for the six decimals asked of cs2cs.
    EXPECT_NEAR(p.X, grid[i].first, 1e-5) << p.Name;
    EXPECT_NEAR(p.Y, grid[i].second, 1e-5) << p.Name;
    // What an import creates arrives selected, so the user can act on the new entities at once;
    // the polylines are checked for the same below.
    EXPECT_EQ(p.Selected, 1);
  }
  const TCadPolygon& first = d.CadPolygons[1];
  // A track is a path and not an area, so it must stay open.
  EXPECT_EQ(first.Closed, 0);
  ASSERT_EQ(first.VertexCount, 3u);
  EXPECT_NEAR(first.VertexX[0], grid[4].first, 1e-5);
  EXPECT_NEAR(first.VertexY[0], grid[4].second, 1e-5);
  EXPECT_DOUBLE_EQ(first.VertexZ[2], 34.61);
  const TCadPolygon& second = d.CadPolygons[2];
  ASSERT_EQ(second.VertexCount, 2u);
  EXPECT_NEAR(second.VertexX[1], grid[5].first, 1e-5);
  EXPECT_NEAR(second.VertexY[1], grid[5].second, 1e-5);
  EXPECT_EQ(second.Selected, 1);
}

// Imports one after another into different systems each land in their own:
// the transformation kept from one import never serves another system.
TEST(Gpx, EachImportUsesItsOwnSystem) {
  if (!ToolPresent("cs2cs")) GTEST_SKIP() << "proj-bin is not installed";
  const std::optional<CoordinateSystem> utm32 = CoordinateSystemFrom("EPSG:32632");
  ASSERT_TRUE(utm32);
  const CoordinateSystem utm33 = Utm33();
  // Imports the same file into an empty drawing and returns its first point, so the results can
  // differ only through the system passed in.
  const auto firstPoint = [](const CoordinateSystem& system) {
    Drawing d = NewDrawing();
    EXPECT_EQ(ImportGpx(d, GarminGpx(), &system).Count, 6u);
    return std::make_pair(d.CadPoints[1].X, d.CadPoints[1].Y);
  };
  // The order matters: the second call would show a transformation wrongly kept from the first,
  // and the third shows that going back gives the first result again.
  const auto in33 = firstPoint(utm33);
  const auto in32 = firstPoint(*utm32);
  const auto again33 = firstPoint(utm33);
  const auto grid32 = Cs2cs("EPSG:4326", "EPSG:32632", {{52.4512345, 13.7123456}}, 6);
  ASSERT_EQ(grid32.size(), 1u);
  EXPECT_NEAR(in32.first, grid32[0].first, 1e-5);
  EXPECT_NEAR(in32.second, grid32[0].second, 1e-5);
  // The point lies west of the central meridian of zone 33 and far east of that of zone 32, so its
  // easting is roughly 412 km in one and 820 km in the other. A mix-up cannot hide within the
  // tolerance.
  EXPECT_GT(std::abs(in32.first - in33.first), 1000);
  // Exact equality is intended, since the same input through the same system must give the same
  // bits.
  EXPECT_EQ(again33, in33);
}

TEST(Gpx, OddFilesAreReadAsFarAsTheyGo) {
  // Skipped counts positions that were refused: a missing latitude and a latitude of 91 make 2.
  // Loose track points are joined into one polyline, and a segment with a single point becomes a
  // point. The point cut off in mid-tag is dropped without being counted.
  const struct {
    const char* Name;
    const char* Text;
    std::uint32_t Points, Polylines;
    std::uint64_t Skipped;
  } cases[] = {
      // GPX 1.0 with single quotes, a comment, CDATA and character references.
      {"gpx10",
       "<?xml version='1.0'?>\n<gpx version='1.0'>\n<!-- <wpt lat='1' lon='1'/> -->\n"
       "<wpt lon='15.0' lat='52.0'><name><![CDATA[A<1>]]></name><desc>caf&#233; &#x263A;</desc></wpt>\n</gpx>\n",
       1, 0, 0},
      // A waypoint without lat, one with a latitude past the pole, one good.
      {"bad positions",
       "<gpx><wpt lon=\"15\"><name>a</name></wpt>\n<wpt lat=\"91\" lon=\"15\"/>\n<wpt lat=\"52\" lon=\"15\"/></gpx>", 1,
       0, 2},
      // Track points outside any segment, and a segment of one point.
      {"loose track",
       "<gpx><trk><name>T</name><trkpt lat=\"52\" lon=\"15\"/><trkpt lat=\"52.001\" lon=\"15\"/></trk>"
       "<trk><name>Lone</name><trkseg><trkpt lat=\"52\" lon=\"15.01\"><ele>7</ele></trkpt></trkseg></trk></gpx>",
       1, 1, 0},
      // Cut off in the middle of a track point.
      {"cut", "<gpx><wpt lat=\"52\" lon=\"15\"/><trk><trkseg><trkpt lat=\"52\" lon=", 1, 0, 0},
      {"not xml", "lat,lon\n52,15\n", 0, 0, 0},
  };
  const CoordinateSystem utm = Utm33();
  ScratchDir dir;
  for (const auto& c : cases) {
    // Adds the name of the case to each failure inside the loop.
    SCOPED_TRACE(c.Name);
    WriteBytes(dir.File("in.gpx"), c.Text);
    Drawing d = NewDrawing();
    const ImportReport report = ImportGpx(d, dir.File("in.gpx"), &utm);
    // Text that is no XML still counts as opened; it merely yields no entities and no skipped
    // positions.
    EXPECT_TRUE(report.Opened);
    EXPECT_EQ(d.PointCount(), c.Points);
    EXPECT_EQ(d.PolygonCount(), c.Polylines);
    EXPECT_EQ(report.Count, c.Points + c.Polylines);
    EXPECT_EQ(report.Skipped, c.Skipped);
  }
  // Looks at values the table has no columns for. The cases are picked by index, so the first and
  // third entries must keep their places.
  Drawing d = NewDrawing();
  WriteBytes(dir.File("in.gpx"), cases[0].Text);
  ImportGpx(d, dir.File("in.gpx"), &utm);
  ASSERT_EQ(d.PointCount(), 1u);
  EXPECT_EQ(d.CadPoints[1].Name, "A<1>");
  // The character references are turned into UTF-8: &#233; becomes the bytes C3 A9 and &#x263A;
  // becomes E2 98 BA.
  EXPECT_EQ(d.CadPoints[1].Comment, "caf\xc3\xa9 \xe2\x98\xba");
  EXPECT_NEAR(d.CadPoints[1].X, 500000, 1e-6);  // 15 E is the zone's central meridian
  // Starting again with an empty drawing makes index 1 the new point and not the one from the file
  // before.
  d = NewDrawing();
  WriteBytes(dir.File("in.gpx"), cases[2].Text);
  ImportGpx(d, dir.File("in.gpx"), &utm);
  ASSERT_EQ(d.PointCount(), 1u);
  // The single point takes the name of its track, and its height comes from the ele element.
  EXPECT_EQ(d.CadPoints[1].Name, "Lone");
  EXPECT_EQ(d.CadPoints[1].Z, 7);
}

TEST(Gpx, TheImportPageSequenceReadsGpxWithTheSystem) {
  const FormatTable table = FormatTable::Standard();
  // The extension is given in capitals to show that a file named that way finds its reader as
  // well.
  const FormatRow* row = table.FindByExtension(".GPX", true);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->Id, "gpx");
  Drawing d = NewDrawing();
  ExchangeOptions options;
  const ImportReport refused = ImportForPage(d, *row, GarminGpx(), options);
  EXPECT_EQ(refused.Count, 0u);
  ASSERT_FALSE(refused.Messages.empty());
  // The reason for the refusal must come first, ahead of anything the page sequence may add.
  EXPECT_EQ(refused.Messages.front(), kGpxNeedsSystemMessage);
  options.System = Utm33();
  // The same drawing is used again, so the refused attempt must not have left anything behind that
  // spoils the count.
  const ImportReport read = ImportForPage(d, *row, GarminGpx(), options);
  EXPECT_EQ(read.Count, 6u);
  // The summary comes last, after any messages from the reader itself.
  EXPECT_EQ(read.Messages.back(), ImportedMessage(6, GarminGpx()));
  EXPECT_TRUE(d.DrawingModified);
}

}  // namespace
}  // namespace tavorin
