// The eight functions scripts get from the program: the entities they add to a
// drawing, the rectangle's vertex order, the input box and its bad answers,
// and LoadAndRunScript's handling of files and errors.

#include <gtest/gtest.h>

#include <ostream>

#include <chrono>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/model/drawing.h"
#include "engine/script/script_host.h"

namespace tavorin {
namespace {

// Answers the input box from a list (nullopt = cancel) and records what was shown.
class ScriptedIo : public ScriptIo {
 public:
  // With the default empty list, each input request counts as cancelled.
  explicit ScriptedIo(std::deque<std::optional<std::string>> answers = {}) : answers_(std::move(answers)) {}
  void ShowText(const std::string& message) override { shown.push_back(message); }
  // Hands out the answers in the order given. The prompt is recorded first, so a cancelled request
  // still appears in prompts. The check for an empty list is needed because front on an empty
  // deque is undefined; a script that asks more often than planned gets a cancel instead.
  std::optional<std::string> InputText(const std::string& prompt) override {
    prompts.push_back(prompt);
    if (answers_.empty()) return std::nullopt;
    auto a = answers_.front();
    answers_.pop_front();
    return a;
  }
  // Public, so that tests can compare the texts and their order directly after a run.
  std::vector<std::string> shown;
  std::vector<std::string> prompts;

