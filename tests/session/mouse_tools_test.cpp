// Whole mouse scenarios through the session's canvas events: the drawing
// commands by presses, the double-click rules, move, ortho, the read-outs,
// the measuring and view commands.

#include <utility>

#include "session/mouse_fixture.h"

namespace tavorin {
namespace {

using test::CallKind;
using test::MouseTest;
using test::RecordingCanvas;
using Lines = std::vector<std::string>;

// Drives a whole session through fake mouse events and checks what it leaves behind: stored
// entities, temp state, memo lines, cursor and the drawn feedback. A test starts a command, moves
// or presses at world or pixel positions, then reads the drawing, or replays the session's
// feedback into a recording canvas to see the rubber band and read-outs. In the opening view one
// world unit is one pixel and canvas y is 600 minus world y, which explains most of the expected
// pixel numbers. Entities put in directly are followed by a redraw where the mouse has to find
// them.
class Mouse : public MouseTest {
 protected:
  // Copies the vertices into pairs so that one comparison checks their count, order and starting
  // corner together. Vertex arrays count from 0, while the drawing's entity stores are read from
  // 1.
  std::vector<std::pair<double, double>> Vertices(const TCadPolygon& p) {
    std::vector<std::pair<double, double>> v;
    for (std::uint32_t i = 0; i < p.VertexCount; ++i) v.emplace_back(p.VertexX[i], p.VertexY[i]);
    return v;
  }
  // Replays the present feedback into a new canvas, so a result holds nothing from earlier moves.
  // It is a snapshot: call it again after the next mouse event.
  RecordingCanvas Shown() {
    RecordingCanvas shown;
    session.feedback.Replay(shown);
    return shown;
  }
  // Keeps the order in which the texts were drawn, which the tests with several read-outs compare
  // as well.
  std::vector<std::string> Texts() {
    std::vector<std::string> t;
    for (const test::Call& c : Shown().Of(CallKind::TextOut)) t.push_back(c.Text);
    return t;
  }
  using V = std::vector<std::pair<double, double>>;
};

TEST_F(Mouse, PointPressEchoesThePointAndThePromptAgain) {
  session.StartCommand("point");
  // Taken after the command has started, so its first prompt is not among the lines compared
  // below.
  const std::size_t mark = Mark();
  ClickAt(100, 200);
  EXPECT_EQ(Since(mark), (Lines{"point : 100.000,200.000,0.000", "point : specify a point"}));
  ASSERT_EQ(D().PointCount(), 1u);
  EXPECT_EQ(D().CadPoints[1].X, 100);
}

TEST_F(Mouse, Rectangle2ByTwoPresses) {
  session.StartCommand("rectangle2");
  ClickAt(100, 100);
  ClickAt(140, 130);
  ASSERT_EQ(D().PolygonCount(), 1u);
  // The two presses are opposite corners. The ring starts at the first and goes by (x of the
  // second, y of the first), so the order of the vertices is part of the check.
  EXPECT_EQ(Vertices(D().CadPolygons[1]), (V{{100, 100}, {140, 100}, {140, 130}, {100, 130}}));
  EXPECT_EQ(D().CadPolygons[1].Closed, 1);
  EXPECT_TRUE(ui.MemoHas("rectangle2 : to 140.000,130.000,0.000"));
}

TEST_F(Mouse, Rectangle3ByThreePressesMakesARectangleOrAParallelogram) {
  session.StartCommand("rectangle3");
  ClickAt(100, 100);
  ClickAt(140, 100);
  ClickAt(140, 130);
  // The command goes on after the first figure without being started again, so these three presses
  // make a second one.
  ClickAt(300, 300);
  ClickAt(340, 300);
  ClickAt(350, 330);
  ASSERT_EQ(D().PolygonCount(), 2u);
  EXPECT_EQ(Vertices(D().CadPolygons[1]), (V{{100, 100}, {140, 100}, {140, 130}, {100, 130}}));
  // The third press is taken as it is, and the fourth corner is first + third - second: 300 + 350
  // - 340 = 310 and 300 + 330 - 300 = 330. With a square third press the same sum gives the
  // rectangle above.
  EXPECT_EQ(Vertices(D().CadPolygons[2]), (V{{300, 300}, {340, 300}, {350, 330}, {310, 330}}));
}

TEST_F(Mouse, CircleByCentreAndRim) {
  session.StartCommand("circle");
  const std::size_t mark = Mark();
  ClickAt(100, 100);
  // The rubber band: circle, radius line and the length half way.
  MoveTo(130, 140);
  const RecordingCanvas shown = Shown();
  ASSERT_EQ(shown.Count(CallKind::Ellipse), 1u);
  EXPECT_EQ(shown.Of(CallKind::Ellipse)[0].A[0], 50);
  // The mouse is 30 across and 40 up from the centre, so the radius reads 50.
  EXPECT_EQ(Texts(), (Lines{"50.000"}));
  // Half way between (100,100) and (130,140) is (115,120), and y 120 is canvas row 600 - 120 =
  // 480.
  EXPECT_EQ(shown.Of(CallKind::TextOut)[0].A[0], 115);
  EXPECT_EQ(shown.Of(CallKind::TextOut)[0].A[1], 480);
  Click();
  ASSERT_EQ(D().CircleCount(), 1u);
  EXPECT_EQ(D().CadCircles[1].Radius, 50);
  const Lines lines = Since(mark);
  EXPECT_EQ(lines.front(), "circle : from 100.000,100.000,0.000");
  EXPECT_EQ(lines.back(), "circle : to 130.000,140.000,0.000");
}

TEST_F(Mouse, PolylineFinishedByADoubleClickEndsAtThatPointOnce) {
  session.StartCommand("polyline");
  ClickAt(100, 100);
  ClickAt(200, 100);
  ClickAt(200, 200);
  DoubleClickAt(300, 200);
  ASSERT_EQ(D().PolygonCount(), 1u);
  // Both presses of the double click fall on (300,200), yet the stored polyline has that point
  // once, as its fourth vertex.
  EXPECT_EQ(Vertices(D().CadPolygons[1]), (V{{100, 100}, {200, 100}, {200, 200}, {300, 200}}));
  EXPECT_EQ(D().CadPolygons[1].Closed, 0);
  EXPECT_FALSE(session.temp.TempPolyline);
}

// The two presses are 4 units apart when the double click event arrives, so the event must not end
// the polyline. They are sent by hand because the mouse has to move between them.
TEST_F(Mouse, ADoubleClickWhosePressesLandApartDoesNotFinish) {
  session.StartCommand("polyline");
  ClickAt(100, 100);
  ClickAt(200, 100);
  session.PaintboxMouseDown(MouseButton::Left, Px(200), Py(200));  // the first press at the last move
  MoveTo(204, 200);
  session.PaintboxMouseDown(MouseButton::Left, Px(204), Py(200));
  session.PaintboxDblClick();
  EXPECT_EQ(D().PolygonCount(), 0u);
  ASSERT_TRUE(session.temp.TempPolyline);
  // Two clicks and two separate presses: neither press of the refused double click is dropped.
  EXPECT_EQ(session.temp.TempPolyline->VertexCount, 4u);
}

TEST_F(Mouse, PolygonDoubleClickRule) {
  session.StartCommand("polygon");
  ClickAt(100, 100);
  ClickAt(200, 100);
  // With this point the ring has three different vertices, enough to close it; the doubled press
  // is left out of the result.
  DoubleClickAt(200, 200);
  ASSERT_EQ(D().PolygonCount(), 1u);
  EXPECT_EQ(Vertices(D().CadPolygons[1]), (V{{100, 100}, {200, 100}, {200, 200}}));
  EXPECT_EQ(D().CadPolygons[1].Closed, 1);
  // One vertex before the double click: it stays, with the point twice.
  ClickAt(400, 100);
  // Here there are just two different points, so no second polygon is stored and the unfinished
  // one stays open for more presses.
  DoubleClickAt(450, 100);
  EXPECT_EQ(D().PolygonCount(), 1u);
  ASSERT_TRUE(session.temp.TempPolygon);
  EXPECT_EQ(Vertices(*session.temp.TempPolygon), (V{{400, 100}, {450, 100}, {450, 100}}));
}

TEST_F(Mouse, LineChainByPressesFinishedByADoubleClick) {
  session.StartCommand("line");
  ClickAt(100, 100);
  MoveTo(200, 100);
  // The rubber band from the first point with its length and azimuth (grades, east = 100).
  EXPECT_EQ(Texts(), (Lines{"100.000", "100.0000"}));
  Click();
  DoubleClickAt(200, 200);
  // Two lines come from three different points: (100,100) to (200,100), and from there to
  // (200,200). The doubled last press adds no line of zero length.
  EXPECT_EQ(D().LineCount(), 2u);
  EXPECT_FALSE(session.temp.TempLine);
  EXPECT_EQ(session.command.LineChainCount, 1);
}

TEST_F(Mouse, ReadoutsFollowTheOptionBoxes) {
  session.StartCommand("line");
  ClickAt(100, 100);
  // The boxes are switched after the first press, which shows that the options are read while the
  // band is drawn and not when the command starts.
  session.settings.ShowDistance = false;
  session.settings.ShowAzimuth = false;
  MoveTo(200, 100);
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(Shown().Count(CallKind::Line), 1u);
  session.settings.ShowAzimuth = true;
  // Same place as before: the move is repeated because the feedback must be built again before the
  // changed option can show.
  MoveTo(200, 100);
  const auto texts = Shown().Of(CallKind::TextOut);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].A[0], 100);  // at the start point
  EXPECT_EQ(texts[0].A[1], 500);
}

