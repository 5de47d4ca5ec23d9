#pragma once
// PagesAhead: a second thread that faults in ranges of fresh memory handed
// to it, so that the pages are there before the caller writes its records
// into them. The system clears fresh memory page by page when it is first
// written; on a large read (a 10M-point drawing takes close to 2 GB of
// records) that costs as much as parsing, and on a virtual machine whose
// host takes back memory left free, many times more again. The
// helper asks for the pages a huge page at a time, in the order handed, so
// that it stops soon when asked; it never reads or writes their contents.
//
// The caller keeps the memory handed until the helper is gone (destroyed:
// stopped and joined), and makes it go before the memory is released.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace tavorin {

class PagesAhead {
 public:
  // Whether the system faults memory in on request; without, there is
  // nothing for the helper to do.
  static bool Supported();

  // Starts the thread; std::system_error when no thread can be had.
  PagesAhead();
  ~PagesAhead();
  PagesAhead(const PagesAhead&) = delete;
  PagesAhead& operator=(const PagesAhead&) = delete;

  // Hands [begin, end), whole pages of memory the caller took.
  void Hand(char* begin, char* end);
  // The system refused to fault a range in: the helper stopped.
  bool Failed() const { return failed_.load(std::memory_order_relaxed); }

 private:
  void Run();
  static bool FaultIn(char* at, std::size_t n);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::pair<char*, char*>> ranges_;
  bool stop_ = false;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> failed_{false};
  std::thread thread_;
};

}  // namespace tavorin
