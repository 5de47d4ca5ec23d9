// The cost of a coordinate system on the exports: a drawing of 1M points in
// UTM zone 33N written as KML without a system (drawing coordinates) and with
// one (WGS 84 through PROJ's batch interface, one transformation per export),
// both in the same iteration to the same folder, so the ratio holds on a busy
// machine. Counters: plain_s and transformed_s (mean per iteration) and
// ratio = transformed / plain. BM_TransformOnly times the transformation of
// the same coordinates alone, and BM_GeoJsonExport the GeoJSON writer beside
// the plain KML.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/crs/coordinate_system.h"
#include "engine/exchange/geojson/geojson.h"
#include "engine/exchange/svg_kml/svg_kml.h"

namespace tavorin {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

std::string ScratchFile(const std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/tavorin-crs-bench-" + std::to_string(::getpid()) + "-" + name;
}

// Points spread over 100 km of the zone, with names, codes and heights as a survey has them.
const Drawing& SurveyOf(std::uint32_t n) {
  static Drawing drawing;
  static std::uint32_t made = 0;
  if (made == n) return drawing;
  drawing.ClearDrawing();
  drawing.AddFirstLayer();
  std::mt19937_64 random(42);
  std::uniform_real_distribution<double> east(400000, 500000), north(5750000, 5850000), height(20, 120);
  for (std::uint32_t i = 0; i < n; ++i) {
    TCadPoint p = drawing.NewPoint();
    p.X = east(random);
    p.Y = north(random);
    p.Z = height(random);
    char name[16] = {'P'};
    p.Name.assign(name, std::to_chars(name + 1, name + sizeof name, i + 1).ptr);
    p.Code = "TOPO";
    drawing.AddPoint(std::move(p));
  }
  made = n;
  return drawing;
}

const CoordinateSystem& Utm33() {
  static const CoordinateSystem system = CoordinateSystemFrom("EPSG:32633").value();
  return system;
}

void BM_KmlExport(benchmark::State& state) {
  const Drawing& drawing = SurveyOf(static_cast<std::uint32_t>(state.range(0)));
  const std::string file = ScratchFile("out.kml");
  double plain = 0, transformed = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    const ExportReport a = ExportKml(drawing, false, file);
    plain += Seconds(start);
    start = Clock::now();
    const ExportReport b = ExportKml(drawing, false, file, nullptr, &Utm33());
    transformed += Seconds(start);
    if (!a.Written || !b.Written || a.Count != b.Count) state.SkipWithError("export failed");
  }
  std::filesystem::remove(file);
  const double n = static_cast<double>(state.iterations());
  state.counters["plain_s"] = plain / n;
  state.counters["transformed_s"] = transformed / n;
  state.counters["ratio"] = transformed / plain;
}
BENCHMARK(BM_KmlExport)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_GeoJsonExport(benchmark::State& state) {
  const Drawing& drawing = SurveyOf(static_cast<std::uint32_t>(state.range(0)));
  const std::string kml = ScratchFile("plain.kml"), json = ScratchFile("out.geojson");
  double plain = 0, geojson = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    ExportKml(drawing, false, kml);
    plain += Seconds(start);
    start = Clock::now();
    if (!ExportGeoJson(drawing, false, json, Utm33()).Written) state.SkipWithError("export failed");
    geojson += Seconds(start);
  }
  std::filesystem::remove(kml);
  std::filesystem::remove(json);
  const double n = static_cast<double>(state.iterations());
  state.counters["plain_kml_s"] = plain / n;
  state.counters["geojson_s"] = geojson / n;
  state.counters["ratio"] = geojson / plain;
}
BENCHMARK(BM_GeoJsonExport)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_TransformOnly(benchmark::State& state) {
  const Drawing& drawing = SurveyOf(static_cast<std::uint32_t>(state.range(0)));
  std::vector<double> x0, y0;
  drawing.CadPoints.ForEach([&](const TCadPoint& p) {
    x0.push_back(p.X);
    y0.push_back(p.Y);
  });
  for (auto _ : state) {
    std::vector<double> x = x0, y = y0;
    const auto transform = GeoTransform::Create(Utm33(), GeoTransform::Direction::ToWgs84);
    benchmark::DoNotOptimize(transform->Transform(x.data(), y.data(), x.size()));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TransformOnly)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace tavorin

BENCHMARK_MAIN();
