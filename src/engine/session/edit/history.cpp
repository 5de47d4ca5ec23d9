#include "engine/session/edit/history.h"

#include "engine/model/huge_pages.h"
#include "engine/session/edit/modify.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

namespace tavorin {

namespace {

// ---------------------------------------------------------------- memory

std::size_t HeapOf(const std::string& s) { return s.capacity() > 15 ? s.capacity() + 1 : 0; }
template <class V>
std::size_t HeapOf(const std::vector<V>& v) {
  return v.capacity() * sizeof(V);
}
std::size_t HeapOf(const TCadPoint& p) { return HeapOf(p.Name) + HeapOf(p.Code) + HeapOf(p.Comment); }
std::size_t HeapOf(const TCadPolygon& p) {
  return HeapOf(p.VertexX) + HeapOf(p.VertexY) + HeapOf(p.VertexZ) + HeapOf(p.CanvasPoints);
}
std::size_t HeapOf(const TCadText& t) { return HeapOf(t.Text) + HeapOf(t.FontName); }
std::size_t HeapOf(const TCadLayer& l) { return HeapOf(l.Name) + HeapOf(l.Description); }
std::size_t HeapOf(const TCadBookmark& b) { return HeapOf(b.Name); }
template <class V>
std::size_t HeapOf(const V&) {
  return 0;
}
template <class V>
std::size_t DeepBytes(const std::vector<V>& v) {
  std::size_t n = v.capacity() * sizeof(V);
  if constexpr (!std::is_trivially_copyable_v<V>)
    for (const V& e : v) n += HeapOf(e);
  return n;
}

// The images of a large edit take megabytes at once: like the stores, they ask
// for huge pages (huge_pages.h).

// The memory of dropped steps goes to the next ones. A large edit writes
// megabytes of images once; in fresh memory every page also costs a fault
// and the system's zeroing, which took twice as long as the writing. Blocks
// of images given up (a step dropped at the memory bound or by a new edit
// after Undo, the history cleared) are kept, up to kKeptBytes in all, and a
// new image takes the smallest that holds it without wasting more than half.
class ImageRecycler {
 public:
  static constexpr std::size_t kSmallest = std::size_t{256} << 10;  // smaller blocks the heap reuses itself
  static constexpr std::size_t kKeptBytes = std::size_t{64} << 20;
  static constexpr std::size_t kMaxBlocks = 64;

  // Never destroyed: steps held by objects destroyed at exit still give
  // their blocks back to it.
  static ImageRecycler& Instance() {
    static ImageRecycler* const recycler = new ImageRecycler;
    return *recycler;
  }
  ImageRecycler() { blocks_.reserve(kMaxBlocks); }
  ImageRecycler(const ImageRecycler&) = delete;
  ImageRecycler& operator=(const ImageRecycler&) = delete;

  // A kept block of at least `bytes`, or null.
  void* Take(std::size_t bytes) {
    const std::lock_guard<std::mutex> lock(mutex_);
    std::size_t best = blocks_.size();
    for (std::size_t i = 0; i < blocks_.size(); ++i)
      if (blocks_[i].Bytes >= bytes && blocks_[i].Bytes / 2 <= bytes &&
          (best == blocks_.size() || blocks_[i].Bytes < blocks_[best].Bytes))
        best = i;
    if (best == blocks_.size()) return nullptr;
    void* p = blocks_[best].Data;
    kept_ -= blocks_[best].Bytes;
    blocks_[best] = blocks_.back();
    blocks_.pop_back();
    return p;
  }
  // Keeps a block given up; false when there is no room (the caller frees it).
  bool Keep(void* p, std::size_t bytes) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (kept_ + bytes > kKeptBytes || blocks_.size() >= kMaxBlocks) return false;
    blocks_.push_back({p, bytes});
    kept_ += bytes;
    return true;
  }

