// What the history of edits costs, beside the edits it records, in one run:
//   Edit/<edit>/<drawing>/recording:0|1  the whole edit as the person starts it
//                  (the command handler with its redraw), without and with the
//                  step being recorded;
//   Core/<edit>/<drawing>/recording:0|1  the change of the stores alone (no
//                  redraw), without and with recording: the worst case ratio;
//   UndoRedo/<edit>/<drawing>/redo:0|1  taking the step back and doing it
//                  again, each with the redraw that follows it;
//   UndoRedoCore/...  the same without the redraw (against Core/...);
//   UndoToEdit/<edit>/<drawing>  the change of the stores, its undo and its
//                  redo in turn in each iteration, with the medians of the
//                  ratios undo/edit and redo/edit: the steady figure;
//   RecordingCost/<edit>/<drawing>  the whole edit with recording off and
//                  on in turn within each iteration (the order changing from
//                  one iteration to the next), with the median of the ratios
//                  on/off, of processor time and of wall time: the steady
//                  figure of what recording adds to the edit;
//   Redraw/<drawing>  the ordinary redraw of the whole drawing, what the
//                  redraw after undoing a delete compares with;
// with the history's bytes per entity of the step as a counter.
//
//   history_bench --benchmark_counters_tabular=true
//
// Edits: a move, a delete and a thickness change of every entity of 1M
// (points only, or a fifth each of points, lines, 4-vertex polygons, circles
// and texts), and a script drawing 100,000 points.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "engine/session/script_command.h"
#include "engine/session/session.h"
#include "canvas_session.h"

