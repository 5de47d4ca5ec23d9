#pragma once
// The lists a redraw paints from. A redraw walks the stores in memory order,
// keeps what may show grouped by layer, and paints the groups in drawing
// order afterwards: points, lines and circles as small copied items, polygons
// and texts by the slots of their records (whose vertices and strings stay
// where they are).

#include <cstdint>
#include <vector>

#include "engine/model/huge_pages.h"
#include "engine/model/records.h"

namespace tavorin {

// What painting a point, a line or a circle reads, copied out of the record,
// so the paint pass in layer order reads small consecutive items instead of
// records spread over the stores.
struct PointItem {
  std::int32_t X, Y, A, Width;
  Color PenColor;
  std::int32_t Symbol;
  std::uint32_t Slot;
  std::uint8_t Style, Selected;
};
struct LineItem {
  std::int32_t X1, Y1, X2, Y2, Width;
  Color PenColor;
  std::uint32_t Slot;
  std::uint8_t Style, Selected;
};
struct CircleItem {
  std::int32_t X, Y, R, Width;
  Color PenColor, FillColor;
  std::uint32_t Slot;
  std::uint8_t Style, Filling, Selected;
};
// A polygon is painted from its record; the bounds of its canvas points,
// taken when it was prepared, spare every band's thread taking them again.
struct PolygonItem {
  std::uint32_t Slot;
  std::int32_t MinX, MinY, MaxX, MaxY;
};

// A list of one layer's items. A large one (a million points take 32 MB)
// is taken in huge pages, so filling it the first time faults a few times
// rather than once every 4 KB.
template <class Item>
using PaintList = std::vector<Item, HugePageAllocator<Item>>;

// One list per shown layer for each kind. Kept from one redraw to the next
// (see RedrawMemory), a redraw refills memory it already holds: a list of a
// million items taken afresh each time comes back from the system as new
// pages, which the redraw then pays for faulting in, most of all when other
// work (the history of edits) took the memory freed by the redraw before.
struct PaintLists {
  std::vector<PaintList<PolygonItem>> Polygons;
  std::vector<PaintList<std::uint32_t>> Texts;
  std::vector<PaintList<PointItem>> Points;
  std::vector<PaintList<LineItem>> Lines;
  std::vector<PaintList<CircleItem>> Circles;

  // Gives the memory back when the last redraw filled less than a quarter of
  // it (the drawing shrank or the view closed in), so a large drawing closed
  // or mostly deleted does not keep its redraw's room for good.
  void TrimToUse() {
    const auto trim = [](auto& groups) {
      std::size_t used = 0, held = 0;
      for (const auto& g : groups) used += g.size(), held += g.capacity();
      if (held > 4096 && used < held / 4)
        for (auto& g : groups) g.shrink_to_fit();
    };
    trim(Polygons);
    trim(Texts);
    trim(Points);
    trim(Lines);
    trim(Circles);
  }
};

}  // namespace tavorin
