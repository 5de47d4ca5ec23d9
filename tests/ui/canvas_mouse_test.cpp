// The canvas widget driven by QtTest's mouse events in the real window: the
// press, click, release and double-click order the session relies on, the
// feedback painted over the bitmap, F7 and the selection filter controls.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <utility>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include "support/temp_dir.h"
#include "ui/app/canvas_widget.h"
#include "ui/app/main_window.h"

namespace tavorin {
namespace {

// Sets up its own window instead of using WindowTest: it waits until the window is on screen,
// answers No to questions and drops messages. No file chooser is scripted, so tests that need one
// belong with the other fixture.
class CanvasMouse : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<MainWindow>(QString::fromStdString(dir.Path().string()));
    window->resize(1200, 800);
    window->show();
    // The double clicks go to the native window handle, so the window has to be exposed before a
    // test starts. A failed assertion here skips the test body.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    MainWindow::DialogScript script;
    script.Confirm = [](const std::string&, const std::string&) { return Answer::No; };
    script.Message = [](const std::string&) {};
    window->SetDialogScript(script);
    window->Start();
    S().settings.ShowNotification = false;
  }
  void TearDown() override { window->close(); }

  Session& S() { return window->GetSession(); }
  CanvasWidget* C() { return window->Canvas(); }
  // The pixel of a drawing point in the current view.
  QPoint At(double x, double y) {
    // The mapping is read on each call, so a point still finds its pixel after the view has
    // changed.
    const CanvasMapping m = S().Mapping();
    return QPoint(m.WorldToCanvasX(x), m.WorldToCanvasY(y));
  }
  // A move event sent to the canvas (QTest::mouseMove sends none when the
  // cursor already is at that place, as it may be from an earlier test).
  void MovePixel(QPoint p, Qt::MouseButtons held = Qt::NoButton) {
    // A move event carries NoButton as the button that caused it; the buttons held down go in
    // separately. A drag must pass LeftButton as held, or it looks like plain hovering.
    QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(C()->mapToGlobal(p)), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(C(), &e);
  }
  void Move(double x, double y) { MovePixel(At(x, y)); }
  // Moves first, so the session has seen the cursor at the point before the press arrives.
  void ClickAt(double x, double y) {
    Move(x, y);
    QTest::mouseClick(C(), Qt::LeftButton, {}, At(x, y));
  }
  // A real double click through the window: move, press, release, double click, release.
  void DoubleClickAt(double x, double y) {
    Move(x, y);
    // The events are sent to the top-level window and find the canvas from there, so the point is
    // mapped from canvas to window coordinates.
    QTest::mouseDClick(C()->window()->windowHandle(), Qt::LeftButton, {}, C()->mapTo(C()->window(), At(x, y)));
  }
  void Trigger(const char* id) { window->Action(id)->trigger(); }
  QStringList Memo() {
    return window->findChild<QPlainTextEdit*>("MemoComment")->toPlainText().split('\n');
  }
  // Joins the parallel coordinate arrays into pairs, reading only the first VertexCount entries,
  // so that a polygon can be compared with a literal list of points.
  std::vector<std::pair<double, double>> Vertices(const TCadPolygon& p) {
    std::vector<std::pair<double, double>> v;
    for (std::uint32_t i = 0; i < p.VertexCount; ++i) v.emplace_back(p.VertexX[i], p.VertexY[i]);
    return v;
  }
  using V = std::vector<std::pair<double, double>>;

  test::TempDir dir;
  std::unique_ptr<MainWindow> window;
};

// The two presses are opposite corners. The outline starts at the first one and runs along X
// before Y. Entities are read from index 1, so CadPolygons[1] is the first polygon added.
TEST_F(CanvasMouse, Rectangle2ByTwoPresses) {
  Trigger("rectangle2");
  ClickAt(100, 100);
  ClickAt(140, 130);
  ASSERT_EQ(S().drawing.PolygonCount(), 1u);
  EXPECT_EQ(Vertices(S().drawing.CadPolygons[1]), (V{{100, 100}, {140, 100}, {140, 130}, {100, 130}}));
  EXPECT_TRUE(Memo().contains("rectangle2 : to 140.000,130.000,0.000"));
}