// One press serves the four rows; changing the background and moving again is enough to give the
// band new colours. Just the black background uses Xor, and the other three use NotXor.
TEST_F(Mouse, RubberPenAndReadoutBoxOfEachBackground) {
  struct Row {
    Color background, pen, box;
    PenMode mode;
  };
  session.StartCommand("line");
  ClickAt(100, 100);
  for (const Row& r : {Row{0x000000, 0xFFFFFF, 0xFFFFFF, PenMode::Xor}, Row{0xFFFFFF, 0x000000, 0xF3F3F3, PenMode::NotXor},
                       Row{0x808080, 0x808080, 0xFFFFFF, PenMode::NotXor},
                       Row{0xC0C0C0, 0x000000, 0xFFFFFF, PenMode::NotXor}}) {
    session.settings.BackgroundColor = r.background;
    MoveTo(200, 150);
    const RecordingCanvas shown = Shown();
    const auto band = shown.Of(CallKind::Line);
    // The readings below index the first call, so the test stops here if the band is missing or
    // drawn twice.
    ASSERT_EQ(band.size(), 1u);
    EXPECT_EQ(band[0].PenState.PenColor, r.pen);
    EXPECT_EQ(band[0].PenState.Mode, r.mode);
    const auto text = shown.Of(CallKind::TextOut);
    ASSERT_FALSE(text.empty());
    EXPECT_TRUE(text[0].Opaque);
    EXPECT_EQ(text[0].Background, r.box);
    EXPECT_EQ(text[0].FontState.Name, "Arial");
    EXPECT_EQ(text[0].FontState.Style, FontBold);
    EXPECT_EQ(text[0].FontState.FontColor, 0x000000);
    // The gray background shows the arrow instead of the cross.
    EXPECT_EQ(ui.Cursor, r.background == 0x808080 ? CursorShape::Arrow : CursorShape::Cross);
  }
}