 private:
  std::deque<std::optional<std::string>> answers_;
};

// GoogleTest builds a new fixture for each test, so a test starts with an untouched drawing.
// Several Run calls within one test would add to the same drawing.
class ScriptHostTest : public ::testing::Test {
 protected:
  // The caller keeps the io object, because its recorded prompts and texts are examined after the
  // run.
  ScriptRunResult Run(const std::string& source, ScriptIo& io, const ScriptRunOptions& options = {}) {
    return RunScriptText(source, drawing, io, options);
  }
  // For scripts that ask nothing: the temporary io has no answers, and what it records is lost on
  // return.
  ScriptRunResult Run(const std::string& source) {
    ScriptedIo io;
    return Run(source, io);
  }
  Drawing drawing;
};

// Checks the stored fields one by one, so a changed default in the script's point shows up here
// even when the drawing looks the same.
TEST_F(ScriptHostTest, DrawPointMakesAPlainCadPointOnTheCurrentLayer) {
  const auto r = Run("begin drawpoint(1.5, 2.5, 3.5) end.");
  ASSERT_TRUE(r.ok) << r.FirstMessage();
  EXPECT_EQ(r.pointsAdded, 1u);
  ASSERT_EQ(drawing.PointCount(), 1u);
  // The entity stores count from 1, so the first point is in slot 1.
  const TCadPoint& p = drawing.CadPoints[1];
  EXPECT_EQ(p.Id, 1u);
  EXPECT_EQ(p.X, 1.5);
  EXPECT_EQ(p.Y, 2.5);
  EXPECT_EQ(p.Z, 3.5);
  EXPECT_EQ(p.Name, "");
  EXPECT_EQ(p.Code, "");
  EXPECT_EQ(p.Comment, "");
  EXPECT_EQ(p.Nature, 0);
  EXPECT_EQ(p.Symbol, 0);
  EXPECT_EQ(p.Size, 1.0);
  EXPECT_EQ(p.PenColor, 0xFFFFFF);
  EXPECT_EQ(p.Style, 0);
  EXPECT_EQ(p.Thickness, 0.0001);
  EXPECT_EQ(p.UseZ, 0);
  // An entity refers to its layer by id, not by the slot the layer occupies.
  EXPECT_EQ(p.LayerId, drawing.CurrentLayerId());
  EXPECT_EQ(p.Deleted, 0);
  EXPECT_EQ(p.Visible, 1);
  EXPECT_EQ(p.Selected, 0);
  EXPECT_EQ(p.Printable, 1);
}

// The six arguments are two complete corners, x, y, z each, and the ends keep their own heights 1
// and 2, unlike a rectangle, which uses just the first height.
TEST_F(ScriptHostTest, DrawLineMakesACompleteWhiteLine) {
  const auto r = Run("begin drawline(0, 0, 1, 10, 20, 2) end.");
  ASSERT_TRUE(r.ok) << r.FirstMessage();
  ASSERT_EQ(drawing.LineCount(), 1u);
  const TCadLine& l = drawing.CadLines[1];
  EXPECT_EQ(l.X1, 0);
  EXPECT_EQ(l.Y1, 0);
  EXPECT_EQ(l.Z1, 1);
  EXPECT_EQ(l.X2, 10);
  EXPECT_EQ(l.Y2, 20);
  EXPECT_EQ(l.Z2, 2);
  EXPECT_EQ(l.Stage, 2);
  EXPECT_EQ(l.PenColor, 0xFFFFFF);
  EXPECT_EQ(l.Style, 0);
  EXPECT_EQ(l.Thickness, 0.0001);
  EXPECT_EQ(l.UseZ, 0);
}

TEST_F(ScriptHostTest, DrawRectangleMakesAClosedPolygonAtZ1) {
  // White is what the script must produce, so the default is set to another colour; a rectangle
  // that took it over would fail the FillColor check below.
  drawing.DefaultFillColor = 0x123456;  // the current properties must not matter
  const auto r = Run("begin drawrectangle(0, 0, 0, 10, 5, 3) end.");
  ASSERT_TRUE(r.ok) << r.FirstMessage();
  EXPECT_EQ(r.rectanglesAdded, 1u);
  ASSERT_EQ(drawing.PolygonCount(), 1u);
  const TCadPolygon& p = drawing.CadPolygons[1];
  ASSERT_EQ(p.VertexCount, 4u);
  // Read together, the lists give (0,0), (0,5), (10,5), (10,0). The first corner is not repeated
  // at the end, since Closed says that the ring returns to it. The second height, 3, is dropped
  // and the four vertices lie at 0.
  EXPECT_EQ(p.VertexX, (std::vector<double>{0, 0, 10, 10}));
  EXPECT_EQ(p.VertexY, (std::vector<double>{0, 5, 5, 0}));
  EXPECT_EQ(p.VertexZ, (std::vector<double>{0, 0, 0, 0}));
  EXPECT_EQ(p.Closed, 1);
  EXPECT_EQ(p.PenColor, 0xFFFFFF);
  EXPECT_EQ(p.FillColor, 0xFFFFFF);
  EXPECT_EQ(p.Style, 0);
  EXPECT_EQ(p.Filling, 0);
  EXPECT_EQ(p.Thickness, 0.0001);
  EXPECT_EQ(p.UseZ, 0);
}

// A rectangle without extent is still stored with four vertices instead of being refused. The
// heights 4 and 9 differ so that the result shows which one is used.
TEST_F(ScriptHostTest, DrawRectangleWithEqualCornersHasFourEqualVertices) {
  ASSERT_TRUE(Run("begin drawrectangle(2, 3, 4, 2, 3, 9) end.").ok);
  const TCadPolygon& p = drawing.CadPolygons[1];
  EXPECT_EQ(p.VertexX, (std::vector<double>{2, 2, 2, 2}));
  EXPECT_EQ(p.VertexY, (std::vector<double>{3, 3, 3, 3}));
  EXPECT_EQ(p.VertexZ, (std::vector<double>{4, 4, 4, 4}));
}

// The first corner is fixed at (0, 0), so x2 and y2 alone give the direction. The arrays x and y
// hold the expected vertices, with the same index belonging to the same vertex.
struct VertexCase {
  const char* name;
  double x2, y2;
  double x[4], y[4];
};
// Test listings and failures name the case instead of dumping its bytes.
void PrintTo(const VertexCase& c, std::ostream* os) { *os << c.name; }

// Needs no drawing, because the vertex order is computed by a free function from the two corners
// alone.
class ScriptRectangleOrderTest : public ::testing::TestWithParam<VertexCase> {};

// From (0, 0) towards each quadrant and along each axis.
TEST_P(ScriptRectangleOrderTest, RunsClockwiseFromTheFirstCorner) {
  const VertexCase& c = GetParam();
  const RectangleCorners r = RectangleVertexOrder(0, 0, c.x2, c.y2);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(r.x[i], c.x[i]) << i;
    EXPECT_EQ(r.y[i], c.y[i]) << i;
  }
  // With Y up, a clockwise ring has a negative signed area (zero when flat).
  double twiceArea = 0;
  // The shoelace sum, with the remainder by 4 joining the last vertex to the first. For NorthEast
  // the four terms are 0, -50, -50 and 0, which makes -100, twice the area of a 10 by 5 rectangle
  // with the sign of a clockwise ring.
  for (int i = 0; i < 4; ++i) twiceArea += r.x[i] * r.y[(i + 1) % 4] - r.x[(i + 1) % 4] * r.y[i];
  EXPECT_LE(twiceArea, 0);
  // A flat rectangle has no area and so no direction. For the others the exact value matters as
  // well as the sign: a ring whose edges cross would sum to zero and pass the check above.
  if (c.x2 != 0 && c.y2 != 0) {
    EXPECT_EQ(twiceArea, -2 * std::abs(c.x2 * c.y2));
  }
}

// To stay clockwise, the first step depends on the quadrant: along Y for NorthEast and SouthWest,
// along X for SouthEast and NorthWest. When one extent is zero the order still has to be settled,
// and it shows in which vertices coincide: DueNorth moves at once and returns at the end, while
// DueSouth starts with two equal vertices because its first step is along X.
const VertexCase kVertexOrders[] = {
    {"NorthEast", 10, 5, {0, 0, 10, 10}, {0, 5, 5, 0}},
    {"SouthEast", 10, -5, {0, 10, 10, 0}, {0, 0, -5, -5}},
    {"SouthWest", -10, -5, {0, 0, -10, -10}, {0, -5, -5, 0}},
    {"NorthWest", -10, 5, {0, -10, -10, 0}, {0, 0, 5, 5}},
    {"DueNorth", 0, 5, {0, 0, 0, 0}, {0, 5, 5, 0}},
    {"DueEast", 5, 0, {0, 0, 5, 5}, {0, 0, 0, 0}},
    {"DueSouth", 0, -5, {0, 0, 0, 0}, {0, 0, -5, -5}},
    {"DueWest", -5, 0, {0, 0, -5, -5}, {0, 0, 0, 0}},
    {"SameCorner", 0, 0, {0, 0, 0, 0}, {0, 0, 0, 0}},
};
INSTANTIATE_TEST_SUITE_P(Script, ScriptRectangleOrderTest, ::testing::ValuesIn(kVertexOrders),
                         [](const auto& info) { return std::string(info.param.name); });

// The second call passes an empty string, which still makes a text entity and is counted like the
// first.
TEST_F(ScriptHostTest, DrawTextMakesAnArialTextOfSizeOne) {
  const auto r = Run("begin drawtext(1, 2, 3, 'P12'); drawtext(0, 0, 0, '') end.");
  ASSERT_TRUE(r.ok) << r.FirstMessage();
  EXPECT_EQ(r.textsAdded, 2u);
  ASSERT_EQ(drawing.TextCount(), 2u);
  const TCadText& t = drawing.CadTexts[1];
  EXPECT_EQ(t.Text, "P12");
  EXPECT_EQ(t.X, 1);
  EXPECT_EQ(t.Y, 2);
  EXPECT_EQ(t.Z, 3);
  EXPECT_EQ(t.FontName, "Arial");
  EXPECT_EQ(t.Size, 1.0);
  EXPECT_EQ(t.FixedSize, 0);
  EXPECT_EQ(t.Angle, 0);
  EXPECT_EQ(t.PenColor, 0xFFFFFF);
  EXPECT_EQ(t.FillColor, 0xFFFFFF);
  EXPECT_EQ(t.FontStyle, 0);
  EXPECT_EQ(t.Filling, 0);
  EXPECT_EQ(drawing.CadTexts[2].Text, "");
}

// Separates what comes from the layer from what the script fixes itself: the layer id and the
// Selected and Printable flags follow the layer, but UseZ stays 0.
TEST_F(ScriptHostTest, EntitiesTakeTheCurrentLayersFlags) {
  const std::uint32_t slot = drawing.AddLayer("selected", "", 1, 0, 1, 1, 0);
  // CurrentLayer holds a slot while entities store the layer's id, which is why the id is looked
  // up through the slot further down.
  drawing.CurrentLayer = slot;
  const auto r = Run(
      "begin drawpoint(0,0,0); drawline(0,0,0,1,1,1); drawrectangle(0,0,0,1,1,0); drawtext(0,0,0,'t') end.");
  ASSERT_TRUE(r.ok) << r.FirstMessage();
  const std::int32_t id = drawing.CadLayers[slot].Id;
  EXPECT_EQ(drawing.CadPoints[1].LayerId, id);
  EXPECT_EQ(drawing.CadLines[1].LayerId, id);
  EXPECT_EQ(drawing.CadPolygons[1].LayerId, id);
  EXPECT_EQ(drawing.CadTexts[1].LayerId, id);
  EXPECT_EQ(drawing.CadPoints[1].Selected, 1);
  EXPECT_EQ(drawing.CadLines[1].Selected, 1);
  EXPECT_EQ(drawing.CadPolygons[1].Selected, 1);
  EXPECT_EQ(drawing.CadTexts[1].Selected, 1);
  EXPECT_EQ(drawing.CadPoints[1].Printable, 0);
  EXPECT_EQ(drawing.CadTexts[1].Printable, 0);
  // The layer uses Z, the script's entities still do not.
  EXPECT_EQ(drawing.CadPoints[1].UseZ, 0);
  EXPECT_EQ(drawing.CadPolygons[1].UseZ, 0);
}

// Cancelling inputtext is not an error: b becomes an empty string and the script goes on, which
// gives 'got north//'. The number inputs treat a cancel differently and stop the script.
TEST_F(ScriptHostTest, ShowTextAndInputTextTalkThroughTheIo) {
  ScriptedIo io({std::string("north"), std::nullopt});
  const auto r = Run(
      "var a, b: string;\nbegin\n  a := inputtext('Side?');\n  b := inputtext('Again?');\n  showtext('got ' + a + "
      "'/' + b + '/')\nend.",
      io);
  ASSERT_TRUE(r.ok) << r.FirstMessage();
  EXPECT_EQ(io.prompts, (std::vector<std::string>{"Side?", "Again?"}));
  EXPECT_EQ(io.shown, (std::vector<std::string>{"got north//"}));
}

TEST_F(ScriptHostTest, InputNumbersConvertTheAnswer) {
  // The answers cover a plain number, surrounding spaces, a fraction and an exponent. The last two
  // are added in the script, 2.5 + -1000 = -997.5, so that one point carries all four results.
  ScriptedIo io({std::string("42"), std::string(" -7 "), std::string("2.5"), std::string("-1e3")});
  const auto r = Run(
      "var n, m: integer; d, e: double;\nbegin\n  n := inputinteger('n'); m := inputinteger('m');\n  d := "
      "inputdouble('d'); e := inputdouble('e');\n  drawpoint(n, m, d + e)\nend.",
      io);
  ASSERT_TRUE(r.ok) << r.FirstMessage();
  ASSERT_EQ(drawing.PointCount(), 1u);
  EXPECT_EQ(drawing.CadPoints[1].X, 42);
  EXPECT_EQ(drawing.CadPoints[1].Y, -7);
  EXPECT_EQ(drawing.CadPoints[1].Z, -997.5);
}

// One wrong reply to a number input. The function field is the name placed in the script's source,
// and an answer of nullopt stands for a cancelled box.
struct BadAnswer {
  const char* name;
  const char* function;
  std::optional<std::string> answer;
  const char* message;
};
// Test listings and failures name the case instead of dumping its bytes.
void PrintTo(const BadAnswer& c, std::ostream* os) { *os << c.name; }

class ScriptBadAnswerTest : public ::testing::TestWithParam<BadAnswer> {};

// A bad answer stops the script at the call; what it drew before stays.
TEST_P(ScriptBadAnswerTest, StopsTheScriptKeepingEarlierEntities) {
  const BadAnswer& c = GetParam();
  // A local drawing is needed because this suite derives from TestWithParam and not from
  // ScriptHostTest.
  Drawing drawing;
  ScriptedIo io({c.answer});
  const std::string source = std::string("var v: double;\nbegin\n  drawpoint(1, 1, 0);\n  v := ") + c.function +
                             "('value?');\n  drawpoint(2, 2, 0)\nend.";
  const auto r = RunScriptText(source, drawing, io);
  ASSERT_TRUE(r.compiled) << r.FirstMessage();
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.pointsAdded, 1u);
  // One point means that the first was kept and that the statement after the failed input did not
  // run.
  EXPECT_EQ(drawing.PointCount(), 1u);
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0].kind, ScriptMessage::Kind::RuntimeError);
  EXPECT_EQ(r.messages[0].line, 4);
  EXPECT_EQ(r.messages[0].column, 8);
  EXPECT_NE(r.messages[0].text.find(c.message), std::string::npos) << r.FirstMessage();
}

