/*
 * Checks the table of file formats from the outside: which families and formats it offers in each
 * direction, how a row is found by id, extension or name, and what a whole import or export
 * through a row reports and does to the drawing. The tests take their rows from
 * FormatTable::Standard(), and the page functions receive a row, a drawing, a path and options.
 * The last test feeds one point in each of eight formats straight to the row's own Import
 * function. Files are written to a scratch folder, and each test builds its own drawings and
 * table, so the tests can run in any order.
 */
#include "engine/exchange/format_table.h"

#include <gtest/gtest.h>

#include "exchange/test_files.h"

namespace tavorin {
namespace {

using test::NewDrawing;
using test::ScratchDir;
using test::WriteBytes;

using Strings = std::vector<std::string>;

TEST(FormatTable, ThePagesLists) {
  const FormatTable table = FormatTable::Standard();
  // The vectors are compared element by element, so the order of the families is pinned as well as
  // their names.
  EXPECT_EQ(table.ImportFamilies(), (Strings{"CSV", "TXT", "AUTODESK", "SOKKIA", "TOPCON", "LEICA", "GPX"}));
  // GeoJSON is offered only to a drawing with a coordinate system.
  EXPECT_EQ(table.ExportFamilies(false),
            (Strings{"CSV", "TXT", "SVG", "AUTODESK", "SOKKIA", "TOPCON", "LEICA", "GOOGLE", "IMAGE"}));
  EXPECT_EQ(table.ExportFamilies(true),
            (Strings{"CSV", "TXT", "SVG", "AUTODESK", "SOKKIA", "TOPCON", "LEICA", "GOOGLE", "GEOJSON", "IMAGE"}));
  // CSV has one format for each column layout; only their number is fixed here, while the default
  // and the lookups name single layouts.
  EXPECT_EQ(table.ImportFormats("CSV").size(), 14u);
  EXPECT_EQ(table.DefaultImportFormat("TXT"), "Name X Y Z Code");
  EXPECT_EQ(table.ImportFormats("AUTODESK"), Strings{"DXF (ascii)"});
  EXPECT_EQ(table.ExportFormats("AUTODESK"), Strings{"DXF 12"});
  EXPECT_EQ(table.ImportFormats("TOPCON"), (Strings{"FC 4", "GTS 7"}));
  EXPECT_EQ(table.ExportFormats("TOPCON"), (Strings{"FC 4", "GTS 7", "XML", "LANDXML"}));
  EXPECT_EQ(table.DefaultExportFormat("TOPCON"), "FC 4");
  EXPECT_EQ(table.ImportFormats("LEICA"), (Strings{"GSI 8", "GSI 16"}));
  // The default is stated by the table and need not be the first entry: GSI 16 stands second in
  // the LEICA list, while TOPCON's FC 4 stands first.
  EXPECT_EQ(table.DefaultImportFormat("LEICA"), "GSI 16");
  EXPECT_EQ(table.ExportFormats("GOOGLE"), Strings{"KML 3D POINTS"});
  EXPECT_EQ(table.ExportFormats("IMAGE"), (Strings{"BMP", "PNG", "JPG", "PNM", "XPM", "ICO"}));
  EXPECT_EQ(table.DefaultExportFormat("IMAGE"), "BMP");
}

TEST(FormatTable, FiltersAndExtensions) {
  const FormatTable table = FormatTable::Standard();
  // An empty filter means that the format is not offered in that direction, as for svg on import
  // and gpx on export.
  const struct {
    const char* id;
    const char* importFilter;
    const char* exportFilter;
    const char* extension;
  } rows[] = {
      {"csv", "CSV file|*.csv", "CSV file|*.csv", ".csv"},
      {"txt", "TEXT file|*.txt", "TEXT file|*.txt", ".txt"},
      {"dxf", "AUTODESK DXF (ascii)|*.dxf", "AUTODESK DXF 12|*.dxf", ".dxf"},
      {"svg", "", "Scalable Vector Graphics|*.svg", ".svg"},
      {"sdr", "SOKKIA SDR 33|*.sdr", "SOKKIA SDR 33|*.sdr", ".sdr"},
      {"fc4", "TOPCON FC 4|*.fc4", "TOPCON FC 4|*.fc4", ".fc4"},
      {"gts7", "TOPCON GTS 7|*.pnt", "TOPCON GTS 7|*.pnt", ".pnt"},
      {"xml", "", "TOPCON XML|*.xml", ".xml"},
      {"landxml", "", "TOPCON LANDXML|*.xml", ".xml"},
      {"gsi8", "LEICA GSI 8|*.gsi", "LEICA GSI 8|*.gsi", ".gsi"},
      {"gsi16", "LEICA GSI 16|*.gsi", "LEICA GSI 16|*.gsi", ".gsi"},
      {"kml", "", "GOOGLE KML 3D POINTS|*.kml", ".kml"},
      {"geojson", "", "GeoJSON|*.geojson", ".geojson"},
      {"gpx", "GPS exchange GPX|*.gpx", "", ".gpx"},
      {"bmp", "", "IMAGE BMP|*.bmp", ".bmp"},
      {"xpm", "", "IMAGE Pixmap|*.xpm", ".xpm"},
      {"ico", "", "IMAGE ICON|*.ico", ".ico"},
  };
  for (const auto& r : rows) {
    const FormatRow* row = table.FindById(r.id);
    ASSERT_NE(row, nullptr) << r.id;
    EXPECT_EQ(row->ImportFilter, r.importFilter) << r.id;
    EXPECT_EQ(row->ExportFilter, r.exportFilter) << r.id;
    EXPECT_EQ(row->Extension, r.extension) << r.id;
    // A row must have an import function exactly when it has an import filter: gpx has both, kml
    // has neither. A filter without a function would offer a format that cannot be read.
    EXPECT_EQ(row->Import != nullptr, *r.importFilter != '\0') << r.id;
  }
  // The case of the extension is ignored. Two rows share .gsi, and the lookup settles on gsi16,
  // which is also LEICA's default import format.
  EXPECT_EQ(table.FindByExtension(".GSI", true)->Id, "gsi16");
  EXPECT_EQ(table.FindByExtension(".xml", false)->Id, "xml");
  // The same extension can succeed for export and fail for import, because xml and landxml are
  // written but not read.
  EXPECT_EQ(table.FindByExtension(".xml", true), nullptr);
  EXPECT_EQ(table.FindByExtension(".pnt", true)->Id, "gts7");
  EXPECT_EQ(table.FindImport("LEICA", "GSI 8")->Id, "gsi8");
  EXPECT_EQ(table.FindExport("TOPCON", "LANDXML")->Id, "landxml");
  // A CSV format name is a column layout, so the lookup must lead from "Y X" back to the single
  // csv row.
  EXPECT_EQ(table.FindImport("CSV", "Y X")->Id, "csv");
  EXPECT_EQ(table.FindImport("SVG", "SVG"), nullptr);
}

TEST(FormatTable, ThePagesTexts) {
  // The doubled blanks and the comma without a blank are part of the expected texts.
  EXPECT_EQ(ImportedMessage(3, "a.csv"), "Imported  3 entities from  a.csv");
  EXPECT_EQ(NothingImportedMessage("a.csv"), "No entities imported,Check the data in  a.csv");
  EXPECT_EQ(ExportedMessage(12, "b.dxf"), "Exported  12 entities to  b.dxf");
  EXPECT_EQ(kNothingExportedMessage, "No entities exported");
  EXPECT_EQ(ImportDialogTitle("GSI 16"), "Import GSI 16 Format");
  EXPECT_EQ(ExportDialogTitle("Name X Y Z Code"), "Export Name X Y Z Code Format");
  EXPECT_EQ(ReplaceQuestion("b.dxf"), "b.dxf  already exists,Do you want to replace it ?");
}

TEST(FormatTable, TheImportPageSequence) {
  ScratchDir dir;
  const FormatTable table = FormatTable::Standard();
  Drawing d = NewDrawing();
  // This point is selected and shares code A with the file, so it shows two things at once: that
  // the import deselects older entities, and that it leaves them out of the polygons it builds
  // from codes.
  TCadPoint before = d.NewPoint();
  before.Selected = 1;
  before.Code = "A";
  d.AddPoint(before);
  WriteBytes(dir.File("in.csv"), "P1,1,2,3,A\nP2,4,5,6,A\nP3,7,8,9,B\n");
  ExchangeOptions options;
  options.Separator = ',';
  options.PolygonsFromCodes = true;
  const ImportReport report = ImportForPage(d, *table.FindById("csv"), dir.File("in.csv"), options);
  // The three points are counted, but not the polygon made from them.
  EXPECT_EQ(report.Count, 3u);
  EXPECT_EQ(report.Messages, Strings{"Imported  3 entities from  " + dir.File("in.csv")});
  EXPECT_TRUE(d.DrawingModified);
  EXPECT_EQ(d.CadPoints[1].Selected, 0);  // the import deselected what was there
  ASSERT_EQ(d.PolygonCount(), 1u);         // only the imported points of code A
  // P1 and P2 share code A and give two vertices. The older point of code A would have made it
  // three, and P3 is alone with code B, so it gives no polygon.
  EXPECT_EQ(d.CadPolygons[1].VertexCount, 2u);

  Drawing empty = NewDrawing();
  WriteBytes(dir.File("bad.csv"), "nothing to read\n");
  const ImportReport none = ImportForPage(empty, *table.FindById("csv"), dir.File("bad.csv"), options);
  EXPECT_EQ(none.Messages, Strings{"No entities imported,Check the data in  " + dir.File("bad.csv")});
  // An import that creates nothing must not mark the drawing as changed.
  EXPECT_FALSE(empty.DrawingModified);
}

TEST(FormatTable, TheExportPageSequenceAndTheImageHook) {
  ScratchDir dir;
  FormatTable table = FormatTable::Standard();
  Drawing d = NewDrawing();
  d.AddPoint(d.NewPoint());
  const PageExport kml = ExportForPage(d, *table.FindById("kml"), dir.File("p.kml"), {});
  EXPECT_EQ(kml.Message, "Exported  1 entities to  " + dir.File("p.kml"));
  ExchangeOptions selected;
  selected.SelectedOnly = true;
  // The only point is not selected, so the export finds nothing and the message for a count of
  // zero appears.
  EXPECT_EQ(ExportForPage(d, *table.FindById("kml"), dir.File("p.kml"), selected).Message, "No entities exported");
  const PageExport unwritable = ExportForPage(d, *table.FindById("dxf"), dir.File("no/such/dir/p.dxf"), {});
  EXPECT_FALSE(unwritable.Report.Written);
  EXPECT_NE(unwritable.Message.find(dir.File("no/such/dir/p.dxf")), std::string::npos) << unwritable.Message;

  // Image rows start without an exporter; SetExporter supplies it later, which is why this table
  // is not const.
  EXPECT_FALSE(table.FindById("png")->Export);
  EXPECT_TRUE(table.SetExporter("png", [](Drawing& drawing, const std::string&, const ExchangeOptions&) {
    ExportReport r;
    r.Written = true;
    r.Count = drawing.CountNotDeleted().Total();
    return r;
  }));
  EXPECT_EQ(ExportForPage(d, *table.FindById("png"), dir.File("p.png"), {}).Message,
            "Exported  1 entities to  " + dir.File("p.png"));
}


TEST(FormatTable, EveryReaderIgnoresAByteOrderMark) {
  ScratchDir dir;
  const FormatTable table = FormatTable::Standard();
  // Each text describes a single point with X = 12.5, written the way its format does it: in gsi8
  // the word 81 holds 00012500, which is read as thousandths.
  const struct {
    const char* id;
    std::string text;
  } files[] = {
      {"csv", "12.5 3 4 P1\r\n"},
      {"txt", "12.5 3 4 P1\r\n"},
      {"dxf", "0\nSECTION\n2\nENTITIES\n0\nPOINT\n10\n12.5\n20\n3\n0\nEOF\n"},
      {"sdr", "08KI              P1            12.5             3.0             4.0\r\n"},
      {"fc4", "12.5\r\n12.5\r\n3\r\n4\r\nC\r\n"},
      {"gts7", "12.5,12.5,3,4,C\r\n"},
      {"gsi8", "110001+00000001 81..00+00012500 82..00+00003000\r\n"},
      {"gsi16", "*110001+0000000000000001 81..00+0000000000012500 82..00+0000000000003000\r\n"},
  };
  ExchangeOptions options;
  // The csv and txt texts begin with X under this layout, so a mark left in front would spoil the
  // very number that is checked.
  options.Layout = "X Y Z Code";
  for (const auto& f : files) {
    const FormatRow* row = table.FindById(f.id);
    ASSERT_NE(row, nullptr) << f.id;
    WriteBytes(dir.File("bom.in"), "\xEF\xBB\xBF" + f.text);
    Drawing d = NewDrawing();
    const ImportReport report = row->Import(d, dir.File("bom.in"), options);
    ASSERT_EQ(report.Count, 1u) << f.id;
    EXPECT_EQ(d.CadPoints[1].X, 12.5) << f.id;
    // In fc4 the first line is the name, so a leftover mark would damage the name and leave X
    // intact. The string_view makes this a comparison of text and not of pointers.
    if (std::string_view(f.id) == "fc4") {
      EXPECT_EQ(d.CadPoints[1].Name, "12.5");
    }
  }
}

}  // namespace
}  // namespace tavorin
