/*
 * Sorts the drawing's entities into square pixel cells, one grid per kind, and answers which slots
 * may lie near a pixel. Refresh decides between keeping the grids, listing a few appended slots,
 * and a full Build. Build runs EmitAll twice per kind through one shared CellSink: the first pass
 * counts filings per cell, the second writes them into a single packed array, so both passes must
 * visit exactly the same cells. Query then filters the entries of the touched cells against the
 * square and merges them into one ascending list. Covers tells beforehand whether the square lies
 * inside the grid.
 */
#include "engine/session/interaction/spatial_index.h"

#include <algorithm>
#include <cmath>

#include "engine/model/drawing.h"

namespace tavorin {

namespace {

// Room around every filed pixel: the rounding of a mapped point and of a cached one.
constexpr double kRound = 2.0;
// Segments are sampled at this step; each sample files the box that covers
// the stretch up to the next one.
constexpr double kStep = SpatialIndex::kCell / 2.0;
// Upper limit per kind for slots that are listed but not filed. Refresh rebuilds rather than
// exceed it, since queries go through that list in full.
constexpr std::size_t kMaxExtra = 4096;

// The cells an entity is filed in, each once: `mark` holds, per cell, the
// last slot filed there.
struct CellSink {
  std::int32_t Columns = 0, Rows = 0;
  double Left = 0, Top = 0;  // pixel position of cell (0, 0)
  std::vector<std::uint32_t>* Mark = nullptr;
  std::uint32_t Slot = 0;
  std::vector<std::uint32_t>* Count = nullptr;  // first pass: cells' counts
  std::vector<std::uint32_t>* Next = nullptr;   // second pass: next free entry per cell
  std::vector<SpatialIndex::Entry>* Slots = nullptr;
  // The box an entity is filed from when it is filed from that box alone
  // (pixels, relative to cell (0, 0)); otherwise every filing covers its whole cell.
  bool Boxed = false;
  std::int64_t BoxX0 = 0, BoxY0 = 0, BoxX1 = 0, BoxY1 = 0;  // whole pixels, outward

