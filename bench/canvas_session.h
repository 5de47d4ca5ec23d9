#pragma once
// CanvasSession: a session without a window, drawing on a NullCanvas of a
// fixed size, as the benchmarks of mouse moves, edits and large drawings set
// it up before filling its drawing.

#include <cstdint>
#include <string>

#include "null_canvas.h"
#include "null_ui.h"
#include "engine/session/session.h"

namespace tavorin::bench {

struct CanvasSession {
  NullUi ui;
  NullCanvas canvas;
  Session session;

  CanvasSession(std::int32_t width, std::int32_t height, const std::string& folder)
      : canvas{width, height}, session{ui, folder} {
    session.AttachCanvas(&canvas);
    session.FormResize(width, height);
  }
};

}  // namespace tavorin::bench
