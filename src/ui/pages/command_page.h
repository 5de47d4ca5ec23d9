#pragma once
// The Command tab: the comment memo and the command line under it, with the
// command history on Up and Down.

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

namespace tavorin {

class Session;

class CommandPage : public QWidget {
  Q_OBJECT

 public:
  explicit CommandPage(Session& session, QWidget* parent = nullptr);

  QPlainTextEdit* Memo() const { return memo_; }
  QLineEdit* Edit() const { return edit_; }
  void AppendComment(const QString& line);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Session& session_;
  QPlainTextEdit* memo_ = nullptr;
  QLineEdit* edit_ = nullptr;
};

}  // namespace tavorin