  void Cell(std::int32_t c, std::int32_t r) {
    const std::size_t i = static_cast<std::size_t>(r) * static_cast<std::size_t>(Columns) + static_cast<std::size_t>(c);
    // An outline files overlapping boxes, so the same cell comes up repeatedly for one entity. One
    // remembered slot per cell is enough because an entity is finished before the next begins.
    if ((*Mark)[i] == Slot) return;
    (*Mark)[i] = Slot;
    if (Count) {
      ++(*Count)[i];
      return;
    }
    SpatialIndex::Entry e{Slot, 0, 0, SpatialIndex::kCell, SpatialIndex::kCell};
    if (Boxed) {
      // The box is cut to this cell. A box from x 20 to 40 becomes 20..32 in column 0 and 0..8 in
      // column 1.
      const std::int64_t ox = std::int64_t{c} * SpatialIndex::kCell, oy = std::int64_t{r} * SpatialIndex::kCell;
      e.X0 = Offset(BoxX0 - ox);
      e.Y0 = Offset(BoxY0 - oy);
      e.X1 = Offset(BoxX1 - ox);
      e.Y1 = Offset(BoxY1 - oy);
    }
    (*Slots)[(*Next)[i]++] = e;
  }
  static std::uint8_t Offset(std::int64_t v) {
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, SpatialIndex::kCell));
  }
  // The clamp keeps the cast defined for huge values, such as the 1e300 limits of a Bounds that
  // received no point.
  static std::int64_t Whole(double v) { return static_cast<std::int64_t>(std::clamp(v, -1e15, 1e15)); }
  // Every cell that meets the box [x - h, x + h] x [y - h, y + h].
  void Box(double x, double y, double h) { Rect(x - h, y - h, x + h, y + h); }
  // Every cell that meets the rectangle [x0, x1] x [y0, y1], each keeping
  // the part of the rectangle inside it.
  void OnlyRect(double x0, double y0, double x1, double y1) {
    // Rect gets the same arguments in both passes, so the counts match the entries written later.
    if (Count) {  // the first pass only counts the cells
      Rect(x0, y0, x1, y1);
      return;
    }
    Boxed = true;
    // Rounding outward keeps the stored box at least as large as the real one; rounding inward
    // could drop an entity at its edge.
    BoxX0 = Whole(std::floor(x0 - Left)), BoxY0 = Whole(std::floor(y0 - Top));
    BoxX1 = Whole(std::ceil(x1 - Left)), BoxY1 = Whole(std::ceil(y1 - Top));
    Rect(x0, y0, x1, y1);
    // Reset so that the next entity, if filed by its outline, gets whole-cell entries instead of
    // this box.
    Boxed = false;
  }
  // Every cell that meets the rectangle [x0, x1] x [y0, y1].
  void Rect(double x0, double y0, double x1, double y1) {
    const double c0 = std::floor((x0 - Left) / SpatialIndex::kCell), c1 = std::floor((x1 - Left) / SpatialIndex::kCell);
    const double r0 = std::floor((y0 - Top) / SpatialIndex::kCell), r1 = std::floor((y1 - Top) / SpatialIndex::kCell);
    // Written as a negated conjunction so that NaN also returns here. The test comes before the
    // casts below, which are then limited to valid columns and rows.
    if (!(c1 >= 0 && r1 >= 0 && c0 < Columns && r0 < Rows)) return;
    const std::int32_t ca = static_cast<std::int32_t>(std::max(0.0, c0));
    const std::int32_t cb = static_cast<std::int32_t>(std::min<double>(Columns - 1, c1));
    const std::int32_t ra = static_cast<std::int32_t>(std::max(0.0, r0));
    const std::int32_t rb = static_cast<std::int32_t>(std::min<double>(Rows - 1, r1));
    for (std::int32_t r = ra; r <= rb; ++r)
      for (std::int32_t c = ca; c <= cb; ++c) Cell(c, r);
  }
  void Pixel(double x, double y) { Box(x, y, kRound); }
  // Every cell within kRound of the segment.
  void Segment(double ax, double ay, double bx, double by) {
    if (!(std::isfinite(ax) && std::isfinite(ay) && std::isfinite(bx) && std::isfinite(by))) return;
    // The clip area is the grid grown by 2 + 8 + 1 = 11 pixels, one more than the half-side h = 10
    // of a sample box, so the parts cut away could not have reached a cell.
    const double pad = kRound + kStep / 2 + 1;
    const double xmin = Left - pad, xmax = Left + Columns * static_cast<double>(SpatialIndex::kCell) + pad;
    const double ymin = Top - pad, ymax = Top + Rows * static_cast<double>(SpatialIndex::kCell) + pad;
    // Liang-Barsky: only the part inside the grid is sampled.
    double t0 = 0, t1 = 1;
    const double dx = bx - ax, dy = by - ay;
    // Narrows [t0, t1] by one border and returns false once nothing is left. Negative p means the
    // segment enters across that border and raises t0; positive p means it leaves and lowers t1;
    // zero means it runs parallel, and q tells the side. With xmin = -139, a segment from x = -339
    // to 61 gives p = -400, q = -200, so t0 becomes 0.5, which is x = -139.
    auto clip = [&](double p, double q) {
      if (p == 0) return q >= 0;
      const double r = q / p;
      if (p < 0) {
        if (r > t1) return false;
        if (r > t0) t0 = r;
      } else {
        if (r < t0) return false;
        if (r < t1) t1 = r;
      }
      return true;
    };
    if (!clip(-dx, ax - xmin) || !clip(dx, xmax - ax) || !clip(-dy, ay - ymin) || !clip(dy, ymax - ay)) return;
    const double sx = ax + t0 * dx, sy = ay + t0 * dy, ex = ax + t1 * dx, ey = ay + t1 * dy;
    const double length = std::hypot(ex - sx, ey - sy);
    // Rounding up keeps samples at most 16 pixels apart: a length of 100 gives n = 7 and steps of
    // about 14.3. The minimum of 1 avoids dividing zero by zero for a segment of no length.
    // Clipping has already bounded the length, and with it the loop.
    const std::int64_t n = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(length / kStep)));
    // No point of the segment is farther than half a step from a sample, so half a step plus the
    // rounding room covers it.
    const double h = kRound + kStep / 2;
    for (std::int64_t i = 0; i <= n; ++i) {
      const double f = static_cast<double>(i) / static_cast<double>(n);
      Box(sx + (ex - sx) * f, sy + (ey - sy) * f, h);
    }
  }
  // Every cell within kRound of the circle's rim.
  void Ring(double cx, double cy, double radius) {
    if (!(std::isfinite(cx) && std::isfinite(cy) && std::isfinite(radius))) return;
    const double r = std::abs(radius);
    const double c0 = std::floor((cx - r - kRound - Left) / SpatialIndex::kCell);
    const double c1 = std::floor((cx + r + kRound - Left) / SpatialIndex::kCell);
    const double r0 = std::floor((cy - r - kRound - Top) / SpatialIndex::kCell);
    const double r1 = std::floor((cy + r + kRound - Top) / SpatialIndex::kCell);
    if (!(c1 >= 0 && r1 >= 0 && c0 < Columns && r0 < Rows)) return;
    const std::int32_t ca = static_cast<std::int32_t>(std::max(0.0, c0));
    const std::int32_t cb = static_cast<std::int32_t>(std::min<double>(Columns - 1, c1));
    const std::int32_t ra = static_cast<std::int32_t>(std::max(0.0, r0));
    const std::int32_t rb = static_cast<std::int32_t>(std::min<double>(Rows - 1, r1));
    // A rim pixel may lie between these two distances from the centre. For a radius below the
    // rounding room, inner stops at 0 and no cell is rejected for being too near.
    const double inner = std::max(0.0, r - kRound), outer = r + kRound;
    for (std::int32_t row = ra; row <= rb; ++row) {
      const double y0 = Top + row * static_cast<double>(SpatialIndex::kCell), y1 = y0 + SpatialIndex::kCell;
      // ny is the vertical distance from the centre to the nearest part of the row, 0 when the
      // centre is level with it; fy is the distance to its farther edge. nx and fx are the same
      // for columns.
      const double ny = std::clamp(cy, y0, y1) - cy, fy = std::max(std::abs(y0 - cy), std::abs(y1 - cy));
      for (std::int32_t col = ca; col <= cb; ++col) {
        const double x0 = Left + col * static_cast<double>(SpatialIndex::kCell), x1 = x0 + SpatialIndex::kCell;
        const double nx = std::clamp(cx, x0, x1) - cx, fx = std::max(std::abs(x0 - cx), std::abs(x1 - cx));
        // A cell meets the rim band when its nearest point is not beyond outer and its farthest
        // corner is not short of inner. This leaves out cells wholly inside the disc: for radius
        // 100, a cell with one corner at the centre reaches only about 45 pixels, less than 98.
        if (std::hypot(nx, ny) <= outer && std::hypot(fx, fy) >= inner) Cell(col, row);
      }
    }
  }
};