// Works in pixels, with y growing downward, because the longer of the two canvas distances decides
// the direction.
TEST_F(Mouse, OrthoMakesTheBandHorizontalOrVertical) {
  session.SBOrthoModeClick();
  EXPECT_EQ(ui.LastMemo(), "Ortho mode : on");
  session.StartCommand("line");
  MovePixel(100, 100);
  Click();
  // 10 across against 3 down, so the band is horizontal: y is held at the start's 100, which is
  // world 500, and x follows the mouse.
  MovePixel(110, 103);
  EXPECT_EQ(session.mouse.MouseCanvasY, 100);
  EXPECT_EQ(session.mouse.MouseWorldY, 500);
  EXPECT_EQ(session.mouse.MouseCanvasX, 110);
  // 5 across and 5 down from the start, so x is held at 100 and y is free.
  MovePixel(105, 105);  // a tie is vertical
  EXPECT_EQ(session.mouse.MouseCanvasX, 100);
  EXPECT_EQ(session.mouse.MouseCanvasY, 105);
  session.SBOrthoModeClick();
  EXPECT_EQ(ui.LastMemo(), "Ortho mode : off");
}

TEST_F(Mouse, TheLabelsShowTheUnsnappedPointAndThePressTakesTheSnappedOne) {
  AddPoint(205, 105, false);
  Redraw();
  session.StartCommand("line");
  ClickAt(100, 100);
  // The mouse is 5 pixels left of and 5 below the point at (205,105), near enough to snap. The
  // label keeps 200.000 while the mouse's world position already is the snapped one.
  MoveTo(200, 100);
  EXPECT_EQ(session.LabelXText(), "X: 200.000");
  EXPECT_EQ(session.mouse.MouseWorldX, 205);
  EXPECT_EQ(ui.Cursor, CursorShape::UpArrow);
  Click();
  ASSERT_EQ(D().LineCount(), 1u);
  // The line ends on the point itself and not at the pressed (200,100).
  EXPECT_EQ(D().CadLines[1].X2, 205);
  EXPECT_EQ(D().CadLines[1].Y2, 105);
}

