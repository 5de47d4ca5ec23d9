/*
 * Lets the user point at a palette entry and hands back its colour. Mouse positions and arrow keys
 * become an entry number that HoverAt passes to the PaletteChooser, and the Hovered signal makes
 * the dialog show the chooser's new label and preview. A pick is stored in the chooser before
 * Picked closes the dialog; Run then asks the chooser, not the dialog's result code, whether there
 * is a colour. The chooser's boxes are measured from the dialog's corner and the grid's events
 * from its own, so each crossing adds or subtracts kGridLeft and kGridTop.
 */
#include "ui/dialogs/palette_dialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

#include "engine/model/palette.h"
#include "ui/app/qt_text.h"
#include "ui/canvas/qpainter_canvas.h"

namespace tavorin {

namespace {

QRect ToRect(const palette_grid::Box& b) { return QRect(b.Left, b.Top, b.Width, b.Height); }

// The preview strip: the chooser's preview colour inside a white frame.
class PreviewStrip : public QWidget {
 public:
  PreviewStrip(const PaletteChooser& chooser, QWidget* parent) : QWidget(parent), chooser_(chooser) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), ToQColor(chooser_.PreviewColor()));
    p.setPen(Qt::white);
    // A one pixel pen draws a rectangle one pixel wider and higher than its size, so 1 is taken
    // off to keep the right and bottom edges visible.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }

 private:
  const PaletteChooser& chooser_;
};

}  // namespace

PaletteGrid::PaletteGrid(PaletteChooser& chooser, QWidget* parent) : QWidget(parent), chooser_(chooser) {
  // Without tracking, moves would arrive only while a button is held down.
  setMouseTracking(true);
  setCursor(Qt::CrossCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void PaletteGrid::paintEvent(QPaintEvent* event) {
  QPainter p(this);
  p.fillRect(event->rect(), palette().window());
  for (int n = 0; n < kPaletteSize; ++n) {
    // The grid widget starts at the grid's corner, so the boxes move by it.
    const QRect box = ToRect(palette_grid::SwatchBox(n))
                          .translated(-palette_grid::kGridLeft, -palette_grid::kGridTop);
    if (!box.intersects(event->rect())) continue;
    p.fillRect(box, ToQColor(ColorFromIndex(n)));
  }
  // Drawn after the swatches, so that none of them paints over the frame.
  if (framed_) {
    const QRect box = ToRect(palette_grid::SwatchBox(chooser_.Hovered()))
                          .translated(-palette_grid::kGridLeft, -palette_grid::kGridTop);
    p.setPen(Qt::white);
    p.drawRect(box.adjusted(0, 0, -1, -1));
  }
}

// The common way in for mouse and keyboard. A negative index means no swatch and leaves the last
// entry hovered.
void PaletteGrid::HoverAt(int index) {
  if (index < 0) return;
  // The framed_ test matters when the mouse returns to the swatch it left: the entry is the same,
  // but its frame has to be drawn again.
  if (index == chooser_.Hovered() && framed_) return;
  chooser_.Hover(index);
  framed_ = true;
  setAccessibleDescription(Q("Colour " + chooser_.IndexLabel()));
  update();
  emit Hovered();
}

void PaletteGrid::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  HoverAt(palette_grid::SwatchAt(p.x() + palette_grid::kGridLeft, p.y() + palette_grid::kGridTop));
}

// The entry under the release counts, not the one under the press, so dragging off the swatches
// before letting go picks nothing.
void PaletteGrid::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  const int index = palette_grid::SwatchAt(p.x() + palette_grid::kGridLeft, p.y() + palette_grid::kGridTop);
  if (index < 0) return;
  // Brings label, preview and frame to the picked entry even if no move came before the release.
  HoverAt(index);
  chooser_.Pick(index);
  emit Picked();
}

