// Exchange import and export on the benchmark data of bench-data/ (made by
// the shared gen_data.py: points_N.csv, gsi16_N.gsi, drawing_N.dxf for N in
// 10k, 100k, 1M), each beside its floor measured in the same iteration on the
// same file, so the ratio holds on a busy machine:
//   CSV floor:   read the file, split lines at LF and fields at ",", convert
//                X, Y, Z with std::from_chars into a vector of plain records;
//   GSI floor:   the same over the fixed columns of a GSI-16 line;
//   DXF floor:   read the file, walk the group pairs, convert the codes and
//                the coordinates with std::from_chars into plain records;
//   write floor: the same layout made from plain records with std::to_chars
//                and written through one buffered stream (as many bytes as the
//                export; same_bytes says whether every digit agrees too).
// Counters: tavorin_s and floor_s (mean per iteration), ratio = tavorin / floor,
// and heap_B_per_entity, the heap the imported drawing holds per entity
// (store segments counted whole; the resident share is in io_bench).
//
//   exchange_bench [--benchmark_filter=...]      the benchmarks
//   exchange_bench --import csv|gsi|dxf FILE      one import, for timing whole
//                                                 processes beside the peers
//   exchange_bench --convert-csv-dxf IN.csv OUT.dxf
//
// The data folder is $TAVORIN_BENCH_DATA, else bench-data in the working
// directory, else the one beside the sources; a missing file skips its case.
//
// The progress benchmarks (BM_*ImportProgress) need no data folder: they write
// a 1M-entity point list and DXF to $TMPDIR once and import each twice per
// iteration, with and without a progress callback, for the callback's cost.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "memory_figures.h"
#include "progress_pairs.h"
#include "engine/exchange/dxf/dxf.h"
#include "engine/exchange/gsi/gsi.h"
#include "engine/exchange/point_list/point_list.h"
#include "engine/model/palette.h"

