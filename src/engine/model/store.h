#pragma once
// Store<T>: the records of one kind, addressed by slot (1..Count(), slot 0 unused).
// Records live in segments that never move, so appending never moves a record
// and a reference to a slot stays valid until the store is cleared. The
// capacity is fixed per kind; Append refuses past it.
//
// Segment k holds kFirstSize << k records, so a small drawing takes little
// memory (a drawing of a few records a few kilobytes, with no setup to pay
// for each file read) and a large one needs only a score of segments. A segment is raw memory:
// a record is constructed when it is appended, so no page is touched before it
// is needed. Segments of several megabytes ask the kernel for huge pages, which
// cuts the page faults of a million-record import from tens of thousands to a
// few hundred.
//
// Every access that may change a record (non-const indexing and walking,
// Append, Clear) advances Version(), so a structure derived from the records
// (the view's spatial index) can tell that it must be rebuilt. Display() and
// ForEachDisplay() reach a record without advancing it: they are for what
// never moves an entity (canvas caches, selection and hover marks).
//
// SelectionVersion() advances at every access that may change a record at
// all, display access included, so what was learnt about the selection (that
// no record is selected) holds while it stays put. Cache() alone reaches a
// record without advancing it: it is for the hover mark and the canvas caches,
// which the selection does not depend on, so that a mouse move does not undo
// what the last one learnt.

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

#include "engine/model/huge_pages.h"

namespace tavorin {

inline constexpr std::uint32_t kEntityCapacity = 10'000'000;
inline constexpr std::uint32_t kLayerCapacity = 31'999;

template <class T>
class Store {
 public:
  explicit Store(std::uint32_t capacity) : capacity_(capacity), touches_(FreshTouches()) {}
  ~Store() { Clear(); }
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;
  Store(Store&& other) noexcept
      : segments_(std::exchange(other.segments_, {})),
        count_(std::exchange(other.count_, 0)),
        capacity_(other.capacity_),
        version_(other.version_ + 1),
        touches_(FreshTouches()) {
    ++other.version_;
  }
  Store& operator=(Store&& other) noexcept {
    if (this != &other) {
      Clear();
      segments_ = std::exchange(other.segments_, {});
      count_ = std::exchange(other.count_, 0);
      capacity_ = other.capacity_;
      version_ = std::max(version_, other.version_) + 1;
      ++other.version_;
    }
    return *this;
  }

  std::uint32_t Count() const { return count_; }
  std::uint32_t NextSlot() const { return count_ + 1; }
  std::uint32_t Capacity() const { return capacity_; }
  bool Full() const { return count_ >= capacity_; }
  // Tests make the capacity small to reach the limit.
  void SetCapacity(std::uint32_t capacity) { capacity_ = capacity; }

  // The slot holds a record.
  bool Exists(std::uint32_t slot) const { return slot >= 1 && slot <= count_; }

  T& operator[](std::uint32_t slot) {
    ++version_;
    return At(slot - 1);
  }
  const T& operator[](std::uint32_t slot) const { return const_cast<Store*>(this)->At(slot - 1); }
  // A record whose position, size and shape the caller leaves alone.
  T& Display(std::uint32_t slot) {
    ++touches_;
    return At(slot - 1);
  }
  // A record whose hover mark or canvas caches the caller sets, and nothing else.
  T& Cache(std::uint32_t slot) { return At(slot - 1); }

  // Advances whenever a record may have changed (see above).
  std::uint64_t Version() const { return version_; }
  // Advances Version() for a change made through display access that derived
  // structures must still hear of.
  void MarkChanged() { ++version_; }
  // Advances whenever any record may have changed, through display access too.
  // Never the same value for two stores, nor twice for one.
  std::uint64_t SelectionVersion() const { return version_ + touches_; }

  // Puts the record at NextSlot; returns the slot, or 0 when the store is full.
  std::uint32_t Append(T record) { return AppendMoved(record); }

  // Append for records taken from a batch: moves `record` into NextSlot
  // without an intermediate copy; 0 when the store is full.
  std::uint32_t AppendMoved(T& record) {
    if (count_ >= capacity_) return 0;
    const std::uint32_t index = count_;
    const unsigned k = SegmentOf(index);
    if (segments_[k] == nullptr) segments_[k] = AllocateSegment(k);
    ::new (static_cast<void*>(segments_[k] + (index - SegmentStart(k)))) T(std::move(record));
    ++count_;
    ++version_;
    return count_;
  }

