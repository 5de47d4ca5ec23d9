/*
 * Collects the print settings and sends the drawing to PrintSheet. The QPrinter holds device, page
 * size and orientation, and the page controls change it at once, after which ShowPrinter reads it
 * back into the window. The session's printDialog holds the scale, offsets, plot area and copies:
 * Open loads the fields from it, apart from the copies, and ReadFields stores them when Window or
 * Print is pressed. Print runs in stages, the session's check, the file name for a PDF, then the
 * sheet, and an early refusal leaves the dialog open.
 */
#include "ui/dialogs/print_dialog.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "engine/session/session.h"
#include "ui/app/qt_text.h"
#include "ui/canvas/print_job.h"

namespace tavorin {

namespace {

// A 50 x 50 picture of a page, upright or lying, with a few lines of "print" on it.
QPixmap PagePicture(bool landscape) {
  QPixmap pixmap(50, 50);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // Both pages are centred in the 50 px square: 4 + 42 + 4 along the long side and 11 + 28 + 11
  // along the short one.
  const QRectF page = landscape ? QRectF(4, 11, 42, 28) : QRectF(11, 4, 28, 42);
  p.setPen(QPen(QColor(60, 60, 60), 1.2));
  p.setBrush(Qt::white);
  p.drawRect(page);
  p.setPen(QPen(QColor(70, 110, 170), 1.5));
  for (int i = 1; i <= 4; ++i) {
    // Dividing by 5.5 leaves a wider gap at the foot. On the upright page the lines are about 7.6
    // px apart and the fourth lies at 4 + 30.5 = 34.5, with the page ending at 46.
    const double y = page.top() + i * page.height() / 5.5;
    // The fourth line stops 8 px earlier, like the end of a paragraph.
    p.drawLine(QPointF(page.left() + 4, y), QPointF(page.right() - 4 - (i == 4 ? 8 : 0), y));
  }
  return pixmap;
}

}  // namespace

PrintDialog::PrintDialog(Session& session, QWidget* parent)
    : QDialog(parent), session_(session), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {
  setObjectName("TFormPrint");
  setWindowTitle("Print");
  setModal(true);
  // These first settings matter beyond the PDF case: ChoosePrinter, called at the end of the
  // constructor, carries the A4 size over to whichever printer it selects.
  printer_->setOutputFormat(QPrinter::PdfFormat);
  printer_->setResolution(600);
  printer_->setPageSize(QPageSize(QPageSize::A4));

  auto* grid = new QGridLayout(this);

  auto* printerBox = new QGroupBox("Printer");
  auto* pl = new QGridLayout(printerBox);
  printerName_ = Named(new QLineEdit, "EditPrinterName", "Printer name");
  printerName_->setReadOnly(true);
  auto* select = Named(new QPushButton("Select"), "SpeedButtonSelectPrinter", "Select");
  copies_ = Named(new QSpinBox, "SpinEditCopies", "Copies");
  copies_->setRange(1, 1000);
  auto* copiesLabel = new QLabel("Copies");
  copiesLabel->setBuddy(copies_);
  pl->addWidget(printerName_, 0, 0, 1, 2);
  pl->addWidget(select, 0, 2);
  pl->addWidget(copiesLabel, 1, 0);
  pl->addWidget(copies_, 1, 1);
  grid->addWidget(printerBox, 0, 0, 1, 2);

  auto* paperBox = new QGroupBox("Paper");
  auto* ppl = new QGridLayout(paperBox);
  portrait_ = Named(new QRadioButton("Portrait"), "RadioButtonPortrait", "Portrait");
  landscape_ = Named(new QRadioButton("Landscape"), "RadioButtonLandscape", "Landscape");
  picture_ = Named(new QLabel, "ImageOrientation", "Page orientation");
  picture_->setFixedSize(50, 50);
  paper_ = Named(new QComboBox, "CBPaperSize", "Paper size");
  for (const char* name : kPaperNames) paper_->addItem(name);
  paperWidth_ = Named(new QLineEdit, "EditPaperWidth", "Width cm");
  paperHeight_ = Named(new QLineEdit, "EditPaperHeight", "Height cm");
  for (QLineEdit* e : {paperWidth_, paperHeight_}) {
    e->setReadOnly(true);
    e->setMaximumWidth(80);
  }
  auto* orientation = new QVBoxLayout;
  orientation->addWidget(portrait_);
  orientation->addWidget(landscape_);
  ppl->addLayout(orientation, 0, 0, 2, 1);
  ppl->addWidget(picture_, 0, 1, 2, 1);
  auto* sizeForm = new QFormLayout;
  sizeForm->addRow("Size", paper_);
  sizeForm->addRow("Width cm", paperWidth_);
  sizeForm->addRow("Height cm", paperHeight_);
  ppl->addLayout(sizeForm, 0, 2, 2, 1);
  grid->addWidget(paperBox, 1, 0, 1, 2);

  auto* offsetBox = new QGroupBox("Plot Offset");
  auto* ol = new QFormLayout(offsetBox);
  offsetX_ = Named(new QDoubleSpinBox, "FloatSpinEditOffsetX", "Offset X cm");
  offsetY_ = Named(new QDoubleSpinBox, "FloatSpinEditOffsetY", "Offset Y cm");
  for (QDoubleSpinBox* s : {offsetX_, offsetY_}) {
    s->setRange(0, 100);
    s->setDecimals(1);
  }
  ol->addRow("X cm", offsetX_);
  ol->addRow("Y cm", offsetY_);
  grid->addWidget(offsetBox, 2, 0);

  auto* areaBox = new QGroupBox("Plot Area");
  auto* al = new QFormLayout(areaBox);
  fromX_ = Named(new QLineEdit, "EditPlotAreaFromX", "From X");
  fromY_ = Named(new QLineEdit, "EditPlotAreaFromY", "From Y");
  toX_ = Named(new QLineEdit, "EditPlotAreaToX", "To X");
  toY_ = Named(new QLineEdit, "EditPlotAreaToY", "To Y");
  al->addRow("From X", fromX_);
  al->addRow("From Y", fromY_);
  al->addRow("To X", toX_);
  al->addRow("To Y", toY_);
  grid->addWidget(areaBox, 2, 1);

  auto* scaleRow = new QHBoxLayout;
  scale_ = Named(new QComboBox, "ComboBoxScalePrinting", "Scale");
  scale_->setEditable(true);
  // Without a completer a typed scale is not extended to a longer preset, and NoInsert keeps typed
  // values out of the list.
  scale_->setCompleter(nullptr);
  scale_->setInsertPolicy(QComboBox::NoInsert);
  for (const char* s : kPrintScales) scale_->addItem(s);
  auto* scaleLabel = new QLabel("Scale 1 :");
  scaleLabel->setBuddy(scale_);
  auto* window = Named(new QPushButton("Window"), "SpeedButton2", "Window");
  auto* print = Named(new QPushButton("Print"), "SpeedButtonPrint", "Print");
  auto* close = Named(new QPushButton("Close"), "SpeedButtonClose", "Close");
  scaleRow->addWidget(scaleLabel);
  scaleRow->addWidget(scale_, 1);
  scaleRow->addWidget(window);
  grid->addLayout(scaleRow, 3, 0, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(print);
  buttons->addWidget(close);
  grid->addLayout(buttons, 4, 0, 1, 2);

  connect(select, &QPushButton::clicked, this, [this, select] {
    QMenu menu(this);
    menu.setObjectName("MenuPrinters");
    menu.addAction(kPdfPrinter);
    for (const QString& name : QPrinterInfo::availablePrinterNames()) menu.addAction(name);
    // The menu returns null when it is dismissed, and the printer then stays as it was.
    if (QAction* chosen = menu.exec(select->mapToGlobal(QPoint(0, select->height())))) {
      ChoosePrinter(chosen->text());
      // A system printer has its own settings: its set-up dialog.
      if (!pdf_) {
        // Works directly on printer_, so what is set there is already in place when ShowPrinter
        // reads the printer again.
        QPrintDialog setup(printer_.get(), this);
        setup.exec();
      }
      ShowPrinter();
    }
  });
  connect(portrait_, &QRadioButton::toggled, this, [this](bool on) {
    // Switching orientation toggles both radio buttons. Only the one being turned on acts, so the
    // page is set once.
    if (!on) return;
    printer_->setPageOrientation(QPageLayout::Portrait);
    ShowPrinter();
  });
  connect(landscape_, &QRadioButton::toggled, this, [this](bool on) {
    if (!on) return;
    printer_->setPageOrientation(QPageLayout::Landscape);
    ShowPrinter();
  });
  connect(paper_, &QComboBox::currentTextChanged, this, [this](const QString& name) {
    // A name without a known size leaves the page size alone.
    if (const auto id = PaperSizeOf(S(name))) printer_->setPageSize(QPageSize(*id));
    ShowPrinter();
  });
  // An offset is written to the dialog's fields and to the print settings as soon as it changes.
  // Open's setValue gets here too when the value differs from the one shown, so a stored 2.34 is
  // rounded to one decimal and written back as 2.3.
  connect(offsetX_, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    session_.printDialog.OffsetX = v;
    session_.print.PrintOffsetX = v;
  });
  connect(offsetY_, &QDoubleSpinBox::valueChanged, this, [this](double v) {
    session_.printDialog.OffsetY = v;
    session_.print.PrintOffsetY = v;
  });
  connect(window, &QPushButton::clicked, this, [this] { Window(); });
  connect(print, &QPushButton::clicked, this, [this] { Print(); });
  // Closes without ReadFields, so a scale or plot area typed since the last Window or Print does
  // not reach the session.
  connect(close, &QPushButton::clicked, this, &QDialog::reject);

  // The PDF printer is there on every machine; the system's default printer comes first when there is one.
  const QString preferred = QPrinterInfo::defaultPrinterName();
  // Stands last because it fills the name, copies, page picture and size fields, which must exist
  // by then.
  ChoosePrinter(preferred.isEmpty() ? QString(kPdfPrinter) : preferred);
}

PrintDialog::~PrintDialog() = default;

// Switches between PDF output and a system printer while keeping the page. Size and orientation
// are read first and set again afterwards, because changing the output format or the printer can
// replace them with the new device's defaults.
void PrintDialog::ChoosePrinter(const QString& name) {
  const QPageSize size = printer_->pageLayout().pageSize();
  const QPageLayout::Orientation orientation = printer_->pageLayout().orientation();
  pdf_ = name == kPdfPrinter;
  if (pdf_) {
    printer_->setOutputFormat(QPrinter::PdfFormat);
    // Set again on each return to PDF, since a system printer may have used another resolution.
    printer_->setResolution(600);
  } else {
    printer_->setOutputFormat(QPrinter::NativeFormat);
    printer_->setPrinterName(name);
  }
  printer_->setPageSize(size);
  printer_->setPageOrientation(orientation);
  // The printer's own count replaces the one shown; at least 1 keeps it within the box's range.
  copies_->setValue(std::max(1, printer_->copyCount()));
  ShowPrinter();
}

// Copies the printer's state into the window and changes nothing in the printer.
void PrintDialog::ShowPrinter() {
  printerName_->setText(pdf_ ? QString(kPdfPrinter) : printer_->printerName());
  const bool lying = printer_->pageLayout().orientation() == QPageLayout::Landscape;
  // Without the blockers, setChecked would fire the toggled handlers, which set the orientation
  // and call this method again. The two buttons exclude each other, so the call that passes true
  // also clears the other one.
  QSignalBlocker a(portrait_), b(landscape_);
  portrait_->setChecked(!lying);
  landscape_->setChecked(lying);
  picture_->setPixmap(PagePicture(lying));
  // Read from the printer and not from the paper list, so a turned page or another device shows in
  // the numbers.
  paperWidth_->setText(QString::number(PrintableWidthCm(*printer_), 'f', 1));
  paperHeight_->setText(QString::number(PrintableHeightCm(*printer_), 'f', 1));
}

void PrintDialog::Open() {
  const PrintDialogState& d = session_.printDialog;
  // The box is editable, so a scale that is not among the presets appears as well.
  scale_->setCurrentText(Q(d.Scale));
  offsetX_->setValue(d.OffsetX);
  offsetY_->setValue(d.OffsetY);
  fromX_->setText(Q(d.FromX));
  fromY_->setText(Q(d.FromY));
  toX_->setText(Q(d.ToX));
  toY_->setText(Q(d.ToY));
  ShowPrinter();
  // Uses show and not exec, so the call returns at once and the buttons' handlers do the rest. For
  // a window already open, only the two calls below have an effect.
  if (!isVisible()) show();
  raise();
  activateWindow();
}

// Stores the texts just as typed, without checking them; Print leaves the verdict to the session.
void PrintDialog::ReadFields() {
  PrintDialogState& d = session_.printDialog;
  d.Scale = S(scale_->currentText());
  d.OffsetX = offsetX_->value();
  d.OffsetY = offsetY_->value();
  d.FromX = S(fromX_->text());
  d.FromY = S(fromY_->text());
  d.ToX = S(toX_->text());
  d.ToY = S(toY_->text());
  d.Copies = copies_->value();
}

// Saves the fields before hiding, because the next Open fills them from the session and would
// otherwise bring back old values. The modal dialog must be hidden before the session's call, as
// it blocks input to the drawing window.
void PrintDialog::Window() {
  ReadFields();
  hide();
  session_.PrintWindowClick();
}

void PrintDialog::Print() {
  ReadFields();
  // Asked only after ReadFields, so the session has the current entries. When it returns false,
  // nothing is printed and the dialog stays open.
  if (!session_.SBPrintClick()) return;
  UiPort& ui = session_.Ui();
  // What PrintDone is told: the printer's name, or for a PDF the path of the file.
  QString target = printer_->printerName();
  if (pdf_) {
    const std::optional<std::string> file =
        ui.ChooseSaveFile(FileDialogRequest{"Print to PDF", "PDF file|*.pdf", ".pdf", ""});
    // No file chosen means back to the open dialog, with the entries kept.
    if (!file) return;
    if (QFileInfo::exists(Q(*file)) && ui.Confirm(*file + "  already exists,Do you want to replace it ?", "Save",
                                                  false) != Answer::Yes)
      return;
    printer_->setOutputFileName(Q(*file));
    target = Q(*file);
  }
  // ReadFields has just stored the spin box's value here; the lower bound keeps the count from
  // falling below one copy.
  printer_->setCopyCount(std::max(1, session_.printDialog.Copies));
  printer_->setDocName("tavorin.tvd");
  const std::string error =
      PrintSheet(session_.drawing, *printer_, session_.print, session_.drawing.CadPlan.ViewScale);
  // Closes the dialog whether or not printing failed, and does so before PrintDone, so whatever
  // the session does next is not held up by a modal window.
  accept();
  // The error text is passed on unexamined, so the session hears about success and failure through
  // the same call.
  session_.PrintDone(S(target), error);
}

}  // namespace tavorin
