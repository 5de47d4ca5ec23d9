/*
 * Checks DXF import and export by writing small files into a scratch directory and looking at the
 * entities or lines that result. Import tests build their input from group pairs with Dxf(), pass
 * it through the fixture's Read() and inspect the drawing and the report. Export tests fill a
 * drawing, compare the written lines or counts, and one of them reads the file back to show what
 * the format keeps and what it loses. Colours are the link between both directions, as DXF stores
 * a palette index where the drawing holds a full colour.
 */
#include "engine/exchange/dxf/dxf.h"

#include <gtest/gtest.h>

#include "engine/model/numbers.h"
#include "engine/model/palette.h"
#include "exchange/test_files.h"

namespace tavorin {
namespace {

using test::CrLfLines;
using test::NewDrawing;
using test::ReadBytes;
using test::ScratchDir;
using test::WriteBytes;

// Red sits in the lowest byte: Rgb(255, 0, 0) is 255 and Rgb(0, 0, 255) is 16711680.
constexpr Color Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// A DXF text from its group pairs, codes padded to three characters as most writers do.
std::string Dxf(std::initializer_list<std::pair<int, std::string>> pairs, const char* eol = "\r\n") {
  std::string out;
  for (const auto& [code, value] : pairs) {
    std::string c = std::to_string(code);
    // Code 0 becomes "  0" and 62 becomes " 62". The size test is needed because size() is
    // unsigned, and 3 minus a longer length would wrap round to a huge count.
    out += std::string(c.size() < 3 ? 3 - c.size() : 0, ' ') + c + eol + value + eol;
  }
  return out;
}

// Each test gets its own directory and drawing, but several Read() calls within one test add to
// the same drawing. Entity indexes then go on counting, while each report covers its own call.
class DxfImport : public ::testing::Test {
 protected:
  ImportReport Read(const std::string& text) {
    WriteBytes(dir_.File("in.dxf"), text);
    return ImportDxf(drawing_, dir_.File("in.dxf"));
  }
  std::string LayerOf(std::int32_t id) const { return drawing_.LayerNameOf(id); }
  ScratchDir dir_;
  Drawing drawing_ = NewDrawing();
};

TEST_F(DxfImport, PointStyleComesFromTheHeader) {
  struct Case {
    std::string header;
    int symbol;
    double size;
  };
  // PDMODE adds a frame to a base figure: 34 is 32 for a circle plus 2 for a cross, and 66 is 64
  // for a box plus 2. A mode without a matching symbol, such as 5, falls back to the default, as
  // do sizes that are zero or negative. Variable names are matched in either case, and padded
  // values are accepted.
  const Case cases[] = {
      {"", SymbolDiaCross, 0.1},
      {Dxf({{9, "$PDMODE"}, {70, "34"}, {9, "$PDSIZE"}, {40, "0.5"}}), SymbolCircleCross, 0.5},
      {Dxf({{9, "$PDMODE"}, {70, "5"}}), SymbolDiaCross, 0.1},
      {Dxf({{9, "$pdmode"}, {70, "  66"}}), SymbolBoxCross, 0.1},
      {Dxf({{9, "$PDMODE"}, {70, "0"}, {9, "$PDSIZE"}, {40, "-3"}}), SymbolDot, 0.1},
      {Dxf({{9, "$PDSIZE"}, {40, "0.0"}}), SymbolDiaCross, 0.1},
  };
  for (const auto& c : cases) {
    // A fresh drawing for each case, so that the point is always number 1 and no earlier header
    // can influence it.
    Drawing d = NewDrawing();
    WriteBytes(dir_.File("h.dxf"), Dxf({{0, "SECTION"}, {2, "HEADER"}}) + c.header +
                                       Dxf({{0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}, {0, "POINT"}, {8, "0"},
                                            {10, "1"}, {20, "2"}, {30, "3"}, {0, "ENDSEC"}, {0, "EOF"}}));
    ASSERT_EQ(ImportDxf(d, dir_.File("h.dxf")).Count, 1u) << c.header;
    EXPECT_EQ(d.CadPoints[1].Symbol, c.symbol) << c.header;
    EXPECT_EQ(d.CadPoints[1].Size, c.size) << c.header;
  }
}

TEST_F(DxfImport, EntitiesOnTheirLayersWithTheirColoursSelected) {
  const auto report = Read(Dxf({{0, "SECTION"},  {2, "ENTITIES"}, {0, "POINT"},   {8, "TOPO"},   {62, "1"},
                                {39, "0.25"},    {10, "1.5"},    {20, "2.5"},    {30, "3.5"},    {0, "LINE"},
                                {8, "TOPO"},     {62, "214"},    {10, "0"},      {20, "0"},      {11, "10"},
                                {21, "-1e1"},    {31, "2E-1"},   {0, "CIRCLE"},  {8, ""},        {62, "256"},
                                {10, "5"},       {20, "6"},      {40, "2"},      {0, "TEXT"},    {8, "NOTES"},
                                {62, "-3"},      {10, "7"},      {20, "8"},      {30, "9"},      {40, "1.5"},
                                {50, "30"},      {1, "  Hello  "}, {0, "ENDSEC"}, {0, "EOF"}}));
  EXPECT_EQ(report.Count, 4u);
  // TOPO and NOTES are new. The circle's empty layer name creates nothing and puts it on the
  // current layer, as checked below.
  EXPECT_EQ(report.LayersCreated, 2u);
  EXPECT_TRUE(report.Messages.empty());
  ASSERT_EQ(drawing_.LayerCount(), 3u);
  EXPECT_EQ(drawing_.CadLayers[2].Name, "TOPO");
  EXPECT_EQ(drawing_.CadLayers[2].Description, "");
  EXPECT_EQ(drawing_.CadLayers[2].Visible, 1);
  EXPECT_EQ(drawing_.CadLayers[3].Name, "NOTES");

  const TCadPoint& p = drawing_.CadPoints[1];
  EXPECT_EQ(LayerOf(p.LayerId), "TOPO");
  EXPECT_EQ(p.PenColor, Rgb(255, 0, 0));
  EXPECT_EQ(p.Thickness, 0.25);
  EXPECT_EQ(p.X, 1.5);
  EXPECT_EQ(p.Z, 3.5);
  EXPECT_EQ(p.Nature, NatureCad);
  EXPECT_EQ(p.Selected, 1);
  const TCadLine& l = drawing_.CadLines[1];
  // Index 214 of the DXF palette; the export test below turns the same colour back into 214.
  EXPECT_EQ(l.PenColor, Rgb(153, 0, 253));
  // Numbers may have exponents in either case: "-1e1" is -10 and "2E-1" is 0.2.
  EXPECT_EQ(l.Y2, -10);
  EXPECT_EQ(l.Z2, 0.2);
  EXPECT_EQ(l.Selected, 1);
  const TCadCircle& c = drawing_.CadCircles[1];
  EXPECT_EQ(c.LayerId, drawing_.CurrentLayerId());
  // Index 256 means "as the layer" in DXF and is read as white. The text's negative index, which
  // marks a layer that is off, gives white too.
  EXPECT_EQ(c.PenColor, kWhite);
  EXPECT_EQ(c.Radius, 2);
  const TCadText& t = drawing_.CadTexts[1];
  EXPECT_EQ(LayerOf(t.LayerId), "NOTES");
  EXPECT_EQ(t.PenColor, kWhite);
  // Blanks at both ends of the text are removed.
  EXPECT_EQ(t.Text, "Hello");
  EXPECT_EQ(t.Size, 1.5);
  EXPECT_EQ(t.Angle, 30);
  EXPECT_EQ(t.Z, 9);
  EXPECT_EQ(t.FontName, "Arial");
}

TEST_F(DxfImport, ALayerMetTwiceIsCreatedOnceAndLiveLayersAreReused) {
  drawing_.AddLayer("EXISTING", "mine");
  Read(Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "POINT"}, {8, "A"}, {0, "POINT"}, {8, "A"}, {0, "POINT"},
            {8, "EXISTING"}, {0, "POINT"}, {8, "a"}, {0, "EOF"}}));
  EXPECT_EQ(drawing_.PointCount(), 4u);
  // The starting layer, EXISTING, "A" and "a". Layer names are case sensitive, so the last two
  // stay apart, while the second point on "A" reuses the first one's layer.
  ASSERT_EQ(drawing_.LayerCount(), 4u);
  EXPECT_EQ(drawing_.CadLayers[3].Name, "A");
  EXPECT_EQ(drawing_.CadLayers[4].Name, "a");
  EXPECT_EQ(LayerOf(drawing_.CadPoints[3].LayerId), "EXISTING");
}