  // Room for the records of the next slots up to `to` (a count, as Count()):
  // allocates the segments that will hold them, constructing nothing and
  // touching no page, and calls f(begin, end) with the bytes those records will
  // take in each segment, from the start of the slot `from` + 1 (a count too)
  // on. Both ends are rounded down to whole pages (2 MB in the segments that
  // ask for huge pages, 4 KB in the others), so a caller that goes on from
  // where it stopped covers every page once and never one past `to`. For
  // a helper thread that faults the pages in ahead of the appends (the
  // records' bytes are only handed out, never read or written here); the
  // segments stay until Clear() or TruncateTo() releases them, and so must the
  // helper's use of the bytes. Nothing past the capacity.
  template <class F>
  void RoomAhead(std::uint32_t from, std::uint32_t to, F&& f) {
    to = std::min(to, capacity_);
    while (from < to) {
      const unsigned k = SegmentOf(from);
      if (segments_[k] == nullptr) segments_[k] = AllocateSegment(k);
      const std::uint32_t end =
          static_cast<std::uint32_t>(std::min<std::size_t>(to, std::size_t{SegmentStart(k)} + SegmentSize(k)));
      // In whole pages of the segment as the system hands them out (huge
      // ones in a large segment): a small segment's first page may be shared
      // with other memory and is left out.
      const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(segments_[k]);
      const std::size_t unit = IsHugeBlock(SegmentBytes(k)) ? kHugePage : kPage;
      const auto page = [base, unit](std::uint32_t records) {
        const std::uintptr_t at = base + std::size_t{records} * sizeof(T);
        return std::max(at / unit * unit, (base + unit - 1) / unit * unit);
      };
      const std::uintptr_t first = page(from - SegmentStart(k)), last = page(end - SegmentStart(k));
      if (first < last) f(reinterpret_cast<char*>(first), reinterpret_cast<char*>(last));
      from = end;
    }
  }

  // Empties every slot and releases the records.
  void Clear() {
    Walk([](T& record) { std::destroy_at(&record); });
    ++version_;
    for (unsigned k = 0; k < kMaxSegments; ++k) {
      if (segments_[k] != nullptr) FreeSegment(segments_[k], k);
      segments_[k] = nullptr;
    }
    count_ = 0;
  }

  // Keeps slots 1..count and destroys the records past them (nothing when the
  // store holds count records or fewer): what a cancelled read appended goes
  // away as if it had never come. Segments left empty are released, those
  // RoomAhead took for records that never came too (TruncateTo(Count())).
  void TruncateTo(std::uint32_t count) {
    if (count < count_) {
      for (std::uint32_t index = count; index < count_; ++index) std::destroy_at(&At(index));
      count_ = count;
      ++version_;
    }
    for (unsigned k = 0; k < kMaxSegments; ++k) {
      if (segments_[k] != nullptr && SegmentStart(k) >= count_) {
        FreeSegment(segments_[k], k);
        segments_[k] = nullptr;
      }
    }
  }

  // Calls f on every record in slot order, a segment at a time.
  template <class F>
  void ForEach(F&& f) {
    ++version_;
    Walk(std::forward<F>(f));
  }
  template <class F>
  void ForEach(F&& f) const {
    const_cast<Store*>(this)->Walk([&f](const T& record) { f(record); });
  }
  // ForEach for callers that change no record's position, size or shape.
  template <class F>
  void ForEachDisplay(F&& f) {
    ++touches_;
    Walk(std::forward<F>(f));
  }

 private:
  template <class F>
  void Walk(F&& f) {
    std::uint32_t left = count_;
    for (unsigned k = 0; left > 0; ++k) {
      const std::uint32_t n = left < SegmentSize(k) ? left : static_cast<std::uint32_t>(SegmentSize(k));
      T* records = segments_[k];
      for (std::uint32_t i = 0; i < n; ++i) f(records[i]);
      left -= n;
    }
  }

  // Each store's touch count starts in a range of its own, so that
  // SelectionVersion() never repeats a value another store (one destroyed at
  // the same address, say) once had.
  static std::uint64_t FreshTouches() {
    static std::atomic<std::uint64_t> next{0};
    return next.fetch_add(std::uint64_t{1} << 40, std::memory_order_relaxed);
  }
  static constexpr unsigned kFirstBits = 4;
  static constexpr std::uint32_t kFirstSize = 1u << kFirstBits;
  // Enough doubling segments for any 32-bit index.
  static constexpr unsigned kMaxSegments = 32 - kFirstBits + 1;
  static constexpr std::size_t kPage = 4096;

  static constexpr std::size_t SegmentSize(unsigned k) { return std::size_t{kFirstSize} << k; }
  static constexpr std::uint32_t SegmentStart(unsigned k) { return ((1u << k) - 1u) << kFirstBits; }
  static unsigned SegmentOf(std::uint32_t index) {
    return static_cast<unsigned>(std::bit_width((index >> kFirstBits) + 1u)) - 1u;
  }
  static std::size_t SegmentBytes(unsigned k) {
    const std::size_t bytes = SegmentSize(k) * sizeof(T);
    return IsHugeBlock(bytes) ? HugeRounded(bytes) : bytes;
  }

  static T* AllocateSegment(unsigned k) {
    const std::size_t bytes = SegmentBytes(k);
    if (!IsHugeBlock(bytes)) return static_cast<T*>(::operator new (bytes, std::align_val_t{alignof(T)}));
    void* p = AllocateHugeBlock(bytes);
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  static void FreeSegment(T* p, unsigned k) {
    if (!IsHugeBlock(SegmentBytes(k))) ::operator delete (static_cast<void*>(p), std::align_val_t{alignof(T)});
    else std::free(p);
  }

  T& At(std::uint32_t index) {
    const unsigned k = SegmentOf(index);
    return segments_[k][index - SegmentStart(k)];
  }

  std::array<T*, kMaxSegments> segments_{};
  std::uint32_t count_ = 0;
  std::uint32_t capacity_;
  std::uint64_t version_ = 0;
  std::uint64_t touches_;
};

}  // namespace tavorin