// The box around the points an entity offers; a small entity is filed in
// every cell its box (grown by the rounding room) meets, which is cheaper than
// following its outline and never misses a cell the outline meets.
struct Bounds {
  // The inverted limits let the first Add set both ends. With no points the extents stay negative,
  // so Small holds, and FileIn hands Rect an inverted rectangle that files nothing.
  double MinX = 1e300, MinY = 1e300, MaxX = -1e300, MaxY = -1e300;
  void Add(double x, double y) {
    MinX = std::min(MinX, x), MaxX = std::max(MaxX, x);
    MinY = std::min(MinY, y), MaxY = std::max(MaxY, y);
  }
  // True up to 64 pixels each way. With the rounding room that is 68 pixels, at most 4 x 4 cells.
  // An infinite coordinate fails the test and leaves the entity to the outline functions, which
  // skip it.
  bool Small() const {
    return std::isfinite(MinX) && std::isfinite(MinY) && std::isfinite(MaxX) && std::isfinite(MaxY) &&
           MaxX - MinX <= 2 * SpatialIndex::kCell && MaxY - MinY <= 2 * SpatialIndex::kCell;
  }
  void FileIn(CellSink& sink) const { sink.OnlyRect(MinX - kRound, MinY - kRound, MaxX + kRound, MaxY + kRound); }
};

}  // namespace