TEST_F(DxfImport, PolylinesAndTheirClosedFlag) {
  // The vertices carry a layer and a colour of their own, which have to be ignored: the polygon
  // takes both from its POLYLINE record.
  const auto vertex = [](const char* x, const char* y, const char* z) {
    return Dxf({{0, "VERTEX"}, {8, "ELSEWHERE"}, {62, "3"}, {10, x}, {20, y}, {30, z}, {70, "32"}});
  };
  // Group 70 is a set of bits, and bit 1 means closed: 9 is 8 + 1 and 129 is 128 + 1, both closed,
  // while 8 and 0 are open. Bit 64 marks a mesh, which is skipped with its vertices.
  const std::string text =
      Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "POLYLINE"}, {8, "P"}, {62, "5"}, {66, "1"}, {70, "9"}}) +
      vertex("0", "0", "1") + vertex("1", "0", "2") + vertex("1", "1", "3") + Dxf({{0, "SEQEND"}, {8, "P"}}) +
      Dxf({{0, "POLYLINE"}, {8, "P"}, {70, "8"}}) + vertex("5", "5", "0") + vertex("6", "6", "0") +
      Dxf({{0, "SEQEND"}}) +
      // A mesh is no polyline.
      Dxf({{0, "POLYLINE"}, {8, "P"}, {70, "64"}}) + vertex("5", "5", "0") + vertex("6", "6", "0") +
      Dxf({{0, "SEQEND"}}) +
      Dxf({{0, "LWPOLYLINE"}, {8, "L"}, {90, "3"}, {70, "129"}, {10, "1"}, {20, "2"}, {10, "3"}, {20, "4"},
           {10, "5"}, {20, "6"}}) +
      Dxf({{0, "LWPOLYLINE"}, {8, "L"}, {90, "2"}, {70, "0"}, {10, "1"}, {20, "2"}, {10, "3"}, {20, "4"}}) +
      // Fewer vertices than declared: incomplete, dropped.
      Dxf({{0, "LWPOLYLINE"}, {8, "L"}, {90, "4"}, {10, "1"}, {20, "2"}, {10, "3"}, {20, "4"}}) +
      // A polyline without SEQEND is cut off by the next entity and dropped.
      Dxf({{0, "POLYLINE"}, {70, "1"}}) + vertex("9", "9", "9") + vertex("8", "8", "8") +
      Dxf({{0, "POINT"}, {10, "1"}, {20, "1"}, {0, "ENDSEC"}, {0, "EOF"}});
  const auto report = Read(text);
  // Two polylines, two lightweight polylines and the point. The point also shows that a polyline
  // cut off by it does not swallow the entity that follows.
  EXPECT_EQ(report.Count, 5u);
  ASSERT_EQ(drawing_.PolygonCount(), 4u);
  // Not even an empty layer may be created for the ignored vertex layer.
  EXPECT_EQ(drawing_.LayerNameCount("ELSEWHERE"), 0u);
  const TCadPolygon& closed = drawing_.CadPolygons[1];
  EXPECT_EQ(closed.Closed, 1);
  EXPECT_EQ(LayerOf(closed.LayerId), "P");
  EXPECT_EQ(closed.PenColor, Rgb(0, 0, 255));
  // The closing edge is carried by the flag alone: three vertices in the file stay three, with no
  // repeated first one.
  EXPECT_EQ(closed.VertexX, (std::vector<double>{0, 1, 1}));
  EXPECT_EQ(closed.VertexZ, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(closed.Selected, 1);
  EXPECT_EQ(drawing_.CadPolygons[2].Closed, 0);
  const TCadPolygon& lw = drawing_.CadPolygons[3];
  EXPECT_EQ(lw.Closed, 1);
  EXPECT_EQ(LayerOf(lw.LayerId), "L");
  EXPECT_EQ(lw.VertexY, (std::vector<double>{2, 4, 6}));
  // These records give no height, so each vertex gets 0.
  EXPECT_EQ(lw.VertexZ, (std::vector<double>{0, 0, 0}));
  EXPECT_EQ(drawing_.CadPolygons[4].Closed, 0);
  EXPECT_EQ(drawing_.PointCount(), 1u);
}