// An empty answer and a cancelled box give different messages, so the two must not be merged on
// their way to the script. The integer input is limited to 32 bits: 3000000000 is above 2147483647
// and refused. Doubles need a point as separator, and 'nan' is refused although common parsers
// accept it as a number.
const BadAnswer kBadAnswers[] = {
    {"IntegerNotANumber", "inputinteger", std::string("abc"), "'abc' is not a valid integer value"},
    {"IntegerEmpty", "inputinteger", std::string(""), "'' is not a valid integer value"},
    {"IntegerReal", "inputinteger", std::string("2.5"), "not a valid integer value"},
    {"IntegerBeyond32Bits", "inputinteger", std::string("3000000000"), "not a valid integer value"},
    {"IntegerCancelled", "inputinteger", std::nullopt, "cancelled"},
    {"DoubleComma", "inputdouble", std::string("1,5"), "'1,5' is not a valid floating point value"},
    {"DoubleEmpty", "inputdouble", std::string(""), "not a valid floating point value"},
    {"DoubleNan", "inputdouble", std::string("nan"), "not a valid floating point value"},
    {"DoubleCancelled", "inputdouble", std::nullopt, "cancelled"},
};
INSTANTIATE_TEST_SUITE_P(Script, ScriptBadAnswerTest, ::testing::ValuesIn(kBadAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

// The counterpart to the refused 3000000000: both ends of the range are still valid. A double
// holds these values exactly, so comparing for equality is sound. The first answer must reach X,
// which also fixes that arguments are evaluated from left to right.
TEST_F(ScriptHostTest, InputIntegerAcceptsThe32BitLimits) {
  ScriptedIo io({std::string("2147483647"), std::string("-2147483648")});
  const auto r = Run("begin drawpoint(inputinteger('a'), inputinteger('b'), 0) end.", io);
  ASSERT_TRUE(r.ok) << r.FirstMessage();
  EXPECT_EQ(drawing.CadPoints[1].X, 2147483647.0);
  EXPECT_EQ(drawing.CadPoints[1].Y, -2147483648.0);
}

TEST_F(ScriptHostTest, SyntaxErrorAddsNothing) {
  const auto r = Run("begin\n  drawpoint(1, 2, 3);\n  drawpoint(4, 5 6)\nend.");
  EXPECT_FALSE(r.compiled);
  EXPECT_EQ(drawing.PointCount(), 0u);
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.FirstMessage(), "Compile error at line 3, column 18: ')' expected but '6' found");
}

// There is no rollback after a run-time error. The loop variable keeps its last value, 3, after
// the loop, so 10 div (i - 3) divides by zero once three lines and one text are stored, and the
// point after it is never made.
TEST_F(ScriptHostTest, RunTimeErrorKeepsWhatWasDrawn) {
  const auto r = Run(
      "var i, d: integer;\nbegin\n  for i := 1 to 3 do drawline(i, 0, 0, i, 1, 0);\n  drawtext(0, 0, 0, 'x');\n  d "
      ":= 10 div (i - 3);\n  drawpoint(0, 0, 0)\nend.");
  ASSERT_TRUE(r.compiled);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.linesAdded, 3u);
  EXPECT_EQ(r.textsAdded, 1u);
  EXPECT_EQ(r.EntitiesAdded(), 4u);
  EXPECT_EQ(drawing.LineCount(), 3u);
  EXPECT_EQ(drawing.TextCount(), 1u);
  EXPECT_EQ(drawing.PointCount(), 0u);
  EXPECT_EQ(r.FirstMessage(), "Run-time error at line 5, column 11: Division by zero");
}