namespace tavorin {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

std::string DataFile(const std::string& name) {
  std::vector<std::string> roots;
  if (const char* env = std::getenv("TAVORIN_BENCH_DATA"); env && *env) roots.emplace_back(env);
  roots.emplace_back("bench-data");
  roots.emplace_back(std::string(TAVORIN_SOURCE_DIR) + "/bench-data");
  for (const auto& root : roots) {
    const std::string path = root + "/" + name;
    if (std::filesystem::is_regular_file(path)) return path;
  }
  return {};
}

std::string ScratchFile(const std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/tavorin-exchange-bench-" + std::to_string(::getpid()) + "-" + name;
}

const char* SizeLabel(std::int64_t n) { return n == 10000 ? "10k" : n == 100000 ? "100k" : "1M"; }

// ---------------------------------------------------------------- floors

std::string Slurp(const std::string& path) {
  std::string bytes;
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fseek(f, 0, SEEK_END);
    bytes.resize(static_cast<std::size_t>(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    if (std::fread(bytes.data(), 1, bytes.size(), f) != bytes.size()) bytes.clear();
    std::fclose(f);
  }
  return bytes;
}

// Hands out the lines of a buffer without their CR LF or LF.
struct Lines {
  const char* p;
  const char* end;
  explicit Lines(const std::string& b) : p(b.data()), end(b.data() + b.size()) {}
  bool Next(std::string_view& line) {
    if (p >= end) return false;
    const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (!eol) eol = end;
    line = std::string_view(p, static_cast<std::size_t>(eol - p));
    p = eol + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return true;
  }
};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
  return s;
}

bool Real(std::string_view s, double& v) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

struct PlainPoint {
  std::string Name;
  double X = 0, Y = 0, Z = 0;
  std::string Code;
};

std::size_t FloorCsv(const std::string& path) {
  const std::string bytes = Slurp(path);
  std::vector<PlainPoint> points;
  Lines lines(bytes);
  std::string_view line;
  while (lines.Next(line)) {
    std::string_view f[5];
    int n = 0;
    std::size_t start = 0;
    for (; n < 5; ++n) {
      const std::size_t comma = line.find(',', start);
      f[n] = line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
      if (comma == std::string_view::npos) {
        ++n;
        break;
      }
      start = comma + 1;
    }
    PlainPoint p;
    if (n < 5 || !Real(f[1], p.X) || !Real(f[2], p.Y) || !Real(f[3], p.Z)) continue;
    p.Name.assign(f[0]);
    p.Code.assign(f[4]);
    points.push_back(std::move(p));
  }
  return points.size();
}

std::size_t FloorGsi16(const std::string& path) {
  const std::string bytes = Slurp(path);
  std::vector<PlainPoint> points;
  Lines lines(bytes);
  std::string_view l;
  const auto zeros = [](std::string_view s) {
    std::size_t k = 0;
    while (k < s.size() && s[k] == '0') ++k;
    return s.substr(k);
  };
  while (lines.Next(l)) {
    if (l.size() < 120) continue;
    const std::string_view unit = l.substr(53, 2);
    const double div = unit == "10" ? 1e3 : unit == "16" ? 1e4 : 1e5;
    PlainPoint p;
    if (!Real(l.substr(55, 17), p.X) || !Real(l.substr(79, 17), p.Y) || !Real(l.substr(103, 17), p.Z)) continue;
    p.X /= div;
    p.Y /= div;
    p.Z /= div;
    p.Name.assign(zeros(l.substr(8, 16)));
    p.Code.assign(zeros(l.substr(32, 16)));
    points.push_back(std::move(p));
  }
  return points.size();
}

struct PlainEntity {
  int Kind = 0;  // 1 point, 2 line, 3 polyline, 4 circle, 5 text
  int Layer = 0, Color = 7;
  double V[7] = {};
  std::vector<double> Vertices;
  std::string Text;
};

std::size_t FloorDxf(const std::string& path) {
  const std::string bytes = Slurp(path);
  std::vector<std::string> layers;
  std::vector<PlainEntity> entities;
  Lines lines(bytes);
  std::string_view c, v;
  bool inEntities = false;
  PlainEntity e;
  bool inPolyline = false;
  const auto layerOf = [&](std::string_view name) {
    for (std::size_t i = 0; i < layers.size(); ++i)
      if (layers[i] == name) return static_cast<int>(i);
    layers.emplace_back(name);
    return static_cast<int>(layers.size() - 1);
  };
  const auto finish = [&] {
    if (e.Kind == 1 || e.Kind == 2 || e.Kind == 4 || (e.Kind == 5 && !e.Text.empty())) entities.push_back(std::move(e));
    e = PlainEntity();
  };
  while (lines.Next(c) && lines.Next(v)) {
    c = Trim(c);
    v = Trim(v);
    int code = -1;
    std::from_chars(c.data(), c.data() + c.size(), code);
    if (!inEntities) {
      inEntities = code == 2 && v == "ENTITIES";
      continue;
    }
    if (code == 0) {
      if (v == "VERTEX" && inPolyline) {
        e.Vertices.insert(e.Vertices.end(), {0, 0, 0});
        continue;
      }
      if (v == "SEQEND" && inPolyline) {
        entities.push_back(std::move(e));
        e = PlainEntity();
        inPolyline = false;
        continue;
      }
      finish();
      if (v == "ENDSEC") break;
      e.Kind = v == "POINT" ? 1 : v == "LINE" ? 2 : v == "POLYLINE" ? 3 : v == "CIRCLE" ? 4 : v == "TEXT" ? 5 : 0;
      inPolyline = e.Kind == 3;
      continue;
    }
    if (code == 8 && e.Vertices.empty()) e.Layer = layerOf(v);
    else if (code == 62) std::from_chars(v.data(), v.data() + v.size(), e.Color);
    else if (code == 1) e.Text.assign(v);
    else if (code >= 10 && code <= 50) {
      double value = 0;
      Real(v, value);
      if (!e.Vertices.empty()) {
        if (code == 10 || code == 20 || code == 30) e.Vertices[e.Vertices.size() - 3 + static_cast<std::size_t>(code / 10 - 1)] = value;
      } else if (code <= 31) {
        e.V[(code % 10) * 3 + code / 10 - 1] = value;
      } else if (code == 40 || code == 50) {
        e.V[code == 40 ? 6 : 5] = value;
      }
    }
  }
  return entities.size();
}

// The write floor: the same bytes as the export, made from plain records with
// std::to_chars and written through one buffered stream to a new file.
class FloorOut {
 public:
  explicit FloorOut(const std::string& path) {
    std::remove(path.c_str());
    file_ = std::fopen(path.c_str(), "wb");
    buffer_.reserve(kBlock + 4096);
  }
  ~FloorOut() {
    Flush();
    if (file_) std::fclose(file_);
  }
  void Text(std::string_view s) {
    buffer_ += s;
    End();
  }
  void Int(long long v) {
    char t[24];
    buffer_.append(t, std::to_chars(t, t + sizeof t, v).ptr);
    End();
  }
  void Real(double v) {
    RealNoEnd(v);
    End();
  }
  // Ten decimals, correctly rounded; a value that rounds to zero has no sign.
  void RealNoEnd(double v) {
    char t[400];
    char* end = std::to_chars(t, t + sizeof t, v, std::chars_format::fixed, 10).ptr;
    char* first = t;
    if (t[0] == '-' && std::string_view(t + 1, static_cast<std::size_t>(end - t - 1)).find_first_not_of("0.") ==
                           std::string_view::npos)
      ++first;
    buffer_.append(first, end);
  }
  void Raw(std::string_view s) { buffer_ += s; }
  void End() {
    buffer_ += "\r\n";
    if (buffer_.size() >= kBlock) Flush();
  }
  void Group(int code, std::string_view s) { Int(code), Text(s); }
  void Group(int code, long long v) { Int(code), Int(v); }
  void GroupReal(int code, double v) { Int(code), Real(v); }

