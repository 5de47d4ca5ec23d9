/*
 * A mutex-guarded queue of address ranges feeds one thread, which has the kernel populate them in
 * steps until a stop request or the first refusal ends it.
 */
#include "engine/io/pages_ahead.h"

#include <algorithm>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tavorin {

namespace {
constexpr std::size_t kStep = std::size_t{2} << 20;
}  // namespace

bool PagesAhead::Supported() {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  return true;
#else
  return false;
#endif
}

// thread_ is declared last, so the queue, mutex and flags exist before Run() uses them.
PagesAhead::PagesAhead() : thread_([this] { Run(); }) {}

PagesAhead::~PagesAhead() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  // stop_ is seen only between ranges; this flag is read before each step, so the join waits for
  // one madvise at most.
  stopping_.store(true, std::memory_order_relaxed);
  wake_.notify_one();
  thread_.join();
}

void PagesAhead::Hand(char* begin, char* end) {
  {
    std::lock_guard lock(mutex_);
    // Only a range still queued can grow; Run() works on a copy of the one it took.
    if (!ranges_.empty() && ranges_.back().second == begin) ranges_.back().second = end;
    else ranges_.emplace_back(begin, end);
  }
  wake_.notify_one();
}

void PagesAhead::Run() {
  for (;;) {
    std::pair<char*, char*> range;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || !ranges_.empty(); });
      if (stop_) return;
      range = ranges_.front();
      ranges_.pop_front();
    }
    for (char* at = range.first; at < range.second;) {
      if (stopping_.load(std::memory_order_relaxed)) return;
      // A 5 MB range goes in steps of 2, 2 and 1 MB.
      const std::size_t n = std::min(static_cast<std::size_t>(range.second - at), kStep);
      if (!FaultIn(at, n)) {
        failed_.store(true, std::memory_order_relaxed);
        return;
      }
      at += n;
    }
  }
}

bool PagesAhead::FaultIn([[maybe_unused]] char* at, [[maybe_unused]] std::size_t n) {
#if defined(__linux__) && defined(MADV_POPULATE_WRITE)
  return ::madvise(at, n, MADV_POPULATE_WRITE) == 0;
#else
  return false;
#endif
}

}  // namespace tavorin
