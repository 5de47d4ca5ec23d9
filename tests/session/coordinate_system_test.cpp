// The drawing's coordinate system in the session: chosen on the Project tab,
// kept in the .prj beside the drawing through save and open, handed to the
// exchange pages, and shown as latitude and longitude in the status bar.

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/crs/prj_file.h"
#include "engine/exchange/gpx/gpx.h"
#include "session/session_fixture.h"

namespace tavorin {
namespace {

using test::SessionTest;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class CoordinateSystemSession : public SessionTest {
 protected:
  std::string File(const std::string& name) const { return (dir.Path() / name).string(); }
  // Save As to `name`, answered by the scripted file dialog.
  void SaveAs(const std::string& name) {
    ui.Files.push_back(File(name));
    ASSERT_TRUE(session.MISaveAsClick());
  }
  bool Said(const std::string& line) const { return std::find(ui.Memo.begin(), ui.Memo.end(), line) != ui.Memo.end(); }
  void Open(const std::string& name) {
    session.drawing.DrawingModified = false;
    session.MIOpenClick(File(name));
  }
};

TEST_F(CoordinateSystemSession, NoneUntilChosen) {
  EXPECT_FALSE(session.DrawingCoordinateSystem());
  const std::size_t mark = Mark();
  ASSERT_TRUE(session.ChooseCoordinateSystem("32633"));
  ASSERT_TRUE(session.DrawingCoordinateSystem());
  EXPECT_EQ(session.DrawingCoordinateSystem()->Code, "EPSG:32633");
  EXPECT_TRUE(D().DrawingModified);
  EXPECT_EQ(Since(mark), std::vector<std::string>{"project : coordinate system EPSG:32633  WGS 84 / UTM zone 33N"});
  session.ClearCoordinateSystem();
  EXPECT_FALSE(session.DrawingCoordinateSystem());
  EXPECT_EQ(ui.Memo.back(), "project : no coordinate system");
  // New drawings start without one.
  ASSERT_TRUE(session.ChooseCoordinateSystem("EPSG:32633"));
  session.drawing.DrawingModified = false;
  session.MINewClick();
  EXPECT_FALSE(session.DrawingCoordinateSystem());
}

TEST_F(CoordinateSystemSession, WhatPROJRefusesLeavesTheSystemAsItWas) {
  ASSERT_TRUE(session.ChooseCoordinateSystem("EPSG:32633"));
  ui.Messages.clear();
  EXPECT_FALSE(session.ChooseCoordinateSystem("EPSG:999999"));
  EXPECT_EQ(session.DrawingCoordinateSystem()->Code, "EPSG:32633");
  ASSERT_EQ(ui.Messages.size(), 1u);
  EXPECT_EQ(ui.Messages[0].rfind("Project|No coordinate system could be made of \"EPSG:999999\": ", 0), 0u)
      << ui.Messages[0];
  EXPECT_EQ(ui.Memo.back(), "project : EPSG:999999 is no coordinate system");
}

TEST_F(CoordinateSystemSession, ThePrjGoesWithEverySaveAndComesBackWithTheOpen) {
  AddPoint(412345.678, 5812345.432);
  ASSERT_TRUE(session.ChooseCoordinateSystem("EPSG:32633"));
  SaveAs("job.tvd");
  const std::string prj = Slurp(File("job.prj"));
  EXPECT_NE(prj.find("UTM zone 33N"), std::string::npos) << prj;
  // The drawing file itself is the same as without a system.
  const std::string withSystem = Slurp(File("job.tvd"));
  session.ClearCoordinateSystem();
  SaveAs("plain.tvd");
  EXPECT_EQ(Slurp(File("plain.tvd")), withSystem);
  EXPECT_FALSE(std::filesystem::exists(File("plain.prj")));

  Open("job.tvd");
  ASSERT_TRUE(session.DrawingCoordinateSystem());
  EXPECT_EQ(session.DrawingCoordinateSystem()->Code, "EPSG:32633");
  EXPECT_TRUE(Said("open : coordinate system EPSG:32633  WGS 84 / UTM zone 33N"));
  EXPECT_FALSE(D().DrawingModified);
  // Saved without a system, the .prj goes, so the next open finds none.
  session.ClearCoordinateSystem();
  ui.Answers.push_back(Answer::Yes);  // replace job.tvd, when asked
  session.MISaveClick();
  EXPECT_FALSE(D().DrawingModified);
  EXPECT_FALSE(std::filesystem::exists(File("job.prj")));
  Open("job.tvd");
  EXPECT_FALSE(session.DrawingCoordinateSystem());
}

// Choosing a system is a step of the history: Undo gives back the one before,
// Redo the very one chosen, and the modified flag follows, so a system chosen
// after the last save is never dropped on close by undoing a later edit.
TEST_F(CoordinateSystemSession, ChoosingASystemIsTakenBackAndRedoneLikeAnyEdit) {
  AddPoint(412345.678, 5812345.432);
  SaveAs("job.tvd");
  ASSERT_FALSE(D().DrawingModified);
  ASSERT_TRUE(session.ChooseCoordinateSystem("EPSG:32633"));
  EXPECT_EQ(session.history.UndoName(), "coordinate system");
  Type({"point", "10,20"});
  ASSERT_EQ(D().PointCount(), 2u);
  session.MIUndoClick();  // the point
  EXPECT_EQ(D().PointCount(), 1u);
  ASSERT_TRUE(session.DrawingCoordinateSystem());
  EXPECT_TRUE(D().DrawingModified) << "the chosen system is not saved yet";

  const std::size_t mark = Mark();
  session.MIUndoClick();  // the system
  EXPECT_TRUE(Said("undo : coordinate system")) << testing::PrintToString(Since(mark));
  EXPECT_FALSE(session.DrawingCoordinateSystem());
  EXPECT_FALSE(D().DrawingModified) << "back as saved";
  session.MIRedoClick();
  ASSERT_TRUE(session.DrawingCoordinateSystem());
  EXPECT_EQ(session.DrawingCoordinateSystem()->Label(), "EPSG:32633  WGS 84 / UTM zone 33N");
  EXPECT_TRUE(D().DrawingModified);

  // A second system replaced by Undo with the first; clearing is a step too.
  ASSERT_TRUE(session.ChooseCoordinateSystem("EPSG:4326"));
  session.ClearCoordinateSystem();
  session.MIUndoClick();
  ASSERT_TRUE(session.DrawingCoordinateSystem());
  EXPECT_EQ(session.DrawingCoordinateSystem()->Code, "EPSG:4326");
  session.MIUndoClick();
  ASSERT_TRUE(session.DrawingCoordinateSystem());
  EXPECT_EQ(session.DrawingCoordinateSystem()->Code, "EPSG:32633");
  // The exchange pages follow the system Undo gives back.
  session.exportPage.ChooseFamily("GOOGLE");
  EXPECT_EQ(session.exportPage.CoordinateNote(),
            "Coordinates are transformed from EPSG:32633  WGS 84 / UTM zone 33N to WGS 84 longitude and latitude");

  // What Undo left is what the next save writes beside the drawing.
  ui.Answers.push_back(Answer::Yes);
  session.MISaveClick();
  EXPECT_NE(Slurp(File("job.prj")).find("UTM zone 33N"), std::string::npos);
  EXPECT_FALSE(D().DrawingModified);
}

TEST_F(CoordinateSystemSession, AnUnreadablePrjOpensTheDrawingWithoutASystem) {
  SaveAs("job.tvd");
  std::ofstream(File("job.prj"), std::ios::binary) << "GEOGCS[\"broken";
  ASSERT_TRUE(session.ChooseCoordinateSystem("EPSG:32633"));
  ui.Messages.clear();
  Open("job.tvd");
  EXPECT_EQ(session.Caption, File("job.tvd"));
  EXPECT_FALSE(session.DrawingCoordinateSystem());
  EXPECT_TRUE(Said("open : the coordinate system in " + File("job.prj") + " can not be read; the drawing has none"));
  ASSERT_EQ(ui.Messages.size(), 1u);
  EXPECT_EQ(ui.Messages[0].rfind("Open|The coordinate system in " + File("job.prj") + " can not be read", 0), 0u);
}

TEST_F(CoordinateSystemSession, TheExportPageOffersGeoJsonAndSaysWhatHappensToCoordinates) {
  auto& page = session.exportPage;
  const auto offered = [&](const std::string& family) {
    return std::find(page.Families().begin(), page.Families().end(), family) != page.Families().end();
  };
  EXPECT_FALSE(offered("GEOJSON"));
  page.ChooseFamily("GOOGLE");
  EXPECT_EQ(page.CoordinateNote(), "No coordinate system: X and Y are written unchanged as longitude and latitude");
  ASSERT_TRUE(session.ChooseCoordinateSystem("EPSG:32633"));
  EXPECT_TRUE(offered("GEOJSON"));
  EXPECT_EQ(page.Family(), "GOOGLE");
  EXPECT_EQ(page.CoordinateNote(),
            "Coordinates are transformed from EPSG:32633  WGS 84 / UTM zone 33N to WGS 84 longitude and latitude");
  page.ChooseFamily("GEOJSON");
  EXPECT_EQ(page.Row()->Id, "geojson");
  // Without the system the choice falls back to the page's default.
  session.ClearCoordinateSystem();
  EXPECT_FALSE(offered("GEOJSON"));
  EXPECT_EQ(page.Family(), "CSV");
  page.ChooseFamily("CSV");
  EXPECT_EQ(page.CoordinateNote(), "");
}

TEST_F(CoordinateSystemSession, ExportsGoThroughTheSystem) {
  AddPoint(500000, 5800000);
  ASSERT_TRUE(session.ChooseCoordinateSystem("EPSG:32633"));
  session.exportPage.ChooseFamily("GEOJSON");
  ui.Files.push_back(File("job.geojson"));
  session.SBExportEntitiesClick();
  EXPECT_EQ(ui.Memo.back(), ExportedMessage(1, File("job.geojson")));
  // 500000 E is the zone's central meridian, 15 degrees east.
  EXPECT_NE(Slurp(File("job.geojson")).find("\"coordinates\":[15.0000000000,52.3"), std::string::npos)
      << Slurp(File("job.geojson"));
}

TEST_F(CoordinateSystemSession, GpxIsRefusedBeforeTheFileDialogWithoutASystem) {
  auto& page = session.importPage;
  page.ChooseFamily("GPX");
  EXPECT_EQ(page.CoordinateNote(), kGpxNeedsSystemMessage);
  session.SBImportEntitiesClick();
  EXPECT_TRUE(ui.Dialogs.empty());
  EXPECT_EQ(ui.Memo.back(), "import : " + std::string(kGpxNeedsSystemMessage));
  EXPECT_EQ(ui.Messages.back(), "Import|" + std::string(kGpxNeedsSystemMessage));

  ASSERT_TRUE(session.ChooseCoordinateSystem("EPSG:32633"));
  EXPECT_EQ(page.CoordinateNote(), "Positions are transformed from WGS 84 to EPSG:32633  WGS 84 / UTM zone 33N");
  const std::string gpx = std::string(TAVORIN_TEST_DATA) + "/gpx/garmin_etrex.gpx";
  ui.Files.push_back(gpx);
  session.SBImportEntitiesClick();
  EXPECT_EQ(ui.Memo.back(), ImportedMessage(6, gpx));
  EXPECT_EQ(D().PointCount(), 4u);
  EXPECT_NEAR(D().CadPoints[1].X, 412200, 1000);
  EXPECT_NEAR(D().CadPoints[1].Y, 5812300, 1000);
}

TEST_F(CoordinateSystemSession, TheStatusBarShowsLatitudeAndLongitudeWhenAsked) {
  session.mouse.LabelWorldX = 500000;
  session.mouse.LabelWorldY = 0;
  EXPECT_EQ(session.LabelLatLonText(), "");
  session.ShowLatitudeLongitude = true;
  EXPECT_EQ(session.LabelLatLonText(), "Lat, Lon : no coordinate system");
  ASSERT_TRUE(session.ChooseCoordinateSystem("EPSG:32633"));
  // The zone's origin: the equator on its central meridian.
  EXPECT_EQ(session.LabelLatLonText(), "Lat : 0.00000000  Lon : 15.00000000");
  session.mouse.LabelWorldX = 412345.678;
  session.mouse.LabelWorldY = 5812345.432;
  EXPECT_EQ(session.LabelLatLonText(), "Lat : 52.45424904  Lon : 13.71005608");
  session.mouse.LabelWorldX = 1e12;  // nowhere on the globe
  session.mouse.LabelWorldY = 0;
  EXPECT_EQ(session.LabelLatLonText(), "Lat : -  Lon : -");
  session.ShowLatitudeLongitude = false;
  EXPECT_EQ(session.LabelLatLonText(), "");
}

// The status bar option is kept with the settings, in a file of its own, and
// the settings file keeps its 24 pairs.
TEST_F(CoordinateSystemSession, TheLatitudeLongitudeOptionIsKeptForTheNextStart) {
  for (const bool on : {true, false}) {
    session.ShowLatitudeLongitude = on;
    ASSERT_TRUE(session.SaveFileConfiguration());
    test::ScriptedUi otherUi;
    Session next(otherUi, dir.Path().string());
    next.FormCreate();
    EXPECT_EQ(next.ShowLatitudeLongitude, on);
    const std::string cfg = Slurp(File("tavorin.cfg"));
    EXPECT_EQ(std::count(cfg.begin(), cfg.end(), '\n'), 48) << cfg;
  }
  // A damaged options file leaves the option off.
  std::ofstream(File("tavorin-options.cfg"), std::ios::trunc) << "@showlatitudelongitude\n";
  test::ScriptedUi otherUi;
  Session next(otherUi, dir.Path().string());
  next.FormCreate();
  EXPECT_FALSE(next.ShowLatitudeLongitude);
}

}  // namespace
}  // namespace tavorin