// Two presses give the base and the third gives the corner after it; the fourth corner is worked
// out as 100 + 150 - 140 = 110 and 100 + 130 - 100 = 130. For the circle the second press lies 30
// and 40 away from the centre, which gives a radius of 50.
TEST_F(CanvasMouse, Rectangle3ParallelogramAndCircle) {
  Trigger("rectangle3");
  ClickAt(100, 100);
  ClickAt(140, 100);
  ClickAt(150, 130);
  ASSERT_EQ(S().drawing.PolygonCount(), 1u);
  EXPECT_EQ(Vertices(S().drawing.CadPolygons[1]), (V{{100, 100}, {140, 100}, {150, 130}, {110, 130}}));
  Trigger("circle");
  ClickAt(400, 300);
  ClickAt(430, 340);
  ASSERT_EQ(S().drawing.CircleCount(), 1u);
  EXPECT_EQ(S().drawing.CadCircles[1].Radius, 50);
  EXPECT_TRUE(Memo().contains("circle : from 400.000,300.000,0.000"));
  EXPECT_TRUE(Memo().contains("circle : to 430.000,340.000,0.000"));
}

// Three clicks and a double click must give four vertices, not five: the first press of the double
// click places 300,200, and the second press ends the polyline without placing it again.
TEST_F(CanvasMouse, PolylineFinishedByARealDoubleClick) {
  Trigger("polyline");
  ClickAt(100, 100);
  ClickAt(200, 100);
  ClickAt(200, 200);
  DoubleClickAt(300, 200);
  ASSERT_EQ(S().drawing.PolygonCount(), 1u);
  EXPECT_EQ(Vertices(S().drawing.CadPolygons[1]), (V{{100, 100}, {200, 100}, {200, 200}, {300, 200}}));
  EXPECT_FALSE(S().temp.TempPolyline);
}

// Here the double click places the third vertex and also closes the outline, so Closed is 1 while
// VertexCount stays 3, with no repeated first point.
TEST_F(CanvasMouse, PolygonByARealDoubleClick) {
  Trigger("polygon");
  ClickAt(100, 100);
  ClickAt(200, 100);
  DoubleClickAt(200, 200);
  ASSERT_EQ(S().drawing.PolygonCount(), 1u);
  EXPECT_EQ(S().drawing.CadPolygons[1].Closed, 1);
  EXPECT_EQ(S().drawing.CadPolygons[1].VertexCount, 3u);
}

TEST_F(CanvasMouse, WindowSelectionAndGripDragWithTheReferencePoint) {
  Drawing& d = S().drawing;
  TCadLine l = d.NewLine();
  l.X1 = 100, l.Y1 = 100, l.X2 = 300, l.Y2 = 100;
  d.AddLine(l);
  // The line went straight into the drawing and not through a command, so the view is redrawn
  // before the mouse works on it.
  S().RedrawDrawing(true);
  Trigger("select");
  // A window over the middle of the line, dragged right to left.
  Move(220, 130);
  // The box covers X 180 to 220 and Y 80 to 130. It crosses the line at Y 100, while both ends, at
  // X 100 and 300, stay outside, so crossing alone has to be enough to select it.
  QTest::mousePress(C(), Qt::LeftButton, {}, At(220, 130));
  MovePixel(At(200, 110), Qt::LeftButton);
  MovePixel(At(180, 80), Qt::LeftButton);
  QTest::mouseRelease(C(), Qt::LeftButton, {}, At(180, 80));
  EXPECT_EQ(d.CadLines[1].Selected, 1);
  // Its end grip: press, drag, release.
  Move(300, 100);
  // The cursor shape shows that the grip is recognised on hovering, before a button goes down.
  EXPECT_EQ(C()->cursor().shape(), Qt::SizeAllCursor);
  QTest::mousePress(C(), Qt::LeftButton, {}, At(300, 100));
  // The press alone starts the vertex command; the release further down ends it and brings select
  // back.
  EXPECT_EQ(S().command.CurrentCommand, "changevertice");
  MovePixel(At(320, 150), Qt::LeftButton);
  MovePixel(At(350, 150), Qt::LeftButton);
  QTest::mouseRelease(C(), Qt::LeftButton, {}, At(350, 150));
  EXPECT_EQ(d.CadLines[1].X2, 350);
  EXPECT_EQ(d.CadLines[1].Y2, 150);
  ASSERT_TRUE(S().temp.ReferencePoint);
  // The reference point keeps the place where the drag began, X 300, although the line's end is
  // now at 350.
  EXPECT_EQ(S().temp.ReferencePoint->X, 300);
  EXPECT_EQ(S().command.CurrentCommand, "select");
}