 private:
  struct Block {
    void* Data;
    std::size_t Bytes;
  };
  std::mutex mutex_;
  std::vector<Block> blocks_;
  std::size_t kept_ = 0;
};

void FreeImage(void* p) noexcept {
  if (p == nullptr) return;
#if defined(__GLIBC__)
  const std::size_t bytes = malloc_usable_size(p);
  if (bytes >= ImageRecycler::kSmallest) {
    try {
      if (ImageRecycler::Instance().Keep(p, bytes)) return;
    } catch (...) {  // the recycler could not be made: freed as usual
    }
  }
#endif
  std::free(p);
}

void* AllocateImage(std::size_t bytes) {
#if defined(__GLIBC__)
  if (bytes >= ImageRecycler::kSmallest)
    if (void* kept = ImageRecycler::Instance().Take(bytes)) return kept;
#endif
  void* p = nullptr;
  if (IsHugeBlock(bytes)) {
    p = AllocateHugeBlock(bytes);
  } else {
    p = std::malloc(bytes > 0 ? bytes : 1);
  }
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
// Gives back the end of an image allocated for more than it took (in place:
// a large block is remapped shorter, a small one split).
void* ShrinkImage(void* p, std::size_t bytes) {
  void* q = std::realloc(p, bytes > 0 ? bytes : 1);
  return q != nullptr ? q : p;
}

template <class T>
struct ImageAllocator {
  using value_type = T;
  ImageAllocator() = default;
  template <class U>
  ImageAllocator(const ImageAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(AllocateImage(n * sizeof(T))); }
  void deallocate(T* p, std::size_t) noexcept { FreeImage(p); }
  template <class U>
  bool operator==(const ImageAllocator<U>&) const noexcept {
    return true;
  }
};
template <class T>
using ImageVector = std::vector<T, ImageAllocator<T>>;

template <class V>
std::size_t DeepBytes(const ImageVector<V>& v) {
  std::size_t n = v.capacity() * sizeof(V);
  if constexpr (!std::is_trivially_copyable_v<V>)
    for (const V& e : v) n += HeapOf(e);
  return n;
}

// ---------------------------------------------------------------- slots

// The slots of one store that an image holds, in slot order: a bitmap over
// the span from the first to the last of them, or a list when they are so
// few that the list is smaller. A select-all of a million entities is a
// bitmap of 125 kB; one entity among a million is one slot.
class SlotSet {
 public:
  // Marks for every record of a store, filled by a capture.
  static ImageVector<std::uint64_t> Marks(std::uint32_t records) {
    return ImageVector<std::uint64_t>(records / 64 + 1, 0);
  }

  void Take(ImageVector<std::uint64_t>&& marks, std::uint32_t count) {
    count_ = count;
    if (count == 0) return;
    std::size_t first = 0, last = marks.size();
    while (marks[first] == 0) ++first;
    while (marks[last - 1] == 0) --last;
    if (std::size_t{count} * 32 < (last - first) * 64) {
      list_.reserve(count);
      for (std::size_t w = first; w < last; ++w)
        for (std::uint64_t bits = marks[w]; bits != 0; bits &= bits - 1)
          list_.push_back(static_cast<std::uint32_t>(w * 64 + std::countr_zero(bits)) + 1);
      return;
    }
    base_ = static_cast<std::uint32_t>(first * 64) + 1;
    words_.assign(marks.begin() + static_cast<std::ptrdiff_t>(first),
                  marks.begin() + static_cast<std::ptrdiff_t>(last));
  }
  std::uint32_t Size() const { return count_; }
  std::size_t Bytes() const { return DeepBytes(words_) + DeepBytes(list_); }

  // f(slots, m, n) for the slots of the set in batches of at most 64, in
  // slot order: slots[0..m) are the n-th to the (n+m-1)-th of the set. A
  // batch is one bitmap word, or 64 entries of the list.
  template <class F>
  void ForEachBatch(F&& f) const {
    std::size_t n = 0;
    for (std::size_t i = 0; i < list_.size(); i += 64) {
      const std::size_t m = std::min<std::size_t>(64, list_.size() - i);
      f(list_.data() + i, m, n);
      n += m;
    }
    std::uint32_t slots[64];
    for (std::size_t w = 0; w < words_.size(); ++w) {
      const std::uint32_t slot = base_ + static_cast<std::uint32_t>(w * 64);
      std::size_t m = 0;
      const std::uint64_t word = words_[w];
      if (word == ~std::uint64_t{0}) {
        for (std::uint32_t b = 0; b < 64; ++b) slots[b] = slot + b;
        m = 64;
      } else {
        for (std::uint64_t bits = word; bits != 0; bits &= bits - 1)
          slots[m++] = slot + static_cast<std::uint32_t>(std::countr_zero(bits));
      }
      if (m == 0) continue;
      f(static_cast<const std::uint32_t*>(slots), m, n);
      n += m;
    }
  }

 private:
  std::uint32_t count_ = 0;
  std::uint32_t base_ = 1;  // the slot of the first word's lowest bit
  ImageVector<std::uint64_t> words_;
  ImageVector<std::uint32_t> list_;
};

// ---------------------------------------------------------------- columns

// The values of one field of the records of a slot set, in the order of the
// set, as the field's bytes (exact: a double comes back bit for bit, -0 and
// all). While every value is the same the column keeps that one value (a
// layer, a colour, a thickness, the flags of a selection usually are): only
// values that differ take memory, and writing them starts at the first
// difference.
template <std::size_t N>
class Column {
 public:
  Column() = default;
  Column(const Column&) = delete;
  Column& operator=(const Column&) = delete;
  Column(Column&& o) noexcept { *this = std::move(o); }
  Column& operator=(Column&& o) noexcept {
    if (this != &o) {
      FreeImage(data_);
      std::memcpy(value_, o.value_, N);
      data_ = std::exchange(o.data_, nullptr);
      capacity_ = std::exchange(o.capacity_, 0);
    }
    return *this;
  }
  ~Column() { FreeImage(data_); }

  // The n-th value: written for every record walked, kept only when `keep`
  // (the record is in the set); `room` bounds the values still to come
  // counting this one, which sizes the column on its first difference.
  void Put(std::size_t n, const void* value, bool keep, std::size_t room) {
    if (data_ != nullptr) std::memcpy(data_ + n * N, value, N);
    else if (keep && std::memcmp(value, value_, N) != 0) Diverge(n, value, room);
  }
  // The capture took `count` values: the room past them goes back.
  void Finish(std::size_t count) {
    if (data_ != nullptr && count < capacity_) {
      data_ = static_cast<unsigned char*>(ShrinkImage(data_, count * N));
      capacity_ = count;
    }
  }

  // Exchanges the values n..n+m-1 with the fields field(0)..field(m-1) of
  // the records; the values taken from the records go to `next` while this
  // column holds one value for all. One column at a time over a batch of
  // records: the branch on the column's form is taken once per batch.
  template <class Field>
  void Exchange(std::size_t n, std::size_t m, Field field, Column& next, std::size_t count) {
    unsigned char now[N];
    if (data_ != nullptr) {
      unsigned char* kept = data_ + n * N;
      for (std::size_t b = 0; b < m; ++b, kept += N) {
        void* f = field(b);
        std::memcpy(now, f, N);
        std::memcpy(f, kept, N);
        std::memcpy(kept, now, N);
      }
      return;
    }
    // The batch's values first, in a walk without calls that can run ahead
    // of the records' cache misses; then `next` takes them from the cache.
    // The values taken usually agree too (a delete's flags, a thickness set
    // on a selection): the same walk tests them against `next`'s one value,
    // and while they agree nothing more is written; the first difference
    // goes value by value.
    if (m == 0) return;
    if (n == 0 && next.data_ == nullptr) std::memcpy(next.value_, field(0), N);
    unsigned char taken[64 * N];
    bool differ = false;
    for (std::size_t b = 0; b < m; ++b) {
      void* f = field(b);
      std::memcpy(taken + b * N, f, N);
      differ |= std::memcmp(taken + b * N, next.value_, N) != 0;
      std::memcpy(f, value_, N);
    }
    if (differ || next.data_ != nullptr) next.PutRun(n, taken, m, count - n);
  }
  // Values n..n+m-1 of the set, all kept.
  void PutRun(std::size_t n, const unsigned char* values, std::size_t m, std::size_t room) {
    std::size_t b = 0;
    for (; b < m && data_ == nullptr; ++b) Put(n + b, values + b * N, true, room - b);
    if (b < m) std::memcpy(data_ + (n + b) * N, values + b * N, (m - b) * N);
  }
  void EndExchange(Column& next) {
    if (data_ == nullptr) *this = std::move(next);
  }

  std::size_t Bytes() const { return capacity_ * N; }
  // The n-th value's bytes.
  const unsigned char* Value(std::size_t n) const { return data_ != nullptr ? data_ + n * N : value_; }

 private:
  void Diverge(std::size_t n, const void* value, std::size_t room) {
    if (n == 0) {
      std::memcpy(value_, value, N);
      return;
    }
    capacity_ = n + room;
    data_ = static_cast<unsigned char*>(AllocateImage(capacity_ * N));
    for (std::size_t i = 0; i < n; ++i) std::memcpy(data_ + i * N, value_, N);
    std::memcpy(data_ + n * N, value, N);
  }

  alignas(8) unsigned char value_[N] = {};
  unsigned char* data_ = nullptr;
  std::size_t capacity_ = 0;
};

// ---------------------------------------------------------------- fields

// The fields an aspect keeps of each kind, as member pointers.
template <auto... Members>
struct Fields {};

template <class T>
constexpr auto FlagFields() {
  if constexpr (requires { &T::UseZ; })
    return Fields<&T::DeleteGeneration, &T::Deleted, &T::Visible, &T::Selected, &T::Printable, &T::UseZ>{};
  else return Fields<&T::DeleteGeneration, &T::Deleted, &T::Visible, &T::Selected, &T::Printable>{};
}

template <class T>
struct KindFields;
template <>
struct KindFields<TCadPoint> {
  using T = TCadPoint;
  using Geometry = Fields<&T::X, &T::Y, &T::Z, &T::Size>;
  using Position = Fields<&T::X, &T::Y, &T::Z>;
  using Attributes =
      Fields<&T::Thickness, &T::Size, &T::LayerId, &T::Symbol, &T::PenColor, &T::Nature, &T::Style, &T::UseZ>;
  // The axis (0 x, 1 y, 2 z) of each double of the Position fields, in order.
  static constexpr std::array<std::uint8_t, 3> MoveAxes = {0, 1, 2};
};
template <>
struct KindFields<TCadLine> {
  using T = TCadLine;
  using Geometry = Fields<&T::X1, &T::Y1, &T::Z1, &T::X2, &T::Y2, &T::Z2>;
  using Position = Geometry;
  using Attributes = Fields<&T::Thickness, &T::LayerId, &T::PenColor, &T::Style, &T::UseZ>;
  static constexpr std::array<std::uint8_t, 6> MoveAxes = {0, 1, 2, 0, 1, 2};
};
// A polygon's vertices are arrays of their own (PolygonGeometry below).
template <>
struct KindFields<TCadPolygon> {
  using T = TCadPolygon;
  using Geometry = Fields<>;
  using Position = Fields<>;
  using Attributes = Fields<&T::Thickness, &T::LayerId, &T::PenColor, &T::FillColor, &T::Style, &T::Filling, &T::UseZ>;
};
template <>
struct KindFields<TCadCircle> {
  using T = TCadCircle;
  using Geometry = Fields<&T::X, &T::Y, &T::Z, &T::Radius>;
  using Position = Fields<&T::X, &T::Y, &T::Z>;
  using Attributes = Fields<&T::Thickness, &T::LayerId, &T::PenColor, &T::FillColor, &T::Style, &T::Filling, &T::UseZ>;
  static constexpr std::array<std::uint8_t, 3> MoveAxes = {0, 1, 2};
};
// A text's position, angle and size go with its box in drawing units, which
// hit tests read before the next measurement; the canvas boxes follow the
// redraw. What the panel and the tool bar change on a text is its layer, pen
// and fill; the Text menu's tools keep whole texts.
template <>
struct KindFields<TCadText> {
  using T = TCadText;
  using Geometry = Fields<&T::X, &T::Y, &T::Z, &T::Angle, &T::Size, &T::Corners>;
  using Position = Fields<&T::X, &T::Y, &T::Z, &T::Corners>;
  using Attributes = Fields<&T::LayerId, &T::PenColor, &T::FillColor, &T::Filling>;
  // The coordinates a move adds its offset to; the box is measured again by
  // the redraw after it, and is exchanged.
  static constexpr std::array<std::uint8_t, 3> MoveAxes = {0, 1, 2};
};

// The one field a property change of the panel or the tool bar sets, where the kind has it.
template <class T>
constexpr auto ThicknessField() {
  if constexpr (requires { &T::Thickness; }) return Fields<&T::Thickness>{};
  else return Fields<>{};
}
template <class T>
constexpr auto StyleField() {
  if constexpr (requires { &T::Style; }) return Fields<&T::Style>{};
  else return Fields<>{};
}
template <class T>
constexpr auto PenColorField() {
  return Fields<&T::PenColor>{};
}
template <class T>
constexpr auto FillingField() {
  if constexpr (requires { &T::Filling; }) return Fields<&T::Filling>{};
  else return Fields<>{};
}
template <class T>
constexpr auto FillColorField() {
  if constexpr (requires { &T::FillColor; }) return Fields<&T::FillColor>{};
  else return Fields<>{};
}

template <class T, auto Member>
constexpr std::size_t FieldSize = sizeof(std::declval<T&>().*Member);

// The records of slots[0..m) + offset that the store holds, as many as
// there are from the first on. A full word's records usually lie in one
// segment, one after the other: then they are found from the first alone,
// without finding each slot's segment.
template <class T>
std::size_t Locate(Store<T>& store, const std::uint32_t* slots, std::size_t m, std::uint32_t offset, T** records) {
  const std::uint32_t last = store.Count();
  while (m > 0 && slots[m - 1] + offset > last) --m;
  if (m == 0) return 0;
  T* const first = &store.Display(slots[0] + offset);
  const std::uint32_t span = slots[m - 1] - slots[0];
  if (span + 1 == m && &store.Display(slots[m - 1] + offset) == first + span) {
    for (std::size_t b = 0; b < m; ++b) records[b] = first + b;
  } else {
    for (std::size_t b = 0; b < m; ++b) records[b] = &store.Display(slots[b] + offset);
  }
  return m;
}

// The cache lines of a record that some of its fields take, as offsets from
// the record's start: each run of fields less than a line apart from its
// first byte a line at a time, and its last byte. Even a run of a few bytes
// may straddle two lines, and then for every record alike: a text's flags
// begin at the last byte of a line when its records lie on line boundaries.
class FieldLines {
 public:
  template <class T, auto... Members>
  static FieldLines Of(const T& e) {
    FieldLines lines;
    const auto offset = [&e](const void* field) {
      return static_cast<std::uint32_t>(static_cast<const char*>(field) - reinterpret_cast<const char*>(&e));
    };
    std::pair<std::uint32_t, std::uint32_t> spans[] = {
        {offset(&(e.*Members)), offset(&(e.*Members)) + static_cast<std::uint32_t>(sizeof(e.*Members))}...};
    std::sort(std::begin(spans), std::end(spans));
    std::pair<std::uint32_t, std::uint32_t> run = spans[0];
    for (const auto& span : spans) {
      if (span.first < run.second + 64) {
        run.second = std::max(run.second, span.second);
        continue;
      }
      lines.Add(run);
      run = span;
    }
    lines.Add(run);
    return lines;
  }
  // Asks for the lines of `record` ahead of their use, for writing.
  void Fetch(const void* record) const {
    const char* r = static_cast<const char*>(record);
    for (std::size_t i = 0; i < count_; ++i) __builtin_prefetch(r + offsets_[i], 1);
  }

 private:
  void Add(std::pair<std::uint32_t, std::uint32_t> run) {
    for (std::uint32_t o = run.first; o < run.second && count_ < kMost; o += 64) offsets_[count_++] = o;
    if (run.second - run.first > 1 && count_ < kMost) offsets_[count_++] = run.second - 1;
  }
  static constexpr std::size_t kMost = 12;
  std::uint32_t offsets_[kMost] = {};
  std::size_t count_ = 0;
};

// The records two words further on than slots[0..m) (the same bits of that
// word, the usual case of a set of whole runs), asked for ahead of their
// use, every line the fields take: the walk touches a line or two of each
// record, too sparse a stream for the processor to fetch ahead by itself.
// They are asked for a slice at a time, one slice before each column of the
// batch: asked all at once, more lines than the processor keeps in flight,
// the requests past those would wait or be dropped.
template <class T>
class BatchAhead {
 public:
  BatchAhead(Store<T>& store, const std::uint32_t* slots, std::size_t m, const FieldLines& lines)
      : lines_(lines), count_(Locate(store, slots, m, 128, records_)) {}
  // Asks for slice i of n.
  void Fetch(std::size_t i, std::size_t n) const {
    for (std::size_t b = count_ * i / n; b < count_ * (i + 1) / n; ++b) lines_.Fetch(records_[b]);
  }

 private:
  const FieldLines& lines_;
  T* records_[64];
  std::size_t count_;
};

// How many records ahead a walk over a whole store asks for the next records' lines.
constexpr std::size_t kCaptureAhead = 24;

// Before-images of some fields of a set of records: one column per field.
template <class T, class F>
struct FieldImages;
template <class T, auto... Members>
struct FieldImages<T, Fields<Members...>> {
  SlotSet Slots;
  std::tuple<Column<FieldSize<T, Members>>...> Columns;

  // One walk over the store, without a branch on whether a record is taken:
  // every record marks its bit and writes its values at the next place,
  // which only advances for the records taken. `then(record, taken)` follows
  // each record's image (the change of a record taken). Returns the number taken.
  template <class S, class Match, class Then>
  std::uint32_t Capture(S& store, Match match, Then then) {
    const std::uint32_t records = store.Count();
    ImageVector<std::uint64_t> marks = SlotSet::Marks(records);
    std::size_t n = 0;
    std::uint32_t i = 0;
    // The walk reads the flags the choice tests and the kept fields, a line
    // or two of each record: the records some way ahead are asked for, as
    // the processor does not fetch so sparse a stream by itself. (Past the
    // end of a segment the address asked for holds nothing of the store; a
    // prefetch never faults.)
    FieldLines lines;
    if (records > 0)
      lines = FieldLines::Of<T, &T::Deleted, &T::Visible, &T::Selected, Members...>(std::as_const(store)[1]);
    store.ForEach([&](auto& e) {
      lines.Fetch(reinterpret_cast<const char*>(&e) + kCaptureAhead * sizeof(T));
      const bool keep = match(e);
      marks[i >> 6] |= std::uint64_t{keep} << (i & 63);
      const std::size_t room = records - i;
      std::apply([&](auto&... column) { (column.Put(n, &(e.*Members), keep, room), ...); }, Columns);
      then(e, keep);
      n += keep;
      ++i;
    });
    std::apply([&](auto&... column) { (column.Finish(n), ...); }, Columns);
    Slots.Take(std::move(marks), static_cast<std::uint32_t>(n));
    return static_cast<std::uint32_t>(n);
  }

  // Undo and Redo: a batch of records at a time (a bitmap word), column by
  // column over the batch, so each column's form is looked at once per batch
  // and the batch's records stay in the cache from one column to the next.
  void Exchange(Store<T>& store) {
    const std::size_t count = Slots.Size();
    std::tuple<Column<FieldSize<T, Members>>...> next;
    FieldLines lines;
    if constexpr (sizeof...(Members) > 0)
      if (count > 0) lines = FieldLines::Of<T, Members...>(store.Display(1));
    Slots.ForEachBatch([&](const std::uint32_t* slots, std::size_t m, std::size_t n) {
      T* records[64];
      Locate(store, slots, m, 0, records);
      const BatchAhead<T> ahead(store, slots, m, lines);
      [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((ahead.Fetch(I, sizeof...(Members)),
          std::get<I>(Columns).Exchange(
              n, m, [&](std::size_t b) -> void* { return &(records[b]->*Members); }, std::get<I>(next), count)),
         ...);
      }
      (std::index_sequence_for<decltype(Members)...>{});
    });
    [&]<std::size_t... I>(std::index_sequence<I...>) { (std::get<I>(Columns).EndExchange(std::get<I>(next)), ...); }
    (std::index_sequence_for<decltype(Members)...>{});
    store.MarkChanged();
  }

  std::size_t Bytes() const {
    std::size_t n = Slots.Bytes();
    std::apply([&](const auto&... column) { ((n += column.Bytes()), ...); }, Columns);
    return n;
  }
};

struct PolygonGeometry {
  std::vector<double> X, Y, Z;
  std::uint32_t Count;
};
std::size_t HeapOf(const PolygonGeometry& g) { return HeapOf(g.X) + HeapOf(g.Y) + HeapOf(g.Z); }
PolygonGeometry TakeGeometry(const TCadPolygon& p) { return {p.VertexX, p.VertexY, p.VertexZ, p.VertexCount}; }
void ExchangeVertices(TCadPolygon& p, PolygonGeometry& g) {
  p.VertexX.swap(g.X);
  p.VertexY.swap(g.Y);
  p.VertexZ.swap(g.Z);
  std::swap(p.VertexCount, g.Count);
  // The canvas vertices follow at the next redraw with the view changed.
  p.CanvasPoints.resize(p.VertexCount);
}

// One coordinate of the vertices of many polygons, end to end, as the
// values' bytes (exact, -0 and all). While every value is the same (the Z of
// a flat drawing) it keeps that one value. The number of vertices is known
// only at the end of the walk: the column is sized by an estimate and grows
// by doubling past it, and Finish gives back the room left over.
class VertexColumn {
 public:
  VertexColumn() = default;
  VertexColumn(const VertexColumn&) = delete;
  VertexColumn& operator=(const VertexColumn&) = delete;
  VertexColumn(VertexColumn&& o) noexcept { *this = std::move(o); }
  VertexColumn& operator=(VertexColumn&& o) noexcept {
    if (this != &o) {
      FreeImage(data_);
      value_ = o.value_;
      data_ = std::exchange(o.data_, nullptr);
      capacity_ = std::exchange(o.capacity_, 0);
    }
    return *this;
  }
  ~VertexColumn() { FreeImage(data_); }

  // Values n..n+count-1; `estimate` is the number of values expected in all.
  void Put(std::size_t n, const double* values, std::size_t count, std::size_t estimate) {
    if (count == 0) return;  // a polygon without vertices: `values` may be null
    std::size_t i = 0;
    if (data_ == nullptr) {
      for (; i < count; ++i) {
        std::uint64_t bits;
        std::memcpy(&bits, values + i, sizeof bits);
        if (n + i == 0) value_ = bits;
        else if (bits != value_) break;
      }
      if (i == count) return;
      Diverge(n + i, estimate);
    }
    Reserve(n + count, estimate);
    std::memcpy(data_ + n + i, values + i, (count - i) * sizeof(double));
  }
  void Finish(std::size_t size) {
    if (data_ != nullptr && size < capacity_) {
      data_ = static_cast<std::uint64_t*>(ShrinkImage(data_, size * sizeof(double)));
      capacity_ = size;
    }
  }

  // Exchanges values n..n+count-1 with `values`; the values taken go to
  // `next` while this column holds one value for all.
  void Exchange(std::size_t n, double* values, std::size_t count, VertexColumn& next, std::size_t size) {
    if (data_ != nullptr) {
      std::uint64_t* kept = data_ + n;
      for (std::size_t i = 0; i < count; ++i) {
        std::uint64_t now;
        std::memcpy(&now, values + i, sizeof now);
        std::memcpy(values + i, kept + i, sizeof now);
        kept[i] = now;
      }
      return;
    }
    double now[64];
    for (std::size_t i = 0; i < count; i += 64) {
      const std::size_t m = std::min<std::size_t>(64, count - i);
      std::memcpy(now, values + i, m * sizeof(double));
      for (std::size_t k = 0; k < m; ++k) std::memcpy(values + i + k, &value_, sizeof value_);
      next.Put(n + i, now, m, size);
    }
  }
  void EndExchange(VertexColumn& next) {
    if (data_ == nullptr) *this = std::move(next);
  }

  std::size_t Bytes() const { return capacity_ * sizeof(double); }
  // The bits of the i-th value.
  std::uint64_t Value(std::size_t i) const { return data_ != nullptr ? data_[i] : value_; }

 private:
  // Values 0..n-1 were all value_; the n-th differs.
  void Diverge(std::size_t n, std::size_t estimate) {
    capacity_ = std::max(estimate, n + 1);
    data_ = static_cast<std::uint64_t*>(AllocateImage(capacity_ * sizeof(double)));
    std::fill(data_, data_ + n, value_);
  }
  void Reserve(std::size_t size, std::size_t estimate) {
    if (size <= capacity_) return;
    const std::size_t capacity = std::max({size, 2 * capacity_, estimate});
    auto* grown = static_cast<std::uint64_t*>(AllocateImage(capacity * sizeof(double)));
    std::memcpy(grown, data_, capacity_ * sizeof(double));
    FreeImage(data_);
    data_ = grown;
    capacity_ = capacity;
  }

  std::uint64_t value_ = 0;
  std::uint64_t* data_ = nullptr;
  std::size_t capacity_ = 0;
};

// What a move changes of polygons: their vertices' coordinates, the
// vertices of all polygons taken end to end in three columns. The vertex
// counts are not kept: a move does not change them, and the record has the
// same count whenever this step is undone or redone (the steps after it are
// undone first, and those before it are not redone yet).
struct PolygonPositions {
  SlotSet Slots;
  VertexColumn X, Y, Z;
  std::size_t Vertices = 0;

  template <class S, class Match, class Then>
  std::uint32_t Capture(S& store, Match match, Then then) {
    const std::uint32_t records = store.Count();
    ImageVector<std::uint64_t> marks = SlotSet::Marks(records);
    std::size_t n = 0, v = 0;
    std::uint32_t i = 0;
    store.ForEach([&](auto& e) {
      const bool keep = match(e);
      marks[i >> 6] |= std::uint64_t{keep} << (i & 63);
      if (keep) {
        const std::size_t count = e.VertexCount;
        // As many vertices per polygon to come as so far.
        const std::size_t estimate = (v + count) + (v + count) * (records - i - 1) / (n + 1);
        X.Put(v, e.VertexX.data(), count, estimate);
        Y.Put(v, e.VertexY.data(), count, estimate);
        Z.Put(v, e.VertexZ.data(), count, estimate);
        v += count;
        ++n;
      }
      then(e, keep);
      ++i;
    });
    X.Finish(v);
    Y.Finish(v);
    Z.Finish(v);
    Vertices = v;
    Slots.Take(std::move(marks), static_cast<std::uint32_t>(n));
    return static_cast<std::uint32_t>(n);
  }

  void Exchange(Store<TCadPolygon>& store) {
    VertexColumn nextX, nextY, nextZ;
    std::size_t v = 0;
    Slots.ForEachBatch([&](const std::uint32_t* slots, std::size_t m, std::size_t) {
      for (std::size_t b = 0; b < m; ++b) {
        TCadPolygon& p = store.Display(slots[b]);
        const std::size_t count = p.VertexCount;
        X.Exchange(v, p.VertexX.data(), count, nextX, Vertices);
        Y.Exchange(v, p.VertexY.data(), count, nextY, Vertices);
        Z.Exchange(v, p.VertexZ.data(), count, nextZ, Vertices);
        v += count;
      }
    });
    X.EndExchange(nextX);
    Y.EndExchange(nextY);
    Z.EndExchange(nextZ);
    store.MarkChanged();
  }

  std::size_t Bytes() const { return Slots.Bytes() + X.Bytes() + Y.Bytes() + Z.Bytes(); }
  std::uint32_t Size() const { return Slots.Size(); }
};

// ---------------------------------------------------------------- moves

std::uint64_t Bits(double v) { return std::bit_cast<std::uint64_t>(v); }
double FromBits(std::uint64_t bits) { return std::bit_cast<double>(bits); }

// What a move changes of points, lines, circles and texts: the positions
// before it, in columns as FieldImages keeps them, and the offset of each
// coordinate. While the move is taken, each coordinate it leaves is compared
// bit for bit with the coordinate before plus the offset, added as the move
// adds it; when all agree (they do unless the move is not the one the
// offset says), Undo writes the positions before into the records and Redo
// writes them plus the offset, without reading the records nor writing the
// columns. Otherwise both exchange as FieldImages does. The fields past
// the coordinates the axes name (a text's box, which the redraw after the
// move measures again) are exchanged in either case.
template <class T, class F>
struct MovedFields;
template <class T, auto... Members>
struct MovedFields<T, Fields<Members...>> : FieldImages<T, Fields<Members...>> {
  static constexpr auto& kAxes = KindFields<T>::MoveAxes;
  static constexpr std::size_t kFields = sizeof...(Members);
  // The leading fields whose doubles the axes name: the coordinates.
  static constexpr std::size_t kCoordinates = [] {
    const std::size_t doubles[] = {FieldSize<T, Members> / sizeof(double)...};
    std::size_t n = 0, k = 0;
    while (n < kFields && k + doubles[n] <= kAxes.size()) k += doubles[n++];
    return n;
  }();

  std::array<double, kAxes.size()> Offsets{};
  bool Derived = true;

  void SetOffset(double dx, double dy, double dz) {
    const double d[3] = {dx, dy, dz};
    for (std::size_t k = 0; k < kAxes.size(); ++k) Offsets[k] = d[kAxes[k]];
  }
  std::uint32_t Size() const { return this->Slots.Size(); }

  // The coordinates of `e`, and whether they are `before` plus the offset.
  static void Take(const T& e, double* values) {
    std::size_t k = 0;
    const auto take = [&]<std::size_t I, auto Member>() {
      if constexpr (I < kCoordinates) {
        std::memcpy(values + k, &(e.*Member), FieldSize<T, Member>);
        k += FieldSize<T, Member> / sizeof(double);
      }
    };
    [&]<std::size_t... I>(std::index_sequence<I...>) { (take.template operator()<I, Members>(), ...); }
    (std::index_sequence_for<decltype(Members)...>{});
  }
  bool Agrees(const T& e, const double* before) const {
    double now[kAxes.size()];
    Take(e, now);
    bool agree = true;
    for (std::size_t k = 0; k < kAxes.size(); ++k) agree &= Bits(now[k]) == Bits(before[k] + Offsets[k]);
    return agree;
  }

  // The move of a record taken (change) in the walk that takes the record's
  // positions, with the test of what it left.
  template <class S, class Match, class Change>
  std::uint32_t CaptureMove(S& store, Match match, Change&& change) {
    return this->Capture(store, match, [&](T& e, bool taken) {
      if (!taken) return;
      double before[kAxes.size()];
      Take(e, before);
      change(e);
      Derived &= Agrees(e, before);
    });
  }

  void Undo(Store<T>& store) { Walk(store, true); }
  void Redo(Store<T>& store) { Walk(store, false); }

 private:
  void Walk(Store<T>& store, bool backward) {
    if (!Derived) {
      this->Exchange(store);
      return;
    }
    const std::size_t count = this->Slots.Size();
    if (count == 0) return;
    std::tuple<Column<FieldSize<T, Members>>...> next;
    const FieldLines lines = FieldLines::Of<T, Members...>(store.Display(1));
    this->Slots.ForEachBatch([&](const std::uint32_t* slots, std::size_t m, std::size_t n) {
      T* records[64];
      Locate(store, slots, m, 0, records);
      const BatchAhead<T> ahead(store, slots, m, lines);
      [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((ahead.Fetch(I, sizeof...(Members)), Field<I, Members>(records, m, n, backward, std::get<I>(next), count)),
         ...);
      }
      (std::index_sequence_for<decltype(Members)...>{});
    });
    // Only the exchanged fields' columns take what the exchange took.
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((I < kCoordinates ? void() : std::get<I>(this->Columns).EndExchange(std::get<I>(next))), ...);
    }
    (std::index_sequence_for<decltype(Members)...>{});
    store.MarkChanged();
  }
  // The I-th field of a batch of records: a coordinate gets its value before,
  // or that plus the offset; another field is exchanged.
  template <std::size_t I, auto Member, class Next>
  void Field(T* const* records, std::size_t m, std::size_t n, bool backward, Next& next, std::size_t count) {
    auto& column = std::get<I>(this->Columns);
    if constexpr (I < kCoordinates) {
      constexpr std::size_t doubles = FieldSize<T, Member> / sizeof(double);
      constexpr std::size_t first = [] {  // the field's first double among the coordinates
        const std::size_t sizes[] = {FieldSize<T, Members>...};
        std::size_t k = 0;
        for (std::size_t i = 0; i < I; ++i) k += sizes[i] / sizeof(double);
        return k;
      }();
      const unsigned char* before = column.Value(n);
      const std::size_t stride = column.Value(1) - column.Value(0);  // 0 while the column keeps one value
      double offsets[doubles];
      for (std::size_t i = 0; i < doubles; ++i) offsets[i] = backward ? 0.0 : Offsets[first + i];
      for (std::size_t b = 0; b < m; ++b, before += stride) {
        double values[doubles];
        std::memcpy(values, before, sizeof values);
        if (!backward)
          for (std::size_t i = 0; i < doubles; ++i) values[i] += offsets[i];
        std::memcpy(&(records[b]->*Member), values, sizeof values);
      }
    } else {
      column.Exchange(
          n, m, [&](std::size_t b) -> void* { return &(records[b]->*Member); }, next, count);
    }
  }
};

// What a move changes of polygons: the vertices before it as
// PolygonPositions keeps them, the offset, and as for MovedFields whether
// every vertex the move left is the vertex before plus the offset: then
// Undo writes the vertices before and Redo those plus the offset, and
// otherwise both exchange as PolygonPositions does.
struct MovedPolygons : PolygonPositions {
  double Dx = 0, Dy = 0, Dz = 0;
  bool Derived = true;

