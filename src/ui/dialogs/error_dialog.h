#pragma once
// "Errors in tvd file": the report of the lines a drawing file could not be
// read from, with Close and Save Report.

#include <QDialog>
#include <functional>
#include <optional>
#include <string>

class QPlainTextEdit;

namespace tavorin {

class ErrorDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ErrorDialog(QWidget* parent = nullptr);
  void SetReport(const QString& text);
  QString Report() const;

  // How Save Report asks for the file and the replace question (the window's
  // dialogs, or a script in tests).
  std::function<std::optional<std::string>()> ChooseFile;
  std::function<bool(const std::string& question)> ConfirmReplace;
  std::function<void(const std::string& message)> ShowError;

  // Save Report: the memo's lines to a text file.
  void SaveReport();

 private:
  QPlainTextEdit* memo_;
};

}  // namespace tavorin