// The drag runs from 100,100 to 150,120, a shift of 50 and 20, so the point goes from 50,50 to
// 100,70. The reference point is where the button went down, X 100, and not the entity's old
// place.
TEST_F(CanvasMouse, MoveWithTheReferencePoint) {
  Drawing& d = S().drawing;
  TCadPoint p = d.NewPoint();
  p.X = 50, p.Y = 50, p.Selected = 1;
  d.AddPoint(p);
  S().RedrawDrawing(true);
  Trigger("move");
  Move(100, 100);
  QTest::mousePress(C(), Qt::LeftButton, {}, At(100, 100));
  MovePixel(At(150, 120), Qt::LeftButton);
  QTest::mouseRelease(C(), Qt::LeftButton, {}, At(150, 120));
  EXPECT_EQ(d.CadPoints[1].X, 100);
  EXPECT_EQ(d.CadPoints[1].Y, 70);
  ASSERT_TRUE(S().temp.ReferencePoint);
  EXPECT_EQ(S().temp.ReferencePoint->X, 100);
}

// The rubber band is painted over the bitmap in XOR: white on the black background.
TEST_F(CanvasMouse, TheRubberBandIsPaintedOverTheBitmap) {
  Trigger("line");
  ClickAt(100, 100);
  Move(300, 100);
  // The grab renders the widget with whatever it paints on top, while Bitmap() holds the drawing
  // alone. White in one and black in the other at the same pixel shows that the band never went
  // into the bitmap.
  const QImage shown = C()->grab().toImage();
  // The band is sampled at a quarter of its length because the read-out box covers the part
  // beginning at the middle.
  const QPoint quarter = At(150, 100), middle = At(200, 100);
  EXPECT_EQ(shown.pixelColor(quarter), QColor(Qt::white));
  EXPECT_EQ(C()->Bitmap().pixelColor(quarter), QColor(Qt::black));
  // The read-out box half way is light, its text dark.
  int dark = 0;
  // Scans 40 by 14 pixels, 560 in all, from the middle of the band. A lightness below 100 counts
  // as text, and asking for more than 20 such pixels leaves room for different fonts.
  for (int dx = 0; dx < 40; ++dx)
    for (int dy = 0; dy < 14; ++dy)
      if (shown.pixelColor(middle + QPoint(dx, dy)).lightness() < 100) ++dark;
  EXPECT_GT(dark, 20);
}

// The key goes to the command line and not to the canvas, so the toggle has to work while the
// command line has the focus. The button then switches the same state back, and both ways write to
// the memo.
TEST_F(CanvasMouse, F7AndTheOrthoButtonToggleOrtho) {
  window->activateWindow();
  window->CommandEdit()->setFocus();
  QTest::keyClick(window->CommandEdit(), Qt::Key_F7);
  EXPECT_TRUE(S().mouse.OrthoMode);
  EXPECT_EQ(Memo().last(), "Ortho mode : on");
  window->findChild<QToolButton*>("SBOrthoMode")->click();
  EXPECT_FALSE(S().mouse.OrthoMode);
  EXPECT_EQ(Memo().last(), "Ortho mode : off");
}

// The filter can be set from two places that have to agree. The combo box changes it to lines,
// then the menu action changes it to circles and must carry the combo box along.
TEST_F(CanvasMouse, SelectionFilterFromTheComboAndTheMenu) {
  auto* combo = window->findChild<QComboBox*>("CBModeSelection");
  ASSERT_TRUE(combo->isEnabled());
  combo->setCurrentText("lines");
  EXPECT_EQ(S().drawing.SelectionFilter, "lines");
  Trigger("mode-circles");
  EXPECT_EQ(S().drawing.SelectionFilter, "circles");
  EXPECT_EQ(combo->currentText(), "circles");
  QMenu* menu = nullptr;
  for (QAction* a : window->menuBar()->actions())
    if (a->text() == "Mode selection") menu = a->menu();
  ASSERT_NE(menu, nullptr);
  // Emitting the signal runs what is connected to it without opening a popup, which is enough to
  // check the marks on the entries.
  emit menu->aboutToShow();
  EXPECT_TRUE(window->Action("mode-circles")->isChecked());
  EXPECT_FALSE(window->Action("mode-lines")->isChecked());
  // New puts the filter back from circles to all.
  Trigger("new");
  EXPECT_EQ(combo->currentText(), "all");
}

}  // namespace
}  // namespace tavorin