// The lines y = x - 100 and y = 700 - x cross at (400,300), which is also canvas (400,300).
TEST_F(Mouse, AnIntersectionMovesThePressButNotTheBand) {
  AddLine(300, 200, 600, 500, false);
  AddLine(300, 400, 600, 100, false);
  Redraw();
  session.StartCommand("line");
  ClickAt(100, 100);
  // 4 pixels right of and 2 above the crossing: within snapping reach, yet different enough to
  // tell the two positions apart.
  MovePixel(404, 298);
  // The band, without the cross that marks the intersection (in the snap colour).
  std::vector<test::Call> band;
  for (const test::Call& c : Shown().Of(CallKind::Line))
    if (c.PenState.PenColor != session.settings.SnapColor) band.push_back(c);
  ASSERT_EQ(band.size(), 1u);
  // The band's far end stays at the mouse's own 404; the press below is what lands on 400.
  EXPECT_EQ(band[0].A[2], 404);
  Click();
  // The new line is the third in the store, after the two crossing ones.
  EXPECT_EQ(D().CadLines[3].X2, 400);
  EXPECT_EQ(D().CadLines[3].Y2, 300);
}

// Press and release are sent separately so that the band can be looked at in mid-drag.
TEST_F(Mouse, MoveLeavesTheRedReferencePointAndSnapsToIt) {
  session.settings.ShowNotification = true;
  AddPoint(50, 50, true);
  Redraw();
  session.MIMoveClick();
  MoveTo(100, 100);
  session.PaintboxMouseDown(MouseButton::Left, Px(100), Py(100));
  MoveTo(150, 120);
  const auto band = Shown().Of(CallKind::Line);
  ASSERT_EQ(band.size(), 1u);
  EXPECT_EQ(band[0].A[0], 100);
  EXPECT_EQ(band[0].A[1], 500);
  session.PaintboxMouseUp(MouseButton::Left, Px(150), Py(120));
  // The drag from (100,100) to (150,120) shifts by 50 and 20, so the selected point goes from
  // (50,50) to (100,70).
  EXPECT_EQ(D().CadPoints[1].X, 100);
  EXPECT_EQ(D().CadPoints[1].Y, 70);
  ASSERT_TRUE(session.temp.ReferencePoint);
  // The reference point marks where the drag began, not where the moved point used to be.
  EXPECT_EQ(session.temp.ReferencePoint->X, 100);
  EXPECT_EQ(session.command.CurrentCommand, "move");
  EXPECT_EQ(ui.Notifications.size(), 1u);
  // The reference point is a snap target of the next press.
  session.StartCommand("point");
  // 3 and 2 units from the reference point at (100,100). The moved point lies at (100,70), much
  // farther off, so it cannot be what the mouse snaps to.
  MoveTo(103, 98);
  EXPECT_EQ(session.mouse.MouseWorldX, 100);
  EXPECT_EQ(session.mouse.MouseWorldY, 100);
}