TEST_F(DxfImport, SolidCornersAreCrossedAndFacesAreNot) {
  // An unusual default, so that a face filled from the default can be told from one that took the
  // entity's colour.
  drawing_.DefaultFillColor = Rgb(1, 2, 3);
  // The corners run (0,0), (1,0), (0,1), (1,1), and the height of 7 marks the fourth, so that the
  // order can be followed in the result.
  const auto corners = [](const char* type) {
    return Dxf({{0, type}, {62, "1"}, {10, "0"}, {20, "0"}, {30, "0"}, {11, "1"}, {21, "0"}, {31, "0"}, {12, "0"},
                {22, "1"}, {32, "0"}, {13, "1"}, {23, "1"}, {33, "7"}});
  };
  Read(Dxf({{0, "SECTION"}, {2, "ENTITIES"}}) + corners("SOLID") + corners("3DFACE") +
       Dxf({{0, "SOLID"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {0, "EOF"}}));
  // The last SOLID has just two corners and is dropped.
  ASSERT_EQ(drawing_.PolygonCount(), 2u);
  const TCadPolygon& solid = drawing_.CadPolygons[1];
  EXPECT_EQ(solid.Closed, 1);
  EXPECT_EQ(solid.Filling, FillSolid);
  EXPECT_EQ(solid.FillColor, Rgb(255, 0, 0));
  // DXF stores the corners of a SOLID in a zigzag. Exchanging the third and fourth makes a square
  // instead of two crossing triangles, and the 7 moves to third place with its corner.
  EXPECT_EQ(solid.VertexX, (std::vector<double>{0, 1, 1, 0}));
  EXPECT_EQ(solid.VertexY, (std::vector<double>{0, 0, 1, 1}));
  EXPECT_EQ(solid.VertexZ, (std::vector<double>{0, 0, 7, 0}));
  const TCadPolygon& face = drawing_.CadPolygons[2];
  EXPECT_EQ(face.Filling, FillClear);
  EXPECT_EQ(face.FillColor, Rgb(1, 2, 3));
  // A 3DFACE already lists its corners around the edge, so the same input stays in file order.
  EXPECT_EQ(face.VertexX, (std::vector<double>{0, 1, 0, 1}));
  EXPECT_EQ(face.VertexZ, (std::vector<double>{0, 0, 0, 7}));
}

TEST_F(DxfImport, WhatIsNotImported) {
  // The line is inside a block, not in ENTITIES; ARC and INSERT are not supported; the TEXT has no
  // string. Entity names count in capitals or in small letters, so "point" is read but the mixed
  // "Point" is not.
  const auto report = Read(Dxf({{0, "SECTION"}, {2, "BLOCKS"}, {0, "BLOCK"}, {0, "LINE"}, {10, "1"}, {0, "ENDBLK"},
                                {0, "ENDSEC"}, {0, "SECTION"}, {2, "ENTITIES"}, {0, "ARC"}, {8, "ARCS"}, {10, "1"},
                                {40, "1"}, {0, "TEXT"}, {10, "1"}, {20, "1"}, {0, "Point"}, {10, "1"},
                                {0, "point"}, {10, "4"}, {20, "5"}, {0, "INSERT"}, {0, "ENDSEC"}, {0, "EOF"}}));
  EXPECT_EQ(report.Count, 1u);
  EXPECT_EQ(drawing_.LineCount(), 0u);
  EXPECT_EQ(drawing_.TextCount(), 0u);
  // The layer of the skipped ARC is not created either.
  EXPECT_EQ(drawing_.LayerCount(), 1u);
  ASSERT_EQ(drawing_.PointCount(), 1u);
  EXPECT_EQ(drawing_.CadPoints[1].X, 4);
}

TEST_F(DxfImport, PaddedCodesTabsAndJunkAfterTheEnd) {
  const auto report = Read(
      "  0\n SECTION\n  2\nENTITIES\n0\nLINE\n 10\n\t1.0\n20\n  2.5e+00  \n 11\n-4.22994972382185e-014\n"
      "  0\nCIRCLE\n10\n1\n20\n1\n40\n1\n  0\nENDSEC\n  0\nEOF\njunk\nmore junk\n0\nPOINT\n");
  // The line and the circle. Reading ends at EOF, so neither the junk, which is no valid group
  // pair, nor the POINT behind it has any effect.
  EXPECT_EQ(report.Count, 2u);
  EXPECT_TRUE(report.Messages.empty());
  ASSERT_EQ(drawing_.LineCount(), 1u);
  EXPECT_EQ(drawing_.CadLines[1].X1, 1.0);
  EXPECT_EQ(drawing_.CadLines[1].Y1, 2.5);
  // A tiny value with a three-digit exponent is read as a number near zero and not refused.
  EXPECT_NEAR(drawing_.CadLines[1].X2, 0, 1e-12);
  EXPECT_EQ(drawing_.PointCount(), 0u);
}

TEST_F(DxfImport, ARecordCutOffByTheEndOfTheFileIsDropped) {
  const auto report = Read(Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "POINT"}, {10, "1"}, {20, "1"}, {0, "LINE"},
                                {10, "1"}, {20, "1"}, {11, "2"}}));
  // An entity is complete once the next record begins. LINE ends the point this way, but nothing
  // follows the line, so it is not added although its coordinates are there.
  EXPECT_EQ(report.Count, 1u);
  EXPECT_EQ(drawing_.LineCount(), 0u);
}