// Calls emit(slot) once per entity, in ascending slot order and before anything is filed, and
// files into the sink it returns. That order is what makes each cell's list ascending. The choice
// between box and outline depends only on the drawing and mapping_, so a second call repeats the
// first exactly.
template <class Emit>
void SpatialIndex::EmitAll(const Drawing& d, IndexKind kind, Emit&& emit) const {
  const CanvasMapping& m = mapping_;
  const auto mx = [&m](double x) { return x * m.Scale + m.OriginX; };
  // Canvas y runs opposite to drawing y. With Scale 2, OriginY 10 and Height 600, y = 50 maps to
  // 600 - 110 = 490.
  const auto my = [&m](double y) { return m.Height - (y * m.Scale + m.OriginY); };
  switch (kind) {
    case IndexKind::Point:
      for (std::uint32_t s = 1; s <= d.PointCount(); ++s) {
        const TCadPoint& p = d.CadPoints[s];
        CellSink& sink = emit(s);
        Bounds b;
        // Cached and freshly mapped positions go into one box. If they lie far apart the box is no
        // longer small, and each is filed on its own below, without the empty space between them.
        b.Add(p.CanvasX, p.CanvasY);
        b.Add(mx(p.X), my(p.Y));
        b.Add(mx(p.X - 1), my(p.Y - 1));
        if (b.Small()) {
          b.FileIn(sink);
          continue;
        }
        sink.Pixel(p.CanvasX, p.CanvasY);
        // The hover test also catches the short tail toward (X - 1, Y - 1).
        sink.Segment(mx(p.X), my(p.Y), mx(p.X - 1), my(p.Y - 1));
      }
      break;
    case IndexKind::Line:
      for (std::uint32_t s = 1; s <= d.LineCount(); ++s) {
        const TCadLine& l = d.CadLines[s];
        CellSink& sink = emit(s);
        Bounds b;
        b.Add(l.CanvasX1, l.CanvasY1);
        b.Add(l.CanvasX2, l.CanvasY2);
        b.Add(l.CanvasXM, l.CanvasYM);
        b.Add(mx(l.X1), my(l.Y1));
        b.Add(mx(l.X2), my(l.Y2));
        if (b.Small()) {
          b.FileIn(sink);
          continue;
        }
        sink.Pixel(l.CanvasX1, l.CanvasY1);
        sink.Pixel(l.CanvasX2, l.CanvasY2);
        sink.Pixel(l.CanvasXM, l.CanvasYM);
        sink.Segment(mx(l.X1), my(l.Y1), mx(l.X2), my(l.Y2));
      }
      break;
    case IndexKind::Polygon:
      for (std::uint32_t s = 1; s <= d.PolygonCount(); ++s) {
        const TCadPolygon& p = d.CadPolygons[s];
        CellSink& sink = emit(s);
        // The smaller of the two sizes keeps the vertex loops inside VertexX when VertexCount is
        // larger.
        const std::size_t n = std::min<std::size_t>(p.VertexCount, p.VertexX.size());
        const std::vector<CanvasPoint>& k = p.CanvasPoints;
        Bounds b;
        for (const CanvasPoint& q : k) b.Add(q.X, q.Y);
        for (std::size_t i = 0; i < n; ++i) b.Add(mx(p.VertexX[i]), my(p.VertexY[i]));
        if (b.Small()) {
          b.FileIn(sink);
          continue;
        }
        // A single point forms no segment, so without this it would be filed nowhere.
        if (k.size() == 1) sink.Pixel(k[0].X, k[0].Y);
        for (std::size_t i = 0; i + 1 < k.size(); ++i) sink.Segment(k[i].X, k[i].Y, k[i + 1].X, k[i + 1].Y);
        // Closes the outline. With two points the closing edge would be the one segment already
        // filed.
        if (k.size() > 2) sink.Segment(k.back().X, k.back().Y, k[0].X, k[0].Y);
        if (n == 1) sink.Pixel(mx(p.VertexX[0]), my(p.VertexY[0]));
        for (std::size_t i = 0; i + 1 < n; ++i)
          sink.Segment(mx(p.VertexX[i]), my(p.VertexY[i]), mx(p.VertexX[i + 1]), my(p.VertexY[i + 1]));
        if (n > 2) sink.Segment(mx(p.VertexX[n - 1]), my(p.VertexY[n - 1]), mx(p.VertexX[0]), my(p.VertexY[0]));
      }
      break;
    case IndexKind::Circle:
      for (std::uint32_t s = 1; s <= d.CircleCount(); ++s) {
        const TCadCircle& c = d.CadCircles[s];
        CellSink& sink = emit(s);
        const double x = c.CanvasX, y = c.CanvasY, r = c.CanvasRadius;
        // The absolute value keeps the box upright if the radius or scale is negative; Ring does
        // the same for itself.
        const double wx = mx(c.X), wy = my(c.Y), wr = std::abs(c.Radius * m.Scale);
        Bounds b;
        b.Add(x - r, y - r);
        b.Add(x + r, y + r);
        b.Add(wx - wr, wy - wr);
        b.Add(wx + wr, wy + wr);
        if (b.Small()) {
          b.FileIn(sink);
          continue;
        }
        // The cached centre and the four cached extreme points are filed as pixels, while the rim
        // itself follows the mapped geometry only. The inside of a large circle is therefore not
        // filed, apart from its centre.
        sink.Pixel(x, y);
        sink.Pixel(x - r, y);
        sink.Pixel(x + r, y);
        sink.Pixel(x, y - r);
        sink.Pixel(x, y + r);
        sink.Ring(mx(c.X), my(c.Y), c.Radius * m.Scale);
      }
      break;
    case IndexKind::Text:
      for (std::uint32_t s = 1; s <= d.TextCount(); ++s) {
        const TCadText& t = d.CadTexts[s];
        CellSink& sink = emit(s);
        const std::int32_t* k = t.CanvasCorners;
        Bounds b;
        // CanvasCorners holds x, y pairs, so five points take k[0] to k[9].
        for (int i = 0; i < 5; ++i) b.Add(k[2 * i], k[2 * i + 1]);
        if (b.Small()) {
          b.FileIn(sink);
          continue;
        }
        for (int i = 0; i < 5; ++i) sink.Pixel(k[2 * i], k[2 * i + 1]);
        // Runs from the midpoint of points 0 and 3 to the midpoint of points 1 and 2. Converting
        // before adding prevents the sum of two large 32-bit values from overflowing.
        sink.Segment((static_cast<double>(k[0]) + k[6]) / 2, (static_cast<double>(k[1]) + k[7]) / 2,
                     (static_cast<double>(k[2]) + k[4]) / 2, (static_cast<double>(k[3]) + k[5]) / 2);
      }
      break;
  }
}

