#pragma once
// Canvas: the small drawing surface every picture of the program goes through
// (the drawing bitmap, the window, the printer, exported images, and the
// recording canvas of the tests). It keeps a current pen, brush, font and
// background like a classic device context; the primitives use them.
//
// Pixel conventions (the renderer's geometry relies on them):
// - Line(x1, y1, x2, y2) paints from the first point up to, but not including,
//   the second one (a 1-pixel "dot" is the line (x, y)-(x+1, y)).
// - Rectangle(l, t, r, b) and Ellipse(l, t, r, b) cover columns l..r-1 and rows
//   t..b-1: outlined with the pen, filled with the brush.
// - Polygon is closed and filled with the brush (even-odd rule); Polyline is open
//   and never filled.
// - TextOut writes with the current font, its top-left cell corner at (x, y),
//   turned counter-clockwise by the font orientation about that point.
// - Colours are 0x00BBGGRR.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/records.h"

namespace tavorin {

// How the pen and brush combine with what is already on the canvas: copy, or the
// reversible XOR and NOT-XOR modes used for rubber bands (drawing twice restores).
enum class PenMode : std::uint8_t { Copy, Xor, NotXor };

struct Pen {
  Color PenColor = 0;
  std::int32_t Width = 1;
  std::uint8_t Style = StyleSolid;  // LineStyle: solid, dash, dot, dash-dot, dash-dot-dot
  PenMode Mode = PenMode::Copy;
  bool operator==(const Pen&) const = default;
};

struct Brush {
  Color BrushColor = 0;
  std::uint8_t Filling = FillSolid;  // Filling: clear, solid or one of the six hatches
  bool operator==(const Brush&) const = default;
};

struct Font {
  std::string Name = "Arial";
  std::int32_t Size = 10;         // points
  std::uint8_t Style = FontNone;  // FontStyle code 0..10
  std::int32_t Orientation = 0;   // tenths of a degree, counter-clockwise
  Color FontColor = 0;
  bool operator==(const Font&) const = default;
};

struct TextExtent {
  std::int32_t Width = 0, Height = 0;
  bool operator==(const TextExtent&) const = default;
};

class Canvas {
 public:
  virtual ~Canvas() = default;

  virtual std::int32_t Width() const = 0;
  virtual std::int32_t Height() const = 0;
  // The resolution font sizes in points are turned into pixels with.
  virtual std::int32_t DotsPerInch() const { return 96; }

  virtual void SetPen(const Pen& pen) = 0;
  virtual void SetBrush(const Brush& brush) = 0;
  virtual void SetFont(const Font& font) = 0;
  // The gaps of dashed pens and hatched brushes and the cell behind text: left
  // untouched (transparent, the initial state) or painted in `color` (opaque).
  virtual void SetBackground(bool opaque, Color color) = 0;

  // Advance width and line height of `text` in the current font, in pixels of this canvas.
  virtual TextExtent MeasureText(std::string_view text) = 0;

  virtual void Line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) = 0;
  virtual void Rectangle(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) = 0;
  // The pixels Rectangle paints with a 1-pixel solid pen and a solid brush,
  // both of `color`, in the copy mode: left..right-1 by top..bottom-1. Which
  // pen and brush are set afterwards is the canvas's choice (this one sets
  // those two; a canvas that can fill a box without them leaves its own
  // alone), so the caller sets both before it draws anything else.
  virtual void FillBox(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, Color color) {
    SetPen(Pen{color, 1, StyleSolid, PenMode::Copy});
    SetBrush(Brush{color, FillSolid});
    Rectangle(left, top, right, bottom);
  }
  virtual void Ellipse(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) = 0;
  virtual void Polygon(std::span<const CanvasPoint> points) = 0;
  virtual void Polyline(std::span<const CanvasPoint> points) = 0;
  virtual void TextOut(std::int32_t x, std::int32_t y, std::string_view text) = 0;
  // Text starting at (x, y), cut off outside the rectangle (left..right-1, top..bottom-1).
  virtual void TextRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom, std::int32_t x,
                        std::int32_t y, std::string_view text) = 0;

  // Restricts every later primitive to the rectangle; ClearClip lifts it.
  virtual void SetClipRect(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) = 0;
  virtual void ClearClip() = 0;

  // Horizontal bands of this canvas, top to bottom, at most `count`, that
  // different threads may paint at the same time, each painting everything
  // that reaches its rows (in this canvas's coordinates). The first band is
  // this canvas itself (no Target); each other band paints a picture of its
  // own, started from this canvas's picture, whose rows are copied into this
  // canvas when the band is destroyed. None when this canvas cannot be painted
  // that way.
  struct Band {
    std::unique_ptr<Canvas> Target;
    std::int32_t Top = 0, Bottom = 0;  // its rows: Top .. Bottom - 1
  };
  virtual std::vector<Band> Bands(int /*count*/) { return {}; }
  // Whether a redraw on this canvas may use other threads besides its bands
  // (work that never reaches the canvas, such as mapping the entities).
  virtual bool ThreadsAllowed() const { return false; }
};

}  // namespace tavorin
