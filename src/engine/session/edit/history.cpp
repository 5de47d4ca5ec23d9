#include "engine/session/edit/history.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <new>
#include <concepts>
#include <iterator>
#include <tuple>
#include <type_traits>
#include <utility>

namespace tavorin {

namespace {

// ---------------------------------------------------------------- images

// The flags every kind has, and UseZ where it has one.
struct FlagsImage {
  std::int32_t DeleteGeneration = 0;
  std::uint8_t Deleted = 0, Visible = 0, Selected = 0, Printable = 0, UseZ = 0;
};

template <class T>
FlagsImage TakeFlags(const T& e) {
  FlagsImage f;
  f.DeleteGeneration = e.DeleteGeneration;
  f.Deleted = e.Deleted;
  f.Visible = e.Visible;
  f.Selected = e.Selected;
  f.Printable = e.Printable;
  if constexpr (requires { e.UseZ; }) f.UseZ = e.UseZ;
  return f;
}

template <class T>
void Exchange(T& e, FlagsImage& f) {
  std::swap(e.DeleteGeneration, f.DeleteGeneration);
  std::swap(e.Deleted, f.Deleted);
  std::swap(e.Visible, f.Visible);
  std::swap(e.Selected, f.Selected);
  std::swap(e.Printable, f.Printable);
  if constexpr (requires { e.UseZ; }) std::swap(e.UseZ, f.UseZ);
}

struct PointGeometry {
  double X, Y, Z, Size;
};
struct LineGeometry {
  double X1, Y1, Z1, X2, Y2, Z2;
};
struct PolygonGeometry {
  std::vector<double> X, Y, Z;
  std::uint32_t Count;
};
struct CircleGeometry {
  double X, Y, Z, Radius;
};

struct PointAttributes {
  double Thickness, Size;
  std::int32_t LayerId, Symbol;
  Color PenColor;
  std::uint8_t Nature, Style, UseZ;
};
struct LineAttributes {
  double Thickness;
  std::int32_t LayerId;
  Color PenColor;
  std::uint8_t Style, UseZ;
};
// Polygons and circles: outline and fill.
struct AreaAttributes {
  double Thickness;
  std::int32_t LayerId;
  Color PenColor, FillColor;
  std::uint8_t Style, Filling, UseZ;
};

PointGeometry TakeGeometry(const TCadPoint& p) { return {p.X, p.Y, p.Z, p.Size}; }
LineGeometry TakeGeometry(const TCadLine& l) { return {l.X1, l.Y1, l.Z1, l.X2, l.Y2, l.Z2}; }
PolygonGeometry TakeGeometry(const TCadPolygon& p) { return {p.VertexX, p.VertexY, p.VertexZ, p.VertexCount}; }
CircleGeometry TakeGeometry(const TCadCircle& c) { return {c.X, c.Y, c.Z, c.Radius}; }
// A text's position, angle and size go with its box in drawing units, which
// hit tests read before the next measurement; the canvas boxes follow the redraw.
struct TextGeometry {
  double X, Y, Z, Angle, Size;
  double Corners[10];
};
TextGeometry TakeGeometry(const TCadText& t) {
  TextGeometry g{t.X, t.Y, t.Z, t.Angle, t.Size, {}};
  std::copy(std::begin(t.Corners), std::end(t.Corners), std::begin(g.Corners));
  return g;
}
void Exchange(TCadText& t, TextGeometry& g) {
  std::swap(t.X, g.X);
  std::swap(t.Y, g.Y);
  std::swap(t.Z, g.Z);
  std::swap(t.Angle, g.Angle);
  std::swap(t.Size, g.Size);
  std::swap_ranges(std::begin(t.Corners), std::end(t.Corners), std::begin(g.Corners));
}

void Exchange(TCadPoint& p, PointGeometry& g) {
  std::swap(p.X, g.X);
  std::swap(p.Y, g.Y);
  std::swap(p.Z, g.Z);
  std::swap(p.Size, g.Size);
}
void Exchange(TCadLine& l, LineGeometry& g) {
  std::swap(l.X1, g.X1);
  std::swap(l.Y1, g.Y1);
  std::swap(l.Z1, g.Z1);
  std::swap(l.X2, g.X2);
  std::swap(l.Y2, g.Y2);
  std::swap(l.Z2, g.Z2);
}
void Exchange(TCadPolygon& p, PolygonGeometry& g) {
  p.VertexX.swap(g.X);
  p.VertexY.swap(g.Y);
  p.VertexZ.swap(g.Z);
  std::swap(p.VertexCount, g.Count);
  // The canvas vertices follow at the next redraw with the view changed.
  p.CanvasPoints.resize(p.VertexCount);
}
void Exchange(TCadCircle& c, CircleGeometry& g) {
  std::swap(c.X, g.X);
  std::swap(c.Y, g.Y);
  std::swap(c.Z, g.Z);
  std::swap(c.Radius, g.Radius);
}

PointAttributes TakeAttributes(const TCadPoint& p) {
  return {p.Thickness, p.Size, p.LayerId, p.Symbol, p.PenColor, p.Nature, p.Style, p.UseZ};
}
LineAttributes TakeAttributes(const TCadLine& l) { return {l.Thickness, l.LayerId, l.PenColor, l.Style, l.UseZ}; }
template <class T>
  requires std::same_as<T, TCadPolygon> || std::same_as<T, TCadCircle>
AreaAttributes TakeAttributes(const T& e) {
  return {e.Thickness, e.LayerId, e.PenColor, e.FillColor, e.Style, e.Filling, e.UseZ};
}
// What the panel and the tool bar change on a text; the Text menu's tools keep whole texts.
struct TextAttributes {
  std::int32_t LayerId;
  Color PenColor, FillColor;
  std::uint8_t Filling;
};
TextAttributes TakeAttributes(const TCadText& t) { return {t.LayerId, t.PenColor, t.FillColor, t.Filling}; }
void Exchange(TCadText& t, TextAttributes& a) {
  std::swap(t.LayerId, a.LayerId);
  std::swap(t.PenColor, a.PenColor);
  std::swap(t.FillColor, a.FillColor);
  std::swap(t.Filling, a.Filling);
}

void Exchange(TCadPoint& p, PointAttributes& a) {
  std::swap(p.Thickness, a.Thickness);
  std::swap(p.Size, a.Size);
  std::swap(p.LayerId, a.LayerId);
  std::swap(p.Symbol, a.Symbol);
  std::swap(p.PenColor, a.PenColor);
  std::swap(p.Nature, a.Nature);
  std::swap(p.Style, a.Style);
  std::swap(p.UseZ, a.UseZ);
}
void Exchange(TCadLine& l, LineAttributes& a) {
  std::swap(l.Thickness, a.Thickness);
  std::swap(l.LayerId, a.LayerId);
  std::swap(l.PenColor, a.PenColor);
  std::swap(l.Style, a.Style);
  std::swap(l.UseZ, a.UseZ);
}
template <class T>
  requires std::same_as<T, TCadPolygon> || std::same_as<T, TCadCircle>
void Exchange(T& e, AreaAttributes& a) {
  std::swap(e.Thickness, a.Thickness);
  std::swap(e.LayerId, a.LayerId);
  std::swap(e.PenColor, a.PenColor);
  std::swap(e.FillColor, a.FillColor);
  std::swap(e.Style, a.Style);
  std::swap(e.Filling, a.Filling);
  std::swap(e.UseZ, a.UseZ);
}

// A whole record (and a text's geometry, which is the whole record).
template <class T>
void Exchange(T& e, T& image) {
  std::swap(e, image);
}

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
std::size_t HeapOf(const PolygonGeometry& g) { return HeapOf(g.X) + HeapOf(g.Y) + HeapOf(g.Z); }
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

// ---------------------------------------------------------------- one kind's changes

// The images of a large edit take tens of megabytes at once: like the stores,
// they ask for huge pages, which saves most of the page faults of touching
// fresh memory (the larger part of what recording a million entities costs).
template <class T>
struct ImageAllocator {
  using value_type = T;
  static constexpr std::size_t kHugePage = std::size_t{2} << 20;
  ImageAllocator() = default;
  template <class U>
  ImageAllocator(const ImageAllocator<U>&) noexcept {}
  static bool Huge(std::size_t bytes) { return bytes >= 2 * kHugePage; }
  static std::size_t Rounded(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }
  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (!Huge(bytes)) return static_cast<T*>(::operator new(bytes));
    void* p = std::aligned_alloc(kHugePage, Rounded(bytes));
    if (p == nullptr) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    ::madvise(p, Rounded(bytes), MADV_HUGEPAGE);  // a hint: without huge pages the memory works the same
#endif
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    if (!Huge(n * sizeof(T))) ::operator delete(static_cast<void*>(p));
    else std::free(p);
  }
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

template <class Image>
struct Images {
  ImageVector<std::uint32_t> Slots;
  ImageVector<Image> Before;  // after Undo: the values Redo puts back
  std::size_t Bytes() const { return DeepBytes(Slots) + DeepBytes(Before); }
  std::uint32_t Size() const { return static_cast<std::uint32_t>(Slots.size()); }
};

template <class T>
struct KindChanges {
  using Geometry = decltype(TakeGeometry(std::declval<const T&>()));
  using Attributes = decltype(TakeAttributes(std::declval<const T&>()));
  std::uint32_t CountBefore = 0;
  // What the step appended, while it is undone.
  std::vector<T> Appended;
  Images<Geometry> Geometries;
  Images<FlagsImage> Flags;
  Images<Attributes> Attribute;
  Images<T> Whole;

