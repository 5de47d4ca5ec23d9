/*
 * Writes the taken entities of a drawing as one JSON feature collection, turning grid positions
 * into longitude and latitude on the way. ExportGeoJson walks the stores kind by kind and hands
 * each entity's positions to a FeatureWriter. That class queues them in two shared arrays,
 * transforms a block at a time and then appends the finished features to the file writer's buffer.
 * The report is shared by both: its Count also decides where commas go. A last Flush has to come
 * after the walk and before the closing brackets.
 */
#include "engine/exchange/geojson/geojson.h"

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/io/line_io.h"
#include "engine/model/numbers.h"

namespace tavorin {

namespace {

enum class Kind { Point, Line, Polyline, Polygon, Circle, Text };

// A feature waiting for its coordinates: its entity and its run of positions
// in the shared coordinate arrays.
struct Pending {
  Kind What;
  // Points into the drawing's stores without owning; What tells which type to cast it back to, so
  // the two must agree. The entity has to stay in place until the block is flushed.
  const void* Entity;
  std::size_t First, Count;
};

// Gathers features until enough positions are waiting, transforms them all in
// one call of PROJ's batch interface, then writes them in order.
class FeatureWriter {
 public:
  FeatureWriter(const Drawing& drawing, AtomicTextWriter& writer, const GeoTransform& transform, ExportReport& report)
      : drawing_(drawing), writer_(writer), transform_(transform), report_(report) {}

  // Copies the positions, so the caller may reuse its vectors at once. xs and ys must be equally
  // long, because one First and Count serve both arrays. With 8190 positions waiting, a circle of
  // 64 gets First 8190 and Count 64, and the total of 8254 sets off a flush.
  void Add(Kind what, const void* entity, const std::vector<double>& xs, const std::vector<double>& ys) {
    pending_.push_back(Pending{what, entity, x_.size(), xs.size()});
    x_.insert(x_.end(), xs.begin(), xs.end());
    y_.insert(y_.end(), ys.begin(), ys.end());
    if (x_.size() >= kBlock) Flush();
  }
  void Add(Kind what, const void* entity, double x, double y) {
    pending_.push_back(Pending{what, entity, x_.size(), 1});
    x_.push_back(x);
    y_.push_back(y);
    if (x_.size() >= kBlock) Flush();
  }

  // The arrays are transformed in place, so the First and Count of each waiting feature still fit
  // afterwards. All three lists are emptied together, as the next First is counted from the start
  // of x_.
  void Flush() {
    transform_.Transform(x_.data(), y_.data(), x_.size());
    for (const Pending& p : pending_) Write(p);
    pending_.clear();
    x_.clear();
    y_.clear();
  }

 private:
  static constexpr std::size_t kBlock = 8192;

  void Write(const Pending& p) {
    // All positions are checked before any text is written, so one that failed to transform drops
    // the whole feature and leaves no half-written JSON behind.
    for (std::size_t i = p.First; i < p.First + p.Count; ++i) {
      if (!std::isfinite(x_[i]) || !std::isfinite(y_[i])) {
        ++report_.Skipped;
        return;
      }
    }
    std::string& out = writer_.Buffer();
    // The comma goes before every feature but the first one written. Since skipped features do not
    // raise Count, they leave no stray comma, even at the start.
    out += report_.Count == 0 ? "" : ",";
    writer_.EndLine();
    out += "{\"type\":\"Feature\",\"geometry\":";
    switch (p.What) {
      case Kind::Point:
      case Kind::Text:
        out += "{\"type\":\"Point\",\"coordinates\":";
        Position(p.First);
        out += '}';
        break;
      case Kind::Line:
      case Kind::Polyline: LineString(p.First, p.Count); break;
      case Kind::Polygon:
        // A ring needs at least four positions, the last equal to the first. Three vertices give
        // four, while two would give three.
        if (p.Count >= 3) Polygon(p.First, p.Count);
        else LineString(p.First, p.Count);
        break;
      case Kind::Circle: Polygon(p.First, p.Count); break;
    }
    out += ",\"properties\":{";
    Properties(p);
    out += "}}";
    ++report_.Count;
  }

