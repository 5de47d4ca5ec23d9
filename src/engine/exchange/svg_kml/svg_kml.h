#pragma once
// Two one-way exports in drawing coordinates, unchanged (no scaling, no
// projection): the drawing's geometry as an SVG 1.1 document, and the points
// as KML placemarks.

#include <string>

#include "engine/exchange/exchange.h"

namespace tavorin {

// Points (as circles of radius 0.01), lines, polylines and polygons, circles
// and texts, in drawing coordinates; Count is the number of elements written.
// The document's frame shows them as a map: the view box is their extents
// with a margin, a group flips Y so that north is up (each text flipped back
// about its anchor so it reads normally), and strokes are a pixel and a half
// wide at the picture's own size.
ExportReport ExportSvg(const Drawing& drawing, bool selectedOnly, const std::string& file,
                       const ProgressCallback* progress = nullptr);

// One placemark per point, X, Y, Z as longitude, latitude and altitude.
ExportReport ExportKml(const Drawing& drawing, bool selectedOnly, const std::string& file,
                       const ProgressCallback* progress = nullptr);

}  // namespace tavorin
