/*
 * Turns the mouse position or a drawn window into hover marks, selected entities and grips. The
 * hover test sets one Hover flag and lists it in HoverState; a later click selects from that list,
 * so the two must run in that order, with the same HoverState. The window test doesn't use the
 * list and walks the stores directly. The grip search then looks for handles on selected entities,
 * and a SelectionWatch lets it skip a kind in which nothing counts as selected. Access to the
 * stores matters throughout: hovering uses Cache, selecting uses Display, and the grip search
 * reads through const references.
 */
#include "engine/session/interaction/selection.h"

#include <algorithm>
#include <utility>

#include "engine/session/session.h"

namespace tavorin {

// A filter that is none of the known words matches no kind, so every mouse operation here then
// finds nothing.
bool TakesPart(const std::string& filter, IndexKind kind) {
  if (filter == "all") return true;
  switch (kind) {
    case IndexKind::Point: return filter == "points";
    case IndexKind::Line: return filter == "lines";
    case IndexKind::Polygon: return filter == "polygons";
    case IndexKind::Circle: return filter == "circles";
    case IndexKind::Text: return filter == "texts";
  }
  return false;
}

namespace {

// Hit tests, hover and selection change only marks and caches, so they reach
// the records through the stores' display access (the view index stays
// valid); what only sets or clears the hover mark (`hoverOnly`) takes the
// cache access, which leaves what the grip search learnt about the selection.
template <bool hoverOnly = false, class F>
void WithEntity(Drawing& d, IndexKind kind, std::uint32_t slot, F&& f) {
  // The return type `auto&` hands back the record itself; with plain `auto` the callbacks would
  // set marks on a copy.
  const auto reach = [slot](auto& store) -> auto& {
    if constexpr (hoverOnly) return store.Cache(slot);
    else return store.Display(slot);
  };
  // `f` runs once, or not at all when the slot no longer exists, so callers that need to know set
  // a flag inside it. It is compiled for all five record types and may use only members they
  // share.
  switch (kind) {
    case IndexKind::Point:
      if (d.CadPoints.Exists(slot)) f(reach(d.CadPoints));
      break;
    case IndexKind::Line:
      if (d.CadLines.Exists(slot)) f(reach(d.CadLines));
      break;
    case IndexKind::Polygon:
      if (d.CadPolygons.Exists(slot)) f(reach(d.CadPolygons));
      break;
    case IndexKind::Circle:
      if (d.CadCircles.Exists(slot)) f(reach(d.CadCircles));
      break;
    case IndexKind::Text:
      if (d.CadTexts.Exists(slot)) f(reach(d.CadTexts));
      break;
  }
}

// Uses the hover-only access, so asking whether a slot exists does not discard what the grip
// search learnt.
bool Exists(Drawing& d, IndexKind kind, std::uint32_t slot) {
  bool found = false;
  WithEntity<true>(d, kind, slot, [&](auto&) { found = true; });
  return found;
}

// The pen mode of the point highlight: XOR on black, NOT XOR on the light backgrounds.
PenMode HighlightMode(Color background) { return background == kBlack ? PenMode::Xor : PenMode::NotXor; }

}  // namespace

void HoverTest(PointerContext& c, const std::string& filter, HoverState& hover, Canvas& paintbox,
               const DrawContext& context) {
  Drawing& d = c.drawing;
  hover.HoverKind.clear();
  hover.HoverIndex = 0;
  // An entry leaves the list when its entity is gone or its mark has just been cleared. An entity
  // that is hidden or outside the filter keeps both its mark and its entry, so a later test can
  // still clear it; dropping the entry here would leave a Hover flag that nothing finds again.
  std::erase_if(hover.Marked, [&](const std::pair<IndexKind, std::uint32_t>& m) {
    if (!Exists(d, m.first, m.second)) return true;
    bool cleared = false;
    WithEntity<true>(d, m.first, m.second, [&](auto& e) {
      if (TakesPart(filter, m.first) && Eligible(e)) {
        e.Hover = 0;
        cleared = true;
      }
    });
    return cleared;
  });
  const Color selection = context.SelectionColor;
  const double scale = context.Mapping.Scale;
  // Flag, name, slot and list entry are set together: a flag set without its entry in Marked would
  // never be cleared by the next test.
  auto mark = [&](auto& e, IndexKind kind, const char* name, std::uint32_t slot) {
    e.Hover = 1;
    hover.HoverKind = name;
    hover.HoverIndex = slot;
    hover.Marked.emplace_back(kind, slot);
  };

  if (TakesPart(filter, IndexKind::Point) && ForEachCandidate(c, IndexKind::Point, d.CadPoints, [&](std::uint32_t s) {
        TCadPoint& p = d.CadPoints.Cache(s);
        if (!Eligible(p) || p.Selected == 1) return false;
        // The test segment runs from the point one drawing unit down-left.
        const double t = ((c.mouse.MouseWorldX - p.X) * -1 + (c.mouse.MouseWorldY - p.Y) * -1) / 2;
        double qx = p.X, qy = p.Y;
        if (t >= 0 && t <= 1) {
          qx = p.X - t;
          qy = p.Y - t;
        }
        if (!c.Near(c.mapping.WorldToCanvasX(qx), c.mapping.WorldToCanvasY(qy))) return false;
        mark(p, IndexKind::Point, "point", s);
        paintbox.SetPen(Pen{selection, 1, StyleSolid, HighlightMode(context.BackgroundColor)});
        paintbox.SetBrush(Brush{selection, FillSolid});
        paintbox.Ellipse(p.CanvasX - 2, p.CanvasY - 2, p.CanvasX + 2, p.CanvasY + 2);
        return true;
      }))
    return;

  if (TakesPart(filter, IndexKind::Line) && ForEachCandidate(c, IndexKind::Line, d.CadLines, [&](std::uint32_t s) {
        TCadLine& l = d.CadLines.Cache(s);
        if (!Eligible(l) || l.Selected == 1 || !NearSegment(c, l.X1, l.Y1, l.X2, l.Y2)) return false;
        mark(l, IndexKind::Line, "line", s);
        paintbox.SetPen(Pen{selection, PenWidthOf(scale, l.Thickness), l.Style, PenMode::Copy});
        paintbox.SetBrush(Brush{context.BackgroundColor, FillSolid});
        paintbox.Line(l.CanvasX1, l.CanvasY1, l.CanvasX2, l.CanvasY2);
        return true;
      }))
    return;

  if (TakesPart(filter, IndexKind::Text) && ForEachCandidate(c, IndexKind::Text, d.CadTexts, [&](std::uint32_t s) {
        TCadText& t = d.CadTexts.Cache(s);
        // Unlike the other kinds, a text that is already selected can still be hovered, and so
        // picked again by a click.
        if (!Eligible(t)) return false;
        const std::int32_t* k = t.CanvasCorners;
        // The text is reduced to its middle line, from halfway between corners 0 and 3 to halfway
        // between corners 1 and 2. The cast to double comes before the sum, so two large pixel
        // values cannot overflow 32 bits.
        const double lx = RoundToPixel((static_cast<double>(k[0]) + k[6]) / 2),
                     ly = RoundToPixel((static_cast<double>(k[1]) + k[7]) / 2);
        const double rx = RoundToPixel((static_cast<double>(k[2]) + k[4]) / 2),
                     ry = RoundToPixel((static_cast<double>(k[3]) + k[5]) / 2);
        const double mx = c.mouse.MouseCanvasX, my = c.mouse.MouseCanvasY, tol = c.tolerance;
        double x, y;
        // The middle line must cross one diagonal of the tolerance square. With the mouse at (100,
        // 50) and a tolerance of 10 the diagonal runs from (90, 40) to (110, 60); a middle line at
        // y = 45 from x = 80 to 200 meets it at (95, 45) and hits. The crossing point itself is
        // not used.
        if (!SegmentIntersection(lx, ly, rx, ry, mx - tol, my - tol, mx + tol, my + tol, x, y)) return false;
        mark(t, IndexKind::Text, "text", s);
        Font font = FontOf(t, scale);
        font.FontColor = selection;
        paintbox.SetFont(font);
        paintbox.SetBackground(false, 0);
        paintbox.TextOut(k[0], k[1], t.Text);
        return true;
      }))
    return;

  if (TakesPart(filter, IndexKind::Polygon) &&
      ForEachCandidate(c, IndexKind::Polygon, d.CadPolygons, [&](std::uint32_t s) {
        TCadPolygon& p = d.CadPolygons.Cache(s);
        if (!Eligible(p) || p.Selected == 1) return false;
        const std::uint32_t v = p.VertexCount;
        bool near = false;
        // Written as i + 1 < v because v is unsigned: v - 1 would wrap round for a polygon without
        // vertices.
        for (std::uint32_t i = 0; i + 1 < v && !near; ++i)
          near = NearSegment(c, p.VertexX[i], p.VertexY[i], p.VertexX[i + 1], p.VertexY[i + 1]);
        if (!near && p.Closed == 1)
          near = NearSegment(c, p.VertexX[0], p.VertexY[0], p.VertexX[v - 1], p.VertexY[v - 1]);
        if (!near) return false;
        mark(p, IndexKind::Polygon, "polygon", s);
        paintbox.SetPen(Pen{selection, PenWidthOf(scale, p.Thickness), p.Style, PenMode::Copy});
        paintbox.SetBrush(Brush{context.BackgroundColor, FillClear});
        if (p.Closed == 1) paintbox.Polygon(p.CanvasPoints);
        else paintbox.Polyline(p.CanvasPoints);
        return true;
      }))
    return;

  if (TakesPart(filter, IndexKind::Circle))
    ForEachCandidate(c, IndexKind::Circle, d.CadCircles, [&](std::uint32_t s) {
      TCadCircle& ci = d.CadCircles.Cache(s);
      // NearCircle comes last because it can move MouseWorldX/Y onto the circle: the cheaper flags
      // are settled first, and a search added after this one would start from the moved point.
      if (!Eligible(ci) || ci.Selected == 1 || !NearCircle(c, ci)) return false;
      mark(ci, IndexKind::Circle, "circle", s);
      paintbox.SetPen(Pen{selection, 1, StyleSolid, PenMode::Copy});
      paintbox.SetBrush(Brush{context.BackgroundColor, FillClear});
      // Zoomed far in, centre plus radius can exceed 32 bits, so the sums are made in 64 bits and
      // pinned before narrowing. A centre at 2000000000 with a radius of 500000000 gives
      // 2500000000, which becomes 2147483520 instead of wrapping to a negative pixel.
      const std::int64_t x = ci.CanvasX, y = ci.CanvasY, r = ci.CanvasRadius;
      auto clamp = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -2147483520, 2147483520));
      };
      paintbox.Ellipse(clamp(x - r), clamp(y - r), clamp(x + r), clamp(y + r));
      return true;
    });
}

