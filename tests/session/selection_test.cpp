// Selection by the mouse: hover and pick by click, the selection window, the
// selection filter and the grip search, through the session's mouse events.

#include "session/mouse_fixture.h"

namespace tavorin {
namespace {

using test::MouseTest;

// Tests how the mouse chooses entities in the select command, which is started before each test. A
// move finds the entity or grip under the cursor and sets hover mark and cursor; a press then
// picks it, starts dragging a grip, or opens a selection window that the release evaluates. The
// tests place entities directly, redraw, send such events and look at the selected marks, the
// interaction state and the replayed feedback. Window corners are world positions, while grips of
// texts are reached by their canvas corners.
class Selection : public MouseTest {
 protected:
  void SetUp() override {
    MouseTest::SetUp();
    session.StartCommand("select");
  }
  // The first corner is where the button goes down and the second where it is released, so
  // swapping them tests the direction of the drag.
  void Window(double x1, double y1, double x2, double y2) { Drag(x1, y1, x2, y2); }
};

// A window in world units and, for each of the five kinds, whether its one entity must end up
// selected.
struct WindowCase {
  const char* name;
  double x1, y1, x2, y2;
  bool line, circle, point, polygon, text;
};

TEST_F(Selection, WindowSelectsWhatItTouches) {
  // A line from (100,100) to (300,100); a circle at (500,300) radius 60; a
  // point at (200,400); a closed triangle whose closing side crosses x = 650;
  // a text anchored at (400,500).
  const WindowCase cases[] = {
      {"only the middle of the line", 180, 80, 220, 120, true, false, false, false, false},
      {"the same dragged right to left", 220, 120, 180, 80, true, false, false, false, false},
      {"the same dragged upward", 180, 120, 220, 80, true, false, false, false, false},
      {"over the circle's rim without its centre", 540, 280, 590, 320, false, false, false, false, false},
      {"the circle's centre", 490, 290, 510, 310, false, true, false, false, false},
      {"a point exactly on the border", 200, 400, 250, 450, false, false, true, false, false},
      {"the closing segment of the triangle", 590, 240, 610, 260, false, false, false, true, false},
      {"a corner of the text box", 395, 495, 405, 505, false, false, false, false, true},
      {"empty space", 10, 10, 20, 20, false, false, false, false, false},
  };
  for (const WindowCase& k : cases) {
    // Each case starts from an empty drawing, so marks left by the previous window cannot count.
    // The first layer is added again before any entity is placed.
    D().ClearDrawing();
    D().AddFirstLayer();
    AddLine(100, 100, 300, 100, false);
    // What counts for a circle is its centre: the window from x 540 to 590 crosses the rim at x
    // 560 and selects nothing, while the small one around (500,300) does.
    AddCircle(500, 300, 60, false);
    AddPoint(200, 400, false);
    // The closing side runs from (600,300) to (600,200) and is not stored as a vertex of its own.
    // The window around (600,250) touches that side alone, away from the three corners.
    AddPolygon({{600, 200}, {700, 250}, {600, 300}}, true, false);
    // The size is set before the redraw, because the text's box on the canvas depends on it.
    AddText(400, 500, false).Size = 10;
    Redraw();
    Window(k.x1, k.y1, k.x2, k.y2);
    EXPECT_EQ(D().CadLines[1].Selected == 1, k.line) << k.name;
    EXPECT_EQ(D().CadCircles[1].Selected == 1, k.circle) << k.name;
    EXPECT_EQ(D().CadPoints[1].Selected == 1, k.point) << k.name;
    EXPECT_EQ(D().CadPolygons[1].Selected == 1, k.polygon) << k.name;
    EXPECT_EQ(D().CadTexts[1].Selected == 1, k.text) << k.name;
    // The release must end the window, or the next move would go on stretching it.
    EXPECT_FALSE(session.interaction.WindowStarted);
  }
}

TEST_F(Selection, TheWindowIsDrawnInTheColoursOfEachBackground) {
  struct Row {
    Color background, fill;
    PenMode mode;
  };
  for (const Row& r : {Row{0x000000, 0x004800, PenMode::Xor}, Row{0xFFFFFF, 0xD9FFD9, PenMode::NotXor},
                       Row{0x808080, 0x004800, PenMode::Xor}, Row{0xC0C0C0, 0xB0FFB0, PenMode::NotXor}}) {
    session.settings.BackgroundColor = r.background;
    MoveTo(100, 100);
    session.PaintboxMouseDown(MouseButton::Left, Px(100), Py(100));
    // Down to world y 80, so the rectangle goes from canvas row 500 to 600 - 80 = 520.
    MoveTo(150, 80);
    test::RecordingCanvas shown;
    session.feedback.Replay(shown);
    const auto rects = shown.Of(test::CallKind::Rectangle);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0].A[0], 100);
    EXPECT_EQ(rects[0].A[1], 500);
    EXPECT_EQ(rects[0].A[2], 150);
    EXPECT_EQ(rects[0].A[3], 520);
    EXPECT_EQ(rects[0].BrushState.BrushColor, r.fill);
    EXPECT_EQ(rects[0].BrushState.Filling, FillSolid);
    EXPECT_EQ(rects[0].PenState.PenColor, 0x00FF00);
    EXPECT_EQ(rects[0].PenState.Style, StyleDot);
    EXPECT_EQ(rects[0].PenState.Mode, r.mode);
    EXPECT_EQ(ui.Cursor, CursorShape::Drag);
    // Ends this window so that the next background starts with a new press.
    session.PaintboxMouseUp(MouseButton::Left, Px(150), Py(80));
  }
}