 private:
  static constexpr std::size_t kBlock = 1 << 20;
  void Flush() {
    if (file_) std::fwrite(buffer_.data(), 1, buffer_.size(), file_);
    buffer_.clear();
  }
  std::FILE* file_ = nullptr;
  std::string buffer_;
};

// Plain records of a drawing for the write floors, made before the clock starts.
struct PlainDrawing {
  struct Entity {
    int Kind = 0;  // 1 point, 2 line, 3 polyline, 4 circle, 5 text
    std::string_view Layer;
    int Color = 0;
    double Thickness = 0;
    double V[7] = {};
    std::vector<double> Xyz;
    bool Closed = false;
    std::string_view Text, Name, Code;
  };
  std::vector<Entity> Entities;
  double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
};

PlainDrawing PlainOf(const Drawing& d) {
  PlainDrawing plain;
  bool any = false;
  const auto box = [&](double x0, double y0, double x1, double y1) {
    if (!any) plain.MinX = x0, plain.MinY = y0, plain.MaxX = x1, plain.MaxY = y1, any = true;
    plain.MinX = std::min(plain.MinX, x0), plain.MinY = std::min(plain.MinY, y0);
    plain.MaxX = std::max(plain.MaxX, x1), plain.MaxY = std::max(plain.MaxY, y1);
  };
  const auto layer = [&](std::int32_t id) -> std::string_view {
    const std::uint32_t slot = d.LayerSlotOfId(id);
    return slot && !d.CadLayers[slot].Name.empty() ? std::string_view(d.CadLayers[slot].Name) : "0";
  };
  d.CadPoints.ForEach([&](const TCadPoint& p) {
    plain.Entities.push_back({1, layer(p.LayerId), ColorIndexOf(p.PenColor), p.Thickness, {p.X, p.Y, p.Z}, {}, false, {}, p.Name, p.Code});
    box(p.X, p.Y, p.X, p.Y);
  });
  d.CadLines.ForEach([&](const TCadLine& l) {
    plain.Entities.push_back({2, layer(l.LayerId), ColorIndexOf(l.PenColor), l.Thickness, {l.X1, l.Y1, l.Z1, l.X2, l.Y2, l.Z2}, {}, false, {}, {}, {}});
    box(l.MinX(), l.MinY(), l.MaxX(), l.MaxY());
  });
  d.CadPolygons.ForEach([&](const TCadPolygon& p) {
    PlainDrawing::Entity e{3, layer(p.LayerId), ColorIndexOf(p.PenColor), p.Thickness, {}, {}, p.Closed != 0, {}, {}, {}};
    for (std::uint32_t i = 0; i < p.VertexCount; ++i) e.Xyz.insert(e.Xyz.end(), {p.VertexX[i], p.VertexY[i], p.VertexZ[i]});
    plain.Entities.push_back(std::move(e));
    box(p.MinX(), p.MinY(), p.MaxX(), p.MaxY());
  });
  d.CadCircles.ForEach([&](const TCadCircle& c) {
    plain.Entities.push_back({4, layer(c.LayerId), ColorIndexOf(c.PenColor), c.Thickness, {c.X, c.Y, c.Z, c.Radius}, {}, false, {}, {}, {}});
  });
  d.CadTexts.ForEach([&](const TCadText& t) {
    plain.Entities.push_back({5, layer(t.LayerId), ColorIndexOf(t.PenColor), 0, {t.X, t.Y, t.Angle, t.Size}, {}, false, t.Text, {}, {}});
    box(t.X, t.Y, t.X, t.Y);
  });
  // Circles come after texts in the extents' order but their box counts all the same.
  d.CadCircles.ForEach([&](const TCadCircle& c) { box(c.X - c.Radius, c.Y - c.Radius, c.X + c.Radius, c.Y + c.Radius); });
  return plain;
}

void FloorWriteDxf(const PlainDrawing& d, const std::string& path) {
  FloorOut o(path);
  o.Group(0, "SECTION"), o.Group(2, "HEADER"), o.Group(9, "$ACADVER"), o.Group(1, "AC1009");
  o.Group(9, "$EXTMAX"), o.GroupReal(10, d.MaxX), o.GroupReal(20, d.MaxY), o.Group(30, "0");
  o.Group(9, "$EXTMIN"), o.GroupReal(10, d.MinX), o.GroupReal(20, d.MinY), o.Group(30, "0");
  o.Group(9, "$MEASUREMENT"), o.Group(70, "1"), o.Group(9, "$PDMODE"), o.Group(70, "3");
  o.Group(9, "$PDSIZE"), o.Group(40, "0.1"), o.Group(9, "$PLINEGEN"), o.Group(70, "1");
  o.Group(9, "$PLINEWID"), o.Group(40, "0.0"), o.Group(0, "ENDSEC");
  o.Group(0, "SECTION"), o.Group(2, "ENTITIES");
  long long handle = 0;
  static constexpr const char* kTypes[] = {"", "POINT", "LINE", "POLYLINE", "CIRCLE", "TEXT"};
  for (const auto& e : d.Entities) {
    o.Group(0, kTypes[e.Kind]);
    o.Group(5, ++handle);
    o.Group(8, e.Layer);
    if (e.Kind != 5) o.GroupReal(39, e.Thickness);
    if (e.Kind == 3) o.Group(66, 1LL);
    o.Group(62, static_cast<long long>(e.Color));
    switch (e.Kind) {
      case 1: o.GroupReal(10, e.V[0]), o.GroupReal(20, e.V[1]), o.GroupReal(30, e.V[2]); break;
      case 2:
        o.GroupReal(10, e.V[0]), o.GroupReal(20, e.V[1]), o.GroupReal(30, e.V[2]);
        o.GroupReal(11, e.V[3]), o.GroupReal(21, e.V[4]), o.GroupReal(31, e.V[5]);
        break;
      case 3: {
        o.GroupReal(10, 0), o.GroupReal(20, 0), o.GroupReal(30, 0), o.Group(70, e.Closed ? 1LL : 0LL);
        const auto vertex = [&](std::size_t i) {
          o.Group(0, "VERTEX"), o.Group(8, e.Layer);
          o.GroupReal(10, e.Xyz[i]), o.GroupReal(20, e.Xyz[i + 1]), o.GroupReal(30, e.Xyz[i + 2]);
        };
        for (std::size_t i = 0; i < e.Xyz.size(); i += 3) vertex(i);
        if (e.Closed && !e.Xyz.empty()) vertex(0);
        o.Group(0, "SEQEND");
        break;
      }
      case 4: o.GroupReal(10, e.V[0]), o.GroupReal(20, e.V[1]), o.GroupReal(30, e.V[2]), o.GroupReal(40, e.V[3]); break;
      case 5:
        o.GroupReal(50, e.V[2]), o.GroupReal(10, e.V[0]), o.GroupReal(20, e.V[1]), o.GroupReal(40, e.V[3]);
        o.Group(1, e.Text);
        break;
    }
  }
  o.Group(0, "ENDSEC"), o.Group(0, "EOF");
}

void FloorWritePointList(const PlainDrawing& d, const std::string& path) {
  FloorOut o(path);
  for (const auto& e : d.Entities) {
    if (e.Kind != 1) continue;
    o.Raw(e.Name), o.Raw(","), o.RealNoEnd(e.V[0]), o.Raw(","), o.RealNoEnd(e.V[1]), o.Raw(",");
    o.RealNoEnd(e.V[2]), o.Raw(","), o.Raw(e.Code), o.End();
  }
}

// ----------------------------------------------------------------- Tavorin

Drawing NewDrawing() {
  Drawing d;
  d.AddFirstLayer();
  return d;
}

const PointLayout kCsvLayout = *PointLayoutOf("Name X Y Z Code");

std::uint32_t ImportCsv(Drawing& d, const std::string& path) { return ImportPointList(d, kCsvLayout, ',', path).Count; }
std::uint32_t ImportGsi16(Drawing& d, const std::string& path) { return ImportGsi(d, GsiWidth::Gsi16, path).Count; }
std::uint32_t ImportDrawing(Drawing& d, const std::string& path) { return ImportDxf(d, path).Count; }

// One import per iteration, Tavorin and its floor on the same file.
template <class Import, class Floor>
void ImportBeside(benchmark::State& state, const char* prefix, const char* extension, Import import, Floor floor) {
  const std::string path = DataFile(std::string(prefix) + SizeLabel(state.range(0)) + extension);
  if (path.empty()) {
    state.SkipWithError("no benchmark data; run gen_data.py into bench-data");
    return;
  }
  double tavorin = 0, floorTime = 0, heapPerEntity = 0;
  std::uint32_t count = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(floor(path));
    floorTime += Seconds(t0);
    auto drawing = std::make_unique<Drawing>(NewDrawing());
    const std::size_t heapBefore = bench::HeapInUse();
    t0 = Clock::now();
    count = import(*drawing, path);
    const double t = Seconds(t0);
    tavorin += t;
    heapPerEntity = count ? static_cast<double>(bench::HeapInUse() - heapBefore) / count : 0;
    state.SetIterationTime(t);
    drawing.reset();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["entities"] = count;
  state.counters["tavorin_s"] = tavorin / n;
  state.counters["floor_s"] = floorTime / n;
  state.counters["ratio"] = tavorin / floorTime;
  state.counters["heap_B_per_entity"] = heapPerEntity;
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(std::filesystem::file_size(path)) * n / tavorin / 1e6);
}

