#pragma once
// SOKKIA SDR33 coordinate files: fixed 16-column fields after a four-character record type.

#include <string>

#include "engine/exchange/exchange.h"

namespace tavorin {

// Reads every coordinate record ("08" and a two-letter source code such as
// "08KI" or "08TP", either case) into a point; every other record is ignored.
// Name and code are their 16 columns trimmed of blanks; numbers may stand
// anywhere in their columns. When the file's header record declares the
// northing-first coordinate order, the first coordinate column is the northing.
ImportReport ImportSdr33(Drawing& drawing, const std::string& file, const ProgressCallback* progress = nullptr);

// Writes the five header lines and one "08KI" record per point: name, X, Y
// and Z (4 decimals) and code, each right-aligned in 16 columns; names and
// codes are cut to 16 characters, and a point whose coordinates need more
// than 16 columns is left out.
ExportReport ExportSdr33(const Drawing& drawing, bool selectedOnly, const std::string& file,
                         const ProgressCallback* progress = nullptr);

}  // namespace tavorin