TEST_F(DxfImport, ABadNumberStopsTheImportKeepingWhatCameBefore) {
  const auto report = Read(Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "POINT"}, {10, "1"}, {0, "POINT"},
                                {10, "1,5"}, {0, "POINT"}, {10, "3"}, {0, "EOF"}}));
  // The first point stays, the one with a decimal comma is dropped, and the third, though valid,
  // is no longer reached.
  EXPECT_EQ(report.Count, 1u);
  ASSERT_EQ(report.Messages.size(), 1u);
  EXPECT_EQ(report.Messages[0], "Can not open the file " + dir_.File("in.dxf"));
  const auto colour = Read(Dxf({{0, "SECTION"}, {2, "ENTITIES"}, {0, "LINE"}, {62, "red"}, {0, "EOF"}}));
  // The same drawing still holds the point of the first import, but the report counts its own file
  // alone. A colour that is no number stops the import like a bad coordinate.
  EXPECT_EQ(colour.Count, 0u);
  EXPECT_EQ(colour.Messages.size(), 1u);
}

TEST_F(DxfImport, UnreadableFile) {
  const auto report = ImportDxf(drawing_, dir_.File("none.dxf"));
  // Opened tells a file that could not be read at all from one that was read without yielding
  // anything.
  EXPECT_FALSE(report.Opened);
  EXPECT_EQ(report.Messages, std::vector<std::string>{"Can not open the file " + dir_.File("none.dxf")});
}