// The move command is active and a point is selected, but no base point was pressed. The release
// must neither shift the point nor leave a reference point.
TEST_F(Mouse, AReleaseWithoutAPressMovesNothing) {
  AddPoint(50, 50, true);
  Redraw();
  session.MIMoveClick();
  MoveTo(150, 120);
  session.PaintboxMouseUp(MouseButton::Left, Px(150), Py(120));
  EXPECT_EQ(D().CadPoints[1].X, 50);
  EXPECT_FALSE(session.temp.ReferencePoint);
}

TEST_F(Mouse, Rectangle3BandShowsTheFourthCorner) {
  session.StartCommand("rectangle3");
  ClickAt(100, 100);
  ClickAt(140, 100);
  // The fourth corner is A + mouse - B: 100 + 140 - 140 = 100 and 100 + 130 - 100 = 130, thus
  // canvas row 470.
  MoveTo(140, 130);
  const auto lines = Shown().Of(CallKind::Line);
  ASSERT_EQ(lines.size(), 3u);
  // B to the mouse, the fourth corner (100, 130) to the mouse and to A.
  EXPECT_EQ((std::vector<int>{lines[0].A[0], lines[0].A[1]}), (std::vector<int>{140, 500}));
  EXPECT_EQ((std::vector<int>{lines[1].A[0], lines[1].A[1], lines[1].A[2], lines[1].A[3]}),
            (std::vector<int>{100, 470, 140, 470}));
  EXPECT_EQ((std::vector<int>{lines[2].A[2], lines[2].A[3]}), (std::vector<int>{100, 500}));
}

TEST_F(Mouse, AreaShowsTheRingsAreaFromTheThirdPoint) {
  session.MIAreaPointClick();
  ClickAt(100, 100);
  EXPECT_EQ(Texts(), (Lines{"0.000"}));
  ClickAt(200, 100);
  EXPECT_EQ(Texts(), (Lines{"0.000"}));
  ClickAt(200, 200);
  // The three points form a right triangle with legs of 100, so 100 * 100 / 2 = 5000. One or two
  // points enclose nothing and read 0.000.
  EXPECT_EQ(Texts(), (Lines{"5000.000"}));
  const auto text = Shown().Of(CallKind::TextOut);
  EXPECT_EQ(text[0].A[0], 100);
  // 30 pixels below the first point, which is at canvas (100,500).
  EXPECT_EQ(text[0].A[1], 530);
  // The memo keeps each area from the third point on.
  EXPECT_EQ(ui.LastMemo(), "area : 5000.000");
  // Choosing the command again throws the collected ring away.
  session.MIAreaPointClick();
  EXPECT_FALSE(session.temp.TempArea);
}

