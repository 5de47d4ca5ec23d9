/*
 * Sends typed command lines to the session and shows comment lines in a read-only memo. Enter
 * passes the text on, while an event filter on the edit sees its keys first: Up and Down fetch
 * history lines from the session, and some Ctrl keys are left to the window's shortcuts. Text
 * reaches the memo through AppendComment, which scrolls to the newest line.
 */
#include "ui/pages/command_page.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "engine/session/session.h"
#include "ui/app/qt_text.h"

namespace tavorin {

CommandPage::CommandPage(Session& session, QWidget* parent) : QWidget(parent), session_(session) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  memo_ = Named(new QPlainTextEdit, "MemoComment", "Comments");
  memo_->setReadOnly(true);
  // Beyond 20000 lines the memo drops the oldest ones, which bounds its memory in a long session.
  memo_->setMaximumBlockCount(20000);
  layout->addWidget(memo_, 1);
  auto* line = new QHBoxLayout;
  auto* label = new QLabel("Command : ");
  line->addWidget(label);
  edit_ = Named(new QLineEdit, "EditCommand", "Command");
  label->setBuddy(edit_);
  edit_->installEventFilter(this);
  line->addWidget(edit_, 1);
  auto* clear = Named(new QPushButton("Clear comments"), "SBClearComments", "Clear comments");
  connect(clear, &QPushButton::clicked, memo_, &QPlainTextEdit::clear);
  line->addWidget(clear);
  layout->addLayout(line);
  connect(edit_, &QLineEdit::returnPressed, this, [this] {
    // The text is copied and the field emptied before the command runs, so the field is already
    // free for whatever the command does.
    const std::string text = S(edit_->text());
    edit_->clear();
    session_.CommandLineEnter(text);
  });
}

void CommandPage::AppendComment(const QString& line) {
  memo_->appendPlainText(line);
  memo_->verticalScrollBar()->setValue(memo_->verticalScrollBar()->maximum());
}

bool CommandPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
      // When the history has no line to give, the typed text stays; the key is consumed either
      // way.
      if (auto line = session_.CommandLineHistory(key->key() == Qt::Key_Up)) edit_->setText(Q(*line));
      return true;
    }
  }
  // The clipboard and undo keys belong to the window, not to the edit's own text.
  if (watched == edit_ && event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    const bool control = key->modifiers() == Qt::ControlModifier;
    const bool redo = key->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) && key->key() == Qt::Key_Z;
    if (redo || (control && (key->key() == Qt::Key_C || key->key() == Qt::Key_V || key->key() == Qt::Key_Z ||
                             key->key() == Qt::Key_Y || key->key() == Qt::Key_A))) {
      // A line edit would accept this event and keep the key for itself. Ignoring it and returning
      // true stops that, so Ctrl+Z can reach a window shortcut, while Ctrl+X is not in the list
      // and stays with the edit.
      event->ignore();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace tavorin
