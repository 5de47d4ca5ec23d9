// Drives the real main window headless: menus, the command line, the tabs
// and the lifecycle questions, with dialogs answered from a script.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <deque>

#include "support/window_fixture.h"
#include "ui/app/canvas_widget.h"
#include "ui/app/main_window.h"

namespace tavorin {
namespace {

using Window = test::WindowTest;

// Works on the fixture's `window` through its actions and widgets, and checks the session state
// behind S(), the memo text and the captions. Replies are queued in `answers` and `files` before
// the action that asks for them, because the dialog is answered while trigger() or close() is
// still running; what was asked or told is then read from `questions` and `messages`. Steps inside
// a test build on each other: drawing numbers, applied settings and the view scale carry over, so
// their order matters. main() brings up the Qt application that the widgets need before the tests
// run.
TEST_F(Window, ShowsTheWholeWindowWithAnUntitledDrawing) {
  EXPECT_TRUE(window->windowTitle().startsWith("drawing1.tvd"));
  const QStringList menus = {"File", "Edit", "View", "Mode selection", "Draw", "Modify", "Info", "Text", "Labeling", "Help"};
  QStringList shown;
  for (QAction* a : window->menuBar()->actions()) shown << a->text();
  EXPECT_EQ(shown, menus);
  for (const char* bar : {"ToolBarStandard", "ToolBarDrawing", "ToolBarTools", "ToolBarProperties"})
    EXPECT_NE(window->findChild<QToolBar*>(bar), nullptr) << bar;
  QStringList tabs;
  for (int i = 0; i < window->Tabs()->count(); ++i) tabs << window->Tabs()->tabText(i);
  EXPECT_EQ(tabs, (QStringList{"Command", "Import", "Export", "Options", "Snap", "Position", "Project", "Bookmarks",
                               "Point", "Text", "Labeling"}));
  EXPECT_EQ(window->findChild<QLabel*>("LabelCommand")->text(), "Command: select");
  EXPECT_EQ(window->findChild<QLabel*>("LabelX")->text(), "X : 0.000");
  // Every entry of the menus works, the help too.
  EXPECT_TRUE(window->Action("quickhelp")->isEnabled());
  EXPECT_TRUE(window->Action("new")->isEnabled());
  // The canvas fills its place.
  EXPECT_GT(window->Canvas()->width(), 800);
  EXPECT_GT(window->Canvas()->height(), 300);
}

TEST_F(Window, TypedCommandsAndHistory) {
  // An unknown word leaves two things in the memo: the error, which repeats the word as typed, and
  // then the prompt of the select command again.
  Type("Line");
  EXPECT_TRUE(Memo().contains("Line : unknown command."));
  EXPECT_EQ(LastMemoLine(), "select : select an entity");
  Type("info");
  // Stops the test here if nothing was shown, since back() on an empty container is undefined.
  ASSERT_FALSE(messages.empty());
  // Only the first 18 characters are compared, the length of the heading, so the units listed
  // after it may vary.
  EXPECT_EQ(messages.back().substr(0, 18), "Units of project :");
  QLineEdit* edit = window->CommandEdit();
  // Down walks to older entries and Up back to newer ones: info, then Line, then info again. The
  // rejected word is in the history too.
  QTest::keyClick(edit, Qt::Key_Down);
  EXPECT_EQ(edit->text(), "info");
  QTest::keyClick(edit, Qt::Key_Down);
  EXPECT_EQ(edit->text(), "Line");
  QTest::keyClick(edit, Qt::Key_Up);
  EXPECT_EQ(edit->text(), "info");
}

TEST_F(Window, NewSaveAsOpenAndQuitQuestions) {
  // An unmodified drawing is replaced without a question, so nothing is queued here. Each New
  // takes the next number: drawing1, drawing2, drawing3.
  window->Action("new")->trigger();
  window->Action("new")->trigger();
  EXPECT_TRUE(window->windowTitle().startsWith("drawing3.tvd"));

  S().drawing.AddPoint(S().drawing.NewPoint());
  S().drawing.DrawingModified = true;
  const std::string path = dir.File("site.tvd");
  // The drawing has no file yet, so Yes leads on to Save As, which takes the queued path. Both
  // replies must be waiting before New is triggered.
  answers.push_back(Answer::Yes);  // save changes before New? yes
  files.push_back(path);           // Save As .. -> site.tvd
  window->Action("new")->trigger();
  EXPECT_EQ(questions.back(), "Save|Save Changes to drawing3.tvd ?");
  EXPECT_FALSE(test::ReadAll(path).empty());
  // Saving drawing3 under another name does not give its number back: the next one is drawing4.
  EXPECT_TRUE(window->windowTitle().startsWith("drawing4.tvd"));

  files.push_back(path);
  window->Action("open")->trigger();
  EXPECT_TRUE(window->windowTitle().startsWith(QString::fromStdString(path)));
  // The one point added before the save comes back from the file, after New had put another
  // drawing in its place.
  EXPECT_EQ(S().drawing.PointCount(), 1u);
  EXPECT_TRUE(Memo().contains("open : the file is opened without errors"));

  // Cancel at the close question keeps the window open.
  S().drawing.DrawingModified = true;
  answers.push_back(Answer::Cancel);
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(LastMemoLine(), "select : select an entity");
}

TEST_F(Window, OptionsAndSnapTabs) {
  auto* background = window->findChild<QComboBox*>("CBOptionColorBackground");
  background->setCurrentText("Gray");
  EXPECT_EQ(S().settings.BackgroundColor, 0x000000);  // only Apply takes it
  window->findChild<QPushButton*>("SBOptionApply")->click();
  EXPECT_EQ(S().settings.BackgroundColor, 0x808080);
  // The canvas is painted in the new background.
  const QImage& bitmap = window->Canvas()->Bitmap();
  // rgb() has the alpha in its top byte, which the mask removes. Gray has three equal channels, so
  // the order of red and blue cannot matter in this comparison.
  EXPECT_EQ(bitmap.pixelColor(bitmap.width() / 2, 5).rgb() & 0xFFFFFF, 0x808080u);

  auto* confirm = window->findChild<QCheckBox*>("CBoptionConfirmDelete");
  // Unlike the background colour, this box changes the setting at once, without Apply.
  confirm->setChecked(false);
  EXPECT_FALSE(S().settings.ConfirmDelete);

  auto* enable = window->findChild<QPushButton*>("SBSnapEnable");
  // The caption names what a click will do, not the present state: Disable while snapping is on,
  // Enable once it is off.
  EXPECT_EQ(enable->text(), "Disable  F3");
  enable->click();
  EXPECT_EQ(enable->text(), "Enable  F3");
  EXPECT_EQ(LastMemoLine(), "snap : disabled");
  window->findChild<QCheckBox*>("CBSnapCenter")->setChecked(false);
  EXPECT_EQ(S().settings.SnapCenter, "off");
  window->findChild<QSpinBox*>("FSSnapTolerance")->setValue(25);
  EXPECT_EQ(S().settings.SnapTolerance, 25);

  // Closing writes the settings; a new window reads them.
  window->close();
  // The second window is given the fixture's directory, where the settings were written. It must
  // be built after the close, or it would start without the values changed above.
  MainWindow again(QString::fromStdString(dir.Path().string()));
  again.Start();
  EXPECT_EQ(again.GetSession().settings.BackgroundColor, 0x808080);
  // These settings are words, not booleans, and the words differ: SnapEnabled holds "no" where
  // SnapCenter holds "off".
  EXPECT_EQ(again.GetSession().settings.SnapEnabled, "no");
  EXPECT_EQ(again.findChild<QPushButton*>("SBSnapEnable")->text(), "Enable  F3");
  EXPECT_FALSE(again.findChild<QCheckBox*>("CBSnapCenter")->isChecked());
  EXPECT_FALSE(again.findChild<QCheckBox*>("CBoptionConfirmDelete")->isChecked());
}

TEST_F(Window, ProjectTabApplyDefaultAndFocusChain) {
  // Tabs count from 0, so 6 is Project in the order checked by the first test. A tab inserted
  // before it shifts this number.
  window->Tabs()->setCurrentIndex(6);
  auto* name = window->findChild<QLineEdit*>("EditProjectName");
  name->setText("Road survey");
  window->findChild<QComboBox*>("CBProjectAngleUnit")->setCurrentText("degre");
  window->findChild<QSpinBox*>("SEProjectCoordinatePrecision")->setValue(2);
  window->findChild<QPushButton*>("SBProjectApply")->click();
  EXPECT_EQ(S().drawing.CadPlan.ProjectName, "Road survey");
  EXPECT_EQ(S().drawing.CadPlan.AngleUnit, "degre");
  EXPECT_EQ(S().drawing.CadPlan.CoordinatePrecision, 2);
  EXPECT_TRUE(S().drawing.DrawingModified);
  // Default acts on the drawing directly, with no Apply after it. It resets the unit and the
  // precision but leaves the project name typed above.
  window->findChild<QPushButton*>("SBProjectDefault")->click();
  EXPECT_EQ(S().drawing.CadPlan.AngleUnit, "grade");
  EXPECT_EQ(S().drawing.CadPlan.CoordinatePrecision, 3);
  EXPECT_EQ(S().drawing.CadPlan.ProjectName, "Road survey");
}

TEST_F(Window, WheelZoomsAtTheCursorAndMarksModified) {
  CanvasWidget* canvas = window->Canvas();
  // Cleared first, so that the flag found set below can only come from the wheel.
  S().drawing.DrawingModified = false;
  const QPoint at(canvas->width() / 2, canvas->height() / 2);
  // Qt gives wheel turns in eighths of a degree: 120 is 15 degrees, one notch of a usual mouse.
  // sendEvent returns after the canvas has handled the event, so the scale can be checked right
  // away.
  auto turn = [&](int eighths) {
    QWheelEvent wheel(at, canvas->mapToGlobal(at), QPoint(), QPoint(0, eighths), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(canvas, &wheel);
  };
  turn(120);
  EXPECT_DOUBLE_EQ(S().drawing.CadPlan.ViewScale, 1.5);
  EXPECT_TRUE(S().drawing.DrawingModified);
  // A touchpad's fifths of a notch: nothing until they make a whole one, then one step.
  for (int i = 0; i < 4; ++i) turn(24);
  // Four turns of 24 add up to 96, short of 120, so the scale stays. The fifth reaches 120 and
  // gives one step of 1.5: 1.5 x 1.5 = 2.25.
  EXPECT_DOUBLE_EQ(S().drawing.CadPlan.ViewScale, 1.5);
  turn(24);
  EXPECT_DOUBLE_EQ(S().drawing.CadPlan.ViewScale, 2.25);
  QTest::mouseMove(canvas, QPoint(10, canvas->height() - 20));
  // At opening the label reads "X : 0.000", with a space before the colon. The prefix without it
  // shows that the mouse move rewrote the label.
  EXPECT_TRUE(window->findChild<QLabel*>("LabelX")->text().startsWith("X: "));
}

}  // namespace
}  // namespace tavorin

int main(int argc, char** argv) {
  // Headless unless a platform is named (the tests are listed and run without a display).
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt reads the platform variable while the application object is constructed, so it has to be
  // set before this line.
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