  // The order is longitude, then latitude, as GeoJSON requires; x_ holds the longitude after the
  // transformation.
  void Position(std::size_t i) {
    std::string& out = writer_.Buffer();
    out += '[';
    AppendFixed(out, x_[i], 10);
    out += ',';
    AppendFixed(out, y_[i], 10);
    out += ']';
  }
  void LineString(std::size_t first, std::size_t count) {
    std::string& out = writer_.Buffer();
    out += "{\"type\":\"LineString\",\"coordinates\":[";
    for (std::size_t i = first; i < first + count; ++i) {
      if (i > first) out += ',';
      Position(i);
    }
    out += "]}";
  }
  // One ring, closed by repeating its first position, counter-clockwise in
  // longitude and latitude as the right-hand rule asks.
  void Polygon(std::size_t first, std::size_t count) {
    // The shoelace sum is positive for a counter-clockwise ring: (0,0), (1,0), (1,1) gives 0 + 1 +
    // 0 = 1, and the reverse order gives -1. It is taken from the transformed positions, so the
    // direction holds in longitude and latitude whatever the grid's axes do.
    double twiceArea = 0;
    for (std::size_t k = 0; k < count; ++k) {
      const std::size_t a = first + k, b = first + (k + 1) % count;
      twiceArea += x_[a] * y_[b] - x_[b] * y_[a];
    }
    std::string& out = writer_.Buffer();
    out += "{\"type\":\"Polygon\",\"coordinates\":[[";
    // Running up to and including count repeats the first position. A clockwise ring of four is
    // read backwards from the same start, as offsets 0, 3, 2, 1, 0.
    for (std::size_t k = 0; k <= count; ++k) {
      const std::size_t step = k % count;
      const std::size_t i = twiceArea >= 0 ? first + step : first + (count - step) % count;
      if (k > 0) out += ',';
      Position(i);
    }
    out += "]]}";
  }

  // Starts with a comma, so a property must already stand before it; KindAndLayer sees to that.
  void Text(std::string_view name, std::string_view value) {
    std::string& out = writer_.Buffer();
    out += ',';
    AppendJsonString(out, name);
    out += ':';
    AppendJsonString(out, value);
  }
  void Number(std::string_view name, double value) {
    std::string& out = writer_.Buffer();
    out += ',';
    AppendJsonString(out, name);
    out += ':';
    // JSON has no way to write NaN or infinity, so such a value becomes null.
    if (std::isfinite(value)) AppendFixed(out, value, 10);
    else out += "null";
  }
  // Has to be the first call for a feature, because "kind" is the one property written without a
  // leading comma.
  void KindAndLayer(std::string_view kind, std::int32_t layerId) {
    std::string& out = writer_.Buffer();
    out += "\"kind\":";
    AppendJsonString(out, kind);
    Text("layer", drawing_.LayerNameOf(layerId));
  }

  // Each case casts to the type ExportGeoJson queued under that kind. Polylines and polygons are
  // both TCadPolygon and differ just in the kind they were given.
  void Properties(const Pending& p) {
    switch (p.What) {
      case Kind::Point: {
        const auto& e = *static_cast<const TCadPoint*>(p.Entity);
        KindAndLayer("point", e.LayerId);
        Text("name", e.Name);
        Text("code", e.Code);
        Text("comment", e.Comment);
        Number("z", e.Z);
        break;
      }
      case Kind::Line: KindAndLayer("line", static_cast<const TCadLine*>(p.Entity)->LayerId); break;
      case Kind::Polyline: KindAndLayer("polyline", static_cast<const TCadPolygon*>(p.Entity)->LayerId); break;
      case Kind::Polygon: KindAndLayer("polygon", static_cast<const TCadPolygon*>(p.Entity)->LayerId); break;
      case Kind::Circle: {
        const auto& e = *static_cast<const TCadCircle*>(p.Entity);
        KindAndLayer("circle", e.LayerId);
        Number("radius", e.Radius);
        break;
      }
      case Kind::Text: {
        const auto& e = *static_cast<const TCadText*>(p.Entity);
        KindAndLayer("text", e.LayerId);
        Text("text", e.Text);
        break;
      }
    }
  }

