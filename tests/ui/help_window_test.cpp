// Quick help and About in the real window: the tree's topics fill the text,
// a group keeps it, Esc closes from any control, and the next opening shows
// the topic read last with the tree as it was left.

#include <gtest/gtest.h>

#include <QAction>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "engine/session/dialogs/help_topics.h"
#include "support/window_fixture.h"
#include "ui/dialogs/help_dialog.h"

namespace tavorin {
namespace {

class HelpWindow : public test::WindowTest {
 protected:
  HelpDialog* Dialog() { return Find<HelpDialog>("TFormHelpCommands"); }
  // Opens the quick help from the Help menu; `steps` run while it is open and
  // return where Esc goes (the tree when null), which must close it.
  void WhileOpen(const std::function<QWidget*(HelpDialog&)>& steps) {
    bool ran = false;
    QTimer::singleShot(0, [&] {
      HelpDialog* dialog = Dialog();
      ASSERT_NE(dialog, nullptr);
      EXPECT_TRUE(dialog->isVisible());
      QWidget* escapeTo = steps(*dialog);
      ran = true;
      QTest::keyClick(escapeTo ? escapeTo : dialog->Tree(), Qt::Key_Escape);
      if (dialog->isVisible()) {
        ADD_FAILURE() << "Esc left the quick help open";
        dialog->done(0);
      }
    });
    window->Action("quickhelp")->trigger();
    EXPECT_TRUE(ran);
  }
  static int Node(const char* text) {
    const auto& tree = HelpTree();
    for (std::size_t i = 0; i < tree.size(); ++i)
      if (tree[i].Text == text) return static_cast<int>(i);
    return -1;
  }
  static void ClickTopic(HelpDialog& d, const char* text) {
    QTreeWidgetItem* item = d.Item(Node(text));
    ASSERT_NE(item, nullptr) << text;
    for (QTreeWidgetItem* p = item->parent(); p; p = p->parent()) p->setExpanded(true);
    d.Tree()->scrollToItem(item);
    const QRect r = d.Tree()->visualItemRect(item);
    QTest::mouseClick(d.Tree()->viewport(), Qt::LeftButton, {}, r.center());
  }
};

TEST_F(HelpWindow, TopicsGroupsEscAndTheStateKeptBetweenOpenings) {
  S().drawing.DrawingModified = false;
  WhileOpen([](HelpDialog& d) -> QWidget* {
    EXPECT_EQ(d.windowTitle(), "Quick help");
    EXPECT_TRUE(d.Text()->toPlainText().isEmpty());
    EXPECT_EQ(d.Tree()->topLevelItemCount(), 3);
    for (int i = 0; i < d.Tree()->topLevelItemCount(); ++i) EXPECT_FALSE(d.Tree()->topLevelItem(i)->isExpanded());
    ClickTopic(d, "Zoom extended");
    const QStringList lines = d.Text()->toPlainText().split('\n');
    EXPECT_EQ(lines.first(), "Commands / Zomm / Zoom extended :");
    EXPECT_TRUE(lines.contains(QString(16, ' ') + "zext"));
    ClickTopic(d, "Zoom");
    EXPECT_EQ(d.Text()->toPlainText().split('\n').first(), "Commands / Zomm / Zoom extended :");
    return d.Text();  // Esc from the text closes too
  });
  EXPECT_FALSE(Dialog()->isVisible());
  WhileOpen([](HelpDialog& d) -> QWidget* {
    EXPECT_EQ(d.Text()->toPlainText().split('\n').first(), "Commands / Zomm / Zoom extended :");
    EXPECT_TRUE(d.Item(Node("Zoom"))->isExpanded());
    EXPECT_EQ(d.Tree()->currentItem(), d.Item(Node("Zoom")));
    ClickTopic(d, "Introduction");
    EXPECT_EQ(d.Text()->toPlainText().split('\n').first(), "Introduction:");
    return nullptr;
  });
  EXPECT_FALSE(S().drawing.DrawingModified) << "the help changes nothing";
}

TEST_F(HelpWindow, AboutShowsItsText) {
  window->Action("about")->trigger();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back(), AboutText());
}

}  // namespace
}  // namespace tavorin