  std::size_t Bytes() const {
    return DeepBytes(Appended) + Geometries.Bytes() + Flags.Bytes() + Attribute.Bytes() + Whole.Bytes();
  }
  std::uint32_t Recorded() const {
    return std::max({Geometries.Size(), Flags.Size(), Attribute.Size(), Whole.Size()});
  }

  template <class Image, class Take>
  static void Add(Images<Image>& images, const Store<T>& store, const Drawing& d, Among among,
                  std::int32_t layerId, Take take) {
    auto matches = [&](const T& e) {
      switch (among) {
        case Among::Selected: return CountsAsSelected(e);
        case Among::LastDeleteGeneration: return e.Deleted == 1 && e.DeleteGeneration == d.LastDeleteGeneration;
        case Among::OnLayer: return e.LayerId == layerId;
        case Among::All: return true;
      }
      return false;
    };
    // Counted first: the images are allocated once, at their size.
    std::size_t n = 0;
    store.ForEach([&](const T& e) { n += matches(e) ? 1 : 0; });
    if (n == 0) return;
    images.Slots.reserve(images.Slots.size() + n);
    images.Before.reserve(images.Before.size() + n);
    std::uint32_t slot = 0;
    store.ForEach([&](const T& e) {
      ++slot;
      if (!matches(e)) return;
      images.Slots.push_back(slot);
      images.Before.push_back(take(e));
    });
  }

