// The command line: dispatcher, history, typed points and numbers, and the
// typed flows of the drawing, scale and rotate commands.

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/session/command_table.h"

#include "session/session_fixture.h"

namespace tavorin {
namespace {

using test::SessionTest;
using Lines = std::vector<std::string>;

class CommandLine : public SessionTest {};

// ---------------------------------------------------------------- dispatcher

struct AliasRow {
  const char* typed;
  const char* canonical;
  // True for the commands that take over the command line once started, so that what is typed next
  // is their input and not a command name.
  bool busy;
};

TEST_F(CommandLine, EveryNameAndAliasSwitchesToItsCommand) {
  const AliasRow rows[] = {
      {"point", "point", true},         {"P", "point", true},          {"l", "line", true},
      {"L", "line", true},              {"LINE", "line", true},        {"pl", "polyline", true},
      {"PY", "polygon", true},          {"r2", "rectangle2", true},    {"R3", "rectangle3", true},
      {"c", "circle", true},            {"SCALE", "scale", true},      {"rotate", "rotate", true},
      {"t", "text", false},             {"move", "move", false},       {"del", "delete", false},
      {"RES", "restor", false},         {"explode", "explode", false}, {"u", "undo", false},
      {"S", "select", false},           {"sa", "selectall", false},    {"des", "deselect", false},
      {"zin", "zoomin", false},         {"ZOUT", "zoomout", false},    {"zwin", "zoomwindow", false},
      {"zext", "zoomextended", false},  {"pan", "pan", false},         {"pos", "position", false},
      {"DI", "distance", false},        {"area", "area", false},       {"Q", "quit", false},
  };
  for (const AliasRow& r : rows) {
    // A busy command blocks the switch, so without this reset the first drawing command would hold
    // every later row.
    session.command.CommandBusy = false;
    session.SwitchCommand(r.typed);
    EXPECT_EQ(session.command.CurrentCommand, r.canonical) << r.typed;
    EXPECT_EQ(session.command.CommandBusy, r.busy) << r.typed;
  }
}

TEST_F(CommandLine, MixedCaseIsUnknownAndFallsBackToSelect) {
  const auto mark = Mark();
  // Names are known in all lower or all upper case, as "line" and "LINE" are, but not in a mix of
  // both. The unknown word gets its message first, and then select starts with its own prompt.
  Type({"Line"});
  EXPECT_EQ(Since(mark), (Lines{"Line : unknown command.", "select : select an entity"}));
  EXPECT_EQ(session.command.CurrentCommand, "select");
  EXPECT_EQ(ui.CommandLabel, "Command: select");
}

TEST_F(CommandLine, PromptsAndRepeatMemory) {
  EXPECT_EQ(session.SwitchCommand("polygon"), "polygon : specify a point or a distance");
  EXPECT_EQ(session.command.LastDrawingCommand, "polygon");
  // Busy: nothing switches, the prompt is empty.
  EXPECT_EQ(session.SwitchCommand("pan"), "");
  EXPECT_EQ(session.command.CurrentCommand, "polygon");
  // Polygon still holds the command line and no input has ended it, so the flag is cleared by hand
  // before the next switches.
  session.command.CommandBusy = false;
  EXPECT_EQ(session.SwitchCommand("zin"), "zoomin :");
  EXPECT_EQ(session.SwitchCommand("new"), "new : ");
  // Neither zoomin nor new replaces the command to repeat, so polygon is still remembered.
  EXPECT_EQ(session.command.LastDrawingCommand, "polygon");
}

TEST_F(CommandLine, CommandNamesTypedDuringADrawingCommandAreInput) {
  Type({"pl", "0,0"});
  const auto mark = Mark();
  // While polyline is busy the name is read as a point and refused. The command and its first
  // vertex survive, so the next point makes the count two.
  Type({"zin"});
  EXPECT_EQ(Since(mark),
            (Lines{"error : enter x,y or x,y,z", "polyline : specify a point or a distance"}));
  Type({"5,0"});
  ASSERT_TRUE(session.temp.TempPolyline);
  EXPECT_EQ(session.temp.TempPolyline->VertexCount, 2u);
}

TEST_F(CommandLine, EmptyEnterOnlyReportsInsideABusyCommand) {
  auto mark = Mark();
  // With no command busy an empty Enter is silent; after "l" the same Enter is parsed as a point
  // and reported.
  Type({""});
  EXPECT_TRUE(Since(mark).empty());
  Type({"l"});
  mark = Mark();
  // Cleared first, so that the true below comes from the empty Enter itself.
  D().DrawingModified = false;
  Type({""});
  EXPECT_EQ(Since(mark), Lines{"error : enter x,y or x,y,z"});
  EXPECT_TRUE(D().DrawingModified);
}

TEST_F(CommandLine, HistoryStepsBackAndForwardAndStaysInRange) {
  Type({"info", "select"});
  // False steps back and true steps forward. Stepping back can end before the first entry, which
  // gives no value, so the first step forward returns "info" again; stepping past "select" gives
  // an empty line.
  EXPECT_EQ(session.CommandLineHistory(false), std::optional<std::string>("select"));
  EXPECT_EQ(session.CommandLineHistory(false), std::optional<std::string>("info"));
  EXPECT_EQ(session.CommandLineHistory(false), std::nullopt);
  EXPECT_EQ(session.CommandLineHistory(true), std::optional<std::string>("info"));
  EXPECT_EQ(session.CommandLineHistory(true), std::optional<std::string>("select"));
  EXPECT_EQ(session.CommandLineHistory(true), std::optional<std::string>(""));
  // At the end of the history neither Up nor Enter runs past the last entry.
  session.command.HistoryIndex = kCommandHistorySize;
  session.CommandLineHistory(true);
  EXPECT_EQ(session.command.HistoryIndex, kCommandHistorySize);
  // At the limit the index stays put and the last slot is overwritten, so it ends up holding the
  // later "S" and not "s".
  Type({"s", "S"});
  EXPECT_EQ(session.command.HistoryIndex, kCommandHistorySize);
  EXPECT_EQ(session.command.CommandHistory[kCommandHistorySize], "S");
}

// ---------------------------------------------------------------- ParseTypedInput

struct ParseRow {
  const char* command;
  const char* text;
  bool accepted;
  // What the input fields must hold after parsing, also in refused rows: a refusal does not mean
  // that nothing was written.
  double x, y, z, value;
};

TEST_F(CommandLine, ParseTypedInputGrammar) {
  // The altitude stands in for a Z that is left out, empty or unreadable: "12.5,30", "12.5,30,"
  // and "12.5,30,x" all give Z = 100.
  D().CadPlan.Altitude = 100;
  const ParseRow rows[] = {
      {"point", "12.5,30", true, 12.5, 30, 100, 0},    {"point", "12.5,30,7", true, 12.5, 30, 7, 0},
      {"point", "12.5,30,", true, 12.5, 30, 100, 0},   {"point", "12.5,30,x", true, 12.5, 30, 100, 0},
      {"point", "25", false, 0, 0, 100, 0},            {"point", "x,3", false, 0, 9, 9, 0},
      {"line", "25", true, 9, 9, 9, 25},               {"line", "-2", false, 9, 9, 9, -2},
      {"line", "3,4", true, 3, 4, 100, 0},             {"circle", " 7 ", true, 9, 9, 9, 7},
      {"scale", "0", false, 9, 9, 9, 0},               {"rotate", "1e2", true, 9, 9, 9, 100},
      {"point", "-1.5,-2.5,-3", true, -1.5, -2.5, -3, 0},
  };
  for (const ParseRow& r : rows) {
    session.command.CommandBusy = false;
    session.SwitchCommand(r.command);
    // The 9 marks a field the parser did not touch. For "x,3" X becomes 0 while Y and Z keep 9;
    // for "25" in line all three keep 9 and the number goes to TypedValue. The -2 for line is
    // stored there too, yet refused.
    session.command.InputX = session.command.InputY = session.command.InputZ = 9;
    session.command.TypedValue = 0;
    EXPECT_EQ(session.ParseTypedInput(r.text), r.accepted) << r.command << " " << r.text;
    EXPECT_EQ(session.command.InputX, r.x) << r.text;
    EXPECT_EQ(session.command.InputY, r.y) << r.text;
    EXPECT_EQ(session.command.InputZ, r.z) << r.text;
    EXPECT_EQ(session.command.TypedValue, r.value) << r.text;
  }
}

// ---------------------------------------------------------------- typed flows

TEST_F(CommandLine, LineChainEchoesAndStoresTwoLines) {
  Type({"l"});
  const auto mark = Mark();
  Type({"0,0", "10,0", "10,10"});
  EXPECT_EQ(Since(mark), (Lines{"line : from 0.000,0.000,0.000", "line : specify a point or a distance",
                                "line : to 10.000,0.000,0.000", "line : from 10.000,0.000,0.000",
                                "line : specify a point or a distance", "line : to 10.000,10.000,0.000",
                                "line : from 10.000,10.000,0.000", "line : specify a point or a distance"}));
  ASSERT_EQ(D().LineCount(), 2u);
  EXPECT_EQ(D().CadLines[2].X1, 10);
  EXPECT_EQ(D().CadLines[2].Y2, 10);
  EXPECT_EQ(session.command.LineChainCount, 3);
  EXPECT_TRUE(session.contextMenu.CloseVisible);
}

struct DistanceRow {
  // The cursor gives only the direction: from 0,0 a distance of 5 toward -30,-30 ends at -5 /
  // sqrt(2) = -3.5355 on both axes.
  double mouseX, mouseY, endX, endY;
};

TEST_F(CommandLine, TypedDistanceGoesTowardTheCursor) {
  for (const DistanceRow& r : {DistanceRow{100, 0, 5, 0}, DistanceRow{0, 50, 0, 5}, DistanceRow{-30, -30, -3.5355, -3.5355}}) {
    session.MINewClick();
    // The cursor has to be placed before the distance is typed, since its position decides where
    // the line goes.
    MouseAt(r.mouseX, r.mouseY);
    Type({"l", "0,0"});
    const auto mark = Mark();
    Type({"5"});
    EXPECT_EQ(Since(mark).front(), "line : distance 5.000");
    ASSERT_EQ(D().LineCount(), 1u);
    // The expected ends are written with four decimals, hence the tolerance.
    EXPECT_NEAR(D().CadLines[1].X2, r.endX, 1e-4);
    EXPECT_NEAR(D().CadLines[1].Y2, r.endY, 1e-4);
  }
}

TEST_F(CommandLine, TheSamePointTwiceAddsNoLine) {
  // The repeated point adds no zero-length line, but the chain goes on from 2,2, so 3,2 then gives
  // the first line.
  Type({"l", "2,2", "2,2"});
  EXPECT_EQ(D().LineCount(), 0u);
  Type({"3,2"});
  EXPECT_EQ(D().LineCount(), 1u);
}

TEST_F(CommandLine, PointsAreAddedAtTypedPositionsWithCurrentProperties) {
  session.properties.CurrentPointName = "P1";
  session.properties.CurrentPenColor = 0x00FF00;
  Type({"p"});
  const auto mark = Mark();
  // Point takes no distance, so "25" is refused with an error and a new prompt, and only two
  // points are stored.
  Type({"3,4", "3,4,5", "25"});
  EXPECT_EQ(Since(mark), (Lines{"point : 3.000,4.000,0.000", "point : specify a point", "point : 3.000,4.000,5.000",
                                "point : specify a point", "error : enter x,y or x,y,z", "point : specify a point"}));
  ASSERT_EQ(D().PointCount(), 2u);
  EXPECT_EQ(D().CadPoints[2].Z, 5);
  EXPECT_EQ(D().CadPoints[1].Name, "P1");
  EXPECT_EQ(D().CadPoints[1].PenColor, 0x00FF00);
}

TEST_F(CommandLine, APointThatDoesNotFitIsReported) {
  // With no room in the list the add fails, which has to reach the user as a message.
  D().CadPoints.SetCapacity(0);
  Type({"p", "1,1"});
  EXPECT_TRUE(ui.MemoHas("point : entity is not added"));
}

struct QuadrantRow {
  double mouseX, mouseY;
  // The expected corners in stored order, starting at the typed base point and running clockwise
  // in all four quadrants.
  std::vector<std::pair<double, double>> vertices;
  const char* echo;
};

TEST_F(CommandLine, Rectangle2LiesInTheQuadrantOfTheCursor) {
  const QuadrantRow rows[] = {
      {10, 10, {{0, 0}, {0, 3}, {4, 3}, {4, 0}}, "rectangle2 : to 4.000,3.000,0.000"},
      {10, -10, {{0, 0}, {4, 0}, {4, -3}, {0, -3}}, "rectangle2 : to 4.000,-3.000,0.000"},
      {-10, -10, {{0, 0}, {0, -3}, {-4, -3}, {-4, 0}}, "rectangle2 : to -4.000,-3.000,0.000"},
      {-10, 10, {{0, 0}, {-4, 0}, {-4, 3}, {0, 3}}, "rectangle2 : to -4.000,3.000,0.000"},
  };
  for (const QuadrantRow& r : rows) {
    session.MINewClick();
    // Width and height are typed as positive numbers and take their signs from the side the cursor
    // is on: with the cursor at -10,10 the input 4,3 leads to -4,3.
    MouseAt(r.mouseX, r.mouseY);
    Type({"r2"});
    const auto mark = Mark();
    Type({"0,0"});
    // The first line after the mark echoes the base point, so the prompt is the second.
    EXPECT_EQ(Since(mark)[1], "rectangle2 : specify a width,height");
    Type({"4,3"});
    EXPECT_TRUE(ui.MemoHas(r.echo));
    ASSERT_EQ(D().PolygonCount(), 1u);
    const TCadPolygon& p = D().CadPolygons[1];
    EXPECT_EQ(p.Closed, 1);
    ASSERT_EQ(p.VertexCount, 4u);
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(p.VertexX[i], r.vertices[i].first) << i;
      EXPECT_EQ(p.VertexY[i], r.vertices[i].second) << i;
    }
    EXPECT_FALSE(session.temp.TempRectangle2);
  }
}

TEST_F(CommandLine, Rectangle3CompletesTheParallelogram) {
  Type({"r3", "0,0", "4,0", "4,3"});
  ASSERT_EQ(D().PolygonCount(), 1u);
  const TCadPolygon& p = D().CadPolygons[1];
  ASSERT_EQ(p.VertexCount, 4u);
  // The fourth corner is first + third - second: 0,0 + 4,3 - 4,0 = 0,3. The skewed input below
  // gives 0,0 + 5,3 - 4,0 = 1,3.
  EXPECT_NEAR(p.VertexX[3], 0, 1e-12);
  EXPECT_NEAR(p.VertexY[3], 3, 1e-12);
  // The fourth vertex does not depend on the project's distance unit.
  session.MINewClick();
  D().CadPlan.DistanceUnit = "foot";
  Type({"r3", "0,0", "4,0", "5,3"});
  ASSERT_EQ(D().PolygonCount(), 1u);
  EXPECT_NEAR(D().CadPolygons[1].VertexX[3], 1, 1e-12);
  EXPECT_NEAR(D().CadPolygons[1].VertexY[3], 3, 1e-12);
}

TEST_F(CommandLine, CircleByRadiusOrByPoint) {
  Type({"c", "0,0"});
  auto mark = Mark();
  Type({"5"});
  EXPECT_EQ(Since(mark).front(), "circle : radius 5.000");
  mark = Mark();
  // The command goes on after a circle is stored, so these are the next centre and a point on the
  // circle. That point is sqrt(3 * 3 + 4 * 4) = 5 away, the same radius as the typed one.
  Type({"0,0", "3,4"});
  EXPECT_TRUE(ui.MemoHas("circle : to 3.000,4.000,0.000"));
  ASSERT_EQ(D().CircleCount(), 2u);
  EXPECT_EQ(D().CadCircles[1].Radius, 5);
  EXPECT_EQ(D().CadCircles[2].Radius, 5);
  EXPECT_FALSE(session.temp.TempCircle);
  EXPECT_EQ(session.command.CurrentCommand, "circle");
}

TEST_F(CommandLine, PolygonIsStoredOnlyByFinish) {
  Type({"py", "0,0", "4,0", "4,4"});
  EXPECT_EQ(D().PolygonCount(), 0u);
  session.PopupFinishEntityClick();
  ASSERT_EQ(D().PolygonCount(), 1u);
  // Finish closes the polygon by its flag, without storing the first vertex again: three points
  // stay three vertices.
  EXPECT_EQ(D().CadPolygons[1].Closed, 1);
  EXPECT_EQ(D().CadPolygons[1].VertexCount, 3u);
}

TEST_F(CommandLine, TypedAndPressedPointsMixInOneEntity) {
  Type({"r2"});
  session.DrawingCommandPoint(0, 0, 0, InputSource::Pressed);
  // A press gives the opposite corner where typing gives a width,height.
  session.DrawingCommandPoint(4, 3, 0, InputSource::Pressed);
  ASSERT_EQ(D().PolygonCount(), 1u);
  const TCadPolygon& r = D().CadPolygons[1];
  // A pressed corner gives the vertices counterclockwise, 0,0 then 4,0, 4,3 and 0,3, while a typed
  // 4,3 in the same quadrant runs clockwise.
  EXPECT_EQ((std::vector<double>(r.VertexX.begin(), r.VertexX.begin() + 4)), (std::vector<double>{0, 4, 4, 0}));
  EXPECT_EQ((std::vector<double>(r.VertexY.begin(), r.VertexY.begin() + 4)), (std::vector<double>{0, 0, 3, 3}));
  session.StartCommand("line");  // the rectangle command is still busy: typed names would be input
  Type({"1,1"});
  // The line starts at the typed 1,1 and ends at the pressed 5,1, so both sources feed the same
  // chain.
  session.DrawingCommandPoint(5, 1, 0, InputSource::Pressed);
  ASSERT_EQ(D().LineCount(), 1u);
  EXPECT_EQ(D().CadLines[1].X2, 5);
  EXPECT_EQ(ui.LastMemo(), "line : specify a point or a distance");
}

// ---------------------------------------------------------------- scale and rotate

TEST_F(CommandLine, ScaleByTypedFactorsAboutTheReferencePoint) {
  // Whatever the distance unit says, positions keep their true distance.
  D().CadPlan.DistanceUnit = "foot";
  TCadPoint& p = AddPoint(1, 1);
  TCadCircle& c = AddCircle(1, 0, 2);
  TCadText& t = AddText(0, 2);
  TCadLine& l = AddLine(1, 1, 2, 2);
  // Set to a known value to show that scaling by 2 leaves the line thickness alone.
  l.Thickness = 0.002;
  session.MIScaleClick();
  session.ScaleRotateBasePoint(0, 0, 0);
  EXPECT_EQ(ui.LastMemo(), "scale : specify the scale");
  auto mark = Mark();
  Type({"2"});
  EXPECT_EQ(Since(mark).front(), "scale : scale 2");
  EXPECT_EQ(p.X, 2);
  EXPECT_EQ(p.Y, 2);
  EXPECT_EQ(p.Size, 2);
  EXPECT_EQ(c.Radius, 4);
  EXPECT_EQ(c.X, 2);
  EXPECT_EQ(t.Size, 0.002);
  EXPECT_EQ(l.X2, 4);
  EXPECT_EQ(l.Thickness, 0.002);
  mark = Mark();
  // No new reference point is given, so 0.5 works about the same 0,0 and undoes the 2: X goes 1,
  // 2, 1. Zero and negative factors are refused and change nothing.
  Type({"0.5", "0", "-2"});
  EXPECT_EQ(Since(mark), (Lines{"scale : scale 0.5", "scale : specify a reference point",
                                "error : enter the correct scale", "scale : specify a reference point",
                                "error : enter the correct scale", "scale : specify a reference point"}));
  EXPECT_EQ(p.X, 1);
}

struct RotateRow {
  const char* unit;
  const char* typed;
  const char* echo;
};

TEST_F(CommandLine, RotateIsClockwiseInTheProjectsAngleUnit) {
  // The rows type the same quarter turn in three units: 100 grades, 90 degrees and pi / 2 radians.
  // The unit's text must match the project setting exactly, as the prompt repeats it. The echo of
  // the radians is rounded.
  for (const RotateRow& r : {RotateRow{"grade", "100", "rotate : angle 100"}, RotateRow{"degre", "90", "rotate : angle 90"},
                             RotateRow{"radian", "1.5707963267948966", "rotate : angle 1.5707963267949"}}) {
    session.MINewClick();
    D().CadPlan.AngleUnit = r.unit;
    TCadPoint& p = AddPoint(0, 1);
    TCadText& t = AddText(0, 0);
    Type({"rotate"});
    session.ScaleRotateBasePoint(0, 0, 0);
    EXPECT_EQ(ui.LastMemo(), std::string("rotate : specify the angle (") + r.unit + ")");
    Type({r.typed});
    EXPECT_TRUE(ui.MemoHas(r.echo)) << r.unit;
    // A clockwise quarter turn about 0,0 takes 0,1 to 1,0. The text angle counts the other way, so
    // it drops from 0 by 90 and reads 270.
    EXPECT_NEAR(p.X, 1, 1e-12) << r.unit;
    EXPECT_NEAR(p.Y, 0, 1e-12) << r.unit;
    EXPECT_NEAR(t.Angle, 270, 1e-9) << r.unit;
  }
  Type({"-5"});
  // The prompt is shown again after the error, so the error is the last line but one.
  EXPECT_EQ(ui.Memo[ui.Memo.size() - 2], "error : enter the correct angle");
}

// ---------------------------------------------------------------- the Enter action table

TEST_F(CommandLine, TypedModifyCommandsRunTheirMenuEntries) {
  AddPoint(1, 1);
  // Deleting would otherwise depend on the confirm setting, which this test does not want to
  // exercise.
  session.settings.ConfirmDelete = false;
  Type({"del"});
  EXPECT_TRUE(ui.MemoHas("delete : one entity is deleted"));
  EXPECT_EQ(session.command.CurrentCommand, "select");
  Type({"res"});
  EXPECT_FALSE(IsDeleted(D().CadPoints[1]));
  Type({"des"});
  EXPECT_EQ(D().CadPoints[1].Selected, 0);
  Type({"sa"});
  EXPECT_TRUE(ui.MemoHas("selectall : select 1 entities"));
  EXPECT_EQ(D().CadPoints[1].Selected, 1);
}

// Each typed command of the table shows its prompt once: the menu entry it
// runs does not start it a second time.
TEST_F(CommandLine, EveryTypedCommandEchoesItsPromptOnce) {
  // save writes the untitled drawing under its own name in the working folder:
  // keep it in the test's folder.
  const std::filesystem::path before = std::filesystem::current_path();
  // The working folder belongs to the whole process, so it has to be put back after the loop. The
  // checks in the loop are EXPECTs, which do not return early; a failing ASSERT would skip the
  // restore.
  std::filesystem::current_path(dir.Path());
  for (const CommandRow& row : AllCommands()) {
    const std::size_t mark = Mark();
    Type({row.Name});
    // New empties the memo before its own lines.
    const Lines added = Since(std::min(mark, ui.Memo.size()));
    EXPECT_LE(std::count(added.begin(), added.end(), std::string(row.Prompt)), 1) << row.Name;
    // This also catches a doubled line that is not the prompt, by looking for two equal
    // neighbours.
    EXPECT_EQ(std::adjacent_find(added.begin(), added.end()), added.end()) << row.Name;
    // Ends a command left busy; otherwise the next name would be read as its input.
    session.EscapeKey();
  }
  std::filesystem::current_path(before);
}

TEST_F(CommandLine, ATypedCommandWhoseEntryIsDisabledSaysSoAndReturnsToSelect) {
  AddPoint(1, 1);
  ui.DisabledCommands = {"explode"};
  Type({"explode"});
  EXPECT_TRUE(ui.MemoHas("explode : not available now"));
  EXPECT_EQ(session.command.CurrentCommand, "select");
  // The refusal is reported before select starts, so select's prompt is the last line.
  EXPECT_EQ(ui.LastMemo(), "select : select an entity");
}

// The snap switches and the current-property defaults refresh only what they
// changed, so another tab's choices not yet applied stay on screen.
TEST_F(CommandLine, SnapButtonsAndPropertyDefaultsRefreshOnlyTheirOwnWidgets) {
  using Click = void (Session::*)();
  const Click snap[] = {&Session::SBSnapEnableClick, &Session::SBSnapSelectAllClick,
                        &Session::SBSnapDeselectAllClick, &Session::SBSnapDefaultClick};
  // DrawingRefreshes is checked only at the end, so its zero covers the four snap clicks and both
  // property defaults.
  ui.SettingsRefreshes = ui.DrawingRefreshes = 0;
  for (Click c : snap) (session.*c)();
  EXPECT_EQ(ui.SettingsRefreshes, 0);
  EXPECT_EQ(ui.SnapRefreshes, 4);
  session.ToolBarPropertiesDefault();
  session.PointPropertiesDefault();
  EXPECT_EQ(ui.DrawingRefreshes, 0);
  EXPECT_EQ(ui.CurrentPropertiesRefreshes, 2);
}

}  // namespace
}  // namespace tavorin
