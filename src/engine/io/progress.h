#pragma once
// Progress of long reads and writes, and the way to stop them.

#include <cstdint>
#include <functional>
#include <limits>

namespace tavorin {

// Called now and then during a long read or write. done and total are bytes of
// the file read, or entities written (gone through, of those the writer goes
// through); returning false asks the work to stop. An empty callback means no
// reporting.
using ProgressCallback = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// The writers' side: counts the entities gone through and calls the callback
// every few thousand of them, so the loop pays one increment and one compare
// per entity. Without a callback the compare never succeeds.
class ProgressTicker {
 public:
  static constexpr std::uint64_t kEvery = 4096;

  ProgressTicker(const ProgressCallback* progress, std::uint64_t total)
      : progress_(progress != nullptr && *progress ? progress : nullptr),
        total_(total),
        next_(progress_ ? 0 : kNever) {}

  // One entity gone through; false once the callback asked to stop.
  bool Step() {
    if (++done_ < next_) return true;
    return Report(done_);
  }
  // The start (0 of total) and the end (total of total), reported when a
  // callback is present. False when the callback asks to stop.
  bool Start() { return Report(0); }
  bool Finish() { return Report(total_); }
  bool Cancelled() const { return cancelled_; }
  std::uint64_t Done() const { return done_; }

 private:
  static constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

  bool Report(std::uint64_t done) {
    if (cancelled_) return false;
    if (!progress_) return true;
    next_ = done_ + kEvery;
    if (!(*progress_)(done < total_ ? done : total_, total_)) {
      cancelled_ = true;
      next_ = 0;  // every later Step comes back here and answers false
      return false;
    }
    return true;
  }

  const ProgressCallback* progress_;
  std::uint64_t total_;
  std::uint64_t done_ = 0;
  std::uint64_t next_;
  bool cancelled_ = false;
};

}  // namespace tavorin
