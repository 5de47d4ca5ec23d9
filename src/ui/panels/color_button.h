#pragma once
// A button that shows a colour and lets the person choose another from the
// palette dialog.

#include <QPushButton>

#include "engine/model/records.h"
#include "ui/canvas/qpainter_canvas.h"

namespace tavorin {

class ColorButton : public QPushButton {
  Q_OBJECT

 public:
  explicit ColorButton(QWidget* parent = nullptr);
  Color Value() const { return color_; }
  void SetValue(Color color);
  // No single colour to show (the entities it stands for differ): an empty swatch.
  void SetUnknown();

 signals:
  void ColorChanged(tavorin::Color color);

 private:
  void Choose();
  Color color_ = 0;
};

// QColor -> 0x00BBGGRR (ToQColor, the other way, comes with the canvas).
Color FromQColor(const QColor& color);

}  // namespace tavorin