  void SetOffset(double dx, double dy, double dz) {
    Dx = dx;
    Dy = dy;
    Dz = dz;
  }

  template <class S, class Match, class Change>
  std::uint32_t CaptureMove(S& store, Match match, Change&& change) {
    std::size_t v = 0;  // the polygon's first vertex among those taken, as Capture counts them
    return Capture(store, match, [&](TCadPolygon& p, bool taken) {
      if (!taken) return;
      change(p);
      const std::size_t count = p.VertexCount;
      for (std::size_t i = 0; i < count; ++i) {
        Derived &= Bits(p.VertexX[i]) == Bits(FromBits(X.Value(v + i)) + Dx);
        Derived &= Bits(p.VertexY[i]) == Bits(FromBits(Y.Value(v + i)) + Dy);
        Derived &= Bits(p.VertexZ[i]) == Bits(FromBits(Z.Value(v + i)) + Dz);
      }
      v += count;
    });
  }

  void Undo(Store<TCadPolygon>& store) { Walk(store, true); }
  void Redo(Store<TCadPolygon>& store) { Walk(store, false); }

 private:
  void Walk(Store<TCadPolygon>& store, bool backward) {
    if (!Derived) {
      Exchange(store);
      return;
    }
    const double dx = backward ? 0.0 : Dx, dy = backward ? 0.0 : Dy, dz = backward ? 0.0 : Dz;
    std::size_t v = 0;
    Slots.ForEachBatch([&](const std::uint32_t* slots, std::size_t m, std::size_t) {
      for (std::size_t b = 0; b < m; ++b) {
        TCadPolygon& p = store.Display(slots[b]);
        const std::size_t count = p.VertexCount;
        Write(X, dx, backward, p.VertexX.data(), v, count);
        Write(Y, dy, backward, p.VertexY.data(), v, count);
        Write(Z, dz, backward, p.VertexZ.data(), v, count);
        v += count;
      }
    });
    store.MarkChanged();
  }
  static void Write(const VertexColumn& before, double d, bool backward, double* values, std::size_t v,
                    std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      const double was = FromBits(before.Value(v + i));
      values[i] = backward ? was : was + d;
    }
  }
};

