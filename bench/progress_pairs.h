#pragma once
// The cost of a progress callback, measured in pairs: each iteration runs the
// work once without a callback and once with one that does what a progress
// dialog's does (counts the calls, keeps the last figures, answers true), the
// order alternating so neither run always finds the file cache warmer. The
// manual time is the run with the callback; plain_s and progress_s are the
// medians over the iterations, overhead_pct the median of the iterations'
// progress / plain ratios less one, in percent (the two runs of one iteration
// share the machine's load, so that ratio is the steadier figure).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/io/progress.h"

namespace tavorin::bench {

// `run(callback)` does the work once (callback nullptr: without progress) and
// returns what it made, released after the time is taken.
// `callsName` names the counter of callback calls per run.
template <class Run>
void ProgressPairs(benchmark::State& state, const std::string& callsName, Run run) {
  using Clock = std::chrono::steady_clock;
  std::uint64_t calls = 0, lastDone = 0, lastTotal = 0;
  const ProgressCallback callback = [&](std::uint64_t done, std::uint64_t total) {
    ++calls;
    lastDone = done;
    lastTotal = total;
    return true;
  };
  std::vector<double> plain, withProgress, ratios;
  bool progressFirst = false;
  for (auto _ : state) {
    double times[2] = {0, 0};
    for (int pass = 0; pass < 2; ++pass) {
      const bool useProgress = (pass == 0) == progressFirst;
      const auto t0 = Clock::now();
      auto made = run(useProgress ? &callback : nullptr);
      times[useProgress] = std::chrono::duration<double>(Clock::now() - t0).count();
    }
    progressFirst = !progressFirst;
    plain.push_back(times[0]);
    withProgress.push_back(times[1]);
    ratios.push_back(times[1] / times[0]);
    state.SetIterationTime(times[1]);
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
  };
  state.counters["plain_s"] = median(plain);
  state.counters["progress_s"] = median(withProgress);
  state.counters["overhead_pct"] = (median(ratios) - 1) * 100;
  state.counters[callsName] = static_cast<double>(calls) / static_cast<double>(state.iterations());
  state.counters["reached_total"] = lastDone == lastTotal && lastTotal > 0 ? 1 : 0;
}

}  // namespace tavorin::bench
