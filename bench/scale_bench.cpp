// The same work on a drawing of 1M points and of 10M points, to show that a
// drawing ten times larger costs about ten times as much and no more: the
// import of a point list, the save and the open of the drawing file, the first
// picture at zoom extended, the filing of the hit-test grid and one mouse move
// over the drawing (the hover test that finds the entity under the cursor).
// The save and its floor are also timed with the file synced to the disk.
// Memory per point is reported after the import, as the heap handed out and as
// resident memory, for both sizes.
//
//   QT_QPA_PLATFORM=offscreen scale_bench --benchmark_counters_tabular=true
//
// The point lists are written once into $TMPDIR (default /tmp) as survey CSV
// files (name, easting, northing, height, code in millimetres over a 10 km
// square) and kept for later runs; the drawing files beside them are rewritten
// by the save benchmark.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "memory_figures.h"
#include "canvas_session.h"
#include "engine/exchange/format_table.h"
#include "engine/io/drawing_file.h"
#include "engine/session/session.h"
#include "engine/view/renderer.h"
#include "engine/view/view_transform.h"
#include "ui/canvas/image_export.h"
#include "ui/canvas/qpainter_canvas.h"

namespace tavorin {
namespace {

constexpr std::int32_t kWidth = 1600, kHeight = 900;

std::string TempPath(const std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/" + name;
}

bool Exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// A point list of n points; written once, then reused.
std::string PointList(std::size_t n) {
  const std::string path = TempPath("tavorin-scale-" + std::to_string(n) + ".csv");
  if (Exists(path)) return path;
  const std::string partial = path + ".part";
  std::FILE* f = std::fopen(partial.c_str(), "wb");
  if (f == nullptr) return {};
  std::setvbuf(f, nullptr, _IOFBF, 1 << 20);
  std::mt19937_64 rng(11);
  std::uniform_int_distribution<long> mm(0, 10'000'000), height(100'000, 400'000);
  const char* codes[] = {"TREE", "FENCE", "BLDG", "EDGE", "KERB", "MH", "POLE", "WALL"};
  std::fputs("Name,X,Y,Z,Code\n", f);
  for (std::size_t i = 0; i < n; ++i) {
    const long x = 500'000'000 + mm(rng), y = 4'500'000'000 + mm(rng), z = height(rng);
    std::fprintf(f, "%zu,%ld.%03ld,%ld.%03ld,%ld.%03ld,%s\n", 1000 + i, x / 1000, x % 1000, y / 1000, y % 1000,
                 z / 1000, z % 1000, codes[i % 8]);
  }
  const bool ok = std::fclose(f) == 0;
  if (!ok || std::rename(partial.c_str(), path.c_str()) != 0) return {};
  return path;
}

const FormatRow& CsvRow() {
  static const FormatTable table = FormatTable::Standard();
  return *table.FindById("csv");
}

ExchangeOptions CsvOptions() {
  ExchangeOptions options;
  options.Separator = ',';
  return options;
}

// The imported drawing of each size, kept for the benchmarks that follow the
// import, with the memory it took.
struct Imported {
  std::unique_ptr<Drawing> drawing;
  double heapPerPoint = 0, residentPerPoint = 0;
};

Imported& ImportedOf(std::size_t n) {
  static std::map<std::size_t, Imported> imported;
  Imported& i = imported[n];
  if (!i.drawing) {
    const std::string csv = PointList(n);
    malloc_trim(0);
    const std::size_t heap = bench::HeapInUse(), resident = bench::ResidentBytes();
    i.drawing = std::make_unique<Drawing>();
    i.drawing->AddFirstLayer();
    (void)ImportForPage(*i.drawing, CsvRow(), csv, CsvOptions());
    i.heapPerPoint = static_cast<double>(bench::HeapInUse() - heap) / static_cast<double>(n);
    i.residentPerPoint = static_cast<double>(bench::ResidentBytes() - resident) / static_cast<double>(n);
  }
  return i;
}

std::string DrawingPath(std::size_t n) { return TempPath("tavorin-scale-" + std::to_string(n) + ".tvd"); }

// The drawing file of each size, saved from the import.
const std::string& DrawingFileOf(std::size_t n) {
  static std::map<std::size_t, std::string> files;
  std::string& path = files[n];
  if (path.empty()) {
    path = DrawingPath(n);
    (void)WriteDrawing(path, *ImportedOf(n).drawing);
  }
  return path;
}

void Report(benchmark::State& state, std::size_t n) {
  state.counters["points"] = static_cast<double>(n);
  state.counters["ns/point"] =
      benchmark::Counter(static_cast<double>(n),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

std::size_t N(const benchmark::State& state) { return static_cast<std::size_t>(state.range(0)); }

// Import of the point list into a new drawing, as the Import page does it.
void BM_Import(benchmark::State& state) {
  const std::size_t n = N(state);
  const std::string csv = PointList(n);
  if (csv.empty()) {
    state.SkipWithError("could not write the point list");
    return;
  }
  std::uint32_t count = 0;
  {
    // Untimed, as the open's first (see BM_Open).
    Drawing warmUp;
    warmUp.AddFirstLayer();
    (void)ImportForPage(warmUp, CsvRow(), csv, CsvOptions());
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto d = std::make_unique<Drawing>();
    d->AddFirstLayer();
    state.ResumeTiming();
    count = ImportForPage(*d, CsvRow(), csv, CsvOptions()).Count;
    state.PauseTiming();
    d.reset();
    state.ResumeTiming();
  }
  if (count != n) state.SkipWithError("the import did not read every point");
  const Imported& i = ImportedOf(n);
  state.counters["heap_B/point"] = i.heapPerPoint;
  state.counters["resident_B/point"] = i.residentPerPoint;
  Report(state, n);
}

void BM_Save(benchmark::State& state) {
  const std::size_t n = N(state);
  const Drawing& d = *ImportedOf(n).drawing;
  const std::string path = DrawingPath(n);
  bool ok = true;
  for (auto _ : state) ok = WriteDrawing(path, d).Ok && ok;
  if (!ok) state.SkipWithError("the save failed");
  Report(state, n);
}

// The save's floor: the same bytes written through one buffered stream, so a
// disk that cannot keep up with a large file shows in both; `durable`, with
// the file's data synced to the disk before the time stops.
void SaveFloor(benchmark::State& state, bool durable) {
  const std::size_t n = N(state);
  std::string bytes;
  if (std::FILE* f = std::fopen(DrawingFileOf(n).c_str(), "rb")) {
    char block[1 << 16];
    for (std::size_t got; (got = std::fread(block, 1, sizeof block, f)) > 0;) bytes.append(block, got);
    std::fclose(f);
  }
  const std::string path = TempPath("tavorin-scale-floor.tvd");
  for (auto _ : state) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::setvbuf(f, nullptr, _IOFBF, 1 << 20);
    for (std::size_t at = 0; at < bytes.size(); at += 1 << 16)
      std::fwrite(bytes.data() + at, 1, std::min<std::size_t>(1 << 16, bytes.size() - at), f);
    if (durable) {
      std::fflush(f);
      (void)::fdatasync(fileno(f));
    }
    std::fclose(f);
  }
  std::remove(path.c_str());
  state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
  Report(state, n);
}
void BM_SaveFloor(benchmark::State& state) { SaveFloor(state, false); }

// The save and its floor made durable: the file's data synced to the disk
// before the time stops. A 1M drawing's file fits in the system's file cache
// and reaches the disk after the save, while a 10M drawing's passes the
// point where the system makes writers wait for the disk; counting the disk
// in both shows how the save itself grows.
void SyncFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fdatasync(fd);
  ::close(fd);
}

void BM_SaveDurable(benchmark::State& state) {
  const std::size_t n = N(state);
  const Drawing& d = *ImportedOf(n).drawing;
  const std::string path = DrawingPath(n);
  bool ok = true;
  for (auto _ : state) {
    ok = WriteDrawing(path, d).Ok && ok;
    SyncFile(path);
  }
  if (!ok) state.SkipWithError("the save failed");
  Report(state, n);
}

void BM_SaveFloorDurable(benchmark::State& state) { SaveFloor(state, true); }

// One open of each size runs untimed before the timed ones, as a warm-up run
// does in a whole-process timing. The first open of a size in the process
// takes most of its records' memory fresh from the system, and on this
// virtual machine memory that lay free for a few seconds has gone back to the
// host and costs many times more to touch again, by an amount that varies
// with the host. Timed, that first open fell among the two 10M iterations and
// outside the three 1M ones (which fit into memory just freed), and made the
// figures of the two sizes unlike.
void BM_Open(benchmark::State& state) {
  const std::size_t n = N(state);
  const std::string& path = DrawingFileOf(n);
  std::uint32_t count = 0;
  {
    Drawing warmUp;
    (void)ReadDrawing(path, warmUp);
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto d = std::make_unique<Drawing>();
    state.ResumeTiming();
    (void)ReadDrawing(path, *d);
    count = d->PointCount();
    state.PauseTiming();
    d.reset();
    state.ResumeTiming();
  }
  if (count != n) state.SkipWithError("the open did not read every point");
  Report(state, n);
}

// The first picture of an opened drawing: zoom extended and a full redraw with
// the view change on the canvas's bitmap, as tavorin-cli render does.
void BM_FirstPicture(benchmark::State& state) {
  const std::size_t n = N(state);
  Drawing& d = *ImportedOf(n).drawing;
  for (auto _ : state) {
    ZoomExtended(d.CadPlan, d, kWidth, kHeight, ZoomLimits{});
    QImage picture = NewDrawingBitmap(kWidth, kHeight);
    QPainterCanvas canvas(picture);
    RedrawWithViewChange(d, canvas, RenderOptions{kBlack, kBlue});
    benchmark::DoNotOptimize(picture.constBits());
  }
  Report(state, n);
}

// A session showing the drawing at zoom extended, with its hit-test grid filed.
struct Scene : bench::CanvasSession {
  explicit Scene(std::size_t n) : CanvasSession(kWidth, kHeight, "/tmp") {
    (void)ReadDrawing(DrawingFileOf(n), session.drawing);
    session.ZoomExtended();
    session.RedrawDrawing(true);
    session.PointerIndex();
  }
};

Scene& SceneOf(std::size_t n) {
  static std::map<std::size_t, std::unique_ptr<Scene>> scenes;
  std::unique_ptr<Scene>& s = scenes[n];
  if (!s) s = std::make_unique<Scene>(n);
  return *s;
}

void BM_HitTestGrid(benchmark::State& state) {
  const std::size_t n = N(state);
  Session& s = SceneOf(n).session;
  SpatialIndex index;
  std::uint64_t stamp = 0;
  for (auto _ : state) {
    index.Refresh(s.drawing, s.Mapping(), kWidth, kHeight, ++stamp);
    benchmark::DoNotOptimize(index.Entries());
  }
  state.counters["entries"] = static_cast<double>(index.Entries());
  Report(state, n);
}

// Mouse moves in select at the centre of the canvas (a pixel to and fro),
// each after `before()`.
template <class Before>
void MovesAtCentre(benchmark::State& state, Session& s, Before&& before) {
  s.StartCommand("select");
  std::int32_t wobble = 0;
  for (auto _ : state) {
    before();
    s.PaintboxMouseMove(kWidth / 2 + (wobble ^= 1), kHeight / 2);
    benchmark::DoNotOptimize(s.mouse.MouseWorldX);
  }
  state.counters["points"] = static_cast<double>(s.drawing.PointCount());
}

// One mouse move in select with nothing selected: the hover test finds the
// point under the cursor among the many the grid holds there, and the grip
// search knows from the moves before that no point is selected.
void BM_MouseMove(benchmark::State& state) {
  Session& s = SceneOf(N(state)).session;
  MovesAtCentre(state, s, [] {});
  state.counters["ns/point"] = 0;
  // How many points the grid holds within the tolerance of the cursor: ten
  // times as many at 10M.
  const PointerContext pc = s.Pointer();
  std::int32_t x = 0, y = 0;
  std::vector<std::uint32_t> candidates;
  if (const SpatialIndex* index = pc.Covering(x, y)) index->Query(IndexKind::Point, x, y, pc.tolerance, candidates);
  state.counters["candidates"] = static_cast<double>(candidates.size());
}

// The first mouse move after the drawing changed (here a touch of one record
// that may have changed its selection, as an edit or a redraw does): the grip
// search learns again, by one walk over the points' flags, that none is
// selected.
void BM_MouseMoveAfterChange(benchmark::State& state) {
  Session& s = SceneOf(N(state)).session;
  MovesAtCentre(state, s, [&s] { benchmark::DoNotOptimize(s.drawing.CadPoints.Display(1).Selected); });
}

BENCHMARK(BM_Import)->Arg(1'000'000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Import)->Arg(10'000'000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(1'000'000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->Arg(10'000'000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFloor)->Arg(1'000'000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFloor)->Arg(10'000'000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDurable)->Arg(1'000'000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDurable)->Arg(10'000'000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFloorDurable)->Arg(1'000'000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFloorDurable)->Arg(10'000'000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open)->Arg(1'000'000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open)->Arg(10'000'000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPicture)->Arg(1'000'000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPicture)->Arg(10'000'000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HitTestGrid)->Arg(1'000'000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HitTestGrid)->Arg(10'000'000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MouseMove)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MouseMoveAfterChange)->Arg(1'000'000)->Arg(10'000'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavorin

int main(int argc, char** argv) {
  // The first picture paints through QPainter, which wants a GUI application
  // (offscreen is enough).
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