// Images of records kept as they are (whole records, a polygon's vertices),
// with their slots.
template <class T, class Image>
struct RecordImages {
  ImageVector<std::uint32_t> Slots;
  ImageVector<Image> Before;  // after Undo: the values Redo puts back

  static Image Take(const T& e) {
    if constexpr (std::is_same_v<Image, T>) return e;
    else return TakeGeometry(e);
  }

  template <class S, class Match, class Then>
  std::uint32_t Capture(S& store, Match match, Then then) {
    // Counted first: the images are allocated once, at their size.
    std::size_t n = 0;
    std::as_const(store).ForEach([&](const T& e) { n += match(e) ? 1 : 0; });
    Slots.reserve(n);
    Before.reserve(n);
    std::uint32_t slot = 0;
    store.ForEach([&](auto& e) {
      ++slot;
      if (!match(e)) return;
      Slots.push_back(slot);
      Before.push_back(Take(e));
      then(e, true);
    });
    return static_cast<std::uint32_t>(n);
  }
  void Exchange(Store<T>& store) {
    for (std::size_t i = 0; i < Slots.size(); ++i) {
      if constexpr (std::is_same_v<Image, T>) std::swap(store[Slots[i]], Before[i]);
      else ExchangeVertices(store[Slots[i]], Before[i]);
    }
  }
  std::size_t Bytes() const { return DeepBytes(Slots) + DeepBytes(Before); }
  std::uint32_t Size() const { return static_cast<std::uint32_t>(Slots.size()); }
};

