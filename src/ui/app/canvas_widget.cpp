#include "ui/app/canvas_widget.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <optional>

#include "engine/session/session.h"
#include "ui/canvas/qpainter_canvas.h"

namespace tavorin {

CanvasWidget::CanvasWidget(Session& session, QWidget* parent) : QWidget(parent), session_(session) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setFocusPolicy(Qt::ClickFocus);
  setMinimumSize(200, 150);
  setAccessibleName("Drawing");
  setAccessibleDescription("The drawing canvas: click to pick points and entities");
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

// The bitmap, then the session's transient feedback over it (rubber bands,
// read-outs, windows, highlights) in its XOR and NOT-XOR pens; the next
// paint starts from the bitmap again, which erases it.
void CanvasWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(QPoint(0, 0), bitmap_);
  if (session_.feedback.Empty()) return;
  QPainterCanvas canvas(p, *this);
  session_.feedback.Replay(canvas);
  p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void CanvasWidget::resizeEvent(QResizeEvent*) {
  RecreateBitmap();
  session_.FormResize(width(), height());
}

void CanvasWidget::wheelEvent(QWheelEvent* event) {
  const QPoint at = event->position().toPoint();
  // Touchpads and fine wheels send parts of a notch: they add up, and the
  // view zooms once per whole notch, keeping the rest for the next event.
  wheelRemainder_ += event->angleDelta().y();
  const int notches = wheelRemainder_ / 120;
  wheelRemainder_ -= notches * 120;
  const QCursor before = cursor();
  for (int i = 0; i < std::abs(notches); ++i) session_.WheelZoom(notches > 0, at.x(), at.y());
  setCursor(before);
  event->accept();
}

namespace {
std::optional<MouseButton> ButtonOf(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return MouseButton::Left;
    case Qt::MiddleButton: return MouseButton::Middle;
    case Qt::RightButton: return MouseButton::Right;
    default: return std::nullopt;
  }
}
}  // namespace

void CanvasWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  session_.PaintboxMouseMove(at.x(), at.y());
  if (OnMouseMoved) OnMouseMoved(at.x(), at.y());
  event->accept();
}

void CanvasWidget::mousePressEvent(QMouseEvent* event) {
  event->accept();
  const std::optional<MouseButton> button = ButtonOf(event->button());
  if (!button) return;
  if (*button == MouseButton::Left) {
    leftPressed_ = true;
    afterDoubleClick_ = false;
  }
  const QPoint at = event->position().toPoint();
  session_.PaintboxMouseDown(*button, at.x(), at.y());
}

// Qt has no click: a left press released over the canvas is one, and it
// comes before the release itself.
void CanvasWidget::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  const std::optional<MouseButton> button = ButtonOf(event->button());
  if (!button) return;
  const QPoint at = event->position().toPoint();
  if (*button == MouseButton::Left) {
    if (leftPressed_ && !afterDoubleClick_ && rect().contains(at)) session_.PaintboxClick();
    leftPressed_ = false;
    afterDoubleClick_ = false;
  }
  session_.PaintboxMouseUp(*button, at.x(), at.y());
}

// Qt delivers the second press of a double click as the double click: the
// press runs first, then the double click.
void CanvasWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  event->accept();
  const std::optional<MouseButton> button = ButtonOf(event->button());
  if (!button) return;
  const QPoint at = event->position().toPoint();
  if (*button == MouseButton::Left) {
    leftPressed_ = true;
    afterDoubleClick_ = true;
  }
  session_.PaintboxMouseDown(*button, at.x(), at.y());
  if (*button == MouseButton::Left) session_.PaintboxDblClick();
}

}  // namespace tavorin