namespace {

// With a canvas the flag is not set here but left to DrawSelectionMark; without one the entity is
// selected silently.
template <class T>
void SelectOne(T& e, Canvas* canvas, const DrawContext& context) {
  if (canvas) DrawSelectionMark(e, *canvas, context);
  else e.Selected = 1;
}

}  // namespace

bool PickByClick(Drawing& d, const std::string& filter, HoverState& hover, Canvas* canvas, const DrawContext& context) {
  // Works on a sorted copy, so hover.Marked stays complete for the next hover test to clear.
  // Sorting brings duplicates together for `unique`: (Text, 4), (Point, 9), (Text, 4) becomes
  // (Point, 9), (Text, 4).
  std::vector<std::pair<IndexKind, std::uint32_t>> marked = hover.Marked;
  std::sort(marked.begin(), marked.end());
  marked.erase(std::unique(marked.begin(), marked.end()), marked.end());
  bool any = false;
  for (const auto& [kind, slot] : marked) {
    if (!TakesPart(filter, kind)) continue;
    WithEntity(d, kind, slot, [&](auto& e) {
      // The list can hold entities hidden since they were marked, so eligibility and the flag are
      // checked again. Selected is not checked: picking a selected text again still returns true.
      if (!Eligible(e) || e.Hover != 1) return;
      SelectOne(e, canvas, context);
      any = true;
    });
  }
  return any;
}

