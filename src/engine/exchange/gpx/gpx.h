#pragma once
// GPX files of handheld GPS receivers: waypoints, routes and tracks in WGS 84
// latitude and longitude, brought into the drawing's coordinate system.

#include <string>
#include <string_view>

#include "engine/crs/coordinate_system.h"
#include "engine/exchange/exchange.h"

namespace tavorin {

// The refusal of a GPX import into a drawing without a coordinate system.
inline constexpr std::string_view kGpxNeedsSystemMessage =
    "GPX positions are latitudes and longitudes: choose the drawing's coordinate system on the Project tab first";

// Reads a GPX 1.0 or 1.1 file onto the current layer, positions transformed
// from WGS 84 into `system`, elevations (<ele>) kept as Z:
// - each waypoint becomes a point with its name, and its description (or,
//   without one, its comment) as the point's comment;
// - each route point becomes a point likewise, with the route's name as code,
//   so the Import page's "polygons from codes" can join a route;
// - each track segment becomes an open polyline through its points (a segment
//   of one point becomes a point named after the track).
// Every entity is born selected, as imported points are. A position without a
// readable lat and lon, or one PROJ cannot transform, is skipped. Without a
// system nothing is read and the report says kGpxNeedsSystemMessage.
ImportReport ImportGpx(Drawing& drawing, const std::string& file, const CoordinateSystem* system,
                       const ProgressCallback* progress = nullptr);

}  // namespace tavorin