TEST_F(Mouse, DistanceShowsAzimuthAnd2DAnd3DOnlyWhenTheHeightsDiffer) {
  session.MIDistanceClick();
  ClickAt(100, 100);
  MoveTo(100, 200);
  // Straight north is azimuth 0. Both ends have height 0, so there is no 3D line.
  EXPECT_EQ(Texts(), (Lines{"0.0000 grade", "2D  100.000 meter"}));
  TCadPoint& high = AddPoint(300, 100, false);
  // The height is set directly on the stored point, before the redraw and the snap that pick it
  // up.
  high.Z = 30;
  Redraw();
  MoveTo(300, 100);  // snapped onto the point, 30 higher
  // East is 100 grades, and the slope distance is the root of 200 * 200 + 30 * 30 = 40900, or
  // 202.237. The height comes from the snapped point.
  EXPECT_EQ(Texts(), (Lines{"100.0000 grade", "2D  200.000 meter", "3D  202.237 meter"}));
  // A second click starts a new measurement from there, and the memo keeps the one it ends.
  Click();
  EXPECT_EQ(session.interaction.DistanceFirst.X, 300);
  EXPECT_EQ(ui.LastMemo(), "distance : azimuth 100.0000 grade, 2D 200.000 meter, 3D 202.237 meter");
}

TEST_F(Mouse, PositionPressesFillTheTab) {
  session.MIPositionClick();
  // A press lands on a whole pixel, and at one unit per pixel 12.3456 becomes 12, hence the 12.000
  // below.
  ClickAt(12.3456, 100);
  ClickAt(200, 300);
  // The field holds the last press, whereas the list keeps both until it is cleared.
  EXPECT_EQ(session.position.X, "200.000");
  EXPECT_EQ(session.position.Lines, (Lines{"12.000 100.000 0.000", "200.000 300.000 0.000"}));
  EXPECT_TRUE(ui.MemoHas("position : 12.000 100.000 0.000"));
  EXPECT_EQ(ui.LastMemo(), "position : 200.000 300.000 0.000");
  session.SBPositionClearClick();
  EXPECT_TRUE(session.position.Lines.empty());
}

TEST_F(Mouse, ZoomToolsAndPan) {
  session.MIZoomInClick();
  ClickAt(400, 300);
  EXPECT_EQ(D().CadPlan.ViewScale, 4);
  session.MIZoomOutClick();
  // The scale is 4 by now, so the middle of the canvas is named in pixels instead of by a world
  // position. Zooming out takes the scale from 4 back to 1.
  MovePixel(400, 300);
  Click();
  EXPECT_EQ(D().CadPlan.ViewScale, 1);
  // A zoom window click without dragging: scale 2.
  session.MIZoomWindowClick();
  MovePixel(400, 300);
  Click();
  EXPECT_EQ(D().CadPlan.ViewScale, 2);
  EXPECT_EQ(session.command.CurrentCommand, "zoomwindow");
  // A middle-button drag keeps the grabbed point under the cursor.
  MovePixel(100, 100);
  // Remember which world point lies under the cursor before it is grabbed; the pan must keep it
  // there.
  const double gx = session.mouse.MouseWorldX, gy = session.mouse.MouseWorldY;
  session.PaintboxMouseDown(MouseButton::Middle, 100, 100);
  MovePixel(130, 150);
  // Two steps, 30 and 50 then 30 and 20, so an error that adds up from move to move would show at
  // the end.
  MovePixel(160, 170);
  EXPECT_EQ(ui.Cursor, CursorShape::Hand);
  session.PaintboxMouseUp(MouseButton::Middle, 160, 170);
  EXPECT_FALSE(session.mouse.Panning);
  // Panning has ended, so this move only asks again which world point is under the cursor; it must
  // be the grabbed one.
  MovePixel(160, 170);
  EXPECT_DOUBLE_EQ(session.mouse.MouseWorldX, gx);
  EXPECT_DOUBLE_EQ(session.mouse.MouseWorldY, gy);
}

// The press supplies the base point alone. The command stays busy, waiting for the scale to be
// given.
TEST_F(Mouse, ScalePressTakesTheBasePoint) {
  AddPoint(10, 10, true);
  session.MIScaleClick();
  ClickAt(100, 100);
  EXPECT_EQ(ui.LastMemo(), "scale : specify the scale");
  EXPECT_TRUE(session.command.CommandBusy);
  EXPECT_EQ(session.command.InputX, 100);
}

