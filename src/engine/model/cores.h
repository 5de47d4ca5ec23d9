#pragma once
// The cores this process may run on: those of its CPU affinity (a program
// started under taskset, or in a container given a few of the machine's
// cores, gets only those), else every core the system has. The threads of a
// large open, save, redraw or picture are counted from it, so that they never
// outnumber the cores they share.

#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace tavorin {

inline unsigned UsableCores() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
#endif
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores;
}

}  // namespace tavorin
