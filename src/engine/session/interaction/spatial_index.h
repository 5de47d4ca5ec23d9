#pragma once
// SpatialIndex: a grid over the canvas that tells which entities may lie
// under the mouse, so that snap, the hover test and the grip search look at a
// handful of entities instead of scanning every store on every mouse move.
//
// The index only narrows the search; it never decides. Each entity is filed
// in every grid cell that any pixel it could be caught by may fall in (its
// cached canvas points, and its geometry mapped with the current view: the
// segments, the circle's rim, the short tail of a point), grown by a small
// margin for rounding. A query returns, per kind, the slots filed in the
// cells the tolerance square touches, in store order; an entity filed from
// one small box (a point, a short line, a small symbol) also keeps, per cell,
// the part of that box inside the cell, and is left out when the square
// misses it, so a crowded cell costs a scan of its entries rather than a
// read of every record in it. The caller runs its
// exact test on them in that order, so the first-found rule of every search
// is the one of a full scan. Flags (deleted, visible, selected, hover) are not
// indexed: they are read from the entities at test time.
//
// The grid covers the canvas grown by kMargin pixels on each side. A square
// that leaves it (the mouse dragged outside the canvas, a tolerance beyond
// the margin) is not answered: the caller scans the stores instead.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/model/canvas_mapping.h"

namespace tavorin {

class Drawing;

enum class IndexKind : std::uint8_t { Point, Line, Polygon, Circle, Text };
inline constexpr int kIndexKinds = 5;

class SpatialIndex {
 public:
  static constexpr std::int32_t kCell = 32;
  static constexpr std::int32_t kMargin = 128;

  // Brings the index up to date for the drawing shown with `mapping` on a
  // canvas of width x height pixels. `stamp` changes whenever entity
  // positions or canvas caches may have changed (every redraw): the grid is
  // then rebuilt. Entities appended since the last build are only listed,
  // and tested at every query, until there are many of them.
  void Refresh(const Drawing& drawing, const CanvasMapping& mapping, std::int32_t width, std::int32_t height,
               std::uint64_t stamp);
  // Drops everything (the next Refresh rebuilds).
  void Invalidate() { built_ = false; }

  // True when the square of half-side `t` around the pixel (x, y) lies in the grid.
  bool Covers(std::int32_t x, std::int32_t y, double t) const;
  // The slots of `kind` that may be caught inside that square, ascending and distinct.
  void Query(IndexKind kind, std::int32_t x, std::int32_t y, double t, std::vector<std::uint32_t>& out) const;

  // Calls f(slot) on the slots Query would list, in the same order, until f
  // returns true; true when it did. A search that stops at its first hit pays
  // for the few entries of each cell it passed, not for the whole answer,
  // which on a crowded view is tens of thousands of slots.
  template <class F>
  bool Walk(IndexKind kind, std::int32_t x, std::int32_t y, double t, F&& f) const;
  // How many entries the cells that square touches hold: what Query and Walk
  // read at most.
  std::size_t Reach(IndexKind kind, std::int32_t x, std::int32_t y, double t) const;

  // Number of slot entries held (for the benchmark's report).
  std::size_t Entries() const;

  // One filing of an entity in a cell: its slot and the pixels of the cell it
  // may be caught in, as offsets from the cell's top left corner (0..kCell).
  struct Entry {
    std::uint32_t Slot;
    std::uint8_t X0, Y0, X1, Y1;
  };

 private:
  // The cells a square touches and the square in pixels from the grid's
  // corner, as in the entries' boxes.
  struct Span {
    std::int32_t C0, C1, R0, R1;
    double Left, Right, Top, Bottom;
  };
  Span SpanOf(std::int32_t x, std::int32_t y, double t) const;
  // The entries of cell (c, r) that may be caught inside the span's square:
  // their boxes meet it, in offsets from the cell's corner clamped like the boxes'.
  struct CellTest {
    std::int32_t X0, X1, Y0, Y1;
    bool Keeps(const Entry& e) const {
      return (static_cast<int>(e.X0 <= X1) & static_cast<int>(e.X1 >= X0) & static_cast<int>(e.Y0 <= Y1) &
              static_cast<int>(e.Y1 >= Y0)) != 0;
    }
  };
  static CellTest TestOf(const Span& span, std::int32_t c, std::int32_t r);
  struct Grid {
    std::vector<std::uint32_t> Start;  // per cell, into Slots; one more than cells
    std::vector<Entry> Slots;
    std::uint32_t Built = 0;           // slots 1..Built are filed
    std::vector<std::uint32_t> Extra;  // slots appended since
  };
  void Build(const Drawing& drawing);
  template <class Emit>
  void EmitAll(const Drawing& drawing, IndexKind kind, Emit&& emit) const;

  bool built_ = false;
  std::uint64_t stamp_ = 0;
  CanvasMapping mapping_;
  std::int32_t width_ = 0, height_ = 0;
  std::int32_t columns_ = 0, rows_ = 0;
  Grid grids_[kIndexKinds];
};

template <class F>
bool SpatialIndex::Walk(IndexKind kind, std::int32_t x, std::int32_t y, double t, F&& f) const {
  const Grid& g = grids_[static_cast<int>(kind)];
  const Span span = SpanOf(x, y, t);
  // One cursor per cell, each over its slots in store order; the smallest
  // slot among them comes next, and every cursor at it moves on, so a slot
  // filed in several cells comes once. Beyond a few cells (a large
  // tolerance) the merged answer is cheaper.
  struct Cursor {
    const Entry* At;
    const Entry* End;
    CellTest Test;
    void Settle() {
      while (At != End && !Test.Keeps(*At)) ++At;
    }
  };
  constexpr int kMaxCursors = 16;
  Cursor cursors[kMaxCursors];
  int n = 0;
  for (std::int32_t r = span.R0; r <= span.R1; ++r) {
    for (std::int32_t c = span.C0; c <= span.C1; ++c) {
      const std::size_t i =
          static_cast<std::size_t>(r) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(c);
      if (g.Start[i] == g.Start[i + 1]) continue;
      if (n == kMaxCursors) {
        std::vector<std::uint32_t> all;
        Query(kind, x, y, t, all);
        for (std::uint32_t s : all)
          if (f(s)) return true;
        return false;
      }
      cursors[n] = Cursor{g.Slots.data() + g.Start[i], g.Slots.data() + g.Start[i + 1], TestOf(span, c, r)};
      cursors[n].Settle();
      ++n;
    }
  }
  for (;;) {
    std::uint32_t next = UINT32_MAX;
    bool any = false;
    for (int k = 0; k < n; ++k) {
      if (cursors[k].At == cursors[k].End) continue;
      any = true;
      next = std::min(next, cursors[k].At->Slot);
    }
    if (!any) break;
    for (int k = 0; k < n; ++k) {
      if (cursors[k].At != cursors[k].End && cursors[k].At->Slot == next) {
        ++cursors[k].At;
        cursors[k].Settle();
      }
    }
    if (f(next)) return true;
  }
  for (std::uint32_t s : g.Extra)
    if (f(s)) return true;
  return false;
}

}  // namespace tavorin
