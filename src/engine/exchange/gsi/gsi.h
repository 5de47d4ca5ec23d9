#pragma once
// LEICA GSI point files in their two widths: GSI-8 (8-character data words)
// and GSI-16 (16-character data words, lines starting with "*").

#include <string>
#include <string_view>

#include "engine/exchange/exchange.h"

namespace tavorin {

enum class GsiWidth { Gsi8, Gsi16 };

// "GSI 8" or "GSI 16" as the pages name them; GSI 16 for anything else.
GsiWidth GsiWidthOf(std::string_view format);

// Reads every line that carries an easting (word 81) and a northing (word 82)
// as a point; the words are found by their index wherever they stand, with
// the name from word 11, the code from word 71 and the height from word 83.
// Both widths are read whatever the format asked for.
ImportReport ImportGsi(Drawing& drawing, GsiWidth width, const std::string& file,
                       const ProgressCallback* progress = nullptr);

// Writes one line of five words (11, 71, 81, 82, 83) per point; a point whose
// coordinates do not fit the data words is left out (its block number is used up).
ExportReport ExportGsi(const Drawing& drawing, bool selectedOnly, GsiWidth width, const std::string& file,
                       const ProgressCallback* progress = nullptr);

// One point line as the writer makes it, without its line end; false when a
// coordinate does not fit. Exposed for the tests of the column layout.
bool FormatGsiLine(std::string& out, GsiWidth width, std::uint32_t block, const TCadPoint& point);

}  // namespace tavorin
