/*
 * Checks the copy buffer, the file that carries selected entities from one drawing to another. The
 * first test selects entities, writes them, and pastes them into a second drawing to compare
 * fields. The second damages a good buffer in several ways and checks how many points still
 * arrive. A selection has to be made before each write that is meant to succeed.
 */
#include <gtest/gtest.h>

#include "engine/io/copy_buffer.h"
#include "support/temp_dir.h"

namespace tavorin {
namespace {

// Nothing is selected yet. The first point lies on layer 2, so a paste onto layer 1 shows the
// change of layer, and its long texts would show any cut.
Drawing TwoLayerDrawing() {
  Drawing d;
  d.AddFirstLayer();
  d.AddLayer("other", "");
  TCadPoint p = d.NewPoint();
  p.LayerId = 2;
  p.Name = std::string(25, 'N');
  p.Code = "A-LONG-CODE-OF-MANY-CHARACTERS";
  p.Comment = std::string(80, 'c');
  d.AddPoint(p);
  d.AddPoint(d.NewPoint());
  TCadPolygon pg = d.NewPolygon();
  pg.AddVertex(0, 0, 0);
  pg.AddVertex(5, 5, 5);
  d.AddPolygon(pg);
  TCadText t = d.NewText();
  t.Text = "label";
  d.AddText(t);
  return d;
}

TEST(CopyBuffer, CopyAndPasteKeepFieldsOnTheCurrentLayer) {
  test::TempDir dir;
  const std::string file = dir.File("data.tmp");
  Drawing source = TwoLayerDrawing();
  EXPECT_FALSE(WriteCopyBuffer(file, source).Written);  // nothing selected: no file
  EXPECT_FALSE(ReadCopyBuffer(file, source, 1).Existed);

  Select(source.CadPoints[1]);
  Select(source.CadPolygons[1]);
  Select(source.CadTexts[1]);
  ASSERT_TRUE(WriteCopyBuffer(file, source).Written);
  const std::string text = test::ReadAll(file);
  // One count per line for five kinds of entity. A point, a polygon and a text are selected, which
  // gives 1, 0, 1, 0, 1, each line taking three characters.
  EXPECT_EQ(text.substr(0, 15), "1\r\n0\r\n1\r\n0\r\n1\r\n");

  Drawing target;
  target.AddFirstLayer();
  const CopyBufferReadResult r = ReadCopyBuffer(file, target, target.CurrentLayerId());
  EXPECT_TRUE(r.Existed);
  EXPECT_EQ(r.Announced, 3u);
  EXPECT_EQ(r.Added, 3u);
  EXPECT_EQ(r.Problem, "");
  const TCadPoint& p = target.CadPoints[1];
  // The point came from layer 2; the paste puts it on the layer passed in and leaves it selected.
  EXPECT_EQ(p.LayerId, 1);
  EXPECT_EQ(p.Selected, 1);
  EXPECT_EQ(p.Name, std::string(25, 'N'));  // whole, not cut
  EXPECT_EQ(p.Code, "A-LONG-CODE-OF-MANY-CHARACTERS");
  EXPECT_EQ(p.Comment.size(), 80u);
  EXPECT_EQ(target.CadPolygons[1].VertexCount, 2u);
  EXPECT_EQ(target.CadTexts[1].Text, "label");

  // Copy with nothing selected leaves the previous buffer in place.
  source.DeselectAll();
  EXPECT_FALSE(WriteCopyBuffer(file, source).Written);
  EXPECT_EQ(test::ReadAll(file), text);
}

TEST(CopyBuffer, MalformedOrShortFilesStopCleanly) {
  test::TempDir dir;
  const std::string file = dir.File("data.tmp");
  Drawing source = TwoLayerDrawing();
  Select(source.CadPoints[1]);
  Select(source.CadPoints[2]);
  ASSERT_TRUE(WriteCopyBuffer(file, source).Written);
  const std::string good = test::ReadAll(file);

  struct Case { const char* name; std::string text; std::uint32_t added; };
  // The five count lines take 15 characters, so a search from 20 starts inside the first point's
  // tag and finds the second one.
  const std::size_t secondPoint = good.find("@entitypoint", 20);
  std::string badX = good;
  // Replaces the first zero coordinate after the second tag, all 18 characters of it, so the first
  // point stays intact.
  badX.replace(good.find("0.0000000000000000", secondPoint), 18, "zero");
  const Case cases[] = {
      {"cut inside the second point", good.substr(0, secondPoint + 40), 1},
      {"more announced than present", "5\r\n0\r\n0\r\n0\r\n0\r\n" + good.substr(good.find("@entitypoint")), 2},
      {"bad coordinate", badX, 1},
      {"garbage counts", "x\r\ny\r\n", 0},
      {"empty", "", 0},
  };
  // Points read before the damage stay in the drawing, and a problem is reported even when all
  // points present were taken, as with five announced and two there.
  for (const Case& c : cases) {
    test::WriteAll(file, c.text);
    Drawing target;
    target.AddFirstLayer();
    const CopyBufferReadResult r = ReadCopyBuffer(file, target, 1);
    EXPECT_EQ(r.Added, c.added) << c.name;
    EXPECT_EQ(target.PointCount(), c.added) << c.name;
    EXPECT_FALSE(r.Problem.empty()) << c.name;
  }
}

}  // namespace
}  // namespace tavorin
