#pragma once
// Memory figures for the benchmarks: the heap handed out, including the blocks
// malloc maps on their own (large store segments), and the resident memory of
// the process. A store segment is allocated whole, but its pages only become
// resident when records are put there, so both figures are reported.

#include <malloc.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>

namespace tavorin::bench {

inline std::size_t HeapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return m.uordblks + m.hblkhd;
}

inline std::size_t ResidentBytes() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return static_cast<std::size_t>(resident) * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace tavorin::bench
