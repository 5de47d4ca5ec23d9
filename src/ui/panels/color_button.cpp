/*
 * Paints the button's colour as a small icon and runs the palette dialog on a click. ColorChanged
 * follows a choice by the person, not a call of SetValue.
 */
#include "ui/panels/color_button.h"

#include <QPainter>
#include <QPixmap>

#include "ui/dialogs/palette_dialog.h"

namespace tavorin {

// Red goes in the lowest byte: red 255, green 128, blue 0 gives 0x0080FF.
Color FromQColor(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

ColorButton::ColorButton(QWidget* parent) : QPushButton(parent) {
  setFixedSize(44, 22);
  connect(this, &QPushButton::clicked, this, &ColorButton::Choose);
  SetValue(0);
}

void ColorButton::SetValue(Color color) {
  color_ = color;
  QPixmap swatch(34, 14);
  swatch.fill(ToQColor(color));
  QPainter p(&swatch);
  p.setPen(QColor(0x80, 0x80, 0x80));
  // An outline reaches one pixel past its width and height, so 33 by 13 frames the 34 by 14 swatch
  // exactly.
  p.drawRect(0, 0, 33, 13);
  setIcon(QIcon(swatch));
  setIconSize(swatch.size());
}

// color_ is left alone, so Value() still returns the last colour set.
void ColorButton::SetUnknown() {
  QPixmap swatch(34, 14);
  swatch.fill(Qt::transparent);
  QPainter p(&swatch);
  p.setPen(QColor(0x80, 0x80, 0x80));
  p.drawRect(0, 0, 33, 13);
  setIcon(QIcon(swatch));
  setIconSize(swatch.size());
}

void ColorButton::Choose() {
  // Only palette colours: every colour chosen here has a DXF colour index.
  const std::optional<Color> chosen = PaletteDialog::For(this).Run();
  // A closed dialog without a choice changes and emits nothing.
  if (!chosen) return;
  SetValue(*chosen);
  emit ColorChanged(color_);
}

}  // namespace tavorin
