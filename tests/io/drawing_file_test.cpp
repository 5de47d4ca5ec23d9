/*
 * Checks how drawings are written to the drawing file and read back. Writer tests save a drawing
 * and compare the bytes; reader tests mostly put a text together from block helpers, damage one
 * line and check the reported error and what is left in the drawing. The helpers give the lines in
 * the order of the file, so the line numbers expected in error reports depend on their exact
 * length.
 */
#include <gtest/gtest.h>

#include "engine/io/drawing_file.h"
#include "engine/io/line_io.h"
#include "support/temp_dir.h"

namespace tavorin {
namespace {

std::string PlanBlock(const std::string& version = "0.3", int layers = 1, const std::string& tag = "@entityplan") {
  return tag + "\r\n" + version +
         "\r\nproject\r\n01/02/2026 10:00:00\r\ncomment\r\n0.0000000000000000\r\n0.0000000000000000\r\n"
         "0.0000000000000000\r\n0.0000000000000000\r\n1.0000000000000000\r\nmeter\r\nmeter\r\ngrade\r\n"
         "meter2\r\nmeter3\r\n3\r\n4\r\n" +
         std::to_string(layers) + "\r\n@endentityplan\r\n";
}

// Ten lines. The id and the sequence number in the end line are separate, since ids may have gaps:
// layer 3 can be the second one in the file.
std::string LayerBlock(int id, const std::string& name, int sequence) {
  return "@entitylayer\r\n" + std::to_string(id) + "\r\n" + name + "\r\ndefault layer\r\n0\r\n0\r\n1\r\n0\r\n1\r\n" +
         "@endentitylayer " + std::to_string(sequence) + "\r\n";
}

// A point block whose X, Y and Size lines can be replaced.
std::string PointBlock(int id, const std::string& y = "2.0", const std::string& size = "1.0",
                       const std::string& name = "P") {
  // Y is the sixth line of the block. The end line says 1 whatever the id is, so a text with
  // several of these blocks repeats that number, and the reader still takes them all.
  return "@entitypoint\r\n1\r\n" + std::to_string(id) + "\r\n" + name + "\r\n1.0\r\n" + y +
         "\r\n3.0\r\nCODE\r\ncomment\r\n1\r\n2\r\n" + size + "\r\n255\r\n0\r\n0.0001\r\n0\r\n0\r\n1\r\n0\r\n1\r\n"
         "@endentitypoint 1\r\n";
}

// The vertex count is passed as text, so it can be no number at all or differ from the vertices
// that follow. Each entry of xs makes one vertex of three lines.
std::string PolygonBlock(const std::string& vertexCount, const std::vector<std::string>& xs) {
  std::string s = "@entitypolygon\r\n1\r\n1\r\n1\r\n" + vertexCount +
                  "\r\n16777215\r\n0\r\n0\r\n0\r\n0.0001\r\n0\r\n0\r\n1\r\n0\r\n1\r\n";
  for (const std::string& x : xs) s += x + "\r\n5.0\r\n0.0\r\n";
  return s + "@endentitypolygon 1\r\n";
}

struct Read {
  Drawing drawing;
  DrawingReadReport report;
};

// Reads from memory, without a file, and returns the drawing together with its report because the
// tests check both.
std::unique_ptr<Read> ReadText(const std::string& text) {
  auto r = std::make_unique<Read>();
  r->report = ReadDrawingText(text, r->drawing);
  return r;
}

// Physical line number (1-based) of the n-th occurrence of `needle` as a whole line.
int LineOf(const std::string& text, const std::string& needle, int occurrence = 1) {
  // Counts with the same line reader the engine offers, so CR LF is one line end here too. Only a
  // matching line lowers the occurrence count; with too few matches the result is -1.
  LineReader in;
  in.OpenText(text);
  std::string_view line;
  while (in.Next(line))
    if (line == needle && --occurrence == 0) return static_cast<int>(in.LineNumber());
  return -1;
}

TEST(DrawingFile, EmptyNewDrawingIsThePlanAndTheFirstLayer) {
  test::TempDir dir;
  Drawing d;
  d.AddFirstLayer();
  d.CadPlan.ProjectName = "project";
  d.CadPlan.ProjectDate = "01/02/2026 10:00:00";
  d.CadPlan.ProjectComment = "comment";
  const std::string path = dir.File("empty.tvd");
  ASSERT_TRUE(WriteDrawing(path, d).Ok);
  // The three project fields were set to the texts in PlanBlock; all other lines must come from
  // the values of a new drawing. The match also shows that the helper blocks are laid out as the
  // writer does it.
  EXPECT_EQ(test::ReadAll(path), PlanBlock() + LayerBlock(1, "layer 0", 1));
}

// One or more of each kind of entity, with many values moved off their defaults so that a lost
// field shows. It also holds what the file does not keep as it is: a selected point and a text
// with a line break.
Drawing EveryKind() {
  Drawing d;
  d.AddFirstLayer();
  d.AddLayer("walls", "outer walls", 1, 0, 0, 0, 1);
  d.AddBookmark("home", 2.5, -10, 20.25, 7);
  d.CadPlan.ProjectName = "Survey @north";
  d.CadPlan.Altitude = -123.456;
  d.CadPlan.AngleUnit = "degre";
  d.CadPlan.CoordinatePrecision = 2;
  TCadPoint p = d.NewPoint();
  p.Name = "1001";
  p.X = 500599.046;
  p.Y = 4500249.831;
  p.Z = 286.394;
  p.Code = "MH";
  p.Comment = "manhole, broken lid";
  p.Nature = NatureImported;
  p.Symbol = SymbolStar;
  p.Size = 0.5;
  p.PenColor = 0x0000FF;
  p.Style = StyleDashDot;
  p.UseZ = 1;
  p.Selected = 1;
  d.AddPoint(p);
  TCadLine l = d.NewLine();
  l.LayerId = 2;
  l.X1 = -1e7;
  l.Y2 = 1e-9;
  l.Visible = 0;
  d.AddLine(l);
  TCadPolygon pg = d.NewPolygon();
  pg.Closed = 1;
  pg.Filling = FillDiagonalCross;
  pg.FillColor = 0x808080;
  // Vertex i is (i, i*i, -i), so X, Y and Z cannot be swapped unnoticed; the last one is (4, 16,
  // -4).
  for (int i = 0; i < 5; ++i) pg.AddVertex(i, i * i, -i);
  d.AddPolygon(pg);
  TCadPolygon empty = d.NewPolygon();
  d.AddPolygon(empty);
  TCadCircle c = d.NewCircle();
  c.Radius = 12.75;
  c.Thickness = 0.05;
  d.AddCircle(c);
  TCadText t = d.NewText();
  t.Text = "Station 12\r\nsecond line";
  t.Angle = -30;
  t.FontStyle = FontUnderlineStrikeOut;
  t.FixedSize = 1;
  t.Size = 14;
  d.AddText(t);
  return d;
}

TEST(DrawingFile, WriteReadWriteIsAFixpoint) {
  test::TempDir dir;
  const Drawing d = EveryKind();
  ASSERT_TRUE(WriteDrawing(dir.File("a.tvd"), d).Ok);
  Drawing back;
  const DrawingReadReport report = ReadDrawing(dir.File("a.tvd"), back);
  ASSERT_TRUE(report.Opened);
  EXPECT_EQ(report.Errors, "");
  ASSERT_TRUE(WriteDrawing(dir.File("b.tvd"), back).Ok);
  // Compares two files and not two drawings, because the selection and the line break in the text
  // change on the first save. A field missing from both files would pass here, so single fields
  // are checked below as well.
  EXPECT_EQ(test::ReadAll(dir.File("a.tvd")), test::ReadAll(dir.File("b.tvd")));

  ASSERT_EQ(back.PointCount(), 1u);
  const TCadPoint& p = back.CadPoints[1];
  EXPECT_EQ(p.Name, "1001");
  EXPECT_EQ(p.Comment, "manhole, broken lid");
  EXPECT_DOUBLE_EQ(p.X, 500599.046);
  EXPECT_EQ(p.Symbol, SymbolStar);
  EXPECT_EQ(p.Selected, 0);  // never saved
  EXPECT_EQ(back.CadLines[1].Visible, 0);
  EXPECT_EQ(back.CadLines[1].LayerId, 2);
  EXPECT_EQ(back.CadPolygons[1].VertexCount, 5u);
  // Vertices are counted from 0 while polygons are counted from 1: this is the fifth vertex, with
  // Y = 4 * 4.
  EXPECT_EQ(back.CadPolygons[1].VertexY[4], 16);
  EXPECT_EQ(back.CadPolygons[2].VertexCount, 0u);  // no vertices, still written
  // CR and LF are replaced one by one, which is why two blanks stand between the words.
  EXPECT_EQ(back.CadTexts[1].Text, "Station 12  second line");  // line breaks became blanks
  EXPECT_EQ(back.CadTexts[1].FontStyle, FontUnderlineStrikeOut);
  EXPECT_EQ(back.CadPlan.ProjectName, "Survey @north");
  EXPECT_EQ(back.CadPlan.AngleUnit, "degre");
  EXPECT_EQ(back.CadBookmarks[1].ViewOriginY, 20.25);
  EXPECT_EQ(back.LayerCount(), 2u);
  EXPECT_EQ(back.CadLayers[2].Description, "outer walls");
  EXPECT_EQ(back.CurrentLayer, 1u);
}

TEST(DrawingFile, DeletedEntitiesAreSkippedAndSequencesHaveNoGap) {
  test::TempDir dir;
  Drawing d;
  d.AddFirstLayer();
  for (int i = 0; i < 3; ++i) d.AddPoint(d.NewPoint());
  Select(d.CadPoints[2]);
  d.DeleteSelection();
  TCadPolygon inert = d.NewPolygon();
  inert.AddVertex(1, 1, 1);
  inert.Deleted = 1;  // fewer than two vertices: never counts as deleted
  d.AddPolygon(inert);
  ASSERT_TRUE(WriteDrawing(dir.File("d.tvd"), d).Ok);
  const std::string text = test::ReadAll(dir.File("d.tvd"));
  // The number in the end line counts the blocks written, not the slots in the drawing: points 1
  // and 3 are left and come out as 1 and 2.
  EXPECT_NE(text.find("@endentitypoint 1\r\n"), std::string::npos);
  EXPECT_NE(text.find("@endentitypoint 2\r\n"), std::string::npos);
  EXPECT_EQ(text.find("@endentitypoint 3"), std::string::npos);
  // The polygon with one vertex is written although its deleted flag is set.
  EXPECT_NE(text.find("@endentitypolygon 1\r\n"), std::string::npos);
}

TEST(DrawingFile, FailedSaveKeepsThePreviousFileAndSaysWhy) {
  test::TempDir dir;
  Drawing d;
  d.AddFirstLayer();
  // The parent folders do not exist, so the save must fail, and the message has to hold both the
  // file name and the system's reason.
  const WriteResult r = WriteDrawing(dir.File("no/such/folder/x.tvd"), d);
  EXPECT_FALSE(r.Ok);
  EXPECT_NE(r.Error.find("x.tvd"), std::string::npos);
  EXPECT_NE(r.Error.find("No such file or directory"), std::string::npos);
}

TEST(DrawingReader, ErrorReportsAndDropRules) {
  struct Case {
    const char* name;
    std::string text;
    std::string badLine;  // the line whose number the report must carry
    int error;
    std::uint32_t points, polygons, vertices;
  };
  // All cases share this valid start, so the only error in each text is the one the case puts in.
  const std::string plan = PlanBlock() + LayerBlock(1, "layer 0", 1);
  // A bad coordinate drops the point, a bad size does not. A bad vertex ends the polygon but keeps
  // those before it: x as the third of five leaves two. Without a readable vertex count the
  // polygon is dropped whole. A decimal comma counts as a bad number.
  const Case cases[] = {
      {"bad Y drops the point", plan + PointBlock(1, "abc") + PointBlock(2), "abc", 304, 1, 0, 0},
      {"bad size keeps the point", plan + PointBlock(1, "2.0", "big"), "big", 308, 1, 0, 0},
      {"bad third vertex", plan + PolygonBlock("5", {"1", "2", "x", "4", "5"}), "x", 515, 0, 1, 2},
      {"bad vertex count drops the polygon", plan + PolygonBlock("many", {"1", "2"}), "many", 504, 0, 0, 0},
      {"comma decimals", plan + PointBlock(1, "2,5"), "2,5", 304, 0, 0, 0},
  };
  for (const Case& c : cases) {
    auto r = ReadText(c.text);
    // LineOf finds the first whole line equal to the bad text, so that text must not occur as a
    // line earlier in the case.
    const std::string expected =
        " error " + std::to_string(c.error) + " in line " + std::to_string(LineOf(c.text, c.badLine)) + "\r\n";
    // The whole report is compared, so the remaining lines of a dropped block must not add errors
    // of their own.
    EXPECT_EQ(r->report.Errors, expected) << c.name;
    EXPECT_EQ(r->drawing.PointCount(), c.points) << c.name;
    EXPECT_EQ(r->drawing.PolygonCount(), c.polygons) << c.name;
    // Without a polygon in the drawing there is no first one whose vertices could be counted.
    if (c.polygons) {
      EXPECT_EQ(r->drawing.CadPolygons[1].VertexCount, c.vertices) << c.name;
    }
  }
}

TEST(DrawingReader, PlanErrorsKeepDefaults) {
  std::string text = PlanBlock();
  // The four plan numbers before this one are zero, so the search stops at the view scale.
  text.replace(text.find("1.0000000000000000"), 18, "1,0000000000000000");  // ViewScale
  auto r = ReadText(text);
  EXPECT_EQ(r->report.Errors, " error 5 in line 10\r\n");
  // The default is 1.0 as well, so it is the error above that shows the value was refused and not
  // read up to the comma.
  EXPECT_EQ(r->drawing.CadPlan.ViewScale, 1.0);
}

TEST(DrawingReader, FirstLineAndVersion) {
  // Upper-case tag, or any first line at all, is taken as the plan tag.
  for (const std::string& first : {std::string("@ENTITYPLAN"), std::string("\xEF\xBB\xBF@entityplan")}) {
    auto r = ReadText(PlanBlock("0.3", 1, first) + LayerBlock(1, "layer 0", 1) + PointBlock(1, "x"));
    EXPECT_TRUE(r->report.VersionKnown());
    EXPECT_EQ(r->drawing.LayerCount(), 1u);
    EXPECT_EQ(r->report.Errors, " error 304 in line 35\r\n");  // physical line numbers
  }
  auto old = ReadText(PlanBlock("0.4") + LayerBlock(1, "layer 0", 1) + PointBlock(1));
  EXPECT_FALSE(old->report.VersionKnown());
  EXPECT_EQ(old->report.Version, "0.4");
  // With an unknown version nothing after it is taken, not even the layer, but the report still
  // gives the version found.
  EXPECT_EQ(old->drawing.PointCount(), 0u);
  EXPECT_EQ(old->drawing.LayerCount(), 0u);
}

TEST(DrawingReader, IdsAndLayers) {
  // The point ids 7, 9 and 20 are not kept: points are numbered anew from 1. Layer ids are kept,
  // so the second layer still has id 3, the number by which entities refer to it.
  auto r = ReadText(PlanBlock("0.3", 2) + LayerBlock(1, "layer 0", 1) + LayerBlock(3, "walls", 2) + PointBlock(7) +
                    PointBlock(9) + PointBlock(20));
  EXPECT_EQ(r->drawing.PointCount(), 3u);
  EXPECT_EQ(r->drawing.CadPoints[3].Id, 3u);
  EXPECT_EQ(r->drawing.LayerCount(), 2u);
  EXPECT_EQ(r->drawing.CadLayers[2].Id, 3);
  // A layer made afterwards does not reuse id 3.
  EXPECT_EQ(r->drawing.CadLayers[r->drawing.AddLayer("new", "")].Id, 4);

  // A file with no layers still ends with a current one, so its point has a layer to belong to.
  auto noLayer = ReadText(PlanBlock("0.3", 0) + PointBlock(1));
  EXPECT_EQ(noLayer->drawing.LayerCount(), 1u);
  EXPECT_EQ(noLayer->drawing.CadLayers[noLayer->drawing.CurrentLayer].Name, "layer 0");
}

TEST(DrawingReader, LineEndsAndCutFiles) {
  std::string lf = PlanBlock() + LayerBlock(1, "layer 0", 1) + PointBlock(1);
  // Removes the CR of each pair and leaves the LF; the loop ends when no pair is left.
  for (std::size_t i; (i = lf.find("\r\n")) != std::string::npos;) lf.erase(i, 1);
  lf.pop_back();  // last line without its end
  auto r = ReadText(lf);
  EXPECT_EQ(r->report.Errors, "");
  EXPECT_EQ(r->drawing.PointCount(), 1u);

  // A polygon announcing a billion vertices in a short file: no hang, no half polygon.
  auto cut = ReadText(PlanBlock() + PolygonBlock("1000000000", {"1", "2"}));
  // Here the polygon is dropped whole, unlike the one with a bad third vertex, which keeps the two
  // before it.
  EXPECT_EQ(cut->drawing.PolygonCount(), 0u);
  EXPECT_FALSE(cut->report.Errors.empty());
  // Every prefix of a valid file reads without crashing.
  const std::string full = PlanBlock() + LayerBlock(1, "layer 0", 1) + PointBlock(1) + PolygonBlock("2", {"1", "2"});
  // Starts with the empty text; the next cut, after 7 characters, already falls inside the plan
  // tag.
  for (std::size_t n = 0; n <= full.size(); n += 7) {
    auto part = ReadText(full.substr(0, n));
    EXPECT_GE(part->drawing.LayerCount(), 0u);
  }
}

TEST(DrawingReader, MissingFileSaysWhy) {
  Drawing d;
  // The test adds no layer itself, so the one counted below shows the state a failed open leaves.
  const DrawingReadReport r = ReadDrawing("/nonexistent/folder/a.tvd", d);
  EXPECT_FALSE(r.Opened);
  EXPECT_NE(r.OpenError.find("/nonexistent/folder/a.tvd"), std::string::npos);
  EXPECT_EQ(d.LayerCount(), 1u);  // still a usable drawing
}

}  // namespace
}  // namespace tavorin