// ---------------------------------------------------------------- one kind's changes

template <class T, class F>
struct FieldPart : FieldImages<T, F> {
  std::uint32_t Size() const { return this->Slots.Size(); }
};

constexpr std::size_t kAspects = 10;
// The part of a move (History::Move) follows those of the aspects.
constexpr std::size_t kMoved = kAspects;

template <class T>
struct KindChanges {
  static constexpr bool kPolygon = std::is_same_v<T, TCadPolygon>;
  using Fs = KindFields<T>;
  // One alternative per aspect, in the order of Aspect.
  using Part =
      std::variant<std::conditional_t<kPolygon, RecordImages<T, PolygonGeometry>, FieldPart<T, typename Fs::Geometry>>,
                   FieldPart<T, decltype(FlagFields<T>())>, FieldPart<T, typename Fs::Attributes>, RecordImages<T, T>,
                   std::conditional_t<kPolygon, PolygonPositions, FieldPart<T, typename Fs::Position>>,
                   FieldPart<T, decltype(ThicknessField<T>())>, FieldPart<T, decltype(StyleField<T>())>,
                   FieldPart<T, decltype(PenColorField<T>())>, FieldPart<T, decltype(FillingField<T>())>,
                   FieldPart<T, decltype(FillColorField<T>())>,
                   std::conditional_t<kPolygon, MovedPolygons, MovedFields<T, typename Fs::Position>>>;
  static_assert(std::variant_size_v<Part> == kMoved + 1);

