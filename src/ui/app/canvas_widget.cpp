#include "ui/app/canvas_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "engine/session/session.h"
#include "ui/canvas/qpainter_canvas.h"

namespace tavorin {

CanvasWidget::CanvasWidget(Session& session, QWidget* parent) : QWidget(parent), session_(session) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  setMinimumSize(200, 150);
  RecreateBitmap();
}

CanvasWidget::~CanvasWidget() { session_.AttachCanvas(nullptr); }

// The bitmap follows the widget. On a high-DPI screen it has the device's
// pixels and its device pixel ratio, so the session keeps drawing in logical
// pixels while the picture stays sharp.
void CanvasWidget::RecreateBitmap() {
  session_.AttachCanvas(nullptr);
  bitmapCanvas_.reset();
  const qreal ratio = devicePixelRatioF();
  const QSize logical = size().expandedTo(QSize(1, 1));
  bitmap_ = QImage(logical * ratio, QImage::Format_RGB32);
  bitmap_.setDevicePixelRatio(ratio);
  bitmap_.fill(Qt::black);
  bitmapCanvas_ = std::make_unique<QPainterCanvas>(bitmap_);
  session_.AttachCanvas(bitmapCanvas_.get());
}

void CanvasWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(QPoint(0, 0), bitmap_);
}

void CanvasWidget::resizeEvent(QResizeEvent*) {
  RecreateBitmap();
  session_.FormResize(width(), height());
}

void CanvasWidget::wheelEvent(QWheelEvent* event) {
  const QPoint at = event->position().toPoint();
  const int notches = event->angleDelta().y() / 120;
  const QCursor before = cursor();
  for (int i = 0; i < std::abs(notches); ++i) session_.WheelZoom(notches > 0, at.x(), at.y());
  setCursor(before);
  event->accept();
}

void CanvasWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (OnMouseMoved) OnMouseMoved(at.x(), at.y());
}

void CanvasWidget::mousePressEvent(QMouseEvent* event) { event->accept(); }

void CanvasWidget::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

}  // namespace tavorin
