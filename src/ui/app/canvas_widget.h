#pragma once
// The drawing canvas of the main window: it owns the drawing bitmap, lets the
// session draw on it through a Canvas, and copies it to the screen in its
// paint event. Mouse and wheel events go to the session.

#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>

#include "engine/view/canvas.h"

namespace tavorin {

class Session;

class CanvasWidget : public QWidget {
  Q_OBJECT

 public:
  CanvasWidget(Session& session, QWidget* parent = nullptr);
  ~CanvasWidget() override;

  // The drawing bitmap, kept at the widget's size (in device pixels on a
  // high-DPI screen; the session draws in logical pixels).
  const QImage& Bitmap() const { return bitmap_; }

  // Called after every mouse move, once the session has handled it.
  std::function<void(int x, int y)> OnMouseMoved;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void RecreateBitmap();

  Session& session_;
  QImage bitmap_;
  std::unique_ptr<Canvas> bitmapCanvas_;
  // A left press on the canvas waits for its release to become a click; the
  // release that ends a double click makes none.
  bool leftPressed_ = false;
  int wheelRemainder_ = 0;  // eighths of a degree not yet a whole notch
  bool afterDoubleClick_ = false;
};

}  // namespace tavorin