  std::uint32_t CountBefore = 0;
  // What the step appended, while it is undone.
  std::vector<T> Appended;
  // The images, one part per Record call in the order taken. Undo walks them
  // newest first, Redo oldest first, so images of the same record that
  // overlap (a whole text and its flags) give back the right values.
  std::vector<Part> Parts;

  std::size_t Bytes() const {
    std::size_t n = DeepBytes(Appended) + Parts.capacity() * sizeof(Part);
    for (const Part& p : Parts) n += std::visit([](const auto& part) { return part.Bytes(); }, p);
    return n;
  }
  // The records recorded in place: the most any aspect holds.
  std::uint32_t Recorded() const {
    std::array<std::uint32_t, kMoved + 1> n{};
    for (const Part& p : Parts) n[p.index()] += std::visit([](const auto& part) { return part.Size(); }, p);
    return *std::max_element(n.begin(), n.end());
  }
  // Positions or sizes change, or records come and go.
  bool ChangesShape() const {
    if (!Appended.empty()) return true;
    for (const Part& p : Parts) {
      const auto a = static_cast<Aspect>(p.index());
      if ((a == Aspect::Geometry || a == Aspect::Position || a == Aspect::Whole || p.index() == kMoved) &&
          std::visit([](const auto& part) { return part.Size(); }, p) > 0)
        return true;
    }
    return false;
  }