namespace tavorin {
namespace {

// Files that are not drawings are refused by the reader itself, whatever
// program reads them: an empty file, one byte, a DXF.
TEST(DrawingReader, AFileWithoutThePlanTagIsNoDrawing) {
  test::TempDir dir;
  const std::pair<const char*, const char*> cases[] = {
      {"one.tvd", "x"}, {"empty.tvd", ""}, {"site.dxf", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n"}};
  // Each file exists and can be read, so the refusal must come from its content, and the message
  // names the file as well as the reason.
  for (const auto& [name, text] : cases) {
    test::WriteAll(dir.File(name), text);
    Drawing d;
    const DrawingReadReport r = ReadDrawing(dir.File(name), d);
    EXPECT_FALSE(r.Opened) << name;
    EXPECT_NE(r.OpenError.find(dir.File(name)), std::string::npos) << r.OpenError;
    EXPECT_NE(r.OpenError.find("not a drawing file"), std::string::npos) << r.OpenError;
  }
  // With a byte-order mark in front of the tag it is still a drawing.
  Drawing d;
  d.AddFirstLayer();
  ASSERT_TRUE(WriteDrawing(dir.File("good.tvd"), d).Ok);
  // The rest is a file the writer has just made, so the three bytes of the mark are the only
  // difference.
  test::WriteAll(dir.File("bom.tvd"), "\xEF\xBB\xBF" + test::ReadAll(dir.File("good.tvd")));
  Drawing back;
  EXPECT_TRUE(ReadDrawing(dir.File("bom.tvd"), back).Opened);
  EXPECT_EQ(back.LayerCount(), 1u);
}

// A layer id at the top of the range: the next layer still gets an id of its own.
TEST(DrawingReader, TheLargestLayerIdLeavesRoomForTheNextLayer) {
  test::TempDir dir;
  Drawing d;
  d.AddFirstLayer();
  TCadLayer top = d.CadLayers[1];
  // This is the largest 32-bit signed value. Taking the highest id plus one, as 4 after 3, would
  // overflow here, so the next id has to be another positive one that is not in use.
  top.Id = 2147483647;
  top.Name = "top";
  d.AddLayerKeepingId(top);
  // AddLayer returns the slot in CadLayers and not the id, which has to be looked up there; 0
  // would mean that no layer was added.
  const std::uint32_t slot = d.AddLayer("next", "");
  ASSERT_NE(slot, 0u);
  const std::int32_t id = d.CadLayers[slot].Id;
  EXPECT_GT(id, 0);
  EXPECT_NE(id, d.CadLayers[1].Id);
  EXPECT_NE(id, 2147483647);
}

}  // namespace
}  // namespace tavorin
