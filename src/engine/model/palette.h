#pragma once
// The 256-colour palette shared by the DXF reader and writer and the colour
// dialog (the AutoCAD Color Index in its classic RGB form), so a colour picked
// in the dialog, written to DXF and read back comes home unchanged.

#include "engine/model/records.h"

namespace tavorin {

inline constexpr int kPaletteSize = 256;

// The palette entry of index 0..255; white for any other number.
Color ColorFromIndex(long long index);
// The smallest index whose entry equals the colour exactly; 255 when none does.
int ColorIndexOf(Color color);

}  // namespace tavorin