TEST_F(Mouse, TextPlacementCountsUp) {
  session.StartCommand("text");
  TCadText t = D().NewText();
  t.Text = "7";
  t.Size = 10;
  // The template for the presses: each one stores a text made from it, and numbering then counts
  // the template on, giving 7, 8 and 9.
  session.temp.TempText = t;
  session.textTab.AutoNumbering = true;
  ClickAt(100, 100);
  ClickAt(200, 100);
  ClickAt(300, 100);
  ASSERT_EQ(D().TextCount(), 3u);
  EXPECT_EQ(D().CadTexts[1].Text, "7");
  EXPECT_EQ(D().CadTexts[3].Text, "9");
  EXPECT_EQ(D().CadTexts[2].X, 200);
  // Text that is not a number is not counted on, so both further presses give A1.
  session.temp.TempText->Text = "A1";
  ClickAt(400, 100);
  ClickAt(500, 100);
  EXPECT_EQ(D().CadTexts[5].Text, "A1");
}

// A zoomed redraw maps only what is near the canvas; the mouse must still find
// every grip where the new view puts it, not where the old one had it.
TEST_F(Mouse, AfterAZoomNoGripIsLeftWhereTheOldViewHadIt) {
  AddPoint(100, 100, false);
  AddPoint(700, 500, true);
  Redraw();
  // Zooms in about the first point. The second, at canvas (700,100) until now, is pushed away from
  // that pixel.
  for (int notch = 0; notch < 3; ++notch) session.WheelZoom(true, Px(100), Py(100));
  MovePixel(700, 100);  // where the selected point's grip was before the zoom
  // A reference, so the checks after the drag read the point's current values, and a const one, so
  // reading it asks for no write access to the store.
  const TCadPoint& far = std::as_const(D()).CadPoints[2];
  EXPECT_EQ(far.CanvasX, session.Mapping().WorldToCanvasX(700));
  EXPECT_EQ(far.CanvasY, session.Mapping().WorldToCanvasY(500));
  // Press and drag where the grip used to be. If its old canvas position were still in use, this
  // would carry the point along.
  session.PaintboxMouseDown(MouseButton::Left, 700, 100);
  MovePixel(720, 120);
  session.PaintboxMouseUp(MouseButton::Left, 720, 120);
  EXPECT_EQ(far.X, 700);
  EXPECT_EQ(far.Y, 500);
}

// Hovering, picking, selecting all, the properties panel and Esc change only
// marks, so the redraws after them keep using the view index.
TEST_F(Mouse, MarkingEntitiesLeavesTheStoresUnchanged) {
  AddPoint(100, 100, false);
  AddLine(200, 200, 300, 300, false);
  Redraw();
  // Reads the version of each of the six stores through a const drawing, so that taking the
  // numbers does not itself ask for write access.
  const auto versions = [&] {
    const Drawing& d = D();
    return std::vector<std::uint64_t>{d.CadPoints.Version(), d.CadLines.Version(), d.CadPolygons.Version(),
                                      d.CadCircles.Version(), d.CadTexts.Version(), d.CadLayers.Version()};
  };
  const std::vector<std::uint64_t> before = versions();
  session.ShowPropertiesPanel(true);
  MoveTo(250, 250);
  ClickAt(100, 100);
  ClickAt(250, 250);
  // One click took the point, the other the line, which passes through (250,250). This proves that
  // marks really did change before the versions are compared.
  EXPECT_EQ(std::as_const(D()).CountSelected().Total(), 2u);
  session.MISelectAllClick();
  session.EscapeKey();
  EXPECT_EQ(std::as_const(D()).CountSelected().Total(), 0u);
  EXPECT_EQ(versions(), before);
}

}  // namespace
}  // namespace tavorin
