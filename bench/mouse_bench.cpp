// One mouse move over generated drawings, beside its floor measured in the
// same run:
//   floor:        one pass reading the cached canvas coordinates of every
//                 entity (what any full scan of the stores must at least do);
//   select move:  the whole move handler in select (hover test and grip search);
//   line move:    the whole move handler in line with a rubber band and every
//                 snap kind switched on;
//   ...Scan:      the same searches without the grid, scanning every store;
//   IndexBuild:   rebuilding the grid, which happens once after each redraw.
//
//   mouse_bench --benchmark_counters_tabular=true
// The drawings hold a fifth each of points, lines, 4-vertex polylines and
// polygons, circles and texts, spread over a 1600 x 1000 canvas, with the
// cursor over empty space in the middle: every scan runs to its end.

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>

#include "canvas_session.h"
#include "engine/session/session.h"

namespace tavorin {
namespace {

constexpr std::int32_t kWidth = 1600, kHeight = 1000;
constexpr std::int32_t kMouseX = 800, kMouseY = 500;

struct Scene : bench::CanvasSession {
  explicit Scene(std::size_t entities) : CanvasSession(kWidth, kHeight, "/tmp") {
    Drawing& d = session.drawing;
    d.ClearDrawing();
    d.AddFirstLayer();
    // Drawing units are pixels (scale 1, origin at the lower-left corner).
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> ux(0, kWidth), uy(0, kHeight), step(-12, 12), ur(2, 15);
    std::uniform_int_distribution<int> tenth(0, 9);
    const double ex = kMouseX, ey = kHeight - kMouseY;  // the mouse in drawing units
    // Everything keeps 40 pixels away from the cursor.
    auto place = [&](double& x, double& y) {
      do {
        x = ux(rng);
        y = uy(rng);
      } while (std::abs(x - ex) < 40 && std::abs(y - ey) < 40);
    };
    for (std::size_t i = 0; i < entities; ++i) {
      double x, y;
      place(x, y);
      const bool selected = tenth(rng) == 0;
      switch (i % 5) {
        case 0: {
          TCadPoint p = d.NewPoint();
          p.X = x, p.Y = y, p.Selected = selected;
          d.AddPoint(std::move(p));
          break;
        }
        case 1: {
          TCadLine l = d.NewLine();
          l.X1 = x, l.Y1 = y, l.X2 = x + step(rng), l.Y2 = y + step(rng), l.Selected = selected;
          d.AddLine(l);
          break;
        }
        case 2: {
          TCadPolygon p = d.NewPolygon();
          p.AddVertex(x, y, 0);
          p.AddVertex(x + step(rng), y, 0);
          p.AddVertex(x + step(rng), y + step(rng), 0);
          p.AddVertex(x, y + step(rng), 0);
          p.Closed = i % 2;
          p.Selected = selected;
          d.AddPolygon(std::move(p));
          break;
        }
        case 3: {
          TCadCircle c = d.NewCircle();
          c.X = x, c.Y = y, c.Radius = ur(rng), c.Selected = selected;
          d.AddCircle(c);
          break;
        }
        case 4: {
          TCadText t = d.NewText();
          t.X = x, t.Y = y, t.Text = "P" + std::to_string(i % 1000), t.Size = 8, t.FixedSize = 1;
          t.Selected = selected;
          d.AddText(std::move(t));
          break;
        }
      }
    }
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

void Report(benchmark::State& state, std::size_t n) {
  state.counters["entities"] = static_cast<double>(n);
  state.counters["ns/entity"] =
      benchmark::Counter(static_cast<double>(n),
                         benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Floor(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  Drawing& d = SceneOf(n).session.drawing;
  for (auto _ : state) {
    std::int64_t sum = 0;
    d.CadPoints.ForEach([&](const TCadPoint& p) { sum += p.CanvasX + p.CanvasY; });
    d.CadLines.ForEach(
        [&](const TCadLine& l) { sum += l.CanvasX1 + l.CanvasY1 + l.CanvasX2 + l.CanvasY2 + l.CanvasXM + l.CanvasYM; });
    d.CadPolygons.ForEach([&](const TCadPolygon& p) {
      for (const CanvasPoint& k : p.CanvasPoints) sum += k.X + k.Y;
    });
    d.CadCircles.ForEach([&](const TCadCircle& c) { sum += c.CanvasX + c.CanvasY + c.CanvasRadius; });
    d.CadTexts.ForEach([&](const TCadText& t) {
      for (std::int32_t v : t.CanvasCorners) sum += v;
    });
    benchmark::DoNotOptimize(sum);
  }
  Report(state, n);
}

void Move(benchmark::State& state, const char* command) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  Session& s = SceneOf(n).session;
  s.StartCommand(command);
  if (std::string(command) == "line") s.DrawingCommandPoint(100, 100, 0, InputSource::Pressed);
  std::int32_t wobble = 0;
  for (auto _ : state) {
    s.PaintboxMouseMove(kMouseX + (wobble ^= 1), kMouseY);
    benchmark::DoNotOptimize(s.mouse.MouseWorldX);
  }
  s.DropUnderConstruction();
  s.StartCommand("select");
  Report(state, n);
}

void BM_SelectMove(benchmark::State& state) { Move(state, "select"); }
void BM_LineMove(benchmark::State& state) { Move(state, "line"); }

// The searches of the two moves without the grid.
void BM_SelectScan(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  Session& s = SceneOf(n).session;
  for (auto _ : state) {
    s.MouseMoved(kMouseX, kMouseY);
    PointerContext c = s.Pointer(false);
    s.feedback.Clear();
    HoverTest(c, "all", s.interaction.Hover, s.feedback, DrawContext{});
    benchmark::DoNotOptimize(PickGrip(c, "all", 0));
  }
  Report(state, n);
}

void BM_LineSnapScan(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
  Session& s = SceneOf(n).session;
  for (auto _ : state) {
    s.MouseMoved(kMouseX, kMouseY);
    PointerContext c = s.Pointer(false);
    benchmark::DoNotOptimize(RunSnap(c, s.settings));
  }
  Report(state, n);
}

void BM_IndexBuild(benchmark::State& state) {
  const std::size_t n = static_cast<std::size_t>(state.range(0));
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

BENCHMARK(BM_Floor)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SelectMove)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineMove)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SelectScan)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineSnapScan)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IndexBuild)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace tavorin

BENCHMARK_MAIN();