WindowSelection SelectInWindow(Drawing& d, const std::string& filter, double x1, double y1, double x2, double y2,
                               Canvas* canvas, const DrawContext& context) {
  // Corners (8, 2) and (3, 6) give the window 3..8 by 2..6. The comparisons below include its
  // sides.
  const double lx = std::min(x1, x2), hx = std::max(x1, x2), ly = std::min(y1, y2), hy = std::max(y1, y2);
  const auto inside = [&](double x, double y) { return lx <= x && x <= hx && ly <= y && y <= hy; };
  // Needed for segments that pass through with both ends outside: in the window 3..8 by 2..6, a
  // line from (0, 4) to (10, 4) has no end inside but meets the side x = 8 at (8, 4).
  const auto crosses = [&](double ax, double ay, double bx, double by) {
    double x, y;
    return SegmentIntersection(ax, ay, bx, by, lx, ly, hx, ly, x, y) ||
           SegmentIntersection(ax, ay, bx, by, hx, ly, hx, hy, x, y) ||
           SegmentIntersection(ax, ay, bx, by, hx, hy, lx, hy, x, y) ||
           SegmentIntersection(ax, ay, bx, by, lx, hy, lx, ly, x, y);
  };
  WindowSelection r;
  // Counts every entity the window takes, including those selected before, so the total is not the
  // number newly added.
  auto take = [&](auto& e) {
    SelectOne(e, canvas, context);
    ++r.Selected;
  };
  if (TakesPart(filter, IndexKind::Point))
    d.CadPoints.ForEachDisplay([&](TCadPoint& p) {
      if (Eligible(p) && inside(p.X, p.Y)) take(p);
    });
  if (TakesPart(filter, IndexKind::Line))
    d.CadLines.ForEachDisplay([&](TCadLine& l) {
      if (Eligible(l) && (inside(l.X1, l.Y1) || inside(l.X2, l.Y2) || crosses(l.X1, l.Y1, l.X2, l.Y2))) take(l);
    });
  if (TakesPart(filter, IndexKind::Polygon))
    d.CadPolygons.ForEachDisplay([&](TCadPolygon& p) {
      if (!Eligible(p)) return;
      const std::uint32_t v = p.VertexCount;
      bool hit = false;
      // Vertices are tested first, as they cost less than four intersections per edge. A window
      // lying wholly within a large polygon, touching no edge, does not select it.
      for (std::uint32_t i = 0; i < v && !hit; ++i) hit = inside(p.VertexX[i], p.VertexY[i]);
      for (std::uint32_t i = 0; i + 1 < v && !hit; ++i)
        hit = crosses(p.VertexX[i], p.VertexY[i], p.VertexX[i + 1], p.VertexY[i + 1]);
      if (!hit && p.Closed == 1) hit = crosses(p.VertexX[v - 1], p.VertexY[v - 1], p.VertexX[0], p.VertexY[0]);
      if (hit) take(p);
    });
  if (TakesPart(filter, IndexKind::Circle))
    d.CadCircles.ForEachDisplay([&](TCadCircle& c) {
      if (Eligible(c) && inside(c.X, c.Y)) take(c);
    });
  if (TakesPart(filter, IndexKind::Text))
    d.CadTexts.ForEachDisplay([&](TCadText& t) {
      if (!Eligible(t)) return;
      bool hit = false;
      for (int k = 0; k < 5 && !hit; ++k) hit = inside(t.Corners[2 * k], t.Corners[2 * k + 1]);
      if (hit) {
        take(t);
        r.Texts = true;
      }
    });
  return r;
}

