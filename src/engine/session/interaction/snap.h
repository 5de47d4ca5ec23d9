#pragma once
// Snap: moves the mouse point onto a characteristic point of the drawing near
// the cursor (a point entity, a line end or vertex, a midpoint, an
// intersection, a circle centre), and the geometric tests that snap and the
// hover test share.
//
// "Near" is a square window of half-side SnapTolerance pixels around the
// mouse pixel, bounds included. The cached canvas points of the entities are
// compared for points, ends, midpoints and centres; segments and circles are
// mapped with the current view. Within a kind the first candidate in store
// order wins; the kinds run in a fixed order and each starts from where the
// previous one left the mouse, so the last kind that hits decides.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/model/canvas_mapping.h"
#include "engine/model/drawing.h"
#include "engine/session/interaction/spatial_index.h"
#include "engine/view/canvas.h"

namespace tavorin {

struct MouseState;
struct Settings;

// What the pointer searches work on: the drawing, the mouse (read and
// moved), the view, the tolerance, the reference point and, when available,
// the index that narrows the scans.
// What grip searches learnt about the selection of each kind: whether any
// record counted as selected when the kind's store was at a given
// SelectionVersion(). The session keeps it across mouse moves, so on a crowded
// view the grip search of a kind with nothing selected reads no record.
struct SelectionWatch {
  std::array<bool, kIndexKinds> Known{};
  std::array<std::uint64_t, kIndexKinds> At{};
  std::array<bool, kIndexKinds> Any{};
};

struct PointerContext {
  PointerContext(Drawing& d, MouseState& m, const CanvasMapping& map, double t, const TCadPoint* reference,
                 const SpatialIndex* grid)
      : drawing(d), mouse(m), mapping(map), tolerance(t), referencePoint(reference), index(grid) {}

  Drawing& drawing;
  MouseState& mouse;
  CanvasMapping mapping;
  double tolerance = 10;
  const TCadPoint* referencePoint = nullptr;
  const SpatialIndex* index = nullptr;
  SelectionWatch* selection = nullptr;  // optional

  bool Near(double px, double py) const;
  // The index when it covers the tolerance square around the mouse pixel,
  // otherwise null; the pixel goes to x and y.
  const SpatialIndex* Covering(std::int32_t& x, std::int32_t& y) const;
};

// Runs `f(slot)` over the candidates of `store`'s kind (every slot without an
// index) until it returns true; true when it did. The index is walked cell by
// cell in store order, so a search that stops early (the hover test, a snap)
// reads only what it passed. The candidates come a batch at a time and the
// records of a batch are fetched before they are tested: on a crowded canvas
// they lie scattered over a large store, and a search that reads each of them
// (the grips of a selection, found by reading every candidate's flags) would
// otherwise wait on memory at each one.
template <class T, class F>
bool ForEachCandidate(const PointerContext& c, IndexKind kind, const Store<T>& store, F&& f) {
  const std::uint32_t count = store.Count();
  std::int32_t x = 0, y = 0;
  if (const SpatialIndex* index = c.Covering(x, y)) {
    constexpr std::size_t kBatch = 16;
    std::uint32_t batch[kBatch];
    std::size_t n = 0;
    const auto run = [&] {
      for (std::size_t k = 0; k < n; ++k) {
        if (batch[k] < 1 || batch[k] > count) continue;
        // The start of the record and its flags, which lie a cache line or
        // two further on: the flags decide most candidates.
        const T& ahead = store[batch[k]];
        __builtin_prefetch(&ahead);
        __builtin_prefetch(&ahead.Selected);
      }
      for (std::size_t k = 0; k < n; ++k)
        if (batch[k] >= 1 && batch[k] <= count && f(batch[k])) return true;
      n = 0;
      return false;
    };
    if (index->Walk(kind, x, y, c.tolerance, [&](std::uint32_t s) {
          batch[n++] = s;
          return n == kBatch && run();
        }))
      return true;
    return run();
  }
  for (std::uint32_t s = 1; s <= count; ++s)
    if (f(s)) return true;
  return false;
}

// Eligible: not deleted and visible (and, for lines and polygons, complete).
template <class T>
bool Eligible(const T& e) {
  return IsActive(e) && !IsDeleted(e) && IsVisible(e);
}

// ---- Geometry ---------------------------------------------------------------------
// The point of the segment closest to the mouse drawing point has a near pixel.
bool NearSegment(const PointerContext& c, double x1, double y1, double x2, double y2);
// The infinite line through the two points meets the circle at a point whose
// pixel is near; the first such root becomes MouseWorldX/Y.
bool LineCircleIntersection(PointerContext& c, double x1, double y1, double x2, double y2, double cx, double cy,
                            double r);
// The 45-degree line through the mouse drawing point meets the circle near the
// cursor (and, like every accepted root, moves MouseWorldX/Y onto it).
bool NearCircle(PointerContext& c, const TCadCircle& circle);
// Two circles meet at a point with a near pixel (which becomes MouseWorldX/Y).
bool CircleCircleIntersection(PointerContext& c, const TCadCircle& a, const TCadCircle& b);
// The segment test of the intersection snap (touching counts); on success the
// crossing point (P3 for overlapping collinear segments) is written to x, y.
bool SegmentIntersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                         double& x, double& y);

// ---- The five kinds ---------------------------------------------------------------------
bool SnapToPoint(PointerContext& c);
bool SnapToEndpoint(PointerContext& c);
bool SnapToMidpoint(PointerContext& c);
// Only MouseWorldX and MouseWorldY move; the pixel and Z keep their values.
bool SnapToIntersection(PointerContext& c);
bool SnapToCenter(PointerContext& c);

// What a snap held on: the kind that moved the mouse point last decides.
enum class SnapKind : std::uint8_t { None, Point, Endpoint, Midpoint, Intersection, Center };

// The kinds switched on in `settings`, in their order; the kind that decided,
// None when no kind hit.
SnapKind RunSnapKind(PointerContext& c, const Settings& settings);
// The same, true when any kind hit.
bool RunSnap(PointerContext& c, const Settings& settings);

// The mark of a snap of `kind` centred on pixel (x, y), reaching `size`
// pixels from the centre, drawn in `color`: a square for a point or a line
// end, a triangle for a midpoint, a diagonal cross for an intersection, a
// circle for a centre. Nothing for None.
void DrawSnapMarker(Canvas& canvas, SnapKind kind, std::int32_t x, std::int32_t y, int size, Color color);

}  // namespace tavorin
