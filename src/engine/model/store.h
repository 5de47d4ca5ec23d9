#pragma once
// Store<T>: the records of one kind, addressed by slot (1..Count(), slot 0 unused).
// Records live in fixed-size chunks, so appending never moves a record and a
// reference to a slot stays valid until the store is cleared. The capacity is
// fixed per kind; Append refuses past it.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace tavorin {

inline constexpr std::uint32_t kEntityCapacity = 10'000'000;
inline constexpr std::uint32_t kLayerCapacity = 31'999;

template <class T>
class Store {
 public:
  explicit Store(std::uint32_t capacity) : capacity_(capacity) {}

  std::uint32_t Count() const { return count_; }
  std::uint32_t NextSlot() const { return count_ + 1; }
  std::uint32_t Capacity() const { return capacity_; }
  bool Full() const { return count_ >= capacity_; }
  // Tests make the capacity small to reach the limit.
  void SetCapacity(std::uint32_t capacity) { capacity_ = capacity; }

  // The slot holds a record.
  bool Exists(std::uint32_t slot) const { return slot >= 1 && slot <= count_; }

  T& operator[](std::uint32_t slot) { return At(slot); }
  const T& operator[](std::uint32_t slot) const { return const_cast<Store*>(this)->At(slot); }

  // Puts the record at NextSlot; returns the slot, or 0 when the store is full.
  std::uint32_t Append(T record) {
    if (count_ >= capacity_) return 0;
    const std::uint32_t index = count_;
    // Default-initialised: every record member has its own initialiser, so the
    // chunk need not be zeroed first (that doubled the cost of a large import).
    if ((index >> kChunkBits) >= chunks_.size()) chunks_.push_back(std::make_unique_for_overwrite<T[]>(kChunkSize));
    chunks_[index >> kChunkBits][index & kChunkMask] = std::move(record);
    ++count_;
    return count_;
  }

  // Empties every slot and releases the records.
  void Clear() {
    chunks_.clear();
    count_ = 0;
  }

  template <class F>
  void ForEach(F&& f) {
    for (std::uint32_t s = 1; s <= count_; ++s) f(At(s));
  }
  template <class F>
  void ForEach(F&& f) const {
    for (std::uint32_t s = 1; s <= count_; ++s) f((*this)[s]);
  }

 private:
  static constexpr std::uint32_t kChunkBits = 12;
  static constexpr std::uint32_t kChunkSize = 1u << kChunkBits;
  static constexpr std::uint32_t kChunkMask = kChunkSize - 1;

  T& At(std::uint32_t slot) {
    const std::uint32_t index = slot - 1;
    return chunks_[index >> kChunkBits][index & kChunkMask];
  }

  std::vector<std::unique_ptr<T[]>> chunks_;
  std::uint32_t count_ = 0;
  std::uint32_t capacity_;
};

}  // namespace tavorin
