// The command line, the context menu, the properties panel, the Point tab and
// the modify keys, driven through the real window's widgets.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <deque>

#include "support/window_fixture.h"
#include "ui/app/canvas_widget.h"
#include "ui/app/main_window.h"
#include "ui/panels/properties_panel.h"

namespace tavorin {
namespace {

// Adds to WindowTest an active window, which keyboard focus depends on, and access to the context
// menu. The base SetUp has to run first because it creates the window.
class CommandWindow : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
  }
  // Finds an entry by its object name. Call PrepareContextMenu before looking at visibility or
  // text; tests do so again after each step that changes the command.
  QAction* Popup(const char* name) { return window->ContextMenu()->findChild<QAction*>(name); }
};

// Each point after the first ends one line and starts the next from the same place, so three
// points make two lines. Closing adds the third, and after that the menu offers to repeat the
// command instead of finishing it.
TEST_F(CommandWindow, TypedLineChainAndTheContextMenu) {
  Type("l");
  Type("0,0");
  Type("10,0");
  Type("10,10");
  const QStringList lines = MemoLines();
  ASSERT_GE(lines.size(), 8);
  // Only the last eight lines are compared, so whatever the memo held before the command doesn't
  // matter. The size is asserted first to keep the start position from going negative.
  EXPECT_EQ(lines.mid(lines.size() - 8),
            (QStringList{"line : from 0.000,0.000,0.000", "line : specify a point or a distance",
                         "line : to 10.000,0.000,0.000", "line : from 10.000,0.000,0.000",
                         "line : specify a point or a distance", "line : to 10.000,10.000,0.000",
                         "line : from 10.000,10.000,0.000", "line : specify a point or a distance"}));
  EXPECT_EQ(S().drawing.LineCount(), 2u);
  EXPECT_TRUE(window->CommandEdit()->text().isEmpty());

  window->PrepareContextMenu();
  EXPECT_TRUE(Popup("PopupFinishEntity")->isVisible());
  EXPECT_TRUE(Popup("PopupCloseEntity")->isVisible());
  EXPECT_TRUE(Popup("PopupCancelEntity")->isVisible());
  EXPECT_FALSE(Popup("PopupRepeatCommand")->isVisible());
  Popup("PopupCloseEntity")->trigger();
  EXPECT_EQ(S().drawing.LineCount(), 3u);
  window->PrepareContextMenu();
  EXPECT_TRUE(Popup("PopupRepeatCommand")->isVisible());
  EXPECT_EQ(Popup("PopupRepeatCommand")->text(), "Repeat line");
}

// The three points form a right triangle with legs 40 and 30, so the panel has to show an area of
// 40 * 30 / 2 = 600.
TEST_F(CommandWindow, PolygonFinishedFromTheMenuRecolouredSavedAndReopened) {
  window->Action("polygon")->trigger();
  Type("0,0");
  Type("40,0");
  Type("40,30");
  window->PrepareContextMenu();
  ASSERT_TRUE(Popup("PopupFinishEntity")->isVisible());
  Popup("PopupFinishEntity")->trigger();
  ASSERT_EQ(S().drawing.PolygonCount(), 1u);

  // Select it and change its colour in the properties panel.
  window->Action("selectall")->trigger();
  window->Action("properties")->trigger();
  ASSERT_TRUE(window->findChild<QDockWidget*>("PanelStandard")->isVisible());
  auto* entities = Find<QComboBox>("CBPropertiesEntities");
  EXPECT_EQ(entities->currentText(), "Polygon (1)");
  EXPECT_EQ(Find<QLabel>("LabelPropertiesGeometry2")->text(), "Area");
  EXPECT_EQ(Find<QLineEdit>("EPropertiesGeometry2")->text(), "600.000");
  // Cleared so that the flag checked below can only come from the change of style.
  S().drawing.DrawingModified = false;
  Find<QComboBox>("CBPropertiesStyle")->setCurrentIndex(StyleDash);
  EXPECT_EQ(S().drawing.CadPolygons[1].Style, StyleDash);
  EXPECT_TRUE(S().drawing.DrawingModified);

  const std::string path = dir.File("site.tvd");
  files.push_back(path);
  window->Action("saveas")->trigger();
  // Empties the session between saving and opening, so the polygon found afterwards must have come
  // from the file.
  window->Action("new")->trigger();
  // The path is passed directly, so no entry in files is needed for opening; the one pushed above
  // was for Save As.
  window->GetSession().MIOpenClick(path);
  ASSERT_EQ(S().drawing.PolygonCount(), 1u);
  EXPECT_EQ(S().drawing.CadPolygons[1].Style, StyleDash);
  EXPECT_EQ(S().drawing.CadPolygons[1].Closed, 1);
}

