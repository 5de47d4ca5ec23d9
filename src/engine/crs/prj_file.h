#pragma once
// The .prj file beside a drawing: its coordinate system as WKT, the way GIS
// programs keep one beside a shapefile. The drawing file itself never holds it.

#include <optional>
#include <string>

#include "engine/crs/coordinate_system.h"

namespace tavorin {

// "job.prj" for "job.tvd" (and for "job" without an extension).
std::string PrjPathOf(const std::string& drawingPath);

struct PrjRead {
  // The file exists; a drawing without one has no coordinate system.
  bool Found = false;
  // The system it holds; none (with Error) when the file is unreadable or PROJ
  // does not take its text.
  std::optional<CoordinateSystem> System;
  std::string Error;
};
PrjRead ReadPrjFile(const std::string& path);

// Writes the system's WKT atomically (a failed write leaves the previous file),
// or removes the file when there is no system, so the next open finds none.
// Empty when it worked, else the file name and the reason.
std::string WritePrjFile(const std::string& path, const std::optional<CoordinateSystem>& system);

}  // namespace tavorin
