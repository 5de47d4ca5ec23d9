#pragma once
// The colour palette dialog ("Colors"): the 256 palette entries as a 16 x 16
// grid of swatches, the preview strip and the index of the entry under the
// mouse. It shows the window's PaletteChooser and forwards the mouse to it.
// One dialog serves every colour button of a window and is kept, so the
// preview keeps the entry hovered last from one opening to the next.

#include <QDialog>
#include <QWidget>
#include <optional>

#include "engine/model/records.h"
#include "engine/session/dialogs/palette_chooser.h"

class QLabel;

namespace tavorin {

// The grid of swatches, painted in the palette colours at the chooser's places.
// The arrow keys move the framed entry and Enter or Space picks it.
class PaletteGrid : public QWidget {
  Q_OBJECT

 public:
  explicit PaletteGrid(PaletteChooser& chooser, QWidget* parent = nullptr);

 signals:
  void Hovered();
  void Picked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void HoverAt(int index);
  PaletteChooser& chooser_;
  bool framed_ = true;  // the hovered swatch carries its frame
};

class PaletteDialog : public QDialog {
  Q_OBJECT

 public:
  explicit PaletteDialog(QWidget* parent = nullptr);

  // Opens the palette modally; the colour picked, or nothing after Esc or the
  // frame's close button.
  std::optional<Color> Run();
  // The palette dialog of the window `widget` belongs to, made on first use.
  static PaletteDialog& For(QWidget* widget);

  PaletteChooser& Chooser() { return chooser_; }
  PaletteGrid* Grid() const { return grid_; }
  QWidget* Preview() const { return preview_; }
  QLabel* IndexLabel() const { return label_; }

 protected:
  void reject() override;

 private:
  void ShowHover();
  PaletteChooser chooser_;
  PaletteGrid* grid_ = nullptr;
  QWidget* preview_ = nullptr;
  QLabel* label_ = nullptr;
};

}  // namespace tavorin
