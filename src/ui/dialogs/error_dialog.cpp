/*
 * Shows a report in a read-only memo and writes its lines to a file on request. The dialog opens
 * no file chooser or message box of its own but calls the function members, so Save Report does
 * nothing until ChooseFile is set.
 */
#include "ui/dialogs/error_dialog.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/io/line_io.h"

namespace tavorin {

ErrorDialog::ErrorDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Errors in tvd file");
  resize(560, 380);
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName("Memo1");
  memo_->setAccessibleName("Errors");
  memo_->setReadOnly(true);
  auto* close = new QPushButton("Close", this);
  close->setObjectName("Button1");
  auto* save = new QPushButton("Save Report", this);
  save->setObjectName("Button2");
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  connect(save, &QPushButton::clicked, this, &ErrorDialog::SaveReport);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(save);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(memo_);
  layout->addLayout(buttons);
}

void ErrorDialog::SetReport(const QString& text) {
  QString t = text;
  t.replace("\r\n", "\n");
  memo_->setPlainText(t);
}

QString ErrorDialog::Report() const { return memo_->toPlainText(); }

void ErrorDialog::SaveReport() {
  if (!ChooseFile) return;
  const std::optional<std::string> file = ChooseFile();
  // No file means the choice was cancelled.
  if (!file) return;
  // The question comes up just for an existing file, and without a ConfirmReplace function the
  // file is replaced unasked.
  if (QFileInfo::exists(QString::fromStdString(*file)) && ConfirmReplace &&
      !ConfirmReplace(*file + "  already exists,Do you want to replace it ?"))
    return;
  AtomicTextWriter out;
  if (out.Open(*file)) {
    for (const QString& line : memo_->toPlainText().split('\n')) out.Line(line.toStdString());
    // A failed Open and a failed Commit both end at ShowError below; success returns here.
    if (out.Commit()) return;
  }
  if (ShowError) ShowError(out.Error());
}

}  // namespace tavorin
