#pragma once
// The quick-help window: the topic tree on the left, the text of the topic
// clicked last on the right, and the program's web address. It shows the
// QuickHelp model and is kept for the program's life, so the tree's expansion,
// its selection and the text survive from one opening to the next.

#include <QDialog>

#include "engine/session/dialogs/help_topics.h"

class QLabel;
class QPlainTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace tavorin {

class HelpDialog : public QDialog {
  Q_OBJECT

 public:
  explicit HelpDialog(QWidget* parent = nullptr);

  // Shows the window modally until Esc or its close button.
  void Run();

  QTreeWidget* Tree() const { return tree_; }
  QPlainTextEdit* Text() const { return memo_; }
  // The tree's item of node `index` of HelpTree().
  QTreeWidgetItem* Item(int index) const;

  static constexpr const char* kWebAddress = "https://tavorin.org";

 private:
  void TopicClicked(QTreeWidgetItem* item);
  QuickHelp help_;
  QTreeWidget* tree_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
  QLabel* link_ = nullptr;
};

}  // namespace tavorin