class DxfExport : public ::testing::Test {
 protected:
  ScratchDir dir_;
  Drawing drawing_ = NewDrawing();
};

TEST_F(DxfExport, TheWholeFileOfASmallDrawing) {
  // AddLayer returns a position in CadLayers, while entities refer to a layer by its Id, so the
  // position is always translated before it is stored in LayerId. The layer without a name is
  // written as "0", the standard layer of DXF.
  const std::uint32_t noName = drawing_.AddLayer("", "");
  const std::uint32_t roads = drawing_.AddLayer("ROADS", "");
  TCadPoint p = drawing_.NewPoint();
  p.LayerId = drawing_.CadLayers[noName].Id;
  p.X = 1;
  p.Y = 2;
  p.Z = 3;
  p.PenColor = Rgb(153, 0, 253);
  drawing_.AddPoint(p);
  TCadLine l = drawing_.NewLine();
  l.LayerId = drawing_.CadLayers[roads].Id;
  l.X1 = -5;
  l.Y1 = 0;
  l.X2 = 10;
  l.Y2 = 20;
  // A colour that is not in the palette, to bring out the index written for it, which is 255 in
  // the expected lines.
  l.PenColor = Rgb(10, 20, 30);
  l.Thickness = 0.5;
  drawing_.AddLine(l);
  // Four vertices and the closed flag. The export writes the first vertex again as a fifth,
  // besides setting bit 1 of group 70.
  TCadPolygon square = drawing_.NewPolygon();
  square.Closed = 1;
  square.AddVertex(0, 0, 0);
  square.AddVertex(1, 0, 0);
  square.AddVertex(1, 1, 0);
  square.AddVertex(0, 1, 0);
  drawing_.AddPolygon(square);
  TCadCircle c = drawing_.NewCircle();
  c.X = 4;
  c.Y = 4;
  c.Radius = 2;
  c.PenColor = Rgb(255, 0, 0);
  drawing_.AddCircle(c);
  TCadText t = drawing_.NewText();
  t.X = 3;
  t.Y = 30;
  // The expected TEXT record has no group 30, so this height is lost on export.
  t.Z = 9;
  t.Angle = 45;
  t.Size = 12;
  t.FixedSize = 1;
  t.Text = "Hi";
  drawing_.AddText(t);
  // The far position would push $EXTMAX to 1000 if hidden entities were counted in the extents. It
  // has to be missing there, in the entities and in the count of 5.
  TCadPoint hidden = drawing_.NewPoint();
  hidden.X = 1000;
  hidden.Visible = 0;
  drawing_.AddPoint(hidden);

  // The second argument restricts the export to selected entities; false takes them all, as far as
  // they are visible.
  const auto report = ExportDxf(drawing_, false, dir_.File("out.dxf"));
  EXPECT_TRUE(report.Written);
  EXPECT_EQ(report.Count, 5u);
  const auto lines = CrLfLines(ReadBytes(dir_.File("out.dxf")));
  const std::string z = "0.0000000000";
  // Entities are grouped by type, from points to texts, and group 5 numbers them 1 to 5 throughout
  // the file. The extents combine several entities: X runs from -5 to 10 because of the line, and
  // the highest Y of 30 is the text's. A change in order, padding or number of decimals breaks
  // this comparison.
  const std::vector<std::string> expected = {
      "0", "SECTION", "2", "HEADER", "9", "$ACADVER", "1", "AC1009",
      "9", "$EXTMAX", "10", "10.0000000000", "20", "30.0000000000", "30", "0",
      "9", "$EXTMIN", "10", "-5.0000000000", "20", "0.0000000000", "30", "0",
      "9", "$MEASUREMENT", "70", "1", "9", "$PDMODE", "70", "3", "9", "$PDSIZE", "40", "0.1",
      "9", "$PLINEGEN", "70", "1", "9", "$PLINEWID", "40", "0.0", "0", "ENDSEC",
      "0", "SECTION", "2", "ENTITIES",
      "0", "POINT", "5", "1", "8", "0", "39", "0.0001000000", "62", "214",
      "10", "1.0000000000", "20", "2.0000000000", "30", "3.0000000000",
      "0", "LINE", "5", "2", "8", "ROADS", "39", "0.5000000000", "62", "255",
      "10", "-5.0000000000", "20", z, "30", z, "11", "10.0000000000", "21", "20.0000000000", "31", z,
      "0", "POLYLINE", "5", "3", "8", "layer 0", "39", "0.0001000000", "66", "1", "62", "7",
      "10", z, "20", z, "30", z, "70", "1",
      "0", "VERTEX", "8", "layer 0", "10", z, "20", z, "30", z,
      "0", "VERTEX", "8", "layer 0", "10", "1.0000000000", "20", z, "30", z,
      "0", "VERTEX", "8", "layer 0", "10", "1.0000000000", "20", "1.0000000000", "30", z,
      "0", "VERTEX", "8", "layer 0", "10", z, "20", "1.0000000000", "30", z,
      "0", "VERTEX", "8", "layer 0", "10", z, "20", z, "30", z,
      "0", "SEQEND",
      "0", "CIRCLE", "5", "4", "8", "layer 0", "39", "0.0001000000", "62", "1",
      "10", "4.0000000000", "20", "4.0000000000", "30", z, "40", "2.0000000000",
      "0", "TEXT", "5", "5", "8", "layer 0", "62", "7", "50", "45.0000000000",
      "10", "3.0000000000", "20", "30.0000000000", "40", "12.0000000000", "1", "Hi",
      "0", "ENDSEC", "0", "EOF"};
  EXPECT_EQ(lines, expected);
}

