// What reading a small file costs: an import of a file of about 300 bytes in
// each format the Import page reads, and the open of a drawing file of about
// 300 bytes. A small file should cost what it holds, not a setup of
// megabytes; the target is at most 50 us per import.
//
// Each file is written once by the program's own writer (points named,
// coded, at varied coordinates; the drawing a layer and a few points), as
// many points as keep it at about 300 bytes, to $TMPDIR. One iteration is a
// whole import as the page does it: a new drawing, the read, the drawing
// released. Counters: file_B, the file's size, and entities, what was read.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/exchange/format_table.h"
#include "engine/io/drawing_file.h"

namespace tavorin {
namespace {

constexpr std::uintmax_t kSize = 300;

std::string ScratchFile(const std::string& name) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/tavorin-small-bench-" + std::to_string(::getpid()) + "-" + name;
}

Drawing PointsDrawing(int points) {
  Drawing d;
  d.AddFirstLayer();
  for (int i = 0; i < points; ++i) {
    TCadPoint p = d.NewPoint();
    p.Name = std::to_string(i + 1);
    p.Name.insert(p.Name.begin(), 'P');
    p.Code = i % 2 ? "TREE" : "MH";
    p.X = 1000.125 + 7.5 * i;
    p.Y = 2000.5 - 3.25 * i;
    p.Z = 12.75 + i;
    d.AddPoint(std::move(p));
  }
  return d;
}

std::uintmax_t SizeOf(const std::string& file) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  return ec ? 0 : size;
}

// Writes with `write(drawing, file)` the largest number of points that stays
// at or below 300 bytes (at least one); returns the file's size.
template <class Write>
std::uintmax_t WriteAbout300Bytes(const std::string& file, Write write) {
  int points = 1;
  for (int n = 1; n <= 64; ++n) {
    Drawing d = PointsDrawing(n);
    if (!write(d, file) || SizeOf(file) > kSize) break;
    points = n;
  }
  Drawing d = PointsDrawing(points);
  write(d, file);
  return SizeOf(file);
}

bool WriteEntitiesOnlyDxf(const Drawing& d, const std::string& file) {
  std::string text = "  0\nSECTION\n  2\nENTITIES\n";
  d.CadPoints.ForEach([&](const TCadPoint& p) {
    text += "  0\nPOINT\n  8\n0\n 10\n" + std::to_string(p.X) + "\n 20\n" + std::to_string(p.Y) + "\n 30\n" +
            std::to_string(p.Z) + "\n";
  });
  text += "  0\nENDSEC\n  0\nEOF\n";
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  return std::fclose(f) == 0 && ok;
}

// The row of the format table a writer of the same format exists for: the
// reader's own format, so the file is one the reader takes whole.
void BM_ImportSmallFile(benchmark::State& state, std::string id) {
  static const FormatTable table = FormatTable::Standard();
  const FormatRow* row = table.FindById(id);
  if (row == nullptr || !row->Import || !row->Export) {
    state.SkipWithError(("no reader and writer for " + id).c_str());
    return;
  }
  ExchangeOptions options;
  if (row->UsesLayout) options.Separator = ',';
  const std::string file = ScratchFile("in" + row->Extension);
  const std::uintmax_t bytes = WriteAbout300Bytes(file, [&](Drawing& d, const std::string& f) {
    // The DXF writer's header alone passes 300 bytes: a DXF of only an
    // entities section, as many small programs write it, instead.
    if (id == "dxf") return WriteEntitiesOnlyDxf(d, f);
    return ExportForPage(d, *row, f, options).Report.Written;
  });
  std::uint32_t entities = 0;
  for (auto _ : state) {
    Drawing d;
    d.AddFirstLayer();
    const ImportReport report = ImportForPage(d, *row, file, options);
    entities = report.Count;
    benchmark::DoNotOptimize(d.PointCount());
  }
  std::remove(file.c_str());
  if (entities == 0) state.SkipWithError(("nothing imported from the " + id + " file").c_str());
  state.counters["file_B"] = static_cast<double>(bytes);
  state.counters["entities"] = entities;
}

void BM_OpenSmallDrawing(benchmark::State& state) {
  const std::string file = ScratchFile("in.tvd");
  const std::uintmax_t bytes =
      WriteAbout300Bytes(file, [](Drawing& d, const std::string& f) { return WriteDrawing(f, d).Ok; });
  std::uint32_t entities = 0;
  for (auto _ : state) {
    Drawing d;
    const DrawingReadReport report = ReadDrawing(file, d);
    if (!report.Opened) {
      state.SkipWithError(report.OpenError.c_str());
      break;
    }
    entities = d.PointCount();
    benchmark::DoNotOptimize(entities);
  }
  std::remove(file.c_str());
  state.counters["file_B"] = static_cast<double>(bytes);
  state.counters["entities"] = entities;
}

BENCHMARK_CAPTURE(BM_ImportSmallFile, csv, std::string("csv"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ImportSmallFile, txt, std::string("txt"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ImportSmallFile, dxf, std::string("dxf"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ImportSmallFile, sdr, std::string("sdr"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ImportSmallFile, fc4, std::string("fc4"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ImportSmallFile, gts7, std::string("gts7"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ImportSmallFile, gsi8, std::string("gsi8"))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_ImportSmallFile, gsi16, std::string("gsi16"))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenSmallDrawing)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tavorin

BENCHMARK_MAIN();