namespace tavorin {
namespace {

constexpr std::int32_t kWidth = 1600, kHeight = 1000;
constexpr std::uint32_t kEntities = 1'000'000;
constexpr int kScriptPoints = 100'000;

std::string Folder() {
  static const std::string folder = [] {
    const auto path = std::filesystem::temp_directory_path() / "tavorin_history_bench";
    std::filesystem::create_directories(path);
    std::ofstream(path / "points.tvs") << "var i : integer;\nbegin\n  for i := 1 to " << kScriptPoints
                                       << " do drawpoint(i * 0.01, i * 0.02, 0);\nend.\n";
    return path.string();
  }();
  return folder;
}

struct Scene : bench::CanvasSession {
  // mixed: a fifth of each kind; otherwise points. Every entity is selected.
  Scene(std::uint32_t entities, bool mixed) : CanvasSession(kWidth, kHeight, Folder()) {
    session.settings.ConfirmDelete = false;
    session.settings.ShowNotification = false;
    Drawing& d = session.drawing;
    d.ClearDrawing();
    d.AddFirstLayer();
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> ux(0, kWidth), uy(0, kHeight), step(-12, 12);
    for (std::uint32_t i = 0; i < entities; ++i) {
      const double x = ux(rng), y = uy(rng);
      switch (mixed ? i % 5 : 0) {
        case 0: {
          TCadPoint p = d.NewPoint();
          p.X = x, p.Y = y, p.Selected = 1;
          p.Name = "P" + std::to_string(i);
          d.AddPoint(std::move(p));
          break;
        }
        case 1: {
          TCadLine l = d.NewLine();
          l.X1 = x, l.Y1 = y, l.X2 = x + step(rng), l.Y2 = y + step(rng), l.Selected = 1;
          d.AddLine(l);
          break;
        }
        case 2: {
          TCadPolygon p = d.NewPolygon();
          p.AddVertex(x, y, 0);
          p.AddVertex(x + step(rng), y, 0);
          p.AddVertex(x + step(rng), y + step(rng), 0);
          p.AddVertex(x, y + step(rng), 0);
          p.Closed = 1;
          p.Selected = 1;
          d.AddPolygon(std::move(p));
          break;
        }
        case 3: {
          TCadCircle c = d.NewCircle();
          c.X = x, c.Y = y, c.Radius = 5, c.Selected = 1;
          d.AddCircle(c);
          break;
        }
        case 4: {
          TCadText t = d.NewText();
          t.X = x, t.Y = y, t.Text = "P" + std::to_string(i % 1000), t.Size = 8, t.FixedSize = 1, t.Selected = 1;
          d.AddText(std::move(t));
          break;
        }
      }
    }
    session.RedrawDrawing(true);
  }
};

// One scene per drawing, made once: building 1M entities takes longer than the edits.
Scene& SceneFor(int drawing) {
  static std::unique_ptr<Scene> scenes[3];
  auto& s = scenes[drawing];
  if (!s) s = std::make_unique<Scene>(drawing == 2 ? 0 : kEntities, drawing == 1);
  return *s;
}

enum EditKind { Move = 0, Delete = 1, Thickness = 2, Script = 3 };

// The edit as the person starts it.
void RunEdit(Scene& s, EditKind kind, int round) {
  switch (kind) {
    case Move: s.session.MoveSelectionDone(0, 0, 0, round % 2 ? 1.25 : -1.25, 0.5); break;
    case Delete: s.session.MIDeleteClick(); break;
    case Thickness: s.session.ApplyThickness(round % 2 ? 0.5 : 0.25); break;
    case Script: LoadScriptCommand(s.session, Folder() + "/points.tvs"); break;
  }
}

// The same change of the stores as the handler makes it, in the same walk
// that records it, without the handler's redraw; recording off, the step
// records nothing and the walk only changes.
void RunCore(Scene& s, EditKind kind, int round, bool recording) {
  Drawing& d = s.session.drawing;
  s.session.history.SetEnabled(recording);
  {
    EditStep step(s.session, "core");
    switch (kind) {
      case Move: {
        const double dx = round % 2 ? 1.25 : -1.25, dy = 0.5;
        step.Move(Among::Selected, EditStep::kAllKinds, dx, dy, 0);
        d.DrawingModified = true;
        break;
      }
      case Delete: {
        const std::int32_t generation = d.LastDeleteGeneration + 1;
        if (step.Change(Aspect::Flags, Among::Selected, EditStep::kAllKinds, [generation](auto& e) {
              e.Deleted = 1;
              e.DeleteGeneration = generation;
            }) > 0)
          d.LastDeleteGeneration = generation;
        d.DrawingModified = true;
        break;
      }
      case Thickness: {
        const double thickness = round % 2 ? 0.5 : 0.25;
        step.Change(Aspect::Thickness, Among::Selected,
                    EditStep::kPoints | EditStep::kLines | EditStep::kPolygons | EditStep::kCircles, [&](auto& e) {
                      if constexpr (requires { e.Thickness; }) e.Thickness = thickness;
                    });
        d.DrawingModified = true;
        break;
      }
      case Script: break;
    }
  }
  s.session.history.SetEnabled(true);
}

// Puts the drawing back between rounds (outside the timing).
void Reset(Scene& s, EditKind kind) {
  Drawing& d = s.session.drawing;
  if (kind == Delete) {
    d.ForEachEntityKind([](auto& store) { store.ForEachDisplay([](auto& e) { e.Deleted = 0; }); });
    d.LastDeleteGeneration = 0;
  } else if (kind == Script) {
    d.CadPoints.TruncateTo(0);
  }
  s.session.history.Clear();
}

const char* const kDrawingNames[] = {"points", "mixed", "empty"};
const char* const kEditNames[] = {"move", "delete", "thickness", "script"};

void SetLabels(benchmark::State& state, int drawing, EditKind kind) {
  state.SetLabel(std::string(kEditNames[kind]) + "/" + kDrawingNames[drawing]);
}

// args: edit, drawing, recording
void BM_Edit(benchmark::State& state) {
  const auto kind = static_cast<EditKind>(state.range(0));
  const int drawing = static_cast<int>(state.range(1));
  const bool recording = state.range(2) != 0;
  Scene& s = SceneFor(drawing);
  s.session.history.SetEnabled(recording);
  Reset(s, kind);
  std::size_t bytes = 0;
  int round = 0;
  for (auto _ : state) {
    RunEdit(s, kind, ++round);
    state.PauseTiming();
    bytes = s.session.history.Bytes();
    Reset(s, kind);
    state.ResumeTiming();
  }
  s.session.history.SetEnabled(true);
  SetLabels(state, drawing, kind);
  const double n = kind == Script ? kScriptPoints : kEntities;
  state.counters["bytes/entity"] = static_cast<double>(bytes) / n;
}

void BM_Core(benchmark::State& state) {
  const auto kind = static_cast<EditKind>(state.range(0));
  const int drawing = static_cast<int>(state.range(1));
  const bool recording = state.range(2) != 0;
  Scene& s = SceneFor(drawing);
  Reset(s, kind);
  std::size_t bytes = 0;
  int round = 0;
  for (auto _ : state) {
    RunCore(s, kind, ++round, recording);
    state.PauseTiming();
    bytes = s.session.history.Bytes();
    Reset(s, kind);
    state.ResumeTiming();
  }
  SetLabels(state, drawing, kind);
  state.counters["bytes/entity"] = static_cast<double>(bytes) / kEntities;
}

// args: edit, drawing, 0 = undo, 1 = redo
void BM_UndoRedo(benchmark::State& state) {
  const auto kind = static_cast<EditKind>(state.range(0));
  const int drawing = static_cast<int>(state.range(1));
  const bool redo = state.range(2) != 0;
  Scene& s = SceneFor(drawing);
  Reset(s, kind);
  std::size_t bytes = 0;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    RunEdit(s, kind, ++round);
    if (redo) s.session.MIUndoClick();
    state.ResumeTiming();
    if (redo) s.session.MIRedoClick();
    else s.session.MIUndoClick();
    state.PauseTiming();
    bytes = s.session.history.Bytes();
    Reset(s, kind);
    state.ResumeTiming();
  }
  SetLabels(state, drawing, kind);
  const double n = kind == Script ? kScriptPoints : kEntities;
  state.counters["bytes/entity"] = static_cast<double>(bytes) / n;
}

// The change of the stores alone: the step taken back or done again without
// the redraw that follows it, against Core/... of the edit.
void BM_UndoRedoCore(benchmark::State& state) {
  const auto kind = static_cast<EditKind>(state.range(0));
  const int drawing = static_cast<int>(state.range(1));
  const bool redo = state.range(2) != 0;
  Scene& s = SceneFor(drawing);
  Drawing& d = s.session.drawing;
  Reset(s, kind);
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    RunCore(s, kind, ++round, true);
    if (redo) s.session.history.Undo(d);
    state.ResumeTiming();
    if (redo) s.session.history.Redo(d);
    else s.session.history.Undo(d);
    state.PauseTiming();
    Reset(s, kind);
    state.ResumeTiming();
  }
  SetLabels(state, drawing, kind);
}