void SpatialIndex::Build(const Drawing& d) {
  // Rounds up so that the last column covers the remainder: a width of 810 needs 1066 pixels and
  // gets 34 columns, or 1088.
  columns_ = (width_ + 2 * kMargin + kCell - 1) / kCell;
  rows_ = (height_ + 2 * kMargin + kCell - 1) / kCell;
  const std::size_t cells = static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_);
  std::vector<std::uint32_t> mark(cells, 0), count(cells, 0);
  CellSink sink;
  sink.Columns = columns_;
  sink.Rows = rows_;
  sink.Left = -kMargin;
  sink.Top = -kMargin;
  sink.Mark = &mark;
  for (int k = 0; k < kIndexKinds; ++k) {
    const IndexKind kind = static_cast<IndexKind>(k);
    Grid& g = grids_[k];
    // Slot numbers start again at 1 for each kind, so marks left by the previous kind would hide
    // cells.
    std::fill(mark.begin(), mark.end(), 0);
    std::fill(count.begin(), count.end(), 0);
    sink.Count = &count;
    std::uint32_t last = 0;
    EmitAll(d, kind, [&](std::uint32_t slot) -> CellSink& {
      sink.Slot = slot;
      last = slot;
      return sink;
    });
    // Running totals turn counts into ranges: counts 2, 0, 3 give Start 0, 2, 2, 5. Cell i owns
    // Start[i] up to Start[i + 1], and the extra last element closes the final cell and gives the
    // total.
    g.Start.assign(cells + 1, 0);
    for (std::size_t i = 0; i < cells; ++i) g.Start[i + 1] = g.Start[i] + count[i];
    g.Slots.assign(g.Start[cells], Entry{});
    // A separate copy of the range starts, because the writing pass advances these while Start
    // must stay as it is.
    std::vector<std::uint32_t> next(g.Start.begin(), g.Start.end() - 1);
    // The counting pass left each cell's last slot in mark; without this reset that slot would be
    // taken as already filed and its entry left blank.
    std::fill(mark.begin(), mark.end(), 0);
    sink.Count = nullptr;
    sink.Next = &next;
    sink.Slots = &g.Slots;
    EmitAll(d, kind, [&](std::uint32_t slot) -> CellSink& {
      sink.Slot = slot;
      return sink;
    });
    // The sink outlives next, which ends with this iteration, so its pointers are dropped.
    sink.Next = nullptr;
    sink.Slots = nullptr;
    g.Built = last;
    g.Extra.clear();
  }
  built_ = true;
}

