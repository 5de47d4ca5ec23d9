#pragma once
// The Print dialog: printer (a PDF file on every machine, and the system's
// printers), copies, orientation with its page picture, paper size, offsets,
// plot area, scale, and the Window, Print and Close buttons. It shows the
// session's print model and forwards the buttons; the sheet itself is drawn
// by PrintSheet.

#include <QDialog>
#include <QPrinter>
#include <memory>

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace tavorin {

class Session;

class PrintDialog : public QDialog {
  Q_OBJECT

 public:
  PrintDialog(Session& session, QWidget* parent);
  ~PrintDialog() override;

  // Shows the session's dialog fields (at opening and after a Window pick).
  void Open();
  // The name shown for the PDF printer.
  static constexpr const char* kPdfPrinter = "PDF file";
  // Chooses a printer by name: kPdfPrinter or a system printer.
  void ChoosePrinter(const QString& name);
  QPrinter& Printer() { return *printer_; }

 private:
  void ReadFields();
  void ShowPrinter();
  void Print();
  void Window();

  Session& session_;
  std::unique_ptr<QPrinter> printer_;
  bool pdf_ = true;
  QLineEdit* printerName_ = nullptr;
  QSpinBox* copies_ = nullptr;
  QRadioButton* portrait_ = nullptr;
  QRadioButton* landscape_ = nullptr;
  QLabel* picture_ = nullptr;
  QComboBox* paper_ = nullptr;
  QLineEdit* paperWidth_ = nullptr;
  QLineEdit* paperHeight_ = nullptr;
  QDoubleSpinBox* offsetX_ = nullptr;
  QDoubleSpinBox* offsetY_ = nullptr;
  QLineEdit* fromX_ = nullptr;
  QLineEdit* fromY_ = nullptr;
  QLineEdit* toX_ = nullptr;
  QLineEdit* toY_ = nullptr;
  QComboBox* scale_ = nullptr;
};

}  // namespace tavorin