namespace tavorin {
namespace {

TEST_F(CanvasMouse, TextsPlacedEditedInPlaceAndLabelledFromTheMenu) {
  auto* content = window->findChild<QLineEdit*>("EditText");
  ASSERT_NE(content, nullptr);
  // setCurrentWidget only accepts a page of the tab widget, and that page is two parents above the
  // field.
  window->Tabs()->setCurrentWidget(content->parentWidget()->parentWidget());
  QTest::keyClicks(content, "120000");
  window->findChild<QComboBox*>("CBFontSize")->setCurrentText("20");
  window->findChild<QCheckBox*>("CBTextAutoNumbering")->setChecked(true);
  window->findChild<QPushButton*>("SBTextCreate")->click();
  ASSERT_TRUE(S().temp.TempText.has_value());
  ClickAt(100, 100);
  ClickAt(300, 100);
  // One press of Create serves both clicks. The number goes up after each text placed, so 120000
  // and 120001 are in the drawing and the field already offers 120002.
  ASSERT_EQ(S().drawing.TextCount(), 2u);
  EXPECT_EQ(S().drawing.CadTexts[1].Text, "120000");
  EXPECT_EQ(S().drawing.CadTexts[2].Text, "120001");
  EXPECT_EQ(content->text(), "120002");
  // Ends the placing; otherwise the double click below would put down another text and not open
  // the editor.
  QTest::keyClick(C(), Qt::Key_Escape);
  EXPECT_FALSE(S().temp.TempText.has_value());

  // A double click on a text (on its middle line, away from its grips) opens
  // the editor over it; Enter writes the new text.
  double cx = 0, cy = 0;
  // Corners holds four X,Y pairs. The left point is the middle of corners 0 and 3, the right point
  // the middle of corners 1 and 2, and the target lies a quarter of the way between them. With the
  // left side at X 0 and the right side at X 40 that gives X 10.
  const auto onFirstText = [&] {
    const double* k = std::as_const(S().drawing).CadTexts[1].Corners;
    const double lx = (k[0] + k[6]) / 2, ly = (k[1] + k[7]) / 2, rx = (k[2] + k[4]) / 2, ry = (k[3] + k[5]) / 2;
    cx = lx + 0.25 * (rx - lx);
    cy = ly + 0.25 * (ry - ly);
  };
  onFirstText();
  Move(cx, cy);
  // Stops the test early if something other than the text is under the cursor, since the double
  // click acts on what is hovered.
  ASSERT_EQ(S().interaction.Hover.HoverKind, "text");
  DoubleClickAt(cx, cy);
  auto* panel = window->findChild<QWidget*>("PanelChangeText");
  auto* edit = window->findChild<QLineEdit*>("EditChangeText");
  ASSERT_TRUE(panel->isVisible());
  EXPECT_EQ(edit->text(), "120000");
  edit->setText("Road");
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(S().drawing.CadTexts[1].Text, "Road");
  // Esc leaves it without a change.
  onFirstText();
  // The point was worked out again because the text is now Road, and its box may differ from the
  // one around 120000.
  Move(cx, cy);
  DoubleClickAt(cx, cy);
  ASSERT_TRUE(panel->isVisible());
  edit->setText("Lane");
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_FALSE(panel->isVisible());
  EXPECT_EQ(S().drawing.CadTexts[1].Text, "Road");

  // Labeling from the menu: a point's name, on the Labeling tab.
  TCadPoint p = S().drawing.NewPoint();
  p.Name = "BM1";
  p.Selected = 1;
  S().drawing.AddPoint(p);
  // The label becomes a text entity of its own: the count goes from 2 to 3 and the new one is at
  // index 3. The action also has to bring the tab and its type box in line with what was chosen.
  window->findChild<QAction*>("label-point-Name")->trigger();
  ASSERT_EQ(S().drawing.TextCount(), 3u);
  EXPECT_EQ(S().drawing.CadTexts[3].Text, "BM1");
  EXPECT_EQ(window->findChild<QComboBox*>("CBLabelingType")->currentText(), "Name");
  EXPECT_EQ(window->Tabs()->tabText(window->Tabs()->currentIndex()), "Labeling");
}

}  // namespace
}  // namespace tavorin
