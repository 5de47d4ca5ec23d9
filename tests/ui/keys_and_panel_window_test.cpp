// Typing, Esc and Delete wherever the focus is, the properties panel showing
// what is selected, pages that keep choices not yet applied, and the names
// the window's controls carry on the accessibility bus.

#include <gtest/gtest.h>

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include "support/window_fixture.h"
#include "ui/app/canvas_widget.h"
#include "ui/app/main_window.h"

namespace tavorin {
namespace {

// Tests where keys go and what the properties panel shows. They work on the whole window, so they
// read results from the drawing, the command line and the memo alike.
class KeysWindow : public test::WindowTest {
 protected:
  // The base SetUp comes first because the window is used right after it. Qt reports keyboard
  // focus only inside the active window, so without the activation the focusWidget() and
  // hasFocus() checks could fail.
  void SetUp() override {
    WindowTest::SetUp();
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
  }
  // Selects everything, then opens the panel. A failed ASSERT leaves only this helper; the calling
  // test carries on after it.
  void SelectAllInThePanel() {
    window->Action("selectall")->trigger();
    window->Action("properties")->trigger();
    ASSERT_TRUE(window->findChild<QDockWidget*>("PanelStandard")->isVisible());
  }
};

TEST_F(KeysWindow, KeyTypedOnTheCanvasWithAnotherTabInFrontStartsTheCommandLine) {
  // A fresh window types into the command line from the first key.
  EXPECT_EQ(QApplication::focusWidget(), window->CommandEdit());
  // The tab is found by a control it holds, not by a fixed index, so reordering the tabs does not
  // break this step.
  for (int i = 0; i < window->Tabs()->count(); ++i)
    if (window->Tabs()->widget(i)->isAncestorOf(Find<QWidget>("SBSnapEnable"))) window->Tabs()->setCurrentIndex(i);
  // The test must start away from tab 0, or the later check that typing brings tab 0 to the front
  // would prove nothing.
  ASSERT_NE(window->Tabs()->currentIndex(), 0);
  CanvasWidget* canvas = window->Canvas();
  canvas->setFocus();
  // The key is sent to the canvas, not to the command line. The letter must not be lost on the
  // way: tab 0 comes to the front, the field holds "c" and takes the focus, so that Return can run
  // it.
  QTest::keyClick(canvas, Qt::Key_C);
  EXPECT_EQ(window->Tabs()->currentIndex(), 0);
  EXPECT_EQ(window->CommandEdit()->text(), "c");
  EXPECT_TRUE(window->CommandEdit()->hasFocus());
  QTest::keyClick(window->CommandEdit(), Qt::Key_Return);
  EXPECT_EQ(S().command.CurrentCommand, "circle");

  // From a tool button of a tool bar too; a tool bar's spin box keeps its own typing.
  window->Tabs()->setCurrentIndex(4);
  // Text left from the step before would blur the next check, which expects exactly the one letter
  // just typed.
  window->CommandEdit()->clear();
  // value(1) gives null when the tool bar has fewer than two buttons, which the next check
  // catches.
  auto* button = Find<QWidget>("ToolBarStandard")->findChildren<QAbstractButton*>().value(1);
  ASSERT_NE(button, nullptr);
  button->setFocus();
  QTest::keyClick(button, Qt::Key_L);
  EXPECT_EQ(window->Tabs()->currentIndex(), 0);
  EXPECT_EQ(window->CommandEdit()->text(), "l");
  // The pen colour swatch keeps the focus after its palette closes: typing goes on from there.
  window->Tabs()->setCurrentIndex(4);
  window->CommandEdit()->clear();
  auto* swatch = Find<QWidget>("ButtonImagePenColor");
  swatch->setFocus();
  QTest::keyClick(swatch, Qt::Key_P);
  EXPECT_EQ(window->Tabs()->currentIndex(), 0);
  EXPECT_EQ(window->CommandEdit()->text(), "p");
  window->CommandEdit()->clear();
  auto* thickness = Find<QDoubleSpinBox>("FSThickness");
  thickness->setFocus();
  // A digit is input for the spin box itself, so the command line has to stay empty.
  QTest::keyClick(thickness, Qt::Key_5);
  EXPECT_TRUE(window->CommandEdit()->text().isEmpty());
}

TEST_F(KeysWindow, EscInAnOpenDropDownClosesItAndKeepsThePolyline) {
  // Two points leave a polyline in progress, which is what a stray Esc would cancel.
  Type("pl");
  Type("0,0");
  Type("5,5");
  ASSERT_TRUE(S().temp.TempPolyline);
  auto* style = Find<QComboBox>("CBStyle");
  style->showPopup();
  QWidget* popup = QApplication::activePopupWidget();
  ASSERT_NE(popup, nullptr);
  // The key goes to the open list, as it does for a user. That one Esc must be used up by the
  // list: both the unfinished polyline and the running command have to outlive it.
  QTest::keyClick(popup, Qt::Key_Escape);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_TRUE(S().temp.TempPolyline);
  EXPECT_EQ(S().command.CurrentCommand, "polyline");
  // Esc outside a list still cancels.
  QTest::keyClick(window->CommandEdit(), Qt::Key_Escape);
  EXPECT_FALSE(S().temp.TempPolyline);
}

TEST_F(KeysWindow, DeleteKeyWithThePanelOpenDeletesUnlessAPanelFieldHasFocus) {
  // With confirmation off no question is expected, so no answer is queued for the delete.
  S().settings.ConfirmDelete = false;
  Type("p");
  Type("3,4");
  SelectAllInThePanel();
  auto* name = Find<QLineEdit>("EPropertiesPointName");
  // An emptied field has nothing for Delete to remove, and even then the key must not reach the
  // selected point.
  name->clear();
  name->setFocus();
  QTest::keyClick(name, Qt::Key_Delete);
  // Indexes start at 1, so the first point drawn is CadPoints[1]. It can still be read there after
  // deletion, when only its state tells that it is gone.
  EXPECT_FALSE(IsDeleted(S().drawing.CadPoints[1]));
  window->Canvas()->setFocus();
  QTest::keyClick(window->Canvas(), Qt::Key_Delete);
  EXPECT_TRUE(IsDeleted(S().drawing.CadPoints[1]));
  // The select prompt follows the delete report, so the report is looked for anywhere in the memo
  // and not as its last line.
  EXPECT_EQ(LastMemoLine(), "select : select an entity");
  EXPECT_TRUE(MemoLines().contains("delete : one entity is deleted"));
}

TEST_F(KeysWindow, PanelShowsAPointsNameAndCodeAndABlankWhereTwoDiffer) {
  Type("p");
  Type("1,1");
  // Name and code are written straight into the drawing before the selection is made, so the panel
  // has to pick them up when it fills.
  S().drawing.CadPoints[1].Name = "101";
  S().drawing.CadPoints[1].Code = "TREE";
  SelectAllInThePanel();
  EXPECT_EQ(Find<QLineEdit>("EPropertiesPointName")->text(), "101");
  EXPECT_EQ(Find<QLineEdit>("EPropertiesPointCode")->text(), "TREE");
  EXPECT_EQ(Find<QComboBox>("CBPropertiesLayer")->currentText(), QString::fromStdString(S().drawing.CadLayers[1].Name));

  Type("p");
  Type("2,2");
  S().drawing.CadPoints[2].Name = "102";
  S().drawing.CadPoints[2].Code = "POLE";
  // The style is made equal on purpose: name and code differ and must show blank, while a value
  // the two points share must still be shown.
  S().drawing.CadPoints[2].Style = S().drawing.CadPoints[1].Style;
  window->Action("selectall")->trigger();
  auto* entities = Find<QComboBox>("CBPropertiesEntities");
  EXPECT_EQ(entities->currentText(), "All (2)");
  // The number in brackets counts the selected entities. Picking the point entry narrows the panel
  // to points, where the name and code fields apply.
  entities->setCurrentText("Point (2)");
  EXPECT_TRUE(Find<QLineEdit>("EPropertiesPointName")->text().isEmpty());
  EXPECT_TRUE(Find<QLineEdit>("EPropertiesPointCode")->text().isEmpty());
  EXPECT_EQ(Find<QComboBox>("CBPropertiesStyle")->currentIndex(), S().drawing.CadPoints[1].Style);
  // A code typed into the blank field goes to both.
  auto* code = Find<QLineEdit>("EPropertiesPointCode");
  code->setText("FENCE");
  // Return applies the code to both points. The field then shows FENCE instead of a blank, since
  // the two no longer differ.
  QTest::keyClick(code, Qt::Key_Return);
  EXPECT_EQ(S().drawing.CadPoints[1].Code, "FENCE");
  EXPECT_EQ(S().drawing.CadPoints[2].Code, "FENCE");
  EXPECT_EQ(code->text(), "FENCE");
}

TEST_F(KeysWindow, ChoicesNotYetAppliedSurviveOtherTabsButtons) {
  auto* background = Find<QComboBox>("CBOptionColorBackground");
  const int before = background->currentIndex();
  // The remainder keeps the index in range: with 4 entries, 3 goes on to 0. The new choice differs
  // from the old as long as the list has two entries or more.
  background->setCurrentIndex((before + 1) % background->count());
  for (const char* button : {"SBSnapSelectAll", "SBSnapDeselectAll", "SBSnapDefault", "SBSnapEnable"})
    Find<QPushButton>(button)->click();
  // F3 joins the buttons above as one more action that must not refill the options page from the
  // stored settings.
  QTest::keyClick(window->CommandEdit(), Qt::Key_F3);
  EXPECT_EQ(background->currentIndex(), (before + 1) % background->count());

  auto* project = Find<QLineEdit>("EditProjectName");
  project->setText("Bridge");
  Find<QPushButton>("SBPointDefault")->click();
  window->Action("propertiesdefault")->trigger();
  EXPECT_EQ(project->text(), "Bridge");
  // Project Apply was never pressed, so the name lives only in the field and the drawing's own is
  // still empty.
  EXPECT_TRUE(S().drawing.CadPlan.ProjectName.empty());
}

TEST_F(KeysWindow, ProjectApplyRewritesThePanelInTheNewPrecision) {
  Type("c");
  Type("0,0");
  // The centre is 0,0 and the radius 2, the value read from the panel below.
  Type("2");
  SelectAllInThePanel();
  EXPECT_EQ(Find<QLineEdit>("EPropertiesGeometry4")->text(), "2.000");
  Find<QSpinBox>("SEProjectCoordinatePrecision")->setValue(1);
  // Nothing is selected again after Apply, so the panel must rewrite itself: three decimals,
  // 2.000, become one, 2.0.
  Find<QPushButton>("SBProjectApply")->click();
  EXPECT_EQ(Find<QLineEdit>("EPropertiesGeometry4")->text(), "2.0");
}

TEST_F(KeysWindow, TypedCommandsEchoOnce) {
  for (const char* typed : {"zoomextended", "distance", "area", "position", "pan"}) {
    // The memo keeps growing through the loop. Remembering its length lets mid(before) return just
    // the lines this command added.
    const int before = MemoLines().size();
    Type(typed);
    const QStringList added = MemoLines().mid(before);
    const auto prompts = std::count_if(added.begin(), added.end(),
                                       [&](const QString& l) { return l.trimmed() == QString(typed) + " :"; });
    // A count of 0 means the command was not echoed, 2 that it was echoed twice; the added lines
    // are printed to tell which.
    EXPECT_EQ(prompts, 1) << typed << ": " << added.join(" / ").toStdString();
  }
  // quit of a changed drawing, cancelled at the save question.
  S().drawing.DrawingModified = true;
  // The answer has to be queued before the command is typed, because the save question comes up
  // while quit runs.
  answers.push_back(Answer::Cancel);
  Type("quit");
  EXPECT_EQ(MemoLines().count("quit : close tavorin"), 1);
  EXPECT_TRUE(window->isVisible());
}

// Every control can be found by name on the accessibility bus: its caption,
// its label, or the name given to it.
TEST_F(KeysWindow, EveryControlHasAnAccessibleName) {
  window->Action("properties")->trigger();
  QStringList nameless;
  // findChildren also returns hidden widgets at any depth, so pages behind the front tab are
  // checked too.
  for (QWidget* w : window->findChildren<QWidget*>()) {
    const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                         qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) ||
                         qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QListWidget*>(w) ||
                         qobject_cast<CanvasWidget*>(w) || qobject_cast<QTabWidget*>(w);
    if (!control) continue;
    // Parts Qt builds inside a control (a spin box's line edit, a tab bar's scroll buttons) speak for it.
    if (qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget()) ||
        w->objectName().startsWith("qt_") || w->parentWidget()->inherits("QTabBar"))
      continue;
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    // A control with no accessible interface counts as nameless. Names are collected and checked
    // after the loop, so one run reports every such control.
    if (!a || a->text(QAccessible::Name).trimmed().isEmpty())
      nameless << QString("%1 (%2)").arg(w->objectName(), w->metaObject()->className());
  }
  EXPECT_TRUE(nameless.isEmpty()) << nameless.join(", ").toStdString();
  EXPECT_EQ(QAccessible::queryAccessibleInterface(window->Canvas())->text(QAccessible::Name), "Drawing");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(window->CommandEdit())->text(QAccessible::Name), "Command");
}

}  // namespace
}  // namespace tavorin
