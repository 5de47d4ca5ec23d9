// The Import and Export pages' model and buttons, Open of files that are not
// drawings, dropped files, and cancelled long work, on a scripted UiPort.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/io/drawing_file.h"
#include "session_fixture.h"

namespace tavorin {
namespace {

using Pages = test::SessionTest;
using test::ReadAll;
using test::WriteAll;

// Two points, one line and a layer of its own, as a small ASCII DXF.
const char* const kDxf =
    "0\nSECTION\n2\nENTITIES\n"
    "0\nPOINT\n8\nPTS\n10\n100.0\n20\n200.0\n30\n5.0\n"
    "0\nPOINT\n8\nPTS\n10\n110.0\n20\n210.0\n30\n6.0\n"
    "0\nLINE\n8\nROADS\n10\n100.0\n20\n200.0\n30\n0.0\n11\n110.0\n21\n210.0\n31\n0.0\n"
    "0\nENDSEC\n0\nEOF\n";

// One row of expectations: what a page on the given side must show right after the family is
// chosen. The last field says whether the separator choice is enabled for that family.
struct FamilyCase {
  ExchangePage::Side side;
  const char* family;
  std::vector<std::string> formats;  // empty: the fourteen layouts
  const char* defaultFormat;
  bool separator;
};

// A fresh page is built for each row, so no choice carries over from the row before. The rows
// cover both sides because the same family can differ between them: TOPCON offers two formats for
// import and four for export.
TEST(ExchangePageModel, EachFamilyFillsItsFormatListDefaultAndSeparator) {
  const FormatTable table = FormatTable::Standard();
  using S = ExchangePage::Side;
  // The default is not simply the first entry of the list: LEICA lists GSI 8 first but starts on
  // GSI 16.
  const FamilyCase cases[] = {
      {S::Import, "TXT", {}, "Name X Y Z Code", true},
      {S::Import, "AUTODESK", {"DXF (ascii)"}, "DXF (ascii)", false},
      {S::Import, "SOKKIA", {"SDR 33"}, "SDR 33", false},
      {S::Import, "TOPCON", {"FC 4", "GTS 7"}, "FC 4", false},
      {S::Import, "LEICA", {"GSI 8", "GSI 16"}, "GSI 16", false},
      {S::Export, "CSV", {}, "Name X Y Z Code", true},
      {S::Export, "SVG", {"SVG"}, "SVG", false},
      {S::Export, "AUTODESK", {"DXF 12"}, "DXF 12", false},
      {S::Export, "TOPCON", {"FC 4", "GTS 7", "XML", "LANDXML"}, "FC 4", false},
      {S::Export, "GOOGLE", {"KML 3D POINTS"}, "KML 3D POINTS", false},
      {S::Export, "IMAGE", {"BMP", "PNG", "JPG", "PNM", "XPM", "ICO"}, "BMP", false},
  };
  for (const FamilyCase& c : cases) {
    ExchangePage page(table, c.side);
    // A separator other than the default is set before the family, so the later check for "space"
    // shows that choosing a family resets it, even where the separator is disabled.
    page.ChooseSeparator(";");
    page.ChooseFamily(c.family);
    const std::vector<std::string> formats =
        c.formats.empty() ? std::vector<std::string>(kPointLayoutNames.begin(), kPointLayoutNames.end()) : c.formats;
    EXPECT_EQ(page.Formats(), formats) << c.family;
    EXPECT_EQ(page.Format(), c.defaultFormat) << c.family;
    EXPECT_EQ(page.Separator(), "space") << c.family;
    EXPECT_EQ(page.SeparatorEnabled(), c.separator) << c.family;
    // The family name is streamed into each check to tell which row failed. This one is an ASSERT,
    // so a missing row ends the whole test, while the EXPECTs above let the loop go on.
    ASSERT_NE(page.Row(), nullptr) << c.family;
  }
}

// Walks one import page through its choices in order, each check relying on the state the earlier
// calls left, then uses an export page for the dialogs whose texts depend on family and format.
TEST(ExchangePageModel, ListsDefaultAndDialogs) {
  const FormatTable table = FormatTable::Standard();
  ExchangePage import(table, ExchangePage::Side::Import);
  EXPECT_EQ(import.Families(),
            (std::vector<std::string>{"CSV", "TXT", "AUTODESK", "SOKKIA", "TOPCON", "LEICA", "GPX"}));
  ExchangePage exportPage(table, ExchangePage::Side::Export);
  EXPECT_EQ(exportPage.Families(), (std::vector<std::string>{"CSV", "TXT", "SVG", "AUTODESK", "SOKKIA", "TOPCON",
                                                             "LEICA", "GOOGLE", "IMAGE"}));
  // Default: CSV with twelve layouts; choosing CSV again brings back fourteen.
  EXPECT_EQ(import.Family(), "CSV");
  EXPECT_EQ(import.Formats().size(), 12u);
  EXPECT_EQ(import.Format(), "Name X Y Z Code");
  import.ChooseFamily("CSV");
  EXPECT_EQ(import.Formats().size(), 14u);
  import.ChooseFormat("Y X Z Code");
  import.ChooseSeparator(",");
  import.SetOption(true);
  // The options are taken before the unknown layout is tried below. The page holds the separator
  // as text, while the options carry it as a single character.
  const ExchangeOptions o = import.Options();
  EXPECT_EQ(o.Layout, "Y X Z Code");
  EXPECT_EQ(o.Separator, ',');
  EXPECT_TRUE(o.PolygonsFromCodes);
  import.ChooseFormat("not a layout");
  // An unknown layout name is ignored and the previous choice stays.
  EXPECT_EQ(import.Format(), "Y X Z Code");
  import.Default();
  EXPECT_FALSE(import.Option());
  EXPECT_EQ(import.Separator(), "space");

  // Default() has put the layout back to "Name X Y Z Code", so the title names that one and not "Y
  // X Z Code" chosen earlier.
  const FileDialogRequest csv = import.Dialog();
  EXPECT_EQ(csv.Title, "Import Name X Y Z Code Format");
  EXPECT_EQ(csv.Filter, "CSV file|*.csv");
  EXPECT_EQ(csv.DefaultExtension, ".csv");
  exportPage.ChooseFamily("TOPCON");
  exportPage.ChooseFormat("LANDXML");
  const FileDialogRequest landxml = exportPage.Dialog();
  EXPECT_EQ(landxml.Title, "Export LANDXML Format");
  EXPECT_EQ(landxml.Filter, "TOPCON LANDXML|*.xml");
  EXPECT_EQ(landxml.DefaultExtension, ".xml");
  exportPage.ChooseFamily("IMAGE");
  exportPage.ChooseFormat("XPM");
  // The filter text need not repeat the format name: XPM is described as "Pixmap", and only the
  // extension follows the format.
  EXPECT_EQ(exportPage.Dialog().Filter, "IMAGE Pixmap|*.xpm");

  // The Open dialog lists drawings first, then what can be imported (one GSI entry).
  const std::string open = OpenDialog(table).Filter;
  // Searching backwards from position 0 can match only at the very start, so this is a "starts
  // with" test.
  EXPECT_EQ(open.rfind("Drawing Tavorin|*.tvd|", 0), 0u);
  EXPECT_NE(open.find("AUTODESK DXF (ascii)|*.dxf"), std::string::npos);
  EXPECT_NE(open.find("LEICA GSI 16|*.gsi"), std::string::npos);
  EXPECT_EQ(open.find("GSI 8"), std::string::npos);
}

// Drives a whole import through the button: the scripted dialog hands out the queued file, then
// memo, selection, view and progress calls are checked.
TEST_F(Pages, ImportThroughThePageDeselectsZoomsAndReports) {
  const std::string file = dir.File("pts.csv");
  // Three lines, of which the middle one is no point and must be skipped without stopping the
  // import. Both good lines share the code B1, which the polyline option needs to join them.
  WriteAll(file, "P1 1000.5 2000.25 10 B1\r\nbad line\r\nP2 1010 2010 11 B1\r\n");
  AddPoint(0, 0, true);
  const double scaleBefore = D().CadPlan.ViewScale;
  session.importPage.SetOption(true);  // polylines from equal codes
  ui.Files.push_back(file);
  session.SBImportEntitiesClick();
  ASSERT_EQ(ui.Dialogs.size(), 1u);
  EXPECT_EQ(ui.Dialogs[0].Title, "Import Name X Y Z Code Format");
  // The count covers the two points only; the polyline made from their codes is not in it.
  EXPECT_EQ(ui.LastMemo(), "Imported  2 entities from  " + file);
  EXPECT_EQ(D().PointCount(), 3u);
  // Slots count from 1: the point added beforehand is in slot 1, the imported ones in 2 and 3. The
  // old selection gives way to the imported entities.
  EXPECT_FALSE(IsSelected(D().CadPoints[1]));
  EXPECT_TRUE(IsSelected(D().CadPoints[2]));
  EXPECT_EQ(D().CadPoints[3].Name, "P2");
  EXPECT_GE(D().PolygonCount(), 1u);
  EXPECT_TRUE(D().DrawingModified);
  EXPECT_NE(D().CadPlan.ViewScale, scaleBefore);
  EXPECT_EQ(ui.ProgressBegun, (std::vector<std::string>{"Import|" + file}));
  EXPECT_EQ(ui.ProgressEnds, 1);

  // Nothing good in the file; a cancelled dialog does nothing at all.
  const std::string empty = dir.File("empty.csv");
  WriteAll(empty, "nothing here\r\n");
  ui.Files.push_back(empty);
  session.SBImportEntitiesClick();
  EXPECT_EQ(ui.LastMemo(), "No entities imported,Check the data in  " + empty);
  const std::size_t memo = ui.Memo.size();
  // No file is queued for this click, so the dialog comes back cancelled; the memo must not grow
  // by even one line.
  session.SBImportEntitiesClick();
  EXPECT_EQ(ui.Memo.size(), memo);
}

// The same file is imported twice into the same drawing, first cancelled and then completed, so
// the second run also shows that the cancelled one left nothing in the way.
TEST_F(Pages, DxfImportRefreshesLayersAndCancelLeavesTheDrawingAsItWas) {
  const std::string file = dir.File("site.dxf");
  WriteAll(file, kDxf);
  AddPoint(5, 5, true);
  session.importPage.ChooseFamily("AUTODESK");
  // Cancelled at the first report: nothing of the file stays, the selection neither changes.
  ui.ProgressAnswer = [](std::uint64_t, std::uint64_t) { return false; };
  ui.Files.push_back(file);
  // Cleared after the setup, so that a flag found set below could only come from the cancelled
  // import.
  D().DrawingModified = false;
  session.SBImportEntitiesClick();
  EXPECT_EQ(ui.LastMemo(), "Import canceled, nothing was imported from  " + file);
  EXPECT_EQ(D().PointCount(), 1u);
  EXPECT_EQ(D().LineCount(), 0u);
  // Layers must be rolled back too: the file names PTS and ROADS, yet only the first layer
  // remains.
  EXPECT_EQ(D().LayerCount(), 1u);
  EXPECT_TRUE(IsSelected(D().CadPoints[1]));
  EXPECT_FALSE(D().DrawingModified);

  ui.ProgressAnswer = [](std::uint64_t, std::uint64_t) { return true; };
  ui.Files.push_back(file);
  session.SBImportEntitiesClick();
  // Two points and one line make three; the two new layers are not counted as entities.
  EXPECT_EQ(ui.LastMemo(), "Imported  3 entities from  " + file);
  EXPECT_EQ(D().LineCount(), 1u);
  EXPECT_TRUE(D().LayerNameExists("ROADS"));
  EXPECT_TRUE(D().LayerNameExists("PTS"));
}

// Each export needs a queued file, and a queued Yes as well when that file exists, since the
// default answer declines to replace it.
TEST_F(Pages, ExportAsksBeforeReplacingAndReports) {
  AddPoint(1, 2, false).Name = "A";
  AddPoint(3, 4, true).Name = "B";
  const std::string file = dir.File("out.csv");
  WriteAll(file, "old");
  session.exportPage.ChooseFamily("CSV");
  // The separator is set after the family because choosing a family puts it back to "space".
  session.exportPage.ChooseSeparator(",");
  session.exportPage.ChooseFormat("Name X Y");
  ui.Files.push_back(file);
  session.SBExportEntitiesClick();  // replace? no (the default answer)
  EXPECT_EQ(ui.Questions.back(), "Save|" + file + "  already exists,Do you want to replace it ?");
  EXPECT_EQ(ReadAll(file), "old");
  EXPECT_EQ(ui.Dialogs.back().Title, "Export Name X Y Format");

  ui.Files.push_back(file);
  ui.Answers.push_back(Answer::Yes);
  session.SBExportEntitiesClick();
  EXPECT_EQ(ui.LastMemo(), "Exported  2 entities to  " + file);
  // Points come out in slot order with ten decimals and CRLF line ends. Both are written although
  // only B is selected, as the selection option is off.
  EXPECT_EQ(ReadAll(file), "A,1.0000000000,2.0000000000\r\nB,3.0000000000,4.0000000000\r\n");

  // Only the selection, of which nothing is a point: an empty file and its message.
  D().DeselectAll();
  session.exportPage.SetOption(true);
  const std::string none = dir.File("none.csv");
  ui.Files.push_back(none);
  session.SBExportEntitiesClick();
  EXPECT_EQ(ui.LastMemo(), "No entities exported");

  // A cancelled write leaves the previous file as it was.
  session.exportPage.SetOption(false);
  ui.ProgressAnswer = [](std::uint64_t, std::uint64_t) { return false; };
  const std::string before = ReadAll(file);
  ui.Files.push_back(file);
  // The Yes gets past the replace question, so it is the cancelled progress, not a refusal, that
  // must keep the old contents.
  ui.Answers.push_back(Answer::Yes);
  session.SBExportEntitiesClick();
  EXPECT_EQ(ui.LastMemo(), "Export canceled, nothing was written to  " + file);
  EXPECT_EQ(ReadAll(file), before);
}

// The steps share one drawing: one point of its own survives the refusals and the cancelled open,
// then a saved drawing replaces it, and then a DXF replaces that.
TEST_F(Pages, OpenTakesDrawingsImportsExchangeFilesAndRefusesTheRest) {
  AddPoint(7, 7);
  D().DrawingModified = false;
  const std::string caption = ui.Caption;

  // Not a drawing and no format: refused, the drawing untouched.
  const std::string notes = dir.File("notes.xyz");
  WriteAll(notes, "hello\r\n");
  session.MIOpenClick(notes);
  ASSERT_FALSE(ui.Messages.empty());
  EXPECT_NE(ui.Messages.back().find(notes), std::string::npos);
  EXPECT_EQ(D().PointCount(), 1u);
  EXPECT_EQ(ui.Caption, caption);
  // A .tvd that is not a drawing is refused the same way.
  const std::string fake = dir.File("fake.tvd");
  // The name alone does not make a drawing: this content is the start of a DXF under the .tvd
  // extension.
  WriteAll(fake, "0\nSECTION\n");
  session.MIOpenClick(fake);
  EXPECT_EQ(D().PointCount(), 1u);
  EXPECT_EQ(ui.Caption, caption);

  // A cancelled open leaves the drawing as it was.
  const std::string saved = dir.File("saved.tvd");
  {
    // The saved drawing has two points against the one on screen, so the point count tells which
    // of the two is open.
    Drawing other;
    other.AddFirstLayer();
    other.AddPoint(other.NewPoint());
    other.AddPoint(other.NewPoint());
    ASSERT_TRUE(WriteDrawing(saved, other).Ok);
  }
  ui.ProgressAnswer = [](std::uint64_t, std::uint64_t) { return false; };
  session.MIOpenClick(saved);
  EXPECT_TRUE(ui.MemoHas("open : canceled, the drawing is unchanged"));
  EXPECT_EQ(D().PointCount(), 1u);
  ui.ProgressAnswer = nullptr;
  session.MIOpenClick(saved);
  EXPECT_EQ(D().PointCount(), 2u);
  EXPECT_EQ(ui.Caption, saved);

  // A DXF becomes a new untitled drawing holding what it imported.
  const std::string dxf = dir.File("site.dxf");
  WriteAll(dxf, kDxf);
  session.MIOpenClick(dxf);
  EXPECT_EQ(ui.Caption.rfind("drawing", 0), 0u);
  // The drawing before also had two points, so a count of 2 rules out adding to it, which would
  // give 4; the line count below rules out that nothing happened.
  EXPECT_EQ(D().PointCount(), 2u);
  EXPECT_EQ(D().LineCount(), 1u);
  EXPECT_TRUE(D().LayerNameExists("ROADS"));
  // The imported content has not been saved as a drawing yet, so it counts as modified.
  EXPECT_TRUE(D().DrawingModified);
  EXPECT_TRUE(ui.MemoHas("Imported  3 entities from  " + dxf));
}

// The kind of file is told by its extension in either case, as "job.GSI" and "xy.TXT" show, and
// not by the family chosen on the import page.
TEST_F(Pages, DroppedFilesOpenImportOrAreRefused) {
  AddPoint(1, 1);
  // A GSI file is imported into the drawing in front.
  const std::string gsi = dir.File("job.GSI");
  {
    Drawing job;
    job.AddFirstLayer();
    TCadPoint p = job.NewPoint();
    p.Name = "S1";
    p.X = 1000;
    p.Y = 2000;
    job.AddPoint(p);
    // The test file is produced by the GSI 16 exporter itself, so the import below is a round trip
    // of X = 1000.
    ASSERT_TRUE(session.formats.FindById("gsi16")->Export(job, gsi, ExchangeOptions{}).Written);
  }
  session.DropFile(gsi);
  ASSERT_EQ(D().PointCount(), 2u);
  EXPECT_EQ(D().CadPoints[2].X, 1000.0);
  EXPECT_EQ(ui.LastMemo(), "Imported  1 entities from  " + gsi);
  // A point list takes the page's layout and separator.
  session.importPage.ChooseFamily("TXT");
  session.importPage.ChooseFormat("X Y");
  session.importPage.ChooseSeparator(";");
  const std::string txt = dir.File("xy.TXT");
  WriteAll(txt, "500;600\r\n");
  const std::uint32_t before = D().PointCount();
  session.DropFile(txt);
  ASSERT_EQ(D().PointCount(), before + 1);
  // With slots counting from 1, the newly added point sits at the old count plus one.
  EXPECT_EQ(D().CadPoints[before + 1].X, 500.0);
  // Anything else is refused with the list of what can be dropped.
  session.DropFile(dir.File("photo.jpg"));
  ASSERT_FALSE(ui.Messages.empty());
  EXPECT_NE(ui.Messages.back().find("photo.jpg"), std::string::npos);
  EXPECT_NE(ui.Messages.back().find(".tvd, .csv, .txt, .dxf, .sdr, .fc4, .pnt, .gsi"), std::string::npos);
  // A drawing is opened, with the save question first.
  const std::string saved = dir.File("d.tvd");
  // Written before the flag is set below, so the file holds the same points as the drawing in
  // front.
  ASSERT_TRUE(WriteDrawing(saved, D()).Ok);
  const std::uint32_t points = D().PointCount();
  D().DrawingModified = true;
  // Kept before the drop because the question names the old caption, while afterwards the caption
  // is the path of the opened file.
  const std::string caption = ui.Caption;
  session.DropFile(saved);
  EXPECT_EQ(ui.Questions.back(), "Save|Save Changes to " + caption + " ?");
  EXPECT_EQ(ui.Caption, saved);
  // The same count as before shows that the file replaced the drawing; adding its points would
  // have doubled it.
  EXPECT_EQ(D().PointCount(), points);
}

}  // namespace
}  // namespace tavorin