void BM_CsvImport(benchmark::State& state) { ImportBeside(state, "points_", ".csv", ImportCsv, FloorCsv); }
void BM_Gsi16Import(benchmark::State& state) { ImportBeside(state, "gsi16_", ".gsi", ImportGsi16, FloorGsi16); }
void BM_DxfImport(benchmark::State& state) { ImportBeside(state, "drawing_", ".dxf", ImportDrawing, FloorDxf); }

// One export per iteration of a drawing read beforehand, beside the write
// floor making the same bytes (checked once before the clock starts).
template <class Load, class Export, class Floor>
void ExportBeside(benchmark::State& state, const char* prefix, const char* extension, Load load, Export exportTo,
                  Floor floor) {
  const std::string path = DataFile(std::string(prefix) + SizeLabel(state.range(0)) + extension);
  if (path.empty()) {
    state.SkipWithError("no benchmark data; run gen_data.py into bench-data");
    return;
  }
  Drawing drawing = NewDrawing();
  load(drawing, path);
  const PlainDrawing plain = PlainOf(drawing);
  const std::string out = ScratchFile("export.out"), floorOut = ScratchFile("floor.out");
  std::remove(out.c_str());
  exportTo(drawing, out);
  floor(plain, floorOut);
  // The floor writes the same layout; its reals are the correctly rounded
  // expansions, which may differ from the program's in a last digit but never
  // in length, so both write the same number of bytes.
  const std::string bytes = Slurp(out);
  const std::string floorBytes = Slurp(floorOut);
  if (bytes.size() != floorBytes.size()) {
    state.SkipWithError("the write floor does not make as many bytes");
    return;
  }
  double tavorin = 0, floorTime = 0;
  std::uint32_t count = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    floor(plain, floorOut);
    floorTime += Seconds(t0);
    std::remove(out.c_str());  // a new file, as the floor writes
    t0 = Clock::now();
    count = exportTo(drawing, out);
    const double t = Seconds(t0);
    tavorin += t;
    state.SetIterationTime(t);
  }
  std::remove(out.c_str());
  std::remove(floorOut.c_str());
  const double n = static_cast<double>(state.iterations());
  state.counters["entities"] = count;
  state.counters["tavorin_s"] = tavorin / n;
  state.counters["floor_s"] = floorTime / n;
  state.counters["ratio"] = tavorin / floorTime;
  state.counters["out_MB"] = static_cast<double>(bytes.size()) / 1e6;
  state.counters["same_bytes"] = bytes == floorBytes ? 1 : 0;
}

