/*
 * Converts between palette entries and their squares in the grid, and keeps the hovered and picked
 * entries, ignoring indices outside the palette.
 */
#include "engine/session/dialogs/palette_chooser.h"

#include <cstdio>

#include "engine/model/palette.h"

namespace tavorin {

namespace palette_grid {

// Entry 17 is column 1, row 1, so its left and top are both 8 + 16 = 24.
Box SwatchBox(int index) {
  return Box{kGridLeft + kSwatchSize * (index % kColumns), kGridTop + kSwatchSize * (index / kColumns), kSwatchSize,
             kSwatchSize};
}

int SwatchAt(int x, int y) {
  // Tested before dividing, since integer division rounds toward zero: x = 0 would give -8 / 16 =
  // 0, the first column.
  if (x < kGridLeft || y < kGridTop) return -1;
  const int column = (x - kGridLeft) / kSwatchSize, row = (y - kGridTop) / kSwatchSize;
  if (column >= kColumns || row >= kPaletteSize / kColumns) return -1;
  return row * kColumns + column;
}

}  // namespace palette_grid

namespace {
bool InPalette(int index) { return index >= 0 && index < kPaletteSize; }
}  // namespace

std::string PaletteChooser::IndexLabel() const {
  char text[8];
  std::snprintf(text, sizeof text, "%03d", hovered_);
  return text;
}

void PaletteChooser::Hover(int index) {
  if (!InPalette(index)) return;
  hovered_ = index;
  preview_ = ColorFromIndex(index);
}

void PaletteChooser::Pick(int index) {
  if (!InPalette(index)) return;
  chosen_ = ColorFromIndex(index);
  picked_ = true;
}

}  // namespace tavorin
