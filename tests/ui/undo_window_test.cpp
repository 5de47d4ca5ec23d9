// Undo and Redo through the real keys, the Edit menu's entries naming the
// step, and the memo line.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>

#include "support/window_fixture.h"
#include "ui/app/canvas_widget.h"
#include "ui/app/main_window.h"

namespace tavorin {
namespace {

class UndoWindow : public test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
  }
  std::uint32_t Points() { return S().drawing.PointCount(); }
};

TEST_F(UndoWindow, CtrlZAndCtrlYTakeBackAndRedoTheSteps) {
  Type("point");
  Type("5,5");
  Type("7,9");
  Type("select");
  ASSERT_EQ(Points(), 2u);
  EXPECT_EQ(window->Action("undo")->text(), "Undo draw point");
  EXPECT_EQ(window->Action("redo")->text(), "Redo");

  // From the command line, which has the focus: the keys reach the history, not the edit's text.
  ASSERT_TRUE(window->CommandEdit()->hasFocus());
  QTest::keyClick(window->CommandEdit(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Points(), 1u);
  EXPECT_TRUE(MemoLines().contains("undo : draw point"));
  EXPECT_EQ(window->Action("redo")->text(), "Redo draw point");
  QTest::keyClick(window->CommandEdit(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Points(), 0u);
  EXPECT_EQ(window->Action("undo")->text(), "Undo");

  // From the canvas as well; Ctrl+Shift+Z is Redo too.
  window->Canvas()->setFocus();
  QTest::keyClick(window->Canvas(), Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Points(), 1u);
  EXPECT_TRUE(MemoLines().contains("redo : draw point"));
  QTest::keyClick(window->Canvas(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(Points(), 2u);
  EXPECT_EQ(S().drawing.CadPoints[2].Y, 9);
  EXPECT_EQ(window->Action("redo")->text(), "Redo");

  // Back at the state of the new drawing, nothing is left to save.
  QTest::keyClick(window->Canvas(), Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(window->Canvas(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_FALSE(S().drawing.DrawingModified);

  // Typed and from the Edit menu's entry.
  Type("redo");
  EXPECT_EQ(Points(), 1u);
  window->Action("redo")->trigger();
  EXPECT_EQ(Points(), 2u);
  EXPECT_EQ(window->Action("redo")->objectName(), "redo");
}

}  // namespace
}  // namespace tavorin
