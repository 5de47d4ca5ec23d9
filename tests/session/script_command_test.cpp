#include <gtest/gtest.h>

#include "engine/session/script_command.h"
#include "engine/session/session.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace tavorin {
namespace {

TEST(LoadScript, RunsAScriptAndReportsWhyOneStopped) {
  test::TempDir dir;
  test::ScriptedUi ui;
  Session session(ui, dir.Path().string());
  session.FormCreate();

  // Cancelled dialog: nothing runs, the select tool comes back.
  LoadScriptCommand(session);
  EXPECT_EQ(session.command.CurrentCommand, "select");
  EXPECT_FALSE(session.drawing.DrawingModified);

  const std::string grid = dir.File("grid.tvs");
  test::WriteAll(grid,
                 "var n, i : integer;\n"
                 "begin\n"
                 "  n := inputinteger('How many?');\n"
                 "  for i := 1 to n do drawpoint(i, 2 * i, 0);\n"
                 "  drawrectangle(0, 0, 0, 10, 5, 3);\n"
                 "  showtext('done');\n"
                 "end.\n");
  ui.Inputs.push_back(std::string("3"));
  ui.Files.push_back(grid);
  LoadScriptCommand(session);
  EXPECT_EQ(session.drawing.PointCount(), 3u);
  EXPECT_EQ(session.drawing.CadPoints[3].Y, 6);
  ASSERT_EQ(session.drawing.PolygonCount(), 1u);
  EXPECT_EQ(session.drawing.CadPolygons[1].VertexY[1], 5);  // (0,0), (0,5), (10,5), (10,0)
  EXPECT_TRUE(session.drawing.DrawingModified);
  EXPECT_EQ(ui.Messages.back(), "|done");

  // A bad answer stops the run where it was; what it drew stays and the person is told why.
  ui.Inputs.push_back(std::string("three"));
  LoadScriptCommand(session, grid);
  EXPECT_EQ(session.drawing.PointCount(), 3u);
  EXPECT_EQ(ui.Messages.back().rfind("Script|Run-time error at line 3", 0), 0u);

  // A compile error shows one message and adds nothing.
  test::WriteAll(dir.File("bad.tvs"), "begin\n  drawpoint(1, 2);\nend.\n");
  LoadScriptCommand(session, dir.File("bad.tvs"));
  EXPECT_EQ(ui.Messages.back().rfind("Script|Compile error at line 2", 0), 0u);
  EXPECT_EQ(session.drawing.PointCount(), 3u);
  EXPECT_EQ(session.command.CurrentCommand, "select");
}

}  // namespace
}  // namespace tavorin