// Moves stop at the edges instead of wrapping. With 16 columns, entry 37 leads to 36, 38, 21 or
// 53, while 32 stays put on Left because 32 % 16 is 0. An edge key still calls HoverAt, which
// brings back a missing frame.
void PaletteGrid::keyPressEvent(QKeyEvent* event) {
  const int n = chooser_.Hovered();
  switch (event->key()) {
    case Qt::Key_Left: HoverAt(n % palette_grid::kColumns ? n - 1 : n); break;
    case Qt::Key_Right: HoverAt(n % palette_grid::kColumns != palette_grid::kColumns - 1 ? n + 1 : n); break;
    case Qt::Key_Up: HoverAt(n >= palette_grid::kColumns ? n - palette_grid::kColumns : n); break;
    case Qt::Key_Down: HoverAt(n + palette_grid::kColumns < kPaletteSize ? n + palette_grid::kColumns : n); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      chooser_.Pick(n);
      emit Picked();
      break;
    // The base class ignores the key, so Esc travels on to the dialog and ends in reject.
    default: QWidget::keyPressEvent(event);
  }
}

void PaletteGrid::leaveEvent(QEvent* event) {
  // The frame marks the swatch under the mouse only while the mouse is there.
  QWidget::leaveEvent(event);
  // With keyboard focus the frame stays, as it shows where the arrow keys start from.
  if (hasFocus()) return;
  framed_ = false;
  update();
}

PaletteDialog::PaletteDialog(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
  setObjectName("TFormColor");
  setWindowTitle("Colors");
  setAccessibleName("Colors");
  setFixedSize(palette_grid::kClientWidth, palette_grid::kClientHeight);
  QPalette silver = palette();
  silver.setColor(QPalette::Window, QColor(192, 192, 192));
  setPalette(silver);
  setAutoFillBackground(true);

  grid_ = Named(new PaletteGrid(chooser_, this), "PaletteSwatches", "Colour swatches");
  // The division comes first and gives the number of rows: 256 / 16 = 16, then times the swatch
  // size.
  grid_->setGeometry(palette_grid::kGridLeft, palette_grid::kGridTop, palette_grid::kColumns * palette_grid::kSwatchSize,
                     kPaletteSize / palette_grid::kColumns * palette_grid::kSwatchSize);
  preview_ = Named(new PreviewStrip(chooser_, this), "ColorImageView", "Colour preview");
  preview_->setGeometry(ToRect(palette_grid::kPreview));
  label_ = Named(new QLabel(this), "LabelIndexColor", "Colour index");
  label_->setGeometry(ToRect(palette_grid::kIndexLabel));
  label_->setAutoFillBackground(true);
  QPalette white = label_->palette();
  white.setColor(QPalette::Window, Qt::white);
  white.setColor(QPalette::WindowText, Qt::black);
  label_->setPalette(white);
  QFont font("Arial");
  font.setPixelSize(16);
  label_->setFont(font);
  label_->setAlignment(Qt::AlignCenter);
  ShowHover();

  connect(grid_, &PaletteGrid::Hovered, this, &PaletteDialog::ShowHover);
  connect(grid_, &PaletteGrid::Picked, this, &QDialog::accept);
}

// The label must be given its text, whereas the strip reads the chooser whenever it paints and
// needs only a repaint.
void PaletteDialog::ShowHover() {
  label_->setText(Q(chooser_.IndexLabel()));
  preview_->update();
}

void PaletteDialog::reject() {
  // Esc and the frame's close button both end here: the colour stays.
  chooser_.Cancel();
  // Comes after Cancel because it ends exec, after which Run reads the chooser.
  QDialog::reject();
}

std::optional<Color> PaletteDialog::Run() {
  chooser_.Open();
  if (parentWidget()) {
    const QRect owner = parentWidget()->window()->frameGeometry();
    move(owner.center() - rect().center());
  }
  grid_->setFocus();
  exec();
  if (!chooser_.Picked()) return std::nullopt;
  return chooser_.ChosenColor();
}

// The widget must not be null. The topmost parent owns the dialog, so the reference holds as long
// as that window lives.
PaletteDialog& PaletteDialog::For(QWidget* widget) {
  // The outermost window, so a floating panel shares its main window's dialog.
  QWidget* top = widget;
  while (top->parentWidget()) top = top->parentWidget();
  // Finds the dialog by the object name its constructor sets; if the two strings differ, every
  // call would create another one.
  if (auto* dialog = top->findChild<PaletteDialog*>("TFormColor", Qt::FindDirectChildrenOnly)) return *dialog;
  return *new PaletteDialog(top);
}

}  // namespace tavorin