void SpatialIndex::Refresh(const Drawing& d, const CanvasMapping& mapping, std::int32_t width, std::int32_t height,
                           std::uint64_t stamp) {
  // Exact comparison is intended: entries are in pixels of one particular view, so even a tiny
  // change moves them.
  const bool sameView = mapping.Scale == mapping_.Scale && mapping.OriginX == mapping_.OriginX &&
                        mapping.OriginY == mapping_.OriginY && mapping.Height == mapping_.Height;
  const std::uint32_t counts[kIndexKinds] = {d.PointCount(), d.LineCount(), d.PolygonCount(), d.CircleCount(),
                                             d.TextCount()};
  bool rebuild = !built_ || stamp != stamp_ || !sameView || width != width_ || height != height_;
  if (!rebuild) {
    for (int k = 0; k < kIndexKinds; ++k) {
      Grid& g = grids_[k];
      const std::uint32_t known = g.Built + static_cast<std::uint32_t>(g.Extra.size());
      // A lower count means filed slots no longer exist. Testing it first also keeps the unsigned
      // subtraction from wrapping. With 4000 slots listed, 200 new ones exceed the 96 places left
      // and cause a rebuild.
      if (counts[k] < known || counts[k] - known > kMaxExtra - g.Extra.size()) {
        rebuild = true;
        break;
      }
      // New slots are consecutive and above all filed ones, so Extra stays ascending. If a later
      // kind forces a rebuild, Build clears what was listed here.
      for (std::uint32_t s = known + 1; s <= counts[k]; ++s) g.Extra.push_back(s);
    }
  }
  if (!rebuild) return;
  // Stored before Build, which reads the mapping and size from these members.
  stamp_ = stamp;
  mapping_ = mapping;
  width_ = width;
  height_ = height;
  Build(d);
}

bool SpatialIndex::Covers(std::int32_t x, std::int32_t y, double t) const {
  // The negated test turns away NaN as well as a negative tolerance.
  if (!built_ || !(t >= 0)) return false;
  // The upper comparisons are strict because a pixel on the far border already belongs to the next
  // cell, which does not exist.
  return x - t >= -kMargin && y - t >= -kMargin && x + t < columns_ * kCell - kMargin &&
         y + t < rows_ * kCell - kMargin;
}

// The square is widened by one pixel per side, then expressed both as clamped cell numbers and as
// pixels from the grid's corner. For x = 100 and t = 5 the columns are 6 to 7, Left is 222 and
// Right is 234. A square outside the grid gives C0 > C1 or R0 > R1, and loops over it do nothing.
SpatialIndex::Span SpatialIndex::SpanOf(std::int32_t x, std::int32_t y, double t) const {
  const auto cellOf = [](double v) { return static_cast<std::int32_t>(std::floor((v + kMargin) / kCell)); };
  Span s;
  s.C0 = std::max(0, cellOf(x - t - 1)), s.C1 = std::min(columns_ - 1, cellOf(x + t + 1));
  s.R0 = std::max(0, cellOf(y - t - 1)), s.R1 = std::min(rows_ - 1, cellOf(y + t + 1));
  s.Left = std::floor(x - t - 1 + kMargin), s.Right = std::ceil(x + t + 1 + kMargin);
  s.Top = std::floor(y - t - 1 + kMargin), s.Bottom = std::ceil(y + t + 1 + kMargin);
  return s;
}

SpatialIndex::CellTest SpatialIndex::TestOf(const Span& span, std::int32_t c, std::int32_t r) {
  const double ox = c * static_cast<double>(kCell), oy = r * static_cast<double>(kCell);
  // Limits of -1 and 33 lie just outside the entries' 0..32, so a side beyond the cell differs
  // from one on its border. Continuing the example, column 6 starts at 192 and gets 30 to 33, and
  // column 7 starts at 224 and gets -1 to 10.
  const auto clampOffset = [](double v) { return static_cast<std::int32_t>(std::clamp(v, -1.0, kCell + 1.0)); };
  return CellTest{clampOffset(span.Left - ox), clampOffset(span.Right - ox), clampOffset(span.Top - oy),
                  clampOffset(span.Bottom - oy)};
}

