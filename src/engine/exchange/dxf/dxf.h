#pragma once
// ASCII DXF: the reader of points, lines, circles, texts, polylines (POLYLINE
// with VERTEX records, and LWPOLYLINE), SOLID and 3DFACE from the ENTITIES
// section, and the writer of a release 12 file.

#include <string>

#include "engine/exchange/exchange.h"

namespace tavorin {

// The message of a DXF file that cannot be opened or read (one blank before the name).
std::string DxfCannotOpenMessage(const std::string& file);

// Reads the entities of every ENTITIES section onto the layers they name
// (creating the layers that do not exist yet), selected; Count is the number
// of entities completed. Reading ends at "EOF"; a record left incomplete is
// dropped. A value that should be a number and is not stops the import with
// the message above, keeping what was read before it.
ImportReport ImportDxf(Drawing& drawing, const std::string& file, const ProgressCallback* progress = nullptr);

// Writes a release 12 file: a short HEADER (extents, point style) and an
// ENTITIES section with the points, lines, polylines, circles and texts taken
// for export, kind by kind in store order. Count is the number of entity
// records (a polyline with its vertices counts once).
ExportReport ExportDxf(const Drawing& drawing, bool selectedOnly, const std::string& file,
                       const ProgressCallback* progress = nullptr);

}  // namespace tavorin