  template <std::size_t I>
  auto& Add() {
    return Parts.emplace_back(std::in_place_index<I>).template emplace<I>();
  }
  RecordImages<T, T>& AddWhole() { return Add<static_cast<std::size_t>(Aspect::Whole)>(); }

  template <class S, class Match, class Then>
  std::uint32_t Capture(S& store, Aspect aspect, Match match, Then then) {
    std::uint32_t n = 0;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((static_cast<std::size_t>(aspect) == I ? (n = Add<I>().Capture(store, match, then), 0) : 0), ...);
    }
    (std::make_index_sequence<kAspects>{});
    return n;
  }

  // f(match) with the test of a record that `among` chooses: one walk per
  // choice, so the test is the same for every record of the walk.
  template <class F>
  static std::uint32_t Choosing(const Drawing& d, Among among, std::int32_t layerId, F&& f) {
    switch (among) {
      case Among::Selected:
        return f([](const T& e) { return (e.Deleted != 1) & (e.Visible == 1) & (e.Selected == 1) & IsActive(e); });
      case Among::LastDeleteGeneration: {
        const std::int32_t generation = d.LastDeleteGeneration;
        return f([generation](const T& e) { return IsDeleted(e) && e.DeleteGeneration == generation; });
      }
      case Among::OnLayer: return f([layerId](const T& e) { return e.LayerId == layerId; });
      case Among::All: return f([](const T&) { return true; });
    }
    return 0;
  }

  void Record(const Store<T>& store, const Drawing& d, Aspect aspect, Among among, std::int32_t layerId) {
    Choosing(d, among, layerId, [&](auto match) { return Capture(store, aspect, match, [](const T&, bool) {}); });
  }
  std::uint32_t RecordAndChange(Store<T>& store, const Drawing& d, Aspect aspect, Among among, std::int32_t layerId,
                                const RecordChange& change) {
    return Choosing(d, among, layerId, [&](auto match) {
      return Capture(store, aspect, match, [&](T& e, bool taken) {
        if (taken) change(e);
      });
    });
  }
  std::uint32_t MoveAndRecord(Store<T>& store, const Drawing& d, Among among, std::int32_t layerId, double dx,
                              double dy, double dz, const RecordChange& change) {
    auto& part = Add<kMoved>();
    part.SetOffset(dx, dy, dz);
    return Choosing(d, among, layerId,
                    [&](auto match) { return part.CaptureMove(store, match, [&](T& e) { change(e); }); });
  }
  static std::uint32_t ChangeOnly(Store<T>& store, const Drawing& d, Among among, std::int32_t layerId,
                                  const RecordChange& change) {
    return Choosing(d, among, layerId, [&](auto match) {
      std::uint32_t n = 0;
      store.ForEach([&](T& e) {
        if (!match(e)) return;
        change(e);
        ++n;
      });
      return n;
    });
  }

  void Swap(Store<T>& store, bool backward) {
    auto exchange = [&](Part& p) {
      std::visit(
          [&](auto& part) {
            if constexpr (requires { part.Redo(store); }) {
              if (backward) part.Undo(store);
              else part.Redo(store);
            } else {
              part.Exchange(store);
            }
          },
          p);
    };
    if (backward)
      for (auto it = Parts.rbegin(); it != Parts.rend(); ++it) exchange(*it);
    else
      for (Part& p : Parts) exchange(p);
  }

  void Undo(Store<T>& store) {
    // Reserved at once: a script's or an import's 100,000 records are moved out once, not again at each growth.
    if (store.Count() > CountBefore) Appended.reserve(store.Count() - CountBefore);
    for (std::uint32_t s = CountBefore + 1; s <= store.Count(); ++s) Appended.push_back(std::move(store[s]));
    store.TruncateTo(CountBefore);
    Swap(store, true);
  }
  void Redo(Store<T>& store) {
    Swap(store, false);
    for (T& record : Appended) store.Append(std::move(record));
    std::vector<T>().swap(Appended);
  }
};

template <class T>
std::vector<T> ToVector(const Store<T>& store) {
  std::vector<T> v;
  v.reserve(store.Count());
  store.ForEach([&](const T& e) { v.push_back(e); });
  return v;
}

template <class T>
void ExchangeStore(Store<T>& store, std::vector<T>& image) {
  std::vector<T> now = ToVector(store);
  store.Clear();
  for (T& e : image) store.Append(std::move(e));
  image = std::move(now);
}

// The project record without the view: taking back an edit does not move the view.
void ExchangeProject(TCadPlan& plan, TCadPlan& image) {
  std::swap(plan.Version, image.Version);
  std::swap(plan.ProjectName, image.ProjectName);
  std::swap(plan.ProjectDate, image.ProjectDate);
  std::swap(plan.ProjectComment, image.ProjectComment);
  std::swap(plan.Altitude, image.Altitude);
  std::swap(plan.CoordinateUnit, image.CoordinateUnit);
  std::swap(plan.DistanceUnit, image.DistanceUnit);
  std::swap(plan.AngleUnit, image.AngleUnit);
  std::swap(plan.AreaUnit, image.AreaUnit);
  std::swap(plan.VolumeUnit, image.VolumeUnit);
  std::swap(plan.CoordinatePrecision, image.CoordinatePrecision);
  std::swap(plan.AnglePrecision, image.AnglePrecision);
  std::swap(plan.CoordinateSystemWkt, image.CoordinateSystemWkt);
}

}  // namespace

// ---------------------------------------------------------------- a step

struct History::Step {
  std::string Name;
  std::tuple<KindChanges<TCadPoint>, KindChanges<TCadLine>, KindChanges<TCadPolygon>, KindChanges<TCadCircle>,
             KindChanges<TCadText>>
      Kinds;
  std::int32_t LastDeleteGeneration = 0;
  bool HasLayers = false;
  std::vector<TCadLayer> Layers;
  std::vector<TCadBookmark> Bookmarks;
  std::uint32_t CurrentLayer = 0;
  std::optional<TCadPlan> Plan;
  std::size_t Bytes = 0;

  template <class F>
  void ForEachKind(Drawing& d, F&& f) {
    f(std::get<0>(Kinds), d.CadPoints);
    f(std::get<1>(Kinds), d.CadLines);
    f(std::get<2>(Kinds), d.CadPolygons);
    f(std::get<3>(Kinds), d.CadCircles);
    f(std::get<4>(Kinds), d.CadTexts);
  }
  template <class F>
  void ForEachKind(const Drawing& d, F&& f) {
    f(std::get<0>(Kinds), d.CadPoints);
    f(std::get<1>(Kinds), d.CadLines);
    f(std::get<2>(Kinds), d.CadPolygons);
    f(std::get<3>(Kinds), d.CadCircles);
    f(std::get<4>(Kinds), d.CadTexts);
  }

  // Records appended again by Redo may have missed a change of the view while they were out.
  bool ChangesShape() const {
    bool shape = Plan.has_value();
    std::apply([&](const auto&... kind) { ((shape = shape || kind.ChangesShape()), ...); }, Kinds);
    return shape;
  }