// Neighbouring cells of a row are adjacent in Slots, so two lookups count a whole row. Boxes are
// not tested and an entity counts once per cell, which makes this an upper bound.
std::size_t SpatialIndex::Reach(IndexKind kind, std::int32_t x, std::int32_t y, double t) const {
  const Grid& g = grids_[static_cast<int>(kind)];
  const Span span = SpanOf(x, y, t);
  std::size_t n = g.Extra.size();
  for (std::int32_t r = span.R0; r <= span.R1; ++r) {
    const std::size_t row = static_cast<std::size_t>(r) * static_cast<std::size_t>(columns_);
    if (span.C0 <= span.C1)
      n += g.Start[row + static_cast<std::size_t>(span.C1) + 1] - g.Start[row + static_cast<std::size_t>(span.C0)];
  }
  return n;
}

void SpatialIndex::Query(IndexKind kind, std::int32_t x, std::int32_t y, double t,
                         std::vector<std::uint32_t>& out) const {
  out.clear();
  const Grid& g = grids_[static_cast<int>(kind)];
  const Span span = SpanOf(x, y, t);
  // Each cell lists its slots in store order, so the runs of the cells hit
  // are merged in pairs (log2 of their number passes, in linear time: a
  // crowded cell holds thousands of entities, where a sort would cost the
  // most). An entity filed in several of the cells then sits next to itself
  // and is kept once.
  std::vector<std::size_t> runs{0};
  for (std::int32_t r = span.R0; r <= span.R1; ++r) {
    for (std::int32_t c = span.C0; c <= span.C1; ++c) {
      const std::size_t i =
          static_cast<std::size_t>(r) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(c);
      if (g.Start[i] == g.Start[i + 1]) continue;
      const CellTest test = TestOf(span, c, r);
      // Every entry is written and the kept ones advance the end: a crowded
      // cell keeps a few of thousands, where a branch per entry would guess wrong.
      const std::size_t before = out.size();
      // Makes room for the whole cell first, since the loop writes through a raw pointer; the
      // later resize cuts off what was not kept.
      out.resize(before + (g.Start[i + 1] - g.Start[i]));
      std::uint32_t* to = out.data() + before;
      for (std::uint32_t k = g.Start[i]; k < g.Start[i + 1]; ++k) {
        const Entry& e = g.Slots[k];
        *to = e.Slot;
        to += static_cast<int>(test.Keeps(e));
      }
      out.resize(static_cast<std::size_t>(to - out.data()));
      // runs holds the boundaries between runs, starting with 0, so it has one element more than
      // there are runs. Empty runs are not recorded.
      if (out.size() > before) runs.push_back(out.size());
    }
  }
  // A single run needs no merging and has no duplicates, because a cell lists an entity once.
  if (runs.size() > 2) {
    std::vector<std::uint32_t> other(out.size());
    // Each pass halves the runs: boundaries 0, 3, 5, 9 become 0, 5, 9 and then 0, 9. Boundaries
    // are rewritten in place, which works because kept never gets ahead of the ones still to be
    // read.
    while (runs.size() > 2) {
      std::size_t kept = 1;
      for (std::size_t k = 1; k < runs.size(); k += 2) {
        const auto from = [&](std::size_t at) { return out.begin() + static_cast<std::ptrdiff_t>(at); };
        const auto into = other.begin() + static_cast<std::ptrdiff_t>(runs[k - 1]);
        if (k + 1 < runs.size()) {
          std::merge(from(runs[k - 1]), from(runs[k]), from(runs[k]), from(runs[k + 1]), into);
          runs[kept++] = runs[k + 1];
        } else {
          // An odd last run has no partner but must still be copied, because the buffers are
          // swapped after the pass.
          std::copy(from(runs[k - 1]), from(runs[k]), into);
          runs[kept++] = runs[k];
        }
      }
      runs.resize(kept);
      out.swap(other);
    }
    out.erase(std::unique(out.begin(), out.end()), out.end());
  }
  // Extra slots have no boxes and are returned untested. They are all higher than the filed ones,
  // so appending keeps the result ascending and distinct.
  out.insert(out.end(), g.Extra.begin(), g.Extra.end());
}

// Counts filings rather than entities: one filed in three cells adds three.
std::size_t SpatialIndex::Entries() const {
  std::size_t n = 0;
  for (const Grid& g : grids_) n += g.Slots.size() + g.Extra.size();
  return n;
}

}  // namespace tavorin
