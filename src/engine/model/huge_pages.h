#pragma once
// Blocks of several megabytes that ask the kernel for huge pages. Touching
// fresh memory costs a page fault per page, and on a virtual machine a fault
// of a 4 KB page costs about as much as one of a 2 MB page: a block of tens of
// megabytes filled once (a store segment, the images of an edit, a redraw's
// paint lists, a picture) faults a few times instead of thousands. Smaller
// blocks come from the heap as usual.

#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace tavorin {

inline constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Whether a block of `bytes` is taken in huge pages.
constexpr bool IsHugeBlock(std::size_t bytes) { return bytes >= 2 * kHugePage; }
// The bytes a huge block takes: whole huge pages.
constexpr std::size_t HugeRounded(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

// A block of HugeRounded(bytes), aligned to a huge page, for std::free; null
// when there is no memory.
inline void* AllocateHugeBlock(std::size_t bytes) {
  void* p = std::aligned_alloc(kHugePage, HugeRounded(bytes));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (p != nullptr) ::madvise(p, HugeRounded(bytes), MADV_HUGEPAGE);  // a hint: without huge pages it works the same
#endif
  return p;
}

// For containers that grow to megabytes: huge blocks as above, the heap below.
template <class T>
struct HugePageAllocator {
  using value_type = T;
  HugePageAllocator() = default;
  template <class U>
  HugePageAllocator(const HugePageAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (!IsHugeBlock(bytes)) return std::allocator<T>().allocate(n);
    void* p = AllocateHugeBlock(bytes);
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (!IsHugeBlock(n * sizeof(T))) std::allocator<T>().deallocate(p, n);
    else std::free(p);
  }
  template <class U>
  bool operator==(const HugePageAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace tavorin