// The processor time of the calling thread: what other work on a shared
// machine takes of it does not count.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// A counter of each name: the median of its figures times its scale.
struct MedianCounter {
  const char* Name;
  const std::vector<double>* Figures;
  double Scale;
};
void SetMedians(benchmark::State& state, std::initializer_list<MedianCounter> counters) {
  for (const MedianCounter& c : counters) state.counters[c.Name] = c.Scale * Median(*c.Figures);
}

// The change of the stores, its undo and its redo in turn within each
// iteration, timed in processor time: the three runs share the machine's state of the moment, so the
// medians of the ratios undo/edit and redo/edit (undo_to_edit,
// redo_to_edit) are steadier than UndoRedoCore/... against Core/... run
// minutes apart. The edit records its step, as it does in use. The manual
// time is the undo's.
void BM_UndoToEdit(benchmark::State& state) {
  const auto kind = static_cast<EditKind>(state.range(0));
  const int drawing = static_cast<int>(state.range(1));
  Scene& s = SceneFor(drawing);
  Drawing& d = s.session.drawing;
  Reset(s, kind);
  std::vector<double> edit, undo, redo, undoRatios, redoRatios;
  int round = 0;
  for (auto _ : state) {
    double t0 = ThreadSeconds();
    RunCore(s, kind, ++round, true);
    const double e = ThreadSeconds() - t0;
    t0 = ThreadSeconds();
    s.session.history.Undo(d);
    const double u = ThreadSeconds() - t0;
    t0 = ThreadSeconds();
    s.session.history.Redo(d);
    const double r = ThreadSeconds() - t0;
    edit.push_back(e);
    undo.push_back(u);
    redo.push_back(r);
    undoRatios.push_back(u / e);
    redoRatios.push_back(r / e);
    state.SetIterationTime(u);
    Reset(s, kind);
  }
  SetLabels(state, drawing, kind);
  SetMedians(state, {{"edit_ms", &edit, 1e3},
                     {"undo_ms", &undo, 1e3},
                     {"redo_ms", &redo, 1e3},
                     {"undo_to_edit", &undoRatios, 1},
                     {"redo_to_edit", &redoRatios, 1}});
}