  std::size_t Measure() const {
    std::size_t n = sizeof(Step) + Name.capacity() + DeepBytes(Layers) + DeepBytes(Bookmarks);
    std::apply([&](const auto&... kind) { ((n += kind.Bytes()), ...); }, Kinds);
    return n;
  }

  // Undo and Redo are the same exchange in opposite orders.
  void Exchange(Drawing& d, bool backward) {
    std::swap(d.LastDeleteGeneration, LastDeleteGeneration);
    if (HasLayers) {
      ExchangeStore(d.CadLayers, Layers);
      ExchangeStore(d.CadBookmarks, Bookmarks);
      std::swap(d.CurrentLayer, CurrentLayer);
    }
    if (Plan) ExchangeProject(d.CadPlan, *Plan);
    ForEachKind(d, [backward](auto& kind, auto& store) {
      if (backward) kind.Undo(store);
      else kind.Redo(store);
    });
  }
};

History::History() = default;
History::~History() = default;

bool History::Begin(const Drawing& d, std::string name) {
  if (!enabled_ || open_) return false;
  open_ = std::make_unique<Step>();
  open_->Name = std::move(name);
  open_->LastDeleteGeneration = d.LastDeleteGeneration;
  open_->ForEachKind(d, [](auto& kind, const auto& store) { kind.CountBefore = store.Count(); });
  return true;
}

void History::Record(const Drawing& d, Aspect aspect, Among among, std::int32_t layerId, unsigned kinds) {
  if (!open_) return;
  unsigned bit = 1;
  open_->ForEachKind(d, [&](auto& kind, const auto& store) {
    if (kinds & bit) kind.Record(store, d, aspect, among, layerId);
    bit <<= 1;
  });
}

std::uint32_t History::Change(Drawing& d, Aspect aspect, Among among, std::int32_t layerId, unsigned kinds,
                              const RecordChange& change, bool record) {
  Step scratch;
  Step& step = record && open_ ? *open_ : scratch;
  const bool recording = &step != &scratch;
  std::uint32_t n = 0;
  unsigned bit = 1;
  step.ForEachKind(d, [&](auto& kind, auto& store) {
    if (kinds & bit)
      n += recording ? kind.RecordAndChange(store, d, aspect, among, layerId, change)
                     : kind.ChangeOnly(store, d, among, layerId, change);
    bit <<= 1;
  });
  return n;
}

std::uint32_t History::Move(Drawing& d, Among among, unsigned kinds, double dx, double dy, double dz, bool record) {
  auto move = [dx, dy, dz](auto& e) { MoveEntity(e, dx, dy, dz); };
  const RecordChange change(move);
  if (!record || !open_) return Change(d, Aspect::Position, among, 0, kinds, change, false);
  std::uint32_t n = 0;
  unsigned bit = 1;
  open_->ForEachKind(d, [&](auto& kind, auto& store) {
    if (kinds & bit) n += kind.MoveAndRecord(store, d, among, 0, dx, dy, dz, change);
    bit <<= 1;
  });
  return n;
}

bool History::HasChanges(const Drawing& d) const {
  return open_ && (open_->HasLayers || open_->Plan || Recorded() > 0 || Appended(d) > 0);
}

void History::RecordText(const Drawing& d, std::uint32_t slot) {
  if (!open_ || !d.CadTexts.Exists(slot)) return;
  auto& part = std::get<4>(open_->Kinds).AddWhole();
  part.Slots.push_back(slot);
  part.Before.push_back(d.CadTexts[slot]);
}

void History::RecordLayers(const Drawing& d) {
  if (!open_ || open_->HasLayers) return;
  open_->HasLayers = true;
  open_->Layers = ToVector(d.CadLayers);
  open_->Bookmarks = ToVector(d.CadBookmarks);
  open_->CurrentLayer = d.CurrentLayer;
}

void History::RecordPlan(const Drawing& d) {
  if (open_ && !open_->Plan) open_->Plan = d.CadPlan;
}

std::uint32_t History::Recorded() const {
  if (!open_) return 0;
  std::uint32_t n = 0;
  std::apply([&](const auto&... kind) { ((n += kind.Recorded()), ...); }, open_->Kinds);
  return n;
}

std::uint32_t History::Appended(const Drawing& d) const {
  if (!open_) return 0;
  std::uint32_t n = 0;
  open_->ForEachKind(d, [&](auto& kind, const auto& store) {
    if (store.Count() > kind.CountBefore) n += store.Count() - kind.CountBefore;
  });
  return n;
}

void History::Rename(std::string name) {
  if (open_) open_->Name = std::move(name);
}

void History::Close(const Drawing&, bool keep) {
  if (!open_) return;
  std::unique_ptr<Step> step = std::move(open_);
  if (!keep) return;
  const std::int64_t position = dropped_ + static_cast<std::int64_t>(undo_.size());
  for (const auto& s : redo_) bytes_ -= s->Bytes;
  redo_.clear();
  // The saved state was among the steps just dropped: it cannot come back.
  if (saved_ && *saved_ > position) saved_.reset();
  step->Bytes = step->Measure();
  bytes_ += step->Bytes;
  undo_.push_back(std::move(step));
  Trim();
}

bool History::UndoChangesShape() const { return !undo_.empty() && undo_.back()->ChangesShape(); }
bool History::RedoChangesShape() const { return !redo_.empty() && redo_.back()->ChangesShape(); }

std::string History::UndoName() const { return undo_.empty() ? std::string() : undo_.back()->Name; }
std::string History::RedoName() const { return redo_.empty() ? std::string() : redo_.back()->Name; }

bool History::Undo(Drawing& d) {
  if (undo_.empty() || open_) return false;
  std::unique_ptr<Step> step = std::move(undo_.back());
  undo_.pop_back();
  bytes_ -= step->Bytes;
  step->Exchange(d, true);
  step->Bytes = step->Measure();
  bytes_ += step->Bytes;
  redo_.push_back(std::move(step));
  Trim();
  return true;
}

bool History::Redo(Drawing& d) {
  if (redo_.empty() || open_) return false;
  std::unique_ptr<Step> step = std::move(redo_.back());
  redo_.pop_back();
  bytes_ -= step->Bytes;
  step->Exchange(d, false);
  step->Bytes = step->Measure();
  bytes_ += step->Bytes;
  undo_.push_back(std::move(step));
  Trim();
  return true;
}

void History::Trim() {
  while (bytes_ > limit_ && !undo_.empty()) {
    bytes_ -= undo_.front()->Bytes;
    undo_.pop_front();
    ++dropped_;
    if (saved_ && *saved_ < dropped_) saved_.reset();
  }
  // Still too much: the undone steps farthest from now go too.
  while (bytes_ > limit_ && !redo_.empty()) {
    bytes_ -= redo_.front()->Bytes;
    redo_.erase(redo_.begin());
    const std::int64_t last = dropped_ + static_cast<std::int64_t>(undo_.size() + redo_.size());
    if (saved_ && *saved_ > last) saved_.reset();
  }
}

void History::Clear() {
  open_.reset();
  undo_.clear();
  redo_.clear();
  bytes_ = 0;
  dropped_ = 0;
  saved_ = 0;
}

void History::MarkSaved() { saved_ = dropped_ + static_cast<std::int64_t>(undo_.size()); }
void History::MarkUnsaved() { saved_.reset(); }
bool History::AtSaved() const { return saved_ && *saved_ == dropped_ + static_cast<std::int64_t>(undo_.size()); }

void History::SetLimit(std::size_t bytes) {
  limit_ = bytes;
  Trim();
}

}  // namespace tavorin
