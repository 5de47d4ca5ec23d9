// Save and open of generated drawings, each beside its floor measured in the
// same run on the same file:
//   open floor: read the file, split it into lines, convert every numeric line
//               with std::from_chars, nothing else;
//   save floor: write the same bytes through one buffered stream.
// BM_SaveToFloor runs the save and its floor in alternating pairs and reports
// the median of their ratios (save_to_floor), the steadier figure on a shared machine.
// Also reports the memory one point takes in the store, and the cost of a
// progress callback on opening (BM_OpenDrawingProgress). Open and save run
// on the calling thread alone and with one thread per core.
//
//   io_bench --benchmark_counters_tabular=true
// The drawings are generated in memory (points with names and codes, lines,
// polylines of 5-20 vertices, circles and texts over 20 layers) and written to
// $TMPDIR (default /tmp).

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <memory>
#include <vector>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "memory_figures.h"
#include "progress_pairs.h"
#include "engine/io/drawing_file.h"
#include "engine/io/line_io.h"

namespace tavorin {
namespace {

std::string TempPath(const std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/" + name;
}

// A survey-like drawing: a fifth each of points, lines, polylines, circles and texts.
void Generate(Drawing& d, std::size_t entities) {
  d.ClearDrawing();
  d.AddFirstLayer();
  for (int i = 1; i < 20; ++i) d.AddLayer("layer " + std::to_string(i), "generated");
  std::mt19937_64 rng(42);
  // Coordinates with 3 decimals, as survey data are.
  std::uniform_real_distribution<double> ux(500000, 503000), uy(4500000, 4503000), uz(100, 300), ur(0.1, 20);
  auto mm = [&](std::uniform_real_distribution<double>& u) { return std::round(u(rng) * 1000) / 1000; };
  auto x = [&](std::mt19937_64&) { return mm(ux); };
  auto y = [&](std::mt19937_64&) { return mm(uy); };
  auto z = [&](std::mt19937_64&) { return mm(uz); };
  auto r = [&](std::mt19937_64&) { return mm(ur); };
  std::uniform_int_distribution<int> layer(1, 20), vertices(5, 20);
  const char* codes[] = {"TREE", "FENCE", "BLDG", "EDGE", "KERB", "MH", "POLE", "WALL"};
  for (std::size_t i = 0; i < entities; ++i) {
    const int kind = static_cast<int>(i % 5);
    const int lid = layer(rng);
    if (kind == 0) {
      TCadPoint p = d.NewPoint();
      p.LayerId = lid;
      p.Name = std::to_string(1000 + i);
      p.Code = codes[i % 8];
      p.X = x(rng);
      p.Y = y(rng);
      p.Z = z(rng);
      d.AddPoint(std::move(p));
    } else if (kind == 1) {
      TCadLine l = d.NewLine();
      l.LayerId = lid;
      l.X1 = x(rng);
      l.Y1 = y(rng);
      l.Z1 = z(rng);
      l.X2 = l.X1 + r(rng);
      l.Y2 = l.Y1 + r(rng);
      l.Z2 = z(rng);
      d.AddLine(std::move(l));
    } else if (kind == 2) {
      TCadPolygon p = d.NewPolygon();
      p.LayerId = lid;
      const double x0 = x(rng), y0 = y(rng);
      const int n = vertices(rng);
      for (int v = 0; v < n; ++v) p.AddVertex(x0 + v * r(rng), y0 + r(rng), z(rng));
      d.AddPolygon(std::move(p));
    } else if (kind == 3) {
      TCadCircle c = d.NewCircle();
      c.LayerId = lid;
      c.X = x(rng);
      c.Y = y(rng);
      c.Z = z(rng);
      c.Radius = r(rng);
      d.AddCircle(std::move(c));
    } else {
      TCadText t = d.NewText();
      t.LayerId = lid;
      t.X = x(rng);
      t.Y = y(rng);
      t.Text = "Station " + std::to_string(i);
      t.Size = 1.5;
      d.AddText(std::move(t));
    }
  }
}

// One file per size, written once and shared by the benchmarks of that size.
const std::string& DrawingFile(std::size_t entities) {
  static std::string paths[8];
  static std::size_t sizes[8];
  for (int i = 0; i < 8; ++i)
    if (sizes[i] == entities) return paths[i];
  for (int i = 0; i < 8; ++i) {
    if (sizes[i] != 0) continue;
    Drawing d;
    Generate(d, entities);
    paths[i] = TempPath("tavorin-bench-" + std::to_string(entities) + ".tvd");
    WriteDrawing(paths[i], d);
    sizes[i] = entities;
    return paths[i];
  }
  std::abort();
}

std::string Slurp(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::string s;
  std::fseek(f, 0, SEEK_END);
  s.resize(static_cast<std::size_t>(std::ftell(f)));
  std::fseek(f, 0, SEEK_SET);
  if (std::fread(s.data(), 1, s.size(), f) != s.size()) std::abort();
  std::fclose(f);
  return s;
}

// The threads a read or write may use: the second argument, 0 for one per core.
FileThreads ThreadsOf(const benchmark::State& state) {
  FileThreads threads;
  threads.Threads = static_cast<unsigned>(state.range(1));
  return threads;
}

void BM_OpenDrawing(benchmark::State& state) {
  const std::string& path = DrawingFile(static_cast<std::size_t>(state.range(0)));
  const FileThreads threads = ThreadsOf(state);
  for (auto _ : state) {
    Drawing d;
    DrawingReadReport r = ReadDrawing(path, d, nullptr, nullptr, threads);
    benchmark::DoNotOptimize(r.Errors.size());
    state.PauseTiming();
    d.ClearDrawing();  // releasing the records is not part of opening
    state.ResumeTiming();
  }
  state.counters["MB"] = static_cast<double>(Slurp(path).size()) / 1e6;
}

// The open's progress cost, paired runs into a new drawing each (see progress_pairs.h).
void BM_OpenDrawingProgress(benchmark::State& state) {
  const std::string& path = DrawingFile(static_cast<std::size_t>(state.range(0)));
  bench::ProgressPairs(state, "calls_per_open", [&](const ProgressCallback* progress) {
    auto d = std::make_unique<Drawing>();
    DrawingReadReport r = ReadDrawing(path, *d, nullptr, progress);
    benchmark::DoNotOptimize(r.Errors.size());
    return d;
  });
}

// Read the whole file, split into lines, convert every line that starts like a number.
void BM_OpenFloor(benchmark::State& state) {
  const std::string& path = DrawingFile(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    const std::string text = Slurp(path);
    double sum = 0;
    std::size_t begin = 0;
    while (begin < text.size()) {
      std::size_t end = text.find('\n', begin);
      if (end == std::string::npos) end = text.size();
      std::size_t last = end;
      if (last > begin && text[last - 1] == '\r') --last;
      const char c = text[begin];
      if ((c >= '0' && c <= '9') || c == '-') {
        double v = 0;
        std::from_chars(text.data() + begin, text.data() + last, v);
        sum += v;
      }
      begin = end + 1;
    }
    benchmark::DoNotOptimize(sum);
  }
}

void BM_SaveDrawing(benchmark::State& state) {
  Drawing d;
  Generate(d, static_cast<std::size_t>(state.range(0)));
  const std::string path = TempPath("tavorin-bench-save.tvd");
  const FileThreads threads = ThreadsOf(state);
  for (auto _ : state) {
    WriteResult r = WriteDrawing(path, d, nullptr, threads);
    if (!r.Ok) state.SkipWithError(r.Error.c_str());
  }
}

// The save floor: the same bytes through one buffered stream.
void WriteFloor(const std::string& bytes, const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::setvbuf(f, nullptr, _IOFBF, 1 << 20);
  for (std::size_t at = 0; at < bytes.size(); at += 64 * 1024)
    std::fwrite(bytes.data() + at, 1, std::min<std::size_t>(64 * 1024, bytes.size() - at), f);
  std::fclose(f);
}

void BM_SaveFloor(benchmark::State& state) {
  const std::string bytes = Slurp(DrawingFile(static_cast<std::size_t>(state.range(0))));
  const std::string path = TempPath("tavorin-bench-floor.tvd");
  for (auto _ : state) WriteFloor(bytes, path);
}

// The save beside its floor in pairs, the order alternating: the two runs of
// one iteration share the machine's load and the disk's backlog, so the
// median of their ratios (save_to_floor) is steadier than a ratio of two
// benchmarks run a minute apart. The manual time is the save's.
void BM_SaveToFloor(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  Drawing d;
  Generate(d, static_cast<std::size_t>(state.range(0)));
  const std::string bytes = Slurp(DrawingFile(static_cast<std::size_t>(state.range(0))));
  const std::string savePath = TempPath("tavorin-bench-save.tvd"), floorPath = TempPath("tavorin-bench-floor.tvd");
  const FileThreads threads = ThreadsOf(state);
  std::vector<double> save, floor, ratios;
  bool floorFirst = false;
  for (auto _ : state) {
    double times[2] = {0, 0};  // save, floor
    for (int pass = 0; pass < 2; ++pass) {
      const bool isFloor = (pass == 0) == floorFirst;
      const auto t0 = Clock::now();
      if (isFloor) {
        WriteFloor(bytes, floorPath);
      } else if (WriteResult r = WriteDrawing(savePath, d, nullptr, threads); !r.Ok) {
        state.SkipWithError(r.Error.c_str());
        return;
      }
      times[isFloor] = std::chrono::duration<double>(Clock::now() - t0).count();
    }
    floorFirst = !floorFirst;
    save.push_back(times[0]);
    floor.push_back(times[1]);
    ratios.push_back(times[0] / times[1]);
    state.SetIterationTime(times[0]);
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  };
  state.counters["save_s"] = median(save);
  state.counters["floor_s"] = median(floor);
  state.counters["save_to_floor"] = median(ratios);
}

// Heap bytes per stored point with a short name and code.
void BM_PointMemory(benchmark::State& state) {
  const std::size_t n = 1'000'000;
  double perPoint = 0, residentPerPoint = 0;
  for (auto _ : state) {
    malloc_trim(0);
    const std::size_t before = bench::HeapInUse(), residentBefore = bench::ResidentBytes();
    {
      Drawing d;
      d.AddFirstLayer();
      for (std::size_t i = 0; i < n; ++i) {
        TCadPoint p = d.NewPoint();
        p.Name = std::to_string(100000 + i);
        p.Code = "TREE";
        d.AddPoint(std::move(p));
      }
      perPoint = static_cast<double>(bench::HeapInUse() - before) / n;
      residentPerPoint = static_cast<double>(bench::ResidentBytes() - residentBefore) / n;
    }
  }
  state.counters["bytes_per_point"] = perPoint;
  state.counters["resident_bytes_per_point"] = residentPerPoint;
  state.counters["sizeof_TCadPoint"] = sizeof(TCadPoint);
}

// 100k and 1M entities, each on the calling thread alone (threads 1) and on one per core (threads 0).
void EntitiesAndThreads(benchmark::internal::Benchmark* b) {
  b->ArgNames({"entities", "threads"});
  for (const std::int64_t entities : {100000, 1000000})
    for (const std::int64_t threads : {1, 0}) b->Args({entities, threads});
}

BENCHMARK(BM_OpenFloor)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDrawing)->Apply(EntitiesAndThreads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFloor)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDrawing)->Apply(EntitiesAndThreads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveToFloor)
    ->ArgNames({"entities", "threads"})
    ->Args({1000000, 1})
    ->Args({1000000, 0})
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenDrawingProgress)->Arg(1000000)->Iterations(11)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PointMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavorin

BENCHMARK_MAIN();
