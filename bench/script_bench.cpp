// Speed of the script interpreter: a compute-heavy script (nested loops, ten
// million arithmetic operations) and a script drawing 100,000 points, each
// beside the same work done directly in C++ as the floor of this machine.
// Figures: time_per_op / time_per_point, and the ratio to the native floor.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/model/drawing.h"
#include "engine/script/script_host.h"

namespace tavorin {
namespace {

// 1000 x 2500 rounds of four arithmetic operations (+ * + mod) = 10 million.
constexpr std::int64_t kOuter = 1000;
constexpr std::int64_t kInner = 2500;
constexpr double kArithmeticOps = 4.0 * kOuter * kInner;

const char* const kComputeScript = R"(
var i, j, x, y: integer;
begin
  for i := 1 to 1000 do
    for j := 1 to 2500 do
    begin
      x := x + i * j;
      y := (y + x) mod 9973;
    end;
end.)";

void SetPerOperation(benchmark::State& state, double operations, const char* name) {
  // An inverted rate is the time per unit, printed with its SI prefix ("6.2ns").
  state.counters[name] = benchmark::Counter(operations, benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
  state.SetItemsProcessed(static_cast<std::int64_t>(operations) * state.iterations());
}

void BM_ScriptCompute(benchmark::State& state) {
  ScriptEngine engine;
  if (!engine.Compile(kComputeScript)) {
    state.SkipWithError(engine.FirstMessage().c_str());
    return;
  }
  for (auto _ : state) {
    if (!engine.Execute()) state.SkipWithError(engine.FirstMessage().c_str());
  }
  SetPerOperation(state, kArithmeticOps, "time_per_op");
}
BENCHMARK(BM_ScriptCompute)->Unit(benchmark::kMillisecond);

// The same loops in C++: the floor the script's time is measured against.
void BM_NativeCompute(benchmark::State& state) {
  for (auto _ : state) {
    std::int64_t x = 0, y = 0;
    for (std::int64_t i = 1; i <= kOuter; ++i) {
      for (std::int64_t j = 1; j <= kInner; ++j) {
        benchmark::DoNotOptimize(i);
        x = x + i * j;
        y = (y + x) % 9973;
      }
    }
    benchmark::DoNotOptimize(y);
  }
  SetPerOperation(state, kArithmeticOps, "time_per_op");
}
BENCHMARK(BM_NativeCompute)->Unit(benchmark::kMillisecond);

constexpr int kPoints = 100'000;

class NoIo : public ScriptIo {
 public:
  void ShowText(const std::string&) override {}
  std::optional<std::string> InputText(const std::string&) override { return std::nullopt; }
};

void BM_ScriptDrawPoints(benchmark::State& state) {
  const std::string source = "var i: integer;\nbegin\n  for i := 1 to " + std::to_string(kPoints) +
                             " do\n    drawpoint(i * 0.5, i mod 100, 0)\nend.";
  NoIo io;
  for (auto _ : state) {
    state.PauseTiming();
    Drawing drawing;
    state.ResumeTiming();
    const ScriptRunResult r = RunScriptText(source, drawing, io);
    if (!r.ok || r.pointsAdded != kPoints) state.SkipWithError("the script did not draw every point");
    state.PauseTiming();
    drawing.ClearDrawing();
    state.ResumeTiming();
  }
  SetPerOperation(state, kPoints, "time_per_point");
}
BENCHMARK(BM_ScriptDrawPoints)->Unit(benchmark::kMillisecond);

// The same points added directly: the cost of the drawing store itself.
void BM_NativeAddPoints(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Drawing drawing;
    state.ResumeTiming();
    for (int i = 1; i <= kPoints; ++i) {
      TCadPoint p = drawing.NewPoint();
      p.X = i * 0.5;
      p.Y = i % 100;
      benchmark::DoNotOptimize(drawing.AddPoint(std::move(p)));
    }
    state.PauseTiming();
    drawing.ClearDrawing();
    state.ResumeTiming();
  }
  SetPerOperation(state, kPoints, "time_per_point");
}
BENCHMARK(BM_NativeAddPoints)->Unit(benchmark::kMillisecond);

// Calls of a script function: recursive Fibonacci of 25 makes 242,785 calls.
void BM_ScriptRecursiveCalls(benchmark::State& state) {
  ScriptEngine engine;
  engine.Compile(
      "function Fib(n: integer): integer;\nbegin if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2) "
      "end;\nvar r: integer;\nbegin r := Fib(25) end.");
  for (auto _ : state) engine.Execute();
  SetPerOperation(state, 242'785, "time_per_call");
}
BENCHMARK(BM_ScriptRecursiveCalls)->Unit(benchmark::kMillisecond);

// Compiling a script of 2,000 statements.
void BM_ScriptCompile(benchmark::State& state) {
  std::string source = "var x, y: double; s: string; i: integer;\nbegin\n";
  for (int k = 0; k < 1000; ++k) {
    source += "  x := x + Sqrt(" + std::to_string(k) + " * 1.5) / (i + 1);\n";
    source += "  if x > y then s := s + FormatFloat('0.00', x) else drawpoint(x, y, " + std::to_string(k) + ");\n";
  }
  source += "end.";
  ScriptEngine engine;
  Drawing drawing;
  NoIo io;
  ScriptRunResult counts;
  RegisterDrawingFunctions(engine, drawing, io, ScriptRunOptions{}, counts);
  for (auto _ : state) {
    if (!engine.Compile(source)) state.SkipWithError(engine.FirstMessage().c_str());
  }
  SetPerOperation(state, 2000, "time_per_statement");
}
BENCHMARK(BM_ScriptCompile)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavorin

BENCHMARK_MAIN();