void BM_DxfExport(benchmark::State& state) {
  ExportBeside(
      state, "drawing_", ".dxf", ImportDrawing,
      [](const Drawing& d, const std::string& out) { return ExportDxf(d, false, out).Count; }, FloorWriteDxf);
}
void BM_PointListExport(benchmark::State& state) {
  ExportBeside(
      state, "points_", ".csv", ImportCsv,
      [](const Drawing& d, const std::string& out) { return ExportPointList(d, false, kCsvLayout, out, ',').Count; },
      FloorWritePointList);
}
void BM_PointsDxfExport(benchmark::State& state) {
  ExportBeside(
      state, "points_", ".csv", ImportCsv,
      [](const Drawing& d, const std::string& out) { return ExportDxf(d, false, out).Count; }, FloorWriteDxf);
}

// ------------------------------------------------------- progress overhead

// The files of the progress benchmarks, made once: a point list of 1M points
// with names and codes, and a DXF of 1M entities on 20 layers (points, lines,
// circles, texts and polylines of 5 vertices in turn), both from the writers.
struct ProgressFiles {
  std::string Csv, Dxf;
  ProgressFiles() : Csv(ScratchFile("progress.csv")), Dxf(ScratchFile("progress.dxf")) {
    constexpr std::uint32_t n = 1'000'000;
    Drawing points = NewDrawing();
    for (std::uint32_t i = 0; i < n; ++i) {
      TCadPoint p = points.NewPoint();
      p.Name = std::to_string(100000 + i);
      p.Code = i % 3 ? "TREE" : "KERB";
      p.X = 500000 + (i % 1000) * 1.125;
      p.Y = 4500000 + (i / 1000) * 0.875;
      p.Z = 100 + (i % 97) * 0.01;
      points.AddPoint(std::move(p));
    }
    ExportPointList(points, false, kCsvLayout, Csv, ',');
    Drawing mixed = NewDrawing();
    std::int32_t layers[20];
    layers[0] = mixed.CurrentLayerId();
    for (int l = 1; l < 20; ++l) layers[l] = mixed.CadLayers[mixed.AddLayer("layer " + std::to_string(l), "")].Id;
    for (std::uint32_t i = 0; i < n; ++i) {
      const double x = 500000 + (i % 1000) * 1.125, y = 4500000 + (i / 1000) * 0.875;
      const std::int32_t layer = layers[i % 20];
      switch (i % 5) {
        case 0: {
          TCadPoint p = mixed.NewPoint();
          p.LayerId = layer, p.X = x, p.Y = y, p.Z = 100;
          mixed.AddPoint(std::move(p));
          break;
        }
        case 1: {
          TCadLine l = mixed.NewLine();
          l.LayerId = layer, l.Stage = 2, l.X1 = x, l.Y1 = y, l.X2 = x + 3.5, l.Y2 = y + 1.25;
          mixed.AddLine(std::move(l));
          break;
        }
        case 2: {
          TCadCircle c = mixed.NewCircle();
          c.LayerId = layer, c.X = x, c.Y = y, c.Radius = 2.5;
          mixed.AddCircle(std::move(c));
          break;
        }
        case 3: {
          TCadText t = mixed.NewText();
          t.LayerId = layer, t.X = x, t.Y = y, t.Size = 1.5, t.Text = "Station " + std::to_string(i);
          mixed.AddText(std::move(t));
          break;
        }
        default: {
          TCadPolygon p = mixed.NewPolygon();
          p.LayerId = layer;
          for (int v = 0; v < 5; ++v) p.AddVertex(x + v * 2.0, y + (v % 2) * 1.5, 100);
          mixed.AddPolygon(std::move(p));
        }
      }
    }
    ExportDxf(mixed, false, Dxf);
  }
  ~ProgressFiles() {
    std::remove(Csv.c_str());
    std::remove(Dxf.c_str());
  }
};