namespace {

// A walk over every record's flags costs about what reading this many
// scattered candidates costs, per candidate; the walk is taken when the grid
// cells under the mouse hold near that many entries.
constexpr std::size_t kWalkFrom = 512;
// With 512 entries under the mouse the walk is made for stores of up to 512 * 1024 = 524288
// records; a larger store needs more entries in reach to justify it.
constexpr std::size_t kRecordsPerCandidate = 1024;

// False when no record of the store counts as selected, as the watch knows
// since the store last changed, or learns by one walk over the store when the
// cells under the mouse are crowded (where reading each candidate at every
// move would cost the most). True otherwise.
template <class T>
bool MayHaveSelected(const PointerContext& c, IndexKind kind, const Store<T>& store) {
  // Answering true is the fallback wherever the state is unknown: it only costs a search of the
  // candidates, whereas a wrong false would hide the grips of a selected entity.
  SelectionWatch* w = c.selection;
  if (w == nullptr) return true;
  const auto k = static_cast<std::size_t>(kind);
  const std::uint64_t version = store.SelectionVersion();
  // A remembered answer holds only for the version it was learnt at; any change of that version
  // makes it worthless.
  if (w->Known[k] && w->At[k] == version) return w->Any[k];
  std::int32_t x = 0, y = 0;
  const SpatialIndex* index = c.Covering(x, y);
  if (index == nullptr) return true;
  const std::size_t reach = index->Reach(kind, x, y, c.tolerance);
  // Returns without writing to the watch, as nothing was learnt; only a walk over the whole store
  // may record an answer.
  if (reach < kWalkFrom || reach * kRecordsPerCandidate < store.Count()) return true;
  // The walk reads three flag bytes of each record, one cache line of the two
  // or three a record spans: the records some way ahead are asked for, as the
  // processor does not fetch so sparse a stream by itself (this more than
  // halves the walk of a large store). Past the end of a segment the address
  // asked for holds nothing of the store; a prefetch never faults.
  constexpr std::size_t kAhead = 128 * sizeof(T);
  bool any = false;
  store.ForEach([&any](const T& e) {
    __builtin_prefetch(reinterpret_cast<const char*>(&e.Deleted) + kAhead);
    __builtin_prefetch(reinterpret_cast<const char*>(&e.Selected) + kAhead);
    any = any || CountsAsSelected(e);
  });
  w->Known[k] = true;
  w->At[k] = version;
  w->Any[k] = any;
  return any;
}

}  // namespace

