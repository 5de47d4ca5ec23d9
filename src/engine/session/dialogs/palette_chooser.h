#pragma once
// The colour palette dialog's state: the 16 x 16 grid of the 256 palette
// entries, the preview strip and the index label of the entry under the mouse,
// and the colour the last pick left. Only palette colours can be picked, so
// every colour a person chooses is one a DXF file can carry by its index.

#include <string>

#include "engine/model/records.h"

namespace tavorin {

namespace palette_grid {

struct Box {
  int Left, Top, Width, Height;
};

inline constexpr int kClientWidth = 272, kClientHeight = 304;
inline constexpr int kSwatchSize = 16, kColumns = 16, kGridLeft = 8, kGridTop = 8;
inline constexpr Box kPreview{8, 269, 256, 28};
inline constexpr Box kIndexLabel{123, 274, 27, 18};

// Swatch n: row n / 16, column n % 16, without gaps; entry 0 is top left.
Box SwatchBox(int index);
// The entry whose swatch holds the client pixel (x, y), or -1 outside the grid.
int SwatchAt(int x, int y);

}  // namespace palette_grid

class PaletteChooser {
 public:
  // The colour of the last pick; black before any pick. One for the program.
  Color ChosenColor() const { return chosen_; }
  // The colour of the preview strip: the entry hovered last, white at first.
  Color PreviewColor() const { return preview_; }
  // The entry framed as under the mouse (255 at first) and its label, "000" to "255".
  int Hovered() const { return hovered_; }
  std::string IndexLabel() const;

  // A new opening: nothing picked yet. Preview and label keep the last entry
  // hovered from one opening to the next.
  void Open() { picked_ = false; }
  // The mouse moved over swatch `index`.
  void Hover(int index);
  // Swatch `index` was clicked: it becomes the chosen colour, the dialog closes.
  void Pick(int index);
  // Esc or the frame's close button: the chosen colour stays what it was and
  // the caller keeps the colour it had.
  void Cancel() { picked_ = false; }
  // True once this opening ended with a pick.
  bool Picked() const { return picked_; }

 private:
  Color chosen_ = 0;
  Color preview_ = 0xFFFFFF;
  int hovered_ = 255;
  bool picked_ = false;
};

}  // namespace tavorin