const ProgressFiles& TheProgressFiles() {
  static const ProgressFiles files;
  return files;
}

// The import's progress cost, paired runs of a new drawing each (see progress_pairs.h).
template <class Import>
void ImportWithProgress(benchmark::State& state, const std::string& path, Import import) {
  std::uint32_t count = 0;
  bench::ProgressPairs(state, "calls_per_import", [&](const ProgressCallback* progress) {
    auto drawing = std::make_unique<Drawing>(NewDrawing());
    count = import(*drawing, path, progress);
    return drawing;
  });
  state.counters["entities"] = count;
}

void BM_CsvImportProgress(benchmark::State& state) {
  ImportWithProgress(state, TheProgressFiles().Csv, [](Drawing& d, const std::string& path, const ProgressCallback* p) {
    return ImportPointList(d, kCsvLayout, ',', path, p).Count;
  });
}
void BM_DxfImportProgress(benchmark::State& state) {
  ImportWithProgress(state, TheProgressFiles().Dxf, [](Drawing& d, const std::string& path, const ProgressCallback* p) {
    return ImportDxf(d, path, p).Count;
  });
}

BENCHMARK(BM_CsvImportProgress)->Iterations(21)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DxfImportProgress)->Iterations(11)->UseManualTime()->Unit(benchmark::kMillisecond);