TEST_F(Selection, AClickSelectsTheHoveredEntity) {
  AddLine(100, 300, 300, 300, false);
  AddPoint(400, 300, false);
  Redraw();
  // 3 units above the line, so hovering allows some distance from the entity.
  MoveTo(200, 303);
  EXPECT_EQ(session.interaction.Hover.HoverKind, "line");
  EXPECT_EQ(session.interaction.Hover.HoverIndex, 1u);
  // Moving on to the point moves the hover mark: the click takes the point only.
  MoveTo(401, 301);
  EXPECT_EQ(session.interaction.Hover.HoverKind, "point");
  Click();
  EXPECT_EQ(D().CadPoints[1].Selected, 1);
  // The line was hovered first; its mark must be gone by the time of the click.
  EXPECT_EQ(D().CadLines[1].Selected, 0);
}

TEST_F(Selection, TheHoverHighlightFollowsTheEntity) {
  AddLine(100, 300, 300, 300, false);
  Redraw();
  MoveTo(200, 303);
  test::RecordingCanvas shown;
  session.feedback.Replay(shown);
  const auto lines = shown.Of(test::CallKind::Line);
  ASSERT_EQ(lines.size(), 1u);
  // The highlight is drawn over the whole line, from x 100 to x 300, and not just near the mouse.
  EXPECT_EQ(lines[0].A[0], 100);
  EXPECT_EQ(lines[0].A[2], 300);
  EXPECT_EQ(lines[0].PenState.PenColor, session.settings.SelectionColor);
}

TEST_F(Selection, SelectedPointsAreNotHoveredButSelectedTextsAre) {
  AddPoint(400, 300, true);
  TCadText& t = AddText(100, 100, true);
  t.Size = 10;
  Redraw();
  MoveTo(400, 300);
  EXPECT_EQ(session.interaction.Hover.HoverKind, "");
  // The middle of the text's left edge.
  const std::int32_t* k = t.CanvasCorners;
  // Corners are stored as x, y pairs, so 0 and 1 are the first corner and 6 and 7 the fourth.
  // Their average is the middle of the edge between them, and 2 pixels to the right is just inside
  // the box.
  MovePixel((k[0] + k[6]) / 2 + 2, (k[1] + k[7]) / 2);
  EXPECT_EQ(session.interaction.Hover.HoverKind, "text");
}

TEST_F(Selection, TheFilterLimitsClicksAndWindowsButNotSelectAll) {
  AddPoint(200, 200, false);
  AddLine(100, 250, 300, 250, false);
  Redraw();
  session.SetSelectionFilter("lines");
  ClickAt(200, 200);
  EXPECT_EQ(D().CadPoints[1].Selected, 0);
  // The window holds the point at (200,200) and crosses the line at y 250, so the filter alone
  // decides between them.
  Window(150, 150, 250, 300);
  EXPECT_EQ(D().CadPoints[1].Selected, 0);
  EXPECT_EQ(D().CadLines[1].Selected, 1);
  // Naming the kind outright overrides the filter, which is still set to lines.
  session.MISelectAllOfKindClick(EntityKind::Point);
  EXPECT_EQ(D().CadPoints[1].Selected, 1);
}