// A zero radius has to be refused with a message that names the field. The radius 3 is then
// accepted, and the area follows as 9 times pi, 28.274.
TEST_F(CommandWindow, GeometryEditAndItsRefusal) {
  Type("c");
  Type("0,0");
  Type("2");
  window->Action("selectall")->trigger();
  window->Action("properties")->trigger();
  QLineEdit* radius = Find<QLineEdit>("EPropertiesGeometry4");
  ASSERT_TRUE(radius->isVisible());
  radius->setText("0");
  QTest::keyClick(radius, Qt::Key_Return);
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), "Check the value of Radius");
  radius->setText("3");
  QTest::keyClick(radius, Qt::Key_Return);
  EXPECT_EQ(S().drawing.CadCircles[1].Radius, 3);
  EXPECT_EQ(Find<QLineEdit>("EPropertiesGeometry5")->text(), "28.274");
}

TEST_F(CommandWindow, CopyPasteDeleteAndRestoreWithTheKeys) {
  // With this off the pasted point stays where it was copied from, which is why X is still 3
  // below.
  S().settings.MoveAfterPaste = false;
  S().settings.ConfirmDelete = true;
  Type("p");
  Type("3,4");
  window->Action("selectall")->trigger();
  QLineEdit* edit = window->CommandEdit();
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(MemoLines().contains("copy : copy 1 selected entities"));
  window->Action("new")->trigger();
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(S().drawing.PointCount(), 1u);
  EXPECT_EQ(S().drawing.CadPoints[1].X, 3);
  // An empty command line shows that Ctrl+V pasted the entity and did not end up as text in the
  // field that has the focus.
  EXPECT_TRUE(edit->text().isEmpty());
  // The Delete key with the panel hidden, confirmed.
  answers.push_back(Answer::Yes);
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_Delete);
  // The deleted point can still be read at index 1 and only carries a mark. Undo takes the mark
  // off, so the same index is checked again afterwards.
  EXPECT_TRUE(IsDeleted(S().drawing.CadPoints[1]));
  EXPECT_TRUE(MemoLines().contains("delete : one entity is deleted"));
  QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_FALSE(IsDeleted(S().drawing.CadPoints[1]));
}

// One Escape must do two things: clear the half-typed 7,7 and drop the unfinished polyline. Space
// on the empty line then starts the last command again and must not leave a blank behind in the
// field.
TEST_F(CommandWindow, EscapeCancelsAndSpaceRepeats) {
  Type("pl");
  Type("0,0");
  Type("5,5");
  QLineEdit* edit = window->CommandEdit();
  QTest::keyClicks(edit, "7,7");
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_TRUE(edit->text().isEmpty());
  EXPECT_FALSE(S().temp.TempPolyline);
  EXPECT_EQ(S().command.CurrentCommand, "select");
  EXPECT_EQ(Find<QLabel>("LabelCommand")->text(), "Command: select");
  QTest::keyClick(edit, Qt::Key_Space);
  EXPECT_EQ(S().command.CurrentCommand, "polyline");
  EXPECT_TRUE(edit->text().isEmpty());
}

TEST_F(CommandWindow, CurrentPropertiesFromTheToolBarAndThePointTab) {
  auto* thickness = Find<QDoubleSpinBox>("FSThickness");
  ASSERT_TRUE(thickness->isEnabled());
  // A spin box rounds to its number of decimals, so the exact comparison below also shows that it
  // keeps at least four.
  thickness->setValue(0.0025);
  Find<QComboBox>("CBStyle")->setCurrentIndex(StyleDot);
  // The page is picked by position, so a page inserted before it means changing this number.
  window->Tabs()->setCurrentIndex(8);
  auto* name = Find<QLineEdit>("EditPointName");
  QTest::keyClicks(name, "BM7");
  Type("p");
  Type("1,1");
  ASSERT_EQ(S().drawing.PointCount(), 1u);
  // p refers into the drawing, so it is read before New replaces the contents.
  const TCadPoint& p = S().drawing.CadPoints[1];
  EXPECT_EQ(p.Name, "BM7");
  EXPECT_EQ(p.Thickness, 0.0025);
  EXPECT_EQ(p.Style, StyleDot);
  window->Action("propertiesdefault")->trigger();
  EXPECT_EQ(thickness->value(), 0.0001);
  EXPECT_EQ(Find<QComboBox>("CBStyle")->currentIndex(), 0);
  // New also has to empty the name field, or the next drawing's first point would be called BM7
  // again.
  window->Action("new")->trigger();
  EXPECT_TRUE(name->text().isEmpty());
}

}  // namespace
}  // namespace tavorin
