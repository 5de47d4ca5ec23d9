#pragma once
// A started session drawing on a recording canvas of 800 x 600 pixels with
// the new-drawing view (scale 1, origin at the lower-left corner), so drawing
// (x, y) is pixel (x, 600 - y). Helpers move and press the mouse as the
// canvas widget would.

#include <cmath>

#include "session/session_fixture.h"
#include "support/recording_canvas.h"

namespace tavorin::test {

class MouseTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    session.AttachCanvas(&canvas);
    session.FormResize(800, 600);
    // Notifications are tested where they are the point.
    session.settings.ShowNotification = false;
  }
  void TearDown() override { session.AttachCanvas(nullptr); }

  static std::int32_t Px(double x) { return static_cast<std::int32_t>(std::lround(x)); }
  static std::int32_t Py(double y) { return 600 - static_cast<std::int32_t>(std::lround(y)); }
  // Caches follow the entities put in the stores by hand.
  void Redraw() { session.RedrawDrawing(true); }
  void MoveTo(double x, double y) { session.PaintboxMouseMove(Px(x), Py(y)); }
  void MovePixel(std::int32_t x, std::int32_t y) { session.PaintboxMouseMove(x, y); }
  // Press, click and release of the left button at the last mouse position.
  void Click() {
    const std::int32_t x = session.mouse.MouseCanvasX, y = session.mouse.MouseCanvasY;
    session.PaintboxMouseDown(MouseButton::Left, x, y);
    session.PaintboxClick();
    session.PaintboxMouseUp(MouseButton::Left, x, y);
  }
  void ClickAt(double x, double y) {
    MoveTo(x, y);
    Click();
  }
  // The platform's double click: press, click, release, second press, double click, release.
  void DoubleClickAt(double x, double y) {
    MoveTo(x, y);
    Click();
    session.PaintboxMouseDown(MouseButton::Left, Px(x), Py(y));
    session.PaintboxDblClick();
    session.PaintboxMouseUp(MouseButton::Left, Px(x), Py(y));
  }
  void Drag(double x1, double y1, double x2, double y2) {
    MoveTo(x1, y1);
    session.PaintboxMouseDown(MouseButton::Left, Px(x1), Py(y1));
    MoveTo((x1 + x2) / 2, (y1 + y2) / 2);
    MoveTo(x2, y2);
    session.PaintboxClick();
    session.PaintboxMouseUp(MouseButton::Left, Px(x2), Py(y2));
  }
  // Puts the mouse at a pixel without running the move handler.
  void MouseAtPixel(std::int32_t x, std::int32_t y) {
    session.mouse.MouseCanvasX = x;
    session.mouse.MouseCanvasY = y;
    session.mouse.MouseWorldX = x;
    session.mouse.MouseWorldY = 600 - y;
    session.mouse.MouseWorldZ = 0;
  }

  RecordingCanvas canvas{800, 600};
};

}  // namespace tavorin::test