TEST_F(Selection, APressOnAGripDragsTheVertexAndLeavesTheReferencePoint) {
  session.settings.ShowNotification = true;
  AddLine(100, 100, 300, 100, true);
  Redraw();
  MoveTo(300, 100);
  EXPECT_EQ(ui.Cursor, CursorShape::SizeAll);
  session.PaintboxMouseDown(MouseButton::Left, Px(300), Py(100));
  // The press on a grip switches to the vertex command for the length of the drag, and the release
  // below returns to select.
  EXPECT_EQ(session.command.CurrentCommand, "changevertice");
  EXPECT_FALSE(session.interaction.WindowStarted);
  MoveTo(350, 150);
  session.PaintboxMouseUp(MouseButton::Left, Px(350), Py(150));
  const TCadLine& l = D().CadLines[1];
  EXPECT_EQ(l.X2, 350);
  EXPECT_EQ(l.Y2, 150);
  ASSERT_TRUE(session.temp.ReferencePoint);
  // The reference point keeps the end's old place, (300,100), while the line now ends at
  // (350,150).
  EXPECT_EQ(session.temp.ReferencePoint->X, 300);
  EXPECT_EQ(session.temp.ReferencePoint->Y, 100);
  EXPECT_EQ(session.command.CurrentCommand, "select");
  ASSERT_EQ(ui.Notifications.size(), 1u);
  EXPECT_EQ(ui.Notifications[0],
            "Change the position of vertices|Changing the position of vertex by the mouse,will create new red point "
            "of the old position.The command deselect delete this point.");
  // The second drag shows no notification; Deselect All drops the reference point.
  MoveTo(100, 100);
  session.PaintboxMouseDown(MouseButton::Left, Px(100), Py(100));
  MoveTo(120, 80);
  session.PaintboxMouseUp(MouseButton::Left, Px(120), Py(80));
  // The other end, which was left at (100,100) by the first drag, is moved this time.
  EXPECT_EQ(D().CadLines[1].X1, 120);
  EXPECT_EQ(ui.Notifications.size(), 1u);
  session.MIDeselectAllClick();
  EXPECT_FALSE(session.temp.ReferencePoint);
}

TEST_F(Selection, TheRotationGripOfATextTurnsIt) {
  TCadText& t = AddText(100, 100, true);
  t.Text = "Station";
  t.Size = 10;
  t.FixedSize = 1;
  Redraw();
  // Points at the text's own corner array, which the redraw has filled; indices 2 and 3 are the
  // second corner.
  const std::int32_t* k = t.CanvasCorners;
  MovePixel(k[2], k[3]);  // P1, the corner with the small circle
  EXPECT_EQ(ui.Cursor, CursorShape::SizeNWSE);
  session.PaintboxMouseDown(MouseButton::Left, k[2], k[3]);
  EXPECT_EQ(session.interaction.GripMode, "rotate");
  // 40 pixels up and 5 to the right turns the text about its anchor; the exact angle is not
  // checked, just that it is no longer 0.
  MovePixel(k[2] + 5, k[3] - 40);
  EXPECT_EQ(ui.Cursor, CursorShape::SizeNWSE);
  session.PaintboxMouseUp(MouseButton::Left, k[2] + 5, k[3] - 40);
  // The corners are read again from the text after this, because turning it has moved them.
  EXPECT_NE(D().CadTexts[1].Angle, 0);
  // Its anchor corner is a move grip.
  MovePixel(D().CadTexts[1].CanvasCorners[0], D().CadTexts[1].CanvasCorners[1]);
  EXPECT_EQ(ui.Cursor, CursorShape::SizeAll);
}

TEST_F(Selection, SelectAllOfAMissingKindEchoesZero) {
  const std::size_t mark = Mark();
  session.MISelectAllOfKindClick(EntityKind::Circle);
  const auto lines = Since(mark);
  // Stops before the first and last lines are read if the echo or the prompt is missing.
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "selectall : select 0 circles");
  // Even with nothing to select the command ends, and the select tool prompts again.
  EXPECT_EQ(lines.back(), "select : select an entity");
}

}  // namespace
}  // namespace tavorin