// 1e308 * 10 is beyond the largest double and becomes infinite. The line with that coordinate must
// not reach the store, while the point drawn before it stays.
TEST_F(ScriptHostTest, CoordinatesThatAreNoNumbersAreRefused) {
  const auto r = Run("var big: double;\nbegin\n  big := 1e308;\n  drawpoint(1, 1, 1);\n  drawline(0, 0, 0, big * 10, 0, 0)\nend.");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(drawing.PointCount(), 1u);
  EXPECT_EQ(drawing.LineCount(), 0u);
  EXPECT_NE(r.FirstMessage().find("finite"), std::string::npos);
}

TEST_F(ScriptHostTest, AFullStoreStopsTheScript) {
  // Leaves room for two points, so the third of the five calls fails. The counter in the result
  // must agree with the store and not include the refused point.
  drawing.CadPoints.SetCapacity(2);
  const auto r = Run("var i: integer; begin for i := 1 to 5 do drawpoint(i, 0, 0) end.");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.pointsAdded, 2u);
  EXPECT_EQ(drawing.PointCount(), 2u);
  EXPECT_NE(r.FirstMessage().find("cannot hold more points"), std::string::npos);
}

// A program can draw entities while the script is still running, so the callback has to come once
// per entity, in the script's order and with the slot where the entity is found.
TEST_F(ScriptHostTest, EachEntityIsReportedForImmediateDrawing) {
  std::vector<std::pair<ScriptEntityKind, std::uint32_t>> seen;
  ScriptRunOptions options;
  options.entityAdded = [&](ScriptEntityKind k, std::uint32_t slot) {
    seen.emplace_back(k, slot);
    // The entity is complete in its store when the caller hears of it.
    if (k == ScriptEntityKind::Polygon) {
      EXPECT_EQ(drawing.CadPolygons[slot].VertexCount, 4u);
    }
  };
  // Gives the run a mapping so that canvas positions are filled in too. The point (2, 2) lands at
  // x = 2 * 2 + 10 = 14 and y = 500 - (2 * 2 + 20) = 476, with Y turned round because it grows
  // downwards on the canvas.
  options.canvas = CanvasMapping{2.0, 10, 20, 500};
  ScriptedIo io;
  const auto r = Run("begin drawpoint(1,1,0); drawpoint(2,2,0); drawrectangle(0,0,0,1,1,0); drawtext(0,0,0,'a'); "
                     "drawline(0,0,0,3,4,0) end.",
                     io, options);
  ASSERT_TRUE(r.ok);
  // Slots are counted per store, not per run: the polygon, the text and the line each get slot 1
  // although two points came before them.
  const std::vector<std::pair<ScriptEntityKind, std::uint32_t>> expected{
      {ScriptEntityKind::Point, 1}, {ScriptEntityKind::Point, 2}, {ScriptEntityKind::Polygon, 1},
      {ScriptEntityKind::Text, 1}, {ScriptEntityKind::Line, 1}};
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(drawing.CadPoints[2].CanvasX, 14);
  EXPECT_EQ(drawing.CadPoints[2].CanvasY, 500 - 24);
  EXPECT_EQ(drawing.CadLines[1].CanvasX2, 16);
  EXPECT_EQ(drawing.CadPolygons[1].CanvasPoints.size(), 4u);
}