  const Drawing& drawing_;
  AtomicTextWriter& writer_;
  const GeoTransform& transform_;
  ExportReport& report_;
  std::vector<Pending> pending_;
  std::vector<double> x_, y_;
};

}  // namespace

ExportReport ExportGeoJson(const Drawing& drawing, bool selectedOnly, const std::string& file,
                           const CoordinateSystem& system, int circleSegments, const ProgressCallback* progress) {
  ExportReport report;
  std::string error;
  // Made before the output is opened, so an unusable coordinate system ends the export without
  // touching the file.
  const std::unique_ptr<GeoTransform> transform =
      GeoTransform::Create(system, GeoTransform::Direction::ToWgs84, &error);
  if (!transform) {
    report.Error = "No transformation from " + system.Label() + " to WGS 84: " + error;
    return report;
  }
  AtomicTextWriter writer;
  if (!writer.Open(file)) {
    report.Error = writer.Error();
    return report;
  }
  // The limit is applied while the number is still signed: -1 becomes 3, where a direct cast would
  // give a huge count.
  const std::size_t segments = static_cast<std::size_t>(circleSegments < 3 ? 3 : circleSegments);
  writer.Buffer() += "{\"type\":\"FeatureCollection\",\"features\":[";
  ProgressTicker ticker(progress, drawing.SlotCounts().Total());
  ticker.Start();
  FeatureWriter features(drawing, writer, *transform, report);
  std::vector<double> xs, ys;
  drawing.CadPoints.ForEach([&](const TCadPoint& e) {
    if (ticker.Step() && TakenForExport(e, selectedOnly)) features.Add(Kind::Point, &e, e.X, e.Y);
  });
  drawing.CadLines.ForEach([&](const TCadLine& e) {
    // Step comes first in the condition so that entities left out by the later tests count as
    // progress too. An incomplete line is passed over without being counted in Skipped.
    if (!ticker.Step() || !TakenForExport(e, selectedOnly) || !e.Complete()) return;
    xs = {e.X1, e.X2};
    ys = {e.Y1, e.Y2};
    features.Add(Kind::Line, &e, xs, ys);
  });
  drawing.CadPolygons.ForEach([&](const TCadPolygon& e) {
    if (!ticker.Step() || !TakenForExport(e, selectedOnly) || e.VertexCount < 2) return;
    std::size_t n = e.VertexCount;
    // A ring stored with its first vertex repeated at the end is closed once, by the writer.
    if (e.Closed && n > 3 && e.VertexX[n - 1] == e.VertexX[0] && e.VertexY[n - 1] == e.VertexY[0]) --n;
    xs.assign(e.VertexX.begin(), e.VertexX.begin() + static_cast<std::ptrdiff_t>(n));
    ys.assign(e.VertexY.begin(), e.VertexY.begin() + static_cast<std::ptrdiff_t>(n));
    features.Add(e.Closed ? Kind::Polygon : Kind::Polyline, &e, xs, ys);
  });
  drawing.CadCircles.ForEach([&](const TCadCircle& e) {
    if (!ticker.Step() || !TakenForExport(e, selectedOnly)) return;
    // The figure is cut in the drawing's grid, where the circle is round.
    xs.resize(segments);
    ys.resize(segments);
    // A negative radius gives the same outline as its absolute value; the "radius" property still
    // shows the stored number.
    const double r = std::abs(e.Radius);
    for (std::size_t k = 0; k < segments; ++k) {
      // The angles stop one step short of the full turn, as Polygon adds the closing position.
      // Four segments give 0, 90, 180 and 270 degrees.
      const double a = 2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(segments);
      xs[k] = e.X + r * std::cos(a);
      ys[k] = e.Y + r * std::sin(a);
    }
    features.Add(Kind::Circle, &e, xs, ys);
  });
  drawing.CadTexts.ForEach([&](const TCadText& e) {
    if (ticker.Step() && TakenForExport(e, selectedOnly)) features.Add(Kind::Text, &e, e.X, e.Y);
  });
  // Writes the last block, which is usually below the size that makes Add flush by itself. Without
  // it those features would be missing from the file and from Count.
  features.Flush();
  writer.EndLine();
  writer.Line("]}");
  EndExport(writer, ticker, report);
  return report;
}

}  // namespace tavorin