// The whole edit without and with its step recorded, in turn within each
// iteration: both runs of a pair share the machine's state of the moment,
// and the one that runs first changes from pair to pair, so neither gains
// from the other's warm caches. The manual time is the recorded edit's.
void BM_RecordingCost(benchmark::State& state) {
  const auto kind = static_cast<EditKind>(state.range(0));
  const int drawing = static_cast<int>(state.range(1));
  Scene& s = SceneFor(drawing);
  Reset(s, kind);
  std::vector<double> off, on, cpuRatios, wallRatios;
  int round = 0;
  bool recordedFirst = false;
  for (auto _ : state) {
    double cpu[2] = {}, wall[2] = {};
    recordedFirst = !recordedFirst;
    for (int k = 0; k < 2; ++k) {
      const bool recording = (k == 0) == recordedFirst;
      s.session.history.SetEnabled(recording);
      const double c0 = ThreadSeconds();
      const auto w0 = std::chrono::steady_clock::now();
      RunEdit(s, kind, ++round);
      wall[recording] = std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
      cpu[recording] = ThreadSeconds() - c0;
      Reset(s, kind);
    }
    off.push_back(cpu[0]);
    on.push_back(cpu[1]);
    cpuRatios.push_back(cpu[1] / cpu[0]);
    wallRatios.push_back(wall[1] / wall[0]);
    state.SetIterationTime(wall[1]);
  }
  s.session.history.SetEnabled(true);
  SetLabels(state, drawing, kind);
  SetMedians(
      state,
      {{"off_ms", &off, 1e3}, {"on_ms", &on, 1e3}, {"on_to_off", &cpuRatios, 1}, {"on_to_off_wall", &wallRatios, 1}});
}

// The ordinary redraw of the whole drawing (every entity shown, the view
// unchanged): what the redraw after an undo that brings entities back
// compares with.
void BM_Redraw(benchmark::State& state) {
  const int drawing = static_cast<int>(state.range(0));
  Scene& s = SceneFor(drawing);
  Reset(s, Delete);
  for (auto _ : state) s.session.RedrawDrawing();
  state.SetLabel(kDrawingNames[drawing]);
}

void EditArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"edit", "drawing", "recording"});
  for (int kind : {Move, Delete, Thickness})
    for (int drawing : {0, 1})
      for (int recording : {0, 1}) b->Args({kind, drawing, recording});
  for (int recording : {0, 1}) b->Args({Script, 2, recording});
}

void CoreArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"edit", "drawing", "recording"});
  for (int kind : {Move, Delete, Thickness})
    for (int drawing : {0, 1})
      for (int recording : {0, 1}) b->Args({kind, drawing, recording});
}

void UndoArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"edit", "drawing", "redo"});
  for (int kind : {Move, Delete, Thickness})
    for (int drawing : {0, 1})
      for (int redo : {0, 1}) b->Args({kind, drawing, redo});
  for (int redo : {0, 1}) b->Args({Script, 2, redo});
}

void UndoCoreArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"edit", "drawing", "redo"});
  for (int kind : {Move, Delete, Thickness})
    for (int drawing : {0, 1})
      for (int redo : {0, 1}) b->Args({kind, drawing, redo});
}

BENCHMARK(BM_Edit)->Apply(EditArgs)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_Core)->Apply(CoreArgs)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_UndoRedo)->Apply(UndoArgs)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_UndoRedoCore)->Apply(UndoCoreArgs)->Unit(benchmark::kMillisecond)->Iterations(6);
BENCHMARK(BM_UndoToEdit)
    ->ArgNames({"edit", "drawing"})
    ->ArgsProduct({{Move, Delete, Thickness}, {0, 1}})
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordingCost)
    ->ArgNames({"edit", "drawing"})
    ->ArgsProduct({{Move, Delete, Thickness}, {0, 1}})
    ->Args({Script, 2})
    ->Iterations(9)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Redraw)->ArgName("drawing")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(6);

}  // namespace
}  // namespace tavorin

BENCHMARK_MAIN();
