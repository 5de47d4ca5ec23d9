#pragma once
// The drawing as a GeoJSON feature collection (RFC 7946): WGS 84 longitude
// and latitude, so it needs the drawing's coordinate system.

#include <string>
#include <string_view>

#include "engine/crs/coordinate_system.h"
#include "engine/exchange/exchange.h"

namespace tavorin {

inline constexpr int kDefaultCircleSegments = 64;

// The refusal of a GeoJSON export from a drawing without a coordinate system.
inline constexpr std::string_view kGeoJsonNeedsSystemMessage =
    "GeoJSON is written in latitude and longitude: choose the drawing's coordinate system on the Project tab first";

// One feature per entity that is taken, kind by kind in store order, each
// with the properties "kind" and "layer":
// - points: a Point with "name", "code", "comment" and "z" (the height above
//   sea level; RFC 7946 reserves a third coordinate for ellipsoidal heights);
// - lines and polylines: a LineString; polygons and rectangles: a Polygon
//   whose ring is closed and runs counter-clockwise (the right-hand rule);
//   a closed figure of fewer than three vertices stays a LineString;
// - circles: a Polygon of `circleSegments` segments (at least 3), with "radius";
// - texts: a Point at the anchor with "text".
// An entity with a position PROJ cannot transform is left out and counted in
// Skipped. Count is the number of features written.
ExportReport ExportGeoJson(const Drawing& drawing, bool selectedOnly, const std::string& file,
                           const CoordinateSystem& system, int circleSegments = kDefaultCircleSegments,
                           const ProgressCallback* progress = nullptr);

}  // namespace tavorin
