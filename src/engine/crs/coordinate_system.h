#pragma once
// The drawing's coordinate reference system and the transformations between
// it and WGS 84 longitude and latitude, built on PROJ and its database.
//
// A CoordinateSystem is a plain value (its WKT and a few names), cheap to copy
// and safe to hand between threads. A GeoTransform owns its own PROJ context
// and transformation object: PROJ's context is not thread-safe, so each
// transform (one per export, one for the status bar) keeps its own and is
// used from one thread at a time.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavorin {

struct CoordinateSystem {
  // The full definition, as written to the .prj beside a drawing.
  std::string Wkt;
  // "WGS 84 / UTM zone 33N".
  std::string Name;
  // "EPSG:32633" when the database knows it, else empty.
  std::string Code;
  // X and Y are longitude and latitude in degrees rather than grid metres.
  bool Geographic = false;

  // "EPSG:32633  WGS 84 / UTM zone 33N", or the name alone.
  std::string Label() const { return Code.empty() ? Name : Code + "  " + Name; }
  bool operator==(const CoordinateSystem& other) const { return Wkt == other.Wkt; }
};

// A system from what a person types or a file holds: "EPSG:32633", a bare
// code "32633" (taken as EPSG), a PROJ string "+proj=utm +zone=33 ...", or
// WKT. Only coordinate reference systems are taken (no bare ellipsoids or
// operations). On failure returns nothing and sets *error to PROJ's reason.
std::optional<CoordinateSystem> CoordinateSystemFrom(std::string_view definition, std::string* error = nullptr);

// WKT as GIS programs keep it in a .prj: WKT1 where that holds the whole
// definition, otherwise WKT2.
std::string PrjText(const CoordinateSystem& system);

// One entry of PROJ's database.
struct CoordinateSystemEntry {
  std::string Code;  // "EPSG:32633"
  std::string Name;  // "WGS 84 / UTM zone 33N"
  std::string Area;  // where it is meant to be used
};

// Projected and geographic 2D systems of the EPSG register matching `query`:
// a number matches codes that start with it (the exact code first), words
// match names that contain all of them, case ignored ("utm 33n"). Deprecated
// entries are left out. At most `limit` entries.
std::vector<CoordinateSystemEntry> SearchCoordinateSystems(std::string_view query, std::size_t limit = 50);

// Transforms between a drawing's system and WGS 84. X and Y are always east
// and north (longitude and latitude for WGS 84, in degrees), whatever axis
// order the register gives the system.
class GeoTransform {
 public:
  enum class Direction { ToWgs84, FromWgs84 };
  // Nothing (and *error) when PROJ cannot build the transformation.
  static std::unique_ptr<GeoTransform> Create(const CoordinateSystem& system, Direction direction,
                                              std::string* error = nullptr);
  ~GeoTransform();
  GeoTransform(const GeoTransform&) = delete;
  GeoTransform& operator=(const GeoTransform&) = delete;

  // Transforms n points in place through PROJ's batch interface. Heights are
  // left alone: a drawing's Z and KML's altitude are both above sea level.
  // A point PROJ cannot transform becomes infinite in x and y; the result is
  // the number of points transformed.
  std::size_t Transform(double* x, double* y, std::size_t n) const;
  // One point; false when it cannot be transformed.
  bool Transform(double& x, double& y) const;

 private:
  struct Impl;
  explicit GeoTransform(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace tavorin
