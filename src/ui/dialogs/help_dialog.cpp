/*
 * Builds a fixed window with a topic tree beside a text memo and keeps the two in step. Each tree
 * item carries the index of its node in HelpTree(). A click or a move of the selection leads to
 * TopicClicked, which hands that index to help_ and shows the lines help_ then offers.
 */
#include "ui/dialogs/help_dialog.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <vector>

#include "ui/app/qt_text.h"

namespace tavorin {

namespace {

constexpr int kNodeRole = Qt::UserRole;

QFont BoldArial(int pixels) {
  QFont font("Arial");
  // Sized in pixels, so the text keeps its proportion to the fixed geometry of the dialog at other
  // resolutions.
  font.setPixelSize(pixels);
  font.setBold(true);
  return font;
}

// A light field with black text, whatever the desktop's colour scheme.
void LightField(QWidget* w) {
  QPalette p = w->palette();
  p.setColor(QPalette::Base, QColor(244, 244, 244));
  p.setColor(QPalette::Text, Qt::black);
  p.setColor(QPalette::WindowText, Qt::black);  // the tree's branch arrows
  p.setColor(QPalette::Highlight, Qt::blue);
  p.setColor(QPalette::HighlightedText, Qt::white);
  w->setPalette(p);
}

}  // namespace

HelpDialog::HelpDialog(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName("TFormHelpCommands");
  setWindowTitle("Quick help");
  setAccessibleName("Quick help");
  // The children are placed by coordinates, without a layout, so another size means moving them
  // too.
  setFixedSize(778, 453);
  QPalette grey = palette();
  grey.setColor(QPalette::Window, QColor(128, 128, 128));
  grey.setColor(QPalette::WindowText, Qt::white);
  setPalette(grey);
  setAutoFillBackground(true);

  auto* group = Named(new QGroupBox(this), "GroupBox1", "Quick help");
  group->setGeometry(rect());

  tree_ = Named(new QTreeWidget(group), "TreeViewHelp", "Topics");
  tree_->setGeometry(4, 24, 218, 402);
  tree_->setHeaderHidden(true);
  tree_->setRootIsDecorated(true);
  tree_->setFont(BoldArial(13));
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  LightField(tree_);
  // The selection shows only while the tree has the focus.
  QPalette treePalette = tree_->palette();
  treePalette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(244, 244, 244));
  treePalette.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
  tree_->setPalette(treePalette);
  const std::vector<HelpNode>& nodes = HelpTree();
  std::vector<QTreeWidgetItem*> items;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const HelpNode& node = nodes[i];
    // A parent must come before its children in the list, since items holds just the nodes already
    // made: node 5 with Parent 2 hangs under items[2]. A negative Parent makes a top-level topic.
    QTreeWidgetItem* item = node.Parent < 0 ? new QTreeWidgetItem(tree_)
                                            : new QTreeWidgetItem(items[static_cast<std::size_t>(node.Parent)]);
    item->setText(0, Q(node.Text));
    item->setToolTip(0, Q(node.Text));
    item->setData(0, kNodeRole, static_cast<int>(i));
    item->setSizeHint(0, QSize(0, 18));
    items.push_back(item);
  }
  tree_->collapseAll();
  // The signals are connected at the end of the constructor, so filling the tree and clearing its
  // selection do not reach TopicClicked.
  tree_->setCurrentItem(nullptr);

  memo_ = Named(new QPlainTextEdit(group), "MemoHelp", "Topic text");
  memo_->setGeometry(224, 24, 544, 402);
  memo_->setReadOnly(true);
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo_->setFont(BoldArial(16));
  LightField(memo_);

  link_ = Named(new QLabel(group), "Labellink", kWebAddress);
  link_->setGeometry(50, 2, 160, 18);
  link_->setText(QString("<a href=\"%1\" style=\"color:#00ff00\">%1</a>").arg(kWebAddress));
  link_->setTextFormat(Qt::RichText);
  link_->setOpenExternalLinks(true);
  link_->setCursor(Qt::PointingHandCursor);
  link_->setToolTip("Open the web site");

  connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { TopicClicked(item); });
  // The keyboard reaches the topics too: moving the selection reads the topic.
  connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { TopicClicked(item); });
}

QTreeWidgetItem* HelpDialog::Item(int index) const {
  // Walks the whole tree, collapsed branches included; an index no item carries gives null.
  for (QTreeWidgetItemIterator it(tree_); *it; ++it)
    if ((*it)->data(0, kNodeRole).toInt() == index) return *it;
  return nullptr;
}

void HelpDialog::TopicClicked(QTreeWidgetItem* item) {
  // The current item is null when the selection is cleared; -1 then stands for no topic.
  help_.Click(item ? item->data(0, kNodeRole).toInt() : -1);
  QStringList lines;
  for (const std::string& line : help_.Shown()) lines << Q(line);
  const QString text = lines.join('\n');
  // A mouse click on a new topic arrives twice, as a changed current item and as a click. Leaving
  // equal text alone keeps the memo's scroll position and selection.
  if (memo_->toPlainText() != text) memo_->setPlainText(text);
}

void HelpDialog::Run() {
  // Centres the dialog on its parent's window, frame included: a frame centred at (1000, 600) puts
  // the corner at (1000 - 388, 600 - 226) = (612, 374).
  if (parentWidget()) move(parentWidget()->window()->frameGeometry().center() - rect().center());
  exec();
}

}  // namespace tavorin