#define EXCHANGE_BENCHMARK(name)                                                                      \
  BENCHMARK(name)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond) \
      ->MinTime(1.0)

EXCHANGE_BENCHMARK(BM_CsvImport);
EXCHANGE_BENCHMARK(BM_Gsi16Import);
EXCHANGE_BENCHMARK(BM_DxfImport);
EXCHANGE_BENCHMARK(BM_DxfExport);
EXCHANGE_BENCHMARK(BM_PointListExport);
EXCHANGE_BENCHMARK(BM_PointsDxfExport);

// Headless one-shot commands, so a whole process can be timed beside the peers.
int RunCommandLine(int argc, char** argv) {
  const std::string mode = argv[1];
  if (mode == "--import" && argc == 4) {
    const std::string kind = argv[2];
    Drawing d = NewDrawing();
    std::uint32_t n = 0;
    if (kind == "csv") n = ImportCsv(d, argv[3]);
    else if (kind == "gsi") n = ImportGsi16(d, argv[3]);
    else if (kind == "dxf") n = ImportDrawing(d, argv[3]);
    else return 2;
    std::printf("imported %u\n", n);
    return n > 0 ? 0 : 1;
  }
  if (mode == "--convert-csv-dxf" && argc == 4) {
    Drawing d = NewDrawing();
    const std::uint32_t n = ImportCsv(d, argv[2]);
    const ExportReport r = ExportDxf(d, false, argv[3]);
    std::printf("imported %u exported %u\n", n, r.Count);
    return r.Written ? 0 : 2;
  }
  std::fputs("usage: exchange_bench --import csv|gsi|dxf FILE | --convert-csv-dxf IN OUT\n", stderr);
  return 2;
}

}  // namespace
}  // namespace tavorin

int main(int argc, char** argv) {
  if (argc > 1 && std::string_view(argv[1]).substr(0, 12) != "--benchmark_") return tavorin::RunCommandLine(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
