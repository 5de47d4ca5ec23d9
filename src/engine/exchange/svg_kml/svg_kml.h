#pragma once
// Two one-way exports: the drawing's geometry as an SVG 1.1 document in
// drawing coordinates, and the points as KML placemarks, in WGS 84 when the
// drawing has a coordinate system and in drawing coordinates otherwise.

#include <string>

#include "engine/crs/coordinate_system.h"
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

// One placemark per point. Without a system X, Y, Z are written unchanged as
// longitude, latitude and altitude. With one, X and Y are transformed to WGS
// 84 longitude and latitude and Z stays the height above sea level, which is
// what KML's absolute altitude means; a point PROJ cannot transform (outside
// the system's domain) is left out and counted in Skipped.
ExportReport ExportKml(const Drawing& drawing, bool selectedOnly, const std::string& file,
                       const ProgressCallback* progress = nullptr, const CoordinateSystem* system = nullptr);

}  // namespace tavorin
