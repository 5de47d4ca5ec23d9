#pragma once
// Two one-way exports in drawing coordinates, unchanged (no scaling, no axis
// flip, no projection): the drawing's geometry as an SVG 1.1 document, and
// the points as KML placemarks.

#include <string>

#include "engine/exchange/exchange.h"

namespace tavorin {

// Points (as circles of radius 0.01), lines, polylines and polygons, circles
// and texts; Count is the number of elements written.
ExportReport ExportSvg(const Drawing& drawing, bool selectedOnly, const std::string& file,
                       const ProgressCallback* progress = nullptr);

// One placemark per point, X, Y, Z as longitude, latitude and altitude.
ExportReport ExportKml(const Drawing& drawing, bool selectedOnly, const std::string& file,
                       const ProgressCallback* progress = nullptr);

}  // namespace tavorin
