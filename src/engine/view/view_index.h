#pragma once
// ViewIndex: lets a redraw visit only the entities that can reach the canvas,
// so a view zoomed in on a corner of a large drawing costs what that corner
// holds rather than what the whole drawing holds.
//
// Per entity kind it files the box every entity can cover, in drawing units,
// in a grid by the box's centre. A box is the geometry grown by what the
// entity draws beyond it in drawing units (the pen's thickness, a point's
// symbol, a text's largest possible extent around its anchor) and carries a
// slack in pixels for what stays the same size on the screen at any zoom
// (rounding, the thinnest pen, grips and selection marks, the smallest font).
// Each cell keeps the union of its boxes and its largest slack, so a query
// tests one box per cell before it tests the boxes inside.
//
// The index describes the stores as they were when it was built; the
// renderer rebuilds it when a store's Version() moved (see RedrawDrawing).
// It is an over-estimate: whatever it returns is then culled exactly by the
// renderer, so an entity drawn by a full redraw is never left out.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/model/canvas_mapping.h"
#include "engine/model/records.h"
#include "engine/view/paint_items.h"

namespace tavorin {

class Drawing;

// A rectangle in drawing units.
struct WorldWindow {
  double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
};
// The part of the drawing a canvas of width x height pixels shows with `m`,
// grown by one pixel on each side.
WorldWindow WindowOf(const CanvasMapping& m, std::int32_t width, std::int32_t height);

// One bit per slot (bit s for slot s).
using SlotBits = std::vector<std::uint64_t>;

class ViewIndex {
 public:
  // Kinds in the order of Drawing::ForEachEntityKind.
  static constexpr int kKinds = 5;
  static constexpr int kPoints = 0, kLines = 1, kPolygons = 2, kCircles = 3, kTexts = 4;

  // True when the index was built from these stores as they are now.
  bool Matches(const Drawing& drawing) const;
  // Files every entity of the drawing. `pixelsPerPoint` is the canvas's
  // resolution over 72 (font sizes are in points).
  void Build(const Drawing& drawing, double pixelsPerPoint);
  void Invalidate() { built_ = false; }

  // Sets in `out` the bit of every entity of `kind` that may reach `window`
  // at `scale` pixels per drawing unit (bits of other slots are cleared).
  // Returns false, leaving `out` alone, when the window holds every box of
  // the kind: the caller then walks the whole store.
  bool Query(int kind, const WorldWindow& window, double scale, SlotBits& out) const;

  // Number of boxes held (for the benchmark's report).
  std::size_t Entries() const;

 private:
  struct Entry {
    float MinX, MinY, MaxX, MaxY;  // relative to the kind's origin, rounded outward
    float Slack;                   // pixels
    std::uint32_t Slot;
  };
  struct Cell {
    float MinX, MinY, MaxX, MaxY;
    float Slack;
  };
  struct Kind {
    double OriginX = 0, OriginY = 0;
    double MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;  // union of the boxes, absolute
    double MaxSlack = 0;
    double ReachX = 0, ReachY = 0;  // how far a box reaches beyond its cell
    double CellWidth = 1, CellHeight = 1;
    std::int32_t Columns = 0, Rows = 0;
    std::vector<std::uint32_t> Start;  // per cell, into Entries; one more than cells
    std::vector<Cell> Cells;
    std::vector<Entry> Entries;
    std::vector<std::uint32_t> Always;  // slots whose box is not finite: always visited
    std::uint32_t Slots = 0;            // the store's count
  };
  struct Box {
    double MinX, MinY, MaxX, MaxY, Slack;
  };
  void File(Kind& kind, std::vector<Box>& boxes, std::vector<std::uint32_t>& slots);

  bool built_ = false;
  const Drawing* drawing_ = nullptr;
  std::array<std::uint64_t, kKinds> versions_{};
  double pixelsPerPoint_ = 0;
  std::array<Kind, kKinds> kinds_;
};

// The Version() of the five entity stores, in the order of the kinds.
std::array<std::uint64_t, ViewIndex::kKinds> EntityStoreVersions(const Drawing& drawing);

// What the last indexed redraw left behind, kept beside the index: the
// stores' versions after it, the view its caches were made with and whether
// entities it did not visit were left at an older view.
struct RedrawState {
  bool Valid = false;
  const Drawing* Owner = nullptr;
  std::array<std::uint64_t, ViewIndex::kKinds> Versions{};
  std::uint64_t LayersVersion = 0;
  Color Background = 0;
  std::int32_t DotsPerInch = 0;
  // Every cache of a shown entity was made with CacheMapping (a redraw with a
  // view change, and nothing changed since).
  bool CachesKnown = false;
  CanvasMapping CacheMapping;
  // Entities the last redraw with a view change did not visit keep caches of
  // an older view; ShownLayers are the layer ids it drew, in drawing order.
  bool Stale = false;
  std::vector<std::int32_t> ShownLayers;
  std::int32_t Width = 0, Height = 0;  // the canvas of that redraw
};

// What indexed redraws keep from one call to the next; the session holds one
// for its drawing. Invalidate it when the drawing object is replaced.
struct RedrawMemory {
  ViewIndex Index;
  RedrawState State;
  std::array<SlotBits, ViewIndex::kKinds> Candidates;
  PaintLists Lists;
  void Invalidate() {
    Index.Invalidate();
    State = RedrawState{};
    Lists = PaintLists{};
  }
};

}  // namespace tavorin
