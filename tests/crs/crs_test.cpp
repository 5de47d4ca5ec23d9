/*
 * Checks the coordinate system code against cs2cs, PROJ's own command line tool, and against
 * properties that need no outside reference. Grid points go through GeoTransform in both
 * directions and are compared with what cs2cs prints for the same points; those two tests are
 * skipped where the tool is missing. The rest cover how typed definitions become a
 * CoordinateSystem, how the register is searched, and how a system survives being written to a
 * .prj file and read back. System() turns a definition into a system for all of these.
 */
#include "engine/crs/coordinate_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "engine/crs/prj_file.h"
#include "exchange/test_files.h"

namespace tavorin {
namespace {

using test::ReadBytes;
using test::RunCommand;
using test::ScratchDir;
using test::ToolPresent;
using test::WriteBytes;

// A definition that fails is recorded as a test failure with PROJ's reason, but the caller goes on
// with an empty CoordinateSystem. The checks after it may then fail too, so the first message is
// the one to read.
CoordinateSystem System(const std::string& definition) {
  std::string error;
  const auto system = CoordinateSystemFrom(definition, &error);
  EXPECT_TRUE(system) << definition << ": " << error;
  return system.value_or(CoordinateSystem{});
}

// Systems of the three kinds a surveyor meets, with grid points spread over
// their areas. Some registers order the axes north first: cs2cs reads and
// writes them so, while the drawing always has X east and Y north.
struct GridCase {
  const char* Code;
  bool NorthFirst;
  // Kept as east then north for every system, also where NorthFirst is set; the swap happens when
  // text for cs2cs is written or read.
  std::vector<std::pair<double, double>> EastNorth;
};
const GridCase kGridCases[] = {
    // A UTM zone north (Central Europe).
    {"EPSG:32633", false, {{500000, 6000000}, {365432.123, 5621987.456}, {712345.678, 4455667.889}}},
    // A UTM zone south (Sydney).
    {"EPSG:32756", false, {{333491.23, 6251909.21}, {500000, 7000000}, {280000.5, 6100000.25}}},
    // A national grid (Great Britain), with a datum change to WGS 84.
    {"EPSG:27700", false, {{530000, 180000}, {326000.125, 673000.5}, {400000, 100000}}},
    // A national grid whose register puts northing first (New Zealand).
    {"EPSG:2193", true, {{1700000, 6000000}, {1750000.25, 5428000.5}, {1900000, 5800000}}},
};

// cs2cs's answer for (east, north): longitude and latitude in degrees.
std::vector<std::pair<double, double>> Cs2csToWgs84(const GridCase& c) {
  std::ostringstream input;
  // Seventeen significant digits carry a double through text without loss, so cs2cs starts from
  // exactly the number that Transform gets.
  input.precision(17);
  for (const auto& [e, n] : c.EastNorth) {
    if (c.NorthFirst) input << n << ' ' << e << '\n';
    else input << e << ' ' << n << '\n';
  }
  std::string out;
  // The input spans several lines, which the single quotes keep together as one printf argument.
  // Twelve decimals leave the printed rounding far below the 1e-9 degrees compared later.
  EXPECT_EQ(RunCommand("printf '%s' '" + input.str() + "' | cs2cs -d 12 " + c.Code + " EPSG:4326", &out), 0) << out;
  std::istringstream lines(out);
  std::vector<std::pair<double, double>> lonLat;
  // cs2cs prints a height as a third column. It is read and dropped, since otherwise it would be
  // taken as the latitude of the next point.
  double lat = 0, lon = 0, z = 0;
  while (lines >> lat >> lon >> z) lonLat.emplace_back(lon, lat);  // EPSG:4326 is latitude first
  return lonLat;
}

TEST(Crs, GridToWgs84MatchesCs2cs) {
  if (!ToolPresent("cs2cs")) GTEST_SKIP() << "proj-bin is not installed";
  for (const GridCase& c : kGridCases) {
    SCOPED_TRACE(c.Code);
    const auto expected = Cs2csToWgs84(c);
    // A failed or shortened cs2cs run has to stop here, because the loop below indexes expected by
    // the position in EastNorth.
    ASSERT_EQ(expected.size(), c.EastNorth.size());
    const auto transform = GeoTransform::Create(System(c.Code), GeoTransform::Direction::ToWgs84);
    ASSERT_TRUE(transform);
    std::vector<double> x, y;
    for (const auto& [e, n] : c.EastNorth) x.push_back(e), y.push_back(n);
    // The arrays are overwritten in place, x with longitudes and y with latitudes, and the return
    // value counts the points that were transformed.
    EXPECT_EQ(transform->Transform(x.data(), y.data(), x.size()), x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
      // A billionth of a degree is about 0.1 mm on the ground, as one degree of latitude is about
      // 111 km.
      EXPECT_NEAR(x[i], expected[i].first, 1e-9) << "longitude of point " << i;
      EXPECT_NEAR(y[i], expected[i].second, 1e-9) << "latitude of point " << i;
    }
  }
}

TEST(Crs, Wgs84ToGridMatchesCs2cs) {
  if (!ToolPresent("cs2cs")) GTEST_SKIP() << "proj-bin is not installed";
  for (const GridCase& c : kGridCases) {
    SCOPED_TRACE(c.Code);
    // Positions inside the system's area: cs2cs's own answers for the grid points.
    const auto lonLat = Cs2csToWgs84(c);
    ASSERT_EQ(lonLat.size(), c.EastNorth.size());
    std::ostringstream input;
    input.precision(17);
    // Latitude goes first because EPSG:4326 is defined that way, although the pairs are held as
    // longitude and latitude.
    for (const auto& [lon, lat] : lonLat) input << lat << ' ' << lon << '\n';
    std::string out;
    ASSERT_EQ(RunCommand("printf '%s' '" + input.str() + "' | cs2cs -d 6 EPSG:4326 " + c.Code, &out), 0) << out;
    std::istringstream lines(out);
    const auto transform = GeoTransform::Create(System(c.Code), GeoTransform::Direction::FromWgs84);
    ASSERT_TRUE(transform);
    for (const auto& [lon, lat] : lonLat) {
      double a = 0, b = 0, z = 0;
      // Output lines are taken in step with lonLat, so a missing line ends the test instead of
      // comparing a point with its neighbour's answer.
      ASSERT_TRUE(lines >> a >> b >> z);
      // For EPSG:2193 the first column is the northing, so b is the east value; for the other
      // three systems a is.
      const double east = c.NorthFirst ? b : a, north = c.NorthFirst ? a : b;
      double x = lon, y = lat;
      ASSERT_TRUE(transform->Transform(x, y));
      EXPECT_NEAR(x, east, 1e-6);
      EXPECT_NEAR(y, north, 1e-6);
    }
  }
}

TEST(Crs, DefinitionsPeopleType) {
  // The spellings cover a bare number, surrounding spaces and a lower case prefix. Each has to end
  // in the same normal form, "EPSG:" and the number.
  const struct {
    const char* Typed;
    const char* Code;
    const char* Name;
    bool Geographic;
  } cases[] = {
      {"32633", "EPSG:32633", "WGS 84 / UTM zone 33N", false},
      {" EPSG:32756 ", "EPSG:32756", "WGS 84 / UTM zone 56S", false},
      {"EPSG:4326", "EPSG:4326", "WGS 84", true},
      {"epsg:27700", "EPSG:27700", "OSGB36 / British National Grid", false},
  };
  for (const auto& c : cases) {
    const CoordinateSystem s = System(c.Typed);
    EXPECT_EQ(s.Code, c.Code) << c.Typed;
    EXPECT_EQ(s.Name, c.Name) << c.Typed;
    EXPECT_EQ(s.Geographic, c.Geographic) << c.Typed;
    EXPECT_EQ(s.Label(), std::string(c.Code) + "  " + c.Name);
  }
  // A PROJ string without +type=crs is taken as the system it describes, and
  // transforms like the register's entry.
  const CoordinateSystem fromString = System("+proj=utm +zone=33 +datum=WGS84 +units=m +no_defs");
  // Recognised as the register's entry it equals.
  EXPECT_EQ(fromString.Code, "EPSG:32633");
  EXPECT_EQ(System("+proj=utm +zone=56 +south +datum=WGS84").Code, "EPSG:32756");
  // A system the register does not hold keeps no code.
  EXPECT_EQ(System("+proj=tmerc +lon_0=14.123 +datum=WGS84").Code, "");
  // Equal codes alone would not show that the parsed string computes the same, so one point is
  // sent through both systems.
  const auto a = GeoTransform::Create(fromString, GeoTransform::Direction::ToWgs84);
  const auto b = GeoTransform::Create(System("EPSG:32633"), GeoTransform::Direction::ToWgs84);
  ASSERT_TRUE(a && b);
  double x1 = 412345.5, y1 = 5812345.25, x2 = x1, y2 = y1;
  ASSERT_TRUE(a->Transform(x1, y1));
  ASSERT_TRUE(b->Transform(x2, y2));
  EXPECT_NEAR(x1, x2, 1e-12);
  EXPECT_NEAR(y1, y2, 1e-12);
  // A rough check by hand: the easting lies 87654.5 m west of the zone's 500000 m at 15 degrees
  // east. Near latitude 52.4 a degree of longitude is about 68 km, so the point is about 1.3
  // degrees west, at 13.7.
  EXPECT_NEAR(x1, 13.7, 0.1);
  EXPECT_NEAR(y1, 52.4, 0.1);
}

TEST(Crs, WhatIsNoSystemIsRefusedWithPROJsReason) {
  // The last string names an ellipsoid but no projection or system, so a string in PROJ syntax can
  // still be refused.
  for (const char* typed : {"", "EPSG:999999", "not a system", "+proj=nosuchprojection", "+ellps=GRS80"}) {
    std::string error;
    EXPECT_FALSE(CoordinateSystemFrom(typed, &error)) << typed;
    EXPECT_FALSE(error.empty()) << typed;
  }
}

TEST(Crs, SearchByCodeAndByName) {
  const auto byCode = SearchCoordinateSystems("32633");
  ASSERT_FALSE(byCode.empty());
  // An exact code has to come first, not merely be somewhere in the list.
  EXPECT_EQ(byCode.front().Code, "EPSG:32633");
  EXPECT_EQ(byCode.front().Name, "WGS 84 / UTM zone 33N");
  EXPECT_FALSE(byCode.front().Area.empty());
  // A code prefix lists the codes that start with it.
  for (const auto& e : SearchCoordinateSystems("3263", 20)) EXPECT_EQ(e.Code.rfind("EPSG:3263", 0), 0u) << e.Code;

  // The second argument caps the number of results. It is raised here because many systems share
  // this zone name and the wanted ones could fall beyond a smaller cap.
  const auto byName = SearchCoordinateSystems("UTM zone 33N", 200);
  const auto has = [](const std::vector<CoordinateSystemEntry>& list, const std::string& code) {
    return std::any_of(list.begin(), list.end(), [&](const auto& e) { return e.Code == code; });
  };
  EXPECT_TRUE(has(byName, "EPSG:32633"));
  EXPECT_TRUE(has(byName, "EPSG:25833"));  // ETRS89 / UTM zone 33N
  // This is zone 33S, which differs from the query in the last letter alone.
  EXPECT_FALSE(has(byName, "EPSG:32733"));
  for (const auto& e : byName) EXPECT_NE(e.Name.find("33N"), std::string::npos) << e.Name;
  EXPECT_TRUE(has(SearchCoordinateSystems("british national grid"), "EPSG:27700"));
  EXPECT_EQ(SearchCoordinateSystems("utm", 5).size(), 5u);
  EXPECT_TRUE(SearchCoordinateSystems("no such system anywhere").empty());
  // A blank query gives nothing; it does not match the whole register.
  EXPECT_TRUE(SearchCoordinateSystems("  ").empty());
}

TEST(Crs, PositionsOutsideTheSystemAreNotTransformed) {
  const auto toGrid = GeoTransform::Create(System("EPSG:32633"), GeoTransform::Direction::FromWgs84);
  ASSERT_TRUE(toGrid);
  double x[] = {15, 15, 0}, y[] = {52, 95, 0};  // a latitude of 95 degrees is nowhere
  // One bad point does not stop the batch: the third point lies after it and still counts. It is
  // valid although it is 15 degrees from the zone's central meridian.
  EXPECT_EQ(toGrid->Transform(x, y, 3), 2u);
  EXPECT_TRUE(std::isfinite(x[0]) && std::isfinite(y[0]));
  // Both coordinates of a refused point become non-finite, so a caller that ignores the count can
  // still tell which point failed.
  EXPECT_FALSE(std::isfinite(x[1]) || std::isfinite(y[1]));
}

TEST(Crs, PrjFileRoundTrip) {
  ScratchDir dir;
  // An extension is replaced, and a name without one gets .prj appended.
  EXPECT_EQ(PrjPathOf(dir.File("job.tvd")), dir.File("job.prj"));
  EXPECT_EQ(PrjPathOf(dir.File("job")), dir.File("job.prj"));
  for (const char* definition : {"EPSG:32633", "EPSG:2193",
                                 "+proj=tmerc +lat_0=0 +lon_0=21 +k=0.9999 +x_0=500000 +y_0=0 +ellps=bessel "
                                 "+towgs84=574.1,-221.4,576.1,0,0,0,0 +units=m"}) {
    SCOPED_TRACE(definition);
    const CoordinateSystem written = System(definition);
    const std::string prj = dir.File("job.prj");
    // An empty string means success; otherwise the result is the error text.
    ASSERT_EQ(WritePrjFile(prj, written), "");
    const std::string text = ReadBytes(prj);
    EXPECT_EQ(text.find('\n'), std::string::npos) << "one line, as GIS programs write it";
    const PrjRead read = ReadPrjFile(prj);
    EXPECT_TRUE(read.Found);
    ASSERT_TRUE(read.System) << read.Error;
    EXPECT_EQ(read.System->Code, written.Code);
    EXPECT_EQ(read.System->Name, written.Name);
    // The same place on the globe through both.
    const auto a = GeoTransform::Create(written, GeoTransform::Direction::ToWgs84);
    const auto b = GeoTransform::Create(*read.System, GeoTransform::Direction::ToWgs84);
    ASSERT_TRUE(a && b);
    double x1 = 500123.25, y1 = 5900321.5, x2 = x1, y2 = y1;
    // The common test point suits the two systems with a false easting of 500000 m. New Zealand's
    // grid has 1600000 m at its central meridian, so an easting of 500123.25 would lie some 1100
    // km west of it.
    if (written.Code == "EPSG:2193") x1 = x2 = 1750000, y1 = y2 = 5500000;
    ASSERT_TRUE(a->Transform(x1, y1));
    ASSERT_TRUE(b->Transform(x2, y2));
    // For the third definition this also shows that the +towgs84 shift is kept, since losing a
    // shift of hundreds of metres would move the point far beyond the tolerance.
    EXPECT_NEAR(x1, x2, 1e-12);
    EXPECT_NEAR(y1, y2, 1e-12);
  }
  // No system: the file goes, and the next open finds none.
  ASSERT_EQ(WritePrjFile(dir.File("job.prj"), std::nullopt), "");
  EXPECT_FALSE(std::filesystem::exists(dir.File("job.prj")));
  EXPECT_FALSE(ReadPrjFile(dir.File("job.prj")).Found);
  // Removing a .prj that is already gone counts as success.
  EXPECT_EQ(WritePrjFile(dir.File("job.prj"), std::nullopt), "");
}

TEST(Crs, UnreadablePrjMeansNoSystemWithAReason) {
  ScratchDir dir;
  WriteBytes(dir.File("bad.prj"), "PROJCS[\"cut short\",GEOGCS[");
  const PrjRead read = ReadPrjFile(dir.File("bad.prj"));
  // Found tells that the file is there, even when its content makes no system. A caller can thus
  // tell a damaged .prj from a drawing that has none.
  EXPECT_TRUE(read.Found);
  EXPECT_FALSE(read.System);
  EXPECT_NE(read.Error.find("bad.prj"), std::string::npos) << read.Error;
  // A .prj as an ESRI program writes it is read.
  WriteBytes(dir.File("esri.prj"),
             "PROJCS[\"WGS_1984_UTM_Zone_33N\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\",SPHEROID[\"WGS_1984\","
             "6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],UNIT[\"Degree\",0.0174532925199433]],"
             "PROJECTION[\"Transverse_Mercator\"],PARAMETER[\"False_Easting\",500000.0],PARAMETER[\"False_Northing\","
             "0.0],PARAMETER[\"Central_Meridian\",15.0],PARAMETER[\"Scale_Factor\",0.9996],PARAMETER[\"Latitude_Of_"
             "Origin\",0.0],UNIT[\"Meter\",1.0]]");
  const PrjRead esri = ReadPrjFile(dir.File("esri.prj"));
  ASSERT_TRUE(esri.System) << esri.Error;
  // The text carries no EPSG code and uses ESRI's own names, so the code has to come from matching
  // its parameters with the register.
  EXPECT_EQ(esri.System->Code, "EPSG:32633");
}

}  // namespace
}  // namespace tavorin
