// tavorin-cli convert with a coordinate system: --crs and --crs-file, the
// .prj beside a drawing, GeoJSON by name and GPX refused without a system.

#include <gtest/gtest.h>

#include "engine/crs/prj_file.h"
#include "exchange/test_files.h"

namespace tavorin {
namespace {

using test::ReadBytes;
using test::RunCommand;
using test::ScratchDir;
using test::WriteBytes;

// Runs the real program through the shell and returns its exit status. The offscreen platform lets
// Qt start without a display. Arguments are pasted in unquoted, so the caller quotes whatever the
// shell would split.
int Convert(const std::string& arguments, std::string* output = nullptr) {
  return RunCommand("QT_QPA_PLATFORM=offscreen " + std::string(TAVORIN_CLI) + " convert " + arguments, output);
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const std::string kGpx = std::string(TAVORIN_TEST_DATA) + "/gpx/garmin_etrex.gpx";

// The refusal has to come before anything is written: status 2, the message that names both
// options, and no drawing left behind.
TEST(ConvertCrs, GpxNeedsASystem) {
  ScratchDir dir;
  std::string out;
  EXPECT_EQ(Convert(kGpx + " " + dir.File("job.tvd"), &out), 2);
  EXPECT_TRUE(Contains(out,
                       "GPX positions are latitudes and longitudes: give the drawing's system with --crs or "
                       "--crs-file"))
      << out;
  EXPECT_FALSE(std::filesystem::exists(dir.File("job.tvd")));
}

TEST(ConvertCrs, TheSystemTravelsWithTheDrawingAndBackToWgs84) {
  ScratchDir dir;
  std::string out;
  ASSERT_EQ(Convert(kGpx + " " + dir.File("job.tvd") + " --crs EPSG:32633", &out), 0) << out;
  EXPECT_TRUE(Contains(out, "Imported  6 entities from  " + kGpx)) << out;
  // The conversion wrote this file itself, beside the drawing and with the same base name.
  const PrjRead prj = ReadPrjFile(dir.File("job.prj"));
  ASSERT_TRUE(prj.System) << prj.Error;
  EXPECT_EQ(prj.System->Code, "EPSG:32633");
  // The drawing's .prj is read by the next conversion: the waypoints land where the receiver saw them.
  ASSERT_EQ(Convert(dir.File("job.tvd") + " " + dir.File("job.kml"), &out), 0) << out;
  const std::string kml = ReadBytes(dir.File("job.kml"));
  // The position has been turned into zone 33 metres and back, and still agrees with the
  // receiver's to ten decimals. Longitude comes first, and the height of 34.57 is unchanged.
  EXPECT_TRUE(Contains(kml, "<coordinates>13.7123456000,52.4512345000,34.5700000000</coordinates>")) << kml;
  ASSERT_EQ(Convert(dir.File("job.tvd") + " " + dir.File("job.json") + " --to geojson --circle-segments 8", &out), 0)
      << out;
  EXPECT_TRUE(Contains(out, "Exported  6 entities to  " + dir.File("job.json"))) << out;
  EXPECT_TRUE(Contains(ReadBytes(dir.File("job.json")), "[13.7140002000,52.4525001000]"));
  // --crs-file gives the same system to a file that has none beside it.
  ASSERT_EQ(Convert(dir.File("job.tvd") + " " + dir.File("plain.tvd") + " --crs-file " + dir.File("job.prj"), &out), 0);
  // Equal bytes show that the system given by --crs-file was both used and written out again
  // beside the new drawing.
  EXPECT_EQ(ReadBytes(dir.File("plain.prj")), ReadBytes(dir.File("job.prj")));
}

TEST(ConvertCrs, WithoutASystemNothingChanges) {
  ScratchDir dir;
  // The numbers would pass as degrees on purpose: with no system they have to reach the KML
  // exactly as they stand, 13.5 and 52.5, without any transformation.
  WriteBytes(dir.File("in.csv"), "P1 13.5 52.5 10 A\r\n");
  std::string out;
  ASSERT_EQ(Convert(dir.File("in.csv") + " " + dir.File("out.kml"), &out), 0) << out;
  EXPECT_TRUE(Contains(ReadBytes(dir.File("out.kml")), "<coordinates>13.5000000000,52.5000000000,10.0000000000<"));
  // GeoJSON is refused, and leaves no file.
  EXPECT_EQ(Convert(dir.File("in.csv") + " " + dir.File("out.geojson"), &out), 2);
  // KML takes the raw numbers, while GeoJSON demands a known system and fails with status 2.
  EXPECT_TRUE(Contains(out, "GeoJSON is written in latitude and longitude")) << out;
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.geojson")));
  // A drawing saved without a system gets no .prj.
  ASSERT_EQ(Convert(dir.File("in.csv") + " " + dir.File("out.tvd"), &out), 0) << out;
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.prj")));
}

TEST(ConvertCrs, BadSystemsAreRefused) {
  ScratchDir dir;
  WriteBytes(dir.File("in.csv"), "P1 1 2 3 A\r\n");
  WriteBytes(dir.File("bad.prj"), "PROJCS[");
  // BAD stands for the path of the damaged file, which is known only at run time. In the fourth
  // case --crs is valid by itself, so the refusal is due to the combination. Two segments is just
  // below the lowest number allowed.
  const struct {
    const char* Arguments;
    const char* Says;
  } cases[] = {
      {" --crs EPSG:99999", "no coordinate system could be made of \"EPSG:99999\": "},
      {" --crs-file nowhere.prj", "can not open the file nowhere.prj"},
      {" --crs-file BAD", "the coordinate system can not be read"},
      {" --crs 32633 --crs-file BAD", "--crs and --crs-file exclude each other"},
      {" --circle-segments 2", "--circle-segments takes a whole number from 3 to 100000"},
  };
  for (const auto& c : cases) {
    std::string arguments = c.Arguments;
    // Replaces the three letters of BAD with the scratch path; cases without the word pass
    // unchanged.
    if (const auto at = arguments.find("BAD"); at != std::string::npos) arguments.replace(at, 3, dir.File("bad.prj"));
    std::string out;
    EXPECT_EQ(Convert(dir.File("in.csv") + " " + dir.File("out.kml") + arguments, &out), 2) << c.Arguments;
    // Status 2 alone would not tell one refusal from another, so the text has to match as well.
    EXPECT_TRUE(Contains(out, c.Says)) << c.Arguments << ": " << out;
  }
}

}  // namespace
}  // namespace tavorin