  void Record(const Store<T>& store, const Drawing& d, Aspect aspect, Among among, std::int32_t layerId) {
    switch (aspect) {
      case Aspect::Geometry:
        Add(Geometries, store, d, among, layerId, [](const T& e) { return TakeGeometry(e); });
        break;
      case Aspect::Flags: Add(Flags, store, d, among, layerId, [](const T& e) { return TakeFlags(e); }); break;
      case Aspect::Attributes:
        Add(Attribute, store, d, among, layerId, [](const T& e) { return TakeAttributes(e); });
        break;
      case Aspect::Whole: Add(Whole, store, d, among, layerId, [](const T& e) { return e; }); break;
    }
  }

  // Undo walks the images newest first, Redo oldest first, so images of the
  // same record that overlap (a whole text and its flags) give back the right values.
  template <class Image>
  static void Swap(Images<Image>& images, Store<T>& store, bool backward) {
    const std::size_t n = images.Slots.size();
    for (std::size_t k = 0; k < n; ++k) {
      const std::size_t i = backward ? n - 1 - k : k;
      Exchange(store[images.Slots[i]], images.Before[i]);
    }
  }

  void Undo(Store<T>& store) {
    for (std::uint32_t s = CountBefore + 1; s <= store.Count(); ++s) Appended.push_back(std::move(store[s]));
    store.TruncateTo(CountBefore);
    Swap(Whole, store, true);
    Swap(Attribute, store, true);
    Swap(Flags, store, true);
    Swap(Geometries, store, true);
  }
  void Redo(Store<T>& store) {
    Swap(Geometries, store, false);
    Swap(Flags, store, false);
    Swap(Attribute, store, false);
    Swap(Whole, store, false);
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
    std::apply([&](const auto&... kind) { ((shape = shape || kind.Geometries.Size() > 0 || kind.Whole.Size() > 0 ||
                                                   !kind.Appended.empty()),
                                                  ...);
               },
               Kinds);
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

bool History::HasChanges(const Drawing& d) const {
  return open_ && (open_->HasLayers || open_->Plan || Recorded() > 0 || Appended(d) > 0);
}

void History::RecordText(const Drawing& d, std::uint32_t slot) {
  if (!open_ || !d.CadTexts.Exists(slot)) return;
  auto& texts = std::get<4>(open_->Kinds);
  texts.Whole.Slots.push_back(slot);
  texts.Whole.Before.push_back(d.CadTexts[slot]);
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