TEST_F(DxfExport, AnEmptyDrawingIsACompleteFile) {
  const auto report = ExportDxf(drawing_, false, dir_.File("out.dxf"));
  EXPECT_TRUE(report.Written);
  EXPECT_EQ(report.Count, 0u);
  const auto lines = CrLfLines(ReadBytes(dir_.File("out.dxf")));
  // Two lines for each of 27 groups: 23 in the header section, 2 that open ENTITIES and 2 that end
  // the file.
  ASSERT_EQ(lines.size(), 54u);
  // The X of $EXTMAX. With nothing to measure the extents are written as zero, not as the start
  // values of a search for minimum and maximum.
  EXPECT_EQ(lines[11], "0.0000000000");
  EXPECT_EQ(std::vector<std::string>(lines.end() - 6, lines.end()),
            (std::vector<std::string>{"2", "ENTITIES", "0", "ENDSEC", "0", "EOF"}));
}

TEST_F(DxfExport, ReadBackKeepsWhatTheFormatCarries) {
  const std::uint32_t walls = drawing_.AddLayer("WALLS", "");
  const std::int32_t wallsId = drawing_.CadLayers[walls].Id;
  TCadPoint p = drawing_.NewPoint();
  p.X = 1.25;
  p.Y = 2.5;
  p.Z = 3.75;
  // Symbol and size differ from the header's fixed values on purpose. The file has one point style
  // for the whole drawing, so both come back as the defaults, a diagonal cross of 0.1.
  p.Symbol = SymbolStar;
  p.Size = 5;
  // Colours taken from the palette come back unchanged, since their index is exact. Others would
  // be replaced by a palette colour.
  p.PenColor = ColorFromIndex(30);
  drawing_.AddPoint(p);
  TCadLine l = drawing_.NewLine();
  l.LayerId = wallsId;
  l.X1 = 1;
  l.Y2 = 9;
  l.Thickness = 0.02;
  drawing_.AddLine(l);
  TCadPolygon open = drawing_.NewPolygon();
  open.LayerId = wallsId;
  open.AddVertex(0, 0, 1);
  open.AddVertex(5, 5, 2);
  drawing_.AddPolygon(open);
  TCadPolygon closed = drawing_.NewPolygon();
  closed.Closed = 1;
  closed.AddVertex(0, 0, 0);
  closed.AddVertex(4, 0, 0);
  closed.AddVertex(4, 3, 0);
  drawing_.AddPolygon(closed);
  TCadCircle c = drawing_.NewCircle();
  c.Radius = 7;
  c.PenColor = ColorFromIndex(214);
  drawing_.AddCircle(c);
  TCadText t = drawing_.NewText();
  t.Text = "Label";
  t.Z = 5;
  t.Angle = 90;
  t.Size = 2.5;
  drawing_.AddText(t);

  ASSERT_EQ(ExportDxf(drawing_, false, dir_.File("out.dxf")).Count, 6u);
  Drawing back = NewDrawing();
  const auto report = ImportDxf(back, dir_.File("out.dxf"));
  ASSERT_EQ(report.Count, 6u);
  // From here the results fall into two groups: values the format carries, which have to be equal,
  // and those it does not, such as the point's style and the text's height, which come back as
  // defaults.
  EXPECT_EQ(back.CadPoints[1].Symbol, SymbolDiaCross);
  EXPECT_EQ(back.CadPoints[1].Size, 0.1);
  EXPECT_EQ(back.CadPoints[1].PenColor, ColorFromIndex(30));
  EXPECT_EQ(back.CadPoints[1].Z, 3.75);
  EXPECT_EQ(back.LayerNameOf(back.CadPoints[1].LayerId), "layer 0");
  EXPECT_EQ(back.LayerNameOf(back.CadLines[1].LayerId), "WALLS");
  EXPECT_EQ(back.CadLines[1].Thickness, 0.02);
  EXPECT_EQ(back.CadLines[1].Y2, 9);
  EXPECT_EQ(back.CadPolygons[1].Closed, 0);
  EXPECT_EQ(back.CadPolygons[1].VertexZ, (std::vector<double>{1, 2}));
  EXPECT_EQ(back.LayerNameOf(back.CadPolygons[1].LayerId), "WALLS");
  EXPECT_EQ(back.CadPolygons[2].Closed, 1);
  // Three vertices went out and four come back. The export repeats the first vertex of a closed
  // polygon, and the import keeps what it finds, so the polygon gains a vertex on this way.
  EXPECT_EQ(back.CadPolygons[2].VertexX, (std::vector<double>{0, 4, 4, 0}));
  EXPECT_EQ(back.CadCircles[1].PenColor, ColorFromIndex(214));
  EXPECT_EQ(back.CadCircles[1].Radius, 7);
  EXPECT_EQ(back.CadTexts[1].Text, "Label");
  EXPECT_EQ(back.CadTexts[1].Z, 0);
  EXPECT_EQ(back.CadTexts[1].Angle, 90);
  EXPECT_EQ(back.CadTexts[1].Size, 2.5);
}

TEST_F(DxfExport, OnlySelectedWhenAsked) {
  TCadPoint a = drawing_.NewPoint();
  drawing_.AddPoint(a);
  // The same point is changed and added a second time, so the drawing holds one unselected and one
  // selected point.
  a.Selected = 1;
  drawing_.AddPoint(a);
  TCadPolygon onePoint = drawing_.NewPolygon();
  onePoint.AddVertex(1, 1, 1);
  onePoint.Selected = 1;
  drawing_.AddPolygon(onePoint);
  // The polygon is selected too but has a single vertex, and is not exported or counted. What
  // remains is one point here, and both points below.
  EXPECT_EQ(ExportDxf(drawing_, true, dir_.File("out.dxf")).Count, 1u);
  EXPECT_EQ(ExportDxf(drawing_, false, dir_.File("out.dxf")).Count, 2u);
}

}  // namespace
}  // namespace tavorin