TEST_F(ScriptHostTest, LoadAndRunScriptReadsTheFileAndMarksTheDrawingModified) {
  // The clock value in the directory name keeps separate runs from meeting each other's files.
  const auto dir = std::filesystem::temp_directory_path() / ("tavorin_script_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "grid.tvs";
  {
    // The inner block closes the stream, and so writes the file out, before the script is loaded.
    // Binary mode keeps the \r\n line ends exactly as given, so the loader is tested with them on
    // each platform.
    std::ofstream out(file, std::ios::binary);
    out << "var i, j: integer;\r\nbegin\r\n  for i := 0 to 2 do\r\n    for j := 0 to 1 do\r\n      drawpoint(i * 10, j "
           "* 10, 0);\r\n  showtext('done')\r\nend.\r\n";
  }
  ScriptedIo io;
  // Cleared first, so that the flag found after the run can only have been set by it.
  drawing.DrawingModified = false;
  const auto r = LoadAndRunScript(file, drawing, io);
  EXPECT_TRUE(r.ok) << r.FirstMessage();
  EXPECT_TRUE(drawing.DrawingModified);
  // Three values of i times two of j make six points. The last has i = 2 and j = 1, hence (20, 10)
  // in slot 6.
  EXPECT_EQ(drawing.PointCount(), 6u);
  EXPECT_EQ(drawing.CadPoints[6].X, 20);
  EXPECT_EQ(drawing.CadPoints[6].Y, 10);
  EXPECT_EQ(io.shown, (std::vector<std::string>{"done"}));

  // File trouble is returned in the same result type as script errors, with compiled false and a
  // message, and does not throw.
  const auto missing = LoadAndRunScript(dir / "missing.tvs", drawing, io);
  EXPECT_FALSE(missing.compiled);
  EXPECT_NE(missing.FirstMessage().find("Can not open the file"), std::string::npos);
  // A directory exists but cannot be read as a script, so a test for existence alone would not be
  // enough here.
  const auto directory = LoadAndRunScript(dir, drawing, io);
  EXPECT_FALSE(directory.compiled);
  // The checks above are EXPECT and not ASSERT, so a failed one does not return early and leave
  // the directory behind.
  std::filesystem::remove_all(dir);
}

TEST(StreamScriptIoTest, ShowsOnOutputAndReadsOneLinePerInput) {
  // Two lines for three inputs. The \r of the first must not spoil the number or remain in a text,
  // and the third input meets the end of the stream, which acts like a cancel and gives the empty
  // brackets in the output.
  std::istringstream in("12\r\nhello world\n");
  std::ostringstream out;
  StreamScriptIo io(in, out);
  Drawing drawing;
  const auto r = RunScriptText(
      "var n: integer; s, t: string;\nbegin\n  n := inputinteger('How many?');\n  s := inputtext('Name?');\n  t := "
      "inputtext('More?');\n  showtext(IntToStr(n) + ' ' + s + '[' + t + ']')\nend.",
      drawing, io);
  ASSERT_TRUE(r.ok) << r.FirstMessage();
  // With two constructor arguments the prompts share the output stream with the shown text, each
  // on its own line.
  EXPECT_EQ(out.str(), "How many?\nName?\nMore?\n12 hello world[]\n");
}

TEST(StreamScriptIoTest, PromptsCanGoElsewhere) {
  std::istringstream in("5\n");
  std::ostringstream out, prompts;
  // The optional third argument receives the prompts, which leaves nothing but the script's own
  // text on the output.
  StreamScriptIo io(in, out, &prompts);
  Drawing drawing;
  ASSERT_TRUE(RunScriptText("begin showtext(IntToStr(inputinteger('n?') * 2)) end.", drawing, io).ok);
  EXPECT_EQ(out.str(), "10\n");
  EXPECT_EQ(prompts.str(), "n?\n");
  std::istringstream none("7\n");
  std::ostringstream quiet;
  // A null pointer drops the prompts altogether, while the input is still read: the output is just
  // 7.
  StreamScriptIo silent(none, quiet, nullptr);
  ASSERT_TRUE(RunScriptText("begin showtext(IntToStr(inputinteger('n?'))) end.", drawing, silent).ok);
  EXPECT_EQ(quiet.str(), "7\n");
}

TEST(ScriptDeclarationsTest, TheEightDeclarationsAreTheProgramsOwn) {
  // Compared character by character, so even the run of spaces before the bracket counts, though
  // the parser would accept other spacing.
  EXPECT_EQ(kShowTextDeclaration, "procedure showtext    (message : string)");
  EXPECT_EQ(kDrawTextDeclaration, "procedure drawtext(const x1,y1,z1 : double ; s : string)");
  // Every one parses and none collides with another.
  ScriptEngine engine;
  // One engine takes all eight in turn, because a clash between two names can only show when both
  // are registered in the same place.
  for (std::string_view d : {kShowTextDeclaration, kInputTextDeclaration, kInputIntegerDeclaration,
                             kInputDoubleDeclaration, kDrawPointDeclaration, kDrawLineDeclaration,
                             kDrawRectangleDeclaration, kDrawTextDeclaration})
    EXPECT_FALSE(engine.RegisterFunction(d, [](std::span<ScriptValue>) { return ScriptValue(); })) << d;
}

}  // namespace
}  // namespace tavorin