std::optional<Grip> PickGrip(PointerContext& c, const std::string& filter, double altitude, bool texts) {
  Drawing& d = c.drawing;
  std::optional<Grip> found;
  // Stores the grip on a hit, so in the `||` chains below the first near grip wins and later ones
  // are not evaluated.
  auto at = [&](double px, double py, double x, double y, double z, const char* mode = "move") {
    if (!c.Near(px, py)) return false;
    found = Grip{x, y, z, mode};
    return true;
  };
  // The candidates of a kind that takes part and may have a selected record.
  const auto search = [&](IndexKind kind, const auto& store, auto&& f) {
    // The order runs from cheap to dear: the filter, then the watch, then the records.
    return TakesPart(filter, kind) && MayHaveSelected(c, kind, store) && ForEachCandidate(c, kind, store, f);
  };
  if (search(IndexKind::Point, std::as_const(d.CadPoints), [&](std::uint32_t s) {
        const TCadPoint& p = std::as_const(d.CadPoints)[s];
        return CountsAsSelected(p) && at(p.CanvasX, p.CanvasY, p.X, p.Y, p.Z);
      }))
    return found;
  if (search(IndexKind::Line, std::as_const(d.CadLines), [&](std::uint32_t s) {
        const TCadLine& l = std::as_const(d.CadLines)[s];
        // The ends come before the middle, so on a line so short that all three grips are near,
        // the first end is taken.
        return CountsAsSelected(l) &&
               (at(l.CanvasX1, l.CanvasY1, l.X1, l.Y1, l.Z1) || at(l.CanvasX2, l.CanvasY2, l.X2, l.Y2, l.Z2) ||
                at(l.CanvasXM, l.CanvasYM, (l.X1 + l.X2) / 2, (l.Y1 + l.Y2) / 2, (l.Z1 + l.Z2) / 2));
      }))
    return found;
  if (search(IndexKind::Polygon, std::as_const(d.CadPolygons), [&](std::uint32_t s) {
        const TCadPolygon& p = std::as_const(d.CadPolygons)[s];
        if (!CountsAsSelected(p)) return false;
        // The cached pixels and the vertices are indexed together, so the shorter of the two
        // bounds the loop.
        const std::uint32_t n =
            std::min<std::uint32_t>(p.VertexCount, static_cast<std::uint32_t>(p.CanvasPoints.size()));
        for (std::uint32_t i = 0; i < n; ++i)
          if (at(p.CanvasPoints[i].X, p.CanvasPoints[i].Y, p.VertexX[i], p.VertexY[i], p.VertexZ[i])) return true;
        return false;
      }))
    return found;
  if (search(IndexKind::Circle, std::as_const(d.CadCircles), [&](std::uint32_t s) {
        const TCadCircle& ci = std::as_const(d.CadCircles)[s];
        if (!CountsAsSelected(ci)) return false;
        // Canvas Y grows downwards and drawing Y upwards, hence the opposite signs. For a centre
        // at pixel (200, 100) and drawing point (5, 5), with radii of 40 pixels and 2 units, the
        // grip at pixel (200, 60) is the drawing point (5, 7).
        const double x = ci.CanvasX, y = ci.CanvasY, r = ci.CanvasRadius, R = ci.Radius;
        return at(x, y, ci.X, ci.Y, ci.Z) || at(x - r, y, ci.X - R, ci.Y, ci.Z) || at(x + r, y, ci.X + R, ci.Y, ci.Z) ||
               at(x, y - r, ci.X, ci.Y + R, ci.Z) || at(x, y + r, ci.X, ci.Y - R, ci.Z);
      }))
    return found;
  if (texts)
    search(IndexKind::Text, std::as_const(d.CadTexts), [&](std::uint32_t s) {
      const TCadText& t = std::as_const(d.CadTexts)[s];
      if (!CountsAsSelected(t)) return false;
      const std::int32_t* k = t.CanvasCorners;
      // Index 1 is the rotation grip; the other four, the box centre included, move the text.
      for (int i = 0; i < 5; ++i)
        if (at(k[2 * i], k[2 * i + 1], t.Corners[2 * i], t.Corners[2 * i + 1], altitude, i == 1 ? "rotate" : "move"))
          return true;
      return false;
    });
  return found;
}

}  // namespace tavorin
