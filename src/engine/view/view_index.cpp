#include "engine/view/view_index.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/model/drawing.h"

namespace tavorin {

namespace {

// Pixels every entity may reach beyond its box at any zoom: half a pixel of
// rounding at each mapped point, the thinnest pen and a symbol's smallest
// size (one pixel each), and the grips and marks of a selected entity.
constexpr double kSlack = 8;

constexpr int kEntriesPerCell = 16;
constexpr std::int32_t kMaxCellsPerSide = 4096;

double NonNegative(double v) { return v > 0 ? v : 0; }

// The square of half-side r around (x, y) with its pixel slack.
bool Around(double x, double y, double r, double slack, double* b) {
  b[0] = x - r, b[1] = y - r, b[2] = x + r, b[3] = y + r, b[4] = slack;
  return true;
}

// A float not above (below) v: boxes are rounded outward so they stay boxes around the entity.
float Down(double v) {
  float f = static_cast<float>(v);
  if (static_cast<double>(f) > v) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
  return f;
}
float Up(double v) {
  float f = static_cast<float>(v);
  if (static_cast<double>(f) < v) f = std::nextafter(f, std::numeric_limits<float>::infinity());
  return f;
}

// Calls boxOf on every record; each box it fills (returning true) is kept with its slot.
template <class Records, class Box, class BoxOf>
void CollectBoxes(const Records& store, BoxOf&& boxOf, std::vector<Box>& boxes, std::vector<std::uint32_t>& slots) {
  std::uint32_t slot = 0;
  store.ForEach([&](const auto& e) {
    ++slot;
    double b[5];
    if (!boxOf(e, b)) return;
    boxes.push_back(Box{b[0], b[1], b[2], b[3], b[4]});
    slots.push_back(slot);
  });
}

}  // namespace

std::array<std::uint64_t, ViewIndex::kKinds> EntityStoreVersions(const Drawing& d) {
  return {d.CadPoints.Version(), d.CadLines.Version(), d.CadPolygons.Version(), d.CadCircles.Version(),
          d.CadTexts.Version()};
}

WorldWindow WindowOf(const CanvasMapping& m, std::int32_t width, std::int32_t height) {
  // Pixel column c shows x = (c - OriginX) / Scale; row r shows y = (Height - r - OriginY) / Scale.
  WorldWindow w;
  w.MinX = (-1.0 - m.OriginX) / m.Scale;
  w.MaxX = (width + 1.0 - m.OriginX) / m.Scale;
  w.MinY = (m.Height - (height + 1.0) - m.OriginY) / m.Scale;
  w.MaxY = (m.Height + 1.0 - m.OriginY) / m.Scale;
  return w;
}

bool ViewIndex::Matches(const Drawing& d) const {
  if (!built_ || drawing_ != &d) return false;
  return EntityStoreVersions(d) == versions_;
}

void ViewIndex::Build(const Drawing& d, double pixelsPerPoint) {
  std::vector<Box> boxes;
  std::vector<std::uint32_t> slots;
  const auto file = [&](int kind, std::uint32_t count) {
    Kind& k = kinds_[static_cast<std::size_t>(kind)];
    k = Kind{};
    k.Slots = count;
    File(k, boxes, slots);
    boxes.clear();
    slots.clear();
  };

  CollectBoxes(d.CadPoints, [](const TCadPoint& p, double* b) {
    return Around(p.X, p.Y, NonNegative(p.Size) + NonNegative(p.Thickness), kSlack, b);
  }, boxes, slots);
  file(kPoints, d.CadPoints.Count());

  CollectBoxes(d.CadLines, [](const TCadLine& l, double* b) {
    if (!IsActive(l)) return false;  // never drawn
    const double t = NonNegative(l.Thickness);
    b[0] = std::min(l.X1, l.X2) - t, b[1] = std::min(l.Y1, l.Y2) - t;
    b[2] = std::max(l.X1, l.X2) + t, b[3] = std::max(l.Y1, l.Y2) + t, b[4] = kSlack;
    return true;
  }, boxes, slots);
  file(kLines, d.CadLines.Count());

  CollectBoxes(d.CadPolygons, [](const TCadPolygon& p, double* b) {
    if (!IsActive(p)) return false;
    double minX = p.VertexX[0], maxX = minX, minY = p.VertexY[0], maxY = minY;
    bool finite = true;
    for (std::uint32_t i = 0; i < p.VertexCount; ++i) {
      const double x = p.VertexX[i], y = p.VertexY[i];
      finite = finite && std::isfinite(x) && std::isfinite(y);
      minX = std::min(minX, x), maxX = std::max(maxX, x);
      minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    const double t = NonNegative(p.Thickness);
    b[0] = minX - t, b[1] = minY - t, b[2] = maxX + t, b[3] = maxY + t, b[4] = kSlack;
    if (!finite) b[0] = std::numeric_limits<double>::quiet_NaN();  // min/max skip NaN: visit it always
    return true;
  }, boxes, slots);
  file(kPolygons, d.CadPolygons.Count());

  CollectBoxes(d.CadCircles, [](const TCadCircle& c, double* b) {
    return Around(c.X, c.Y, NonNegative(c.Radius) + NonNegative(c.Thickness), kSlack, b);
  }, boxes, slots);
  file(kCircles, d.CadCircles.Count());

  // A text box lies within width + 2 x height of its anchor pixel at any
  // angle; its culling adds another height. A glyph is taken at most two
  // font sizes wide per byte of UTF-8 and a line at most two font sizes high
  // (a font's advance and line height stay near one size), and the font size
  // in pixels is at most pixelsPerPoint x (scale x Size + 1), one point being
  // the smallest font. Fixed-size texts are the same size in pixels at any zoom.
  CollectBoxes(d.CadTexts, [pixelsPerPoint](const TCadText& t, double* b) {
    const double k = (2.0 * static_cast<double>(t.Text.size()) + 6) * pixelsPerPoint;
    const double size = std::fabs(t.Size);
    const double world = t.FixedSize == 1 ? 0 : k * size;
    const double pixels = (t.FixedSize == 1 ? k * (size + 1) : k) + 2 * kSlack;
    return Around(t.X, t.Y, world, pixels, b);
  }, boxes, slots);
  file(kTexts, d.CadTexts.Count());

  built_ = true;
  drawing_ = &d;
  pixelsPerPoint_ = pixelsPerPoint;
  versions_ = EntityStoreVersions(d);
}

void ViewIndex::File(Kind& k, std::vector<Box>& boxes, std::vector<std::uint32_t>& slots) {
  // Boxes that are not finite (or leave the float range around the origin)
  // are not filed: the renderer visits them every time.
  bool any = false;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const Box& b = boxes[i];
    if (!(std::isfinite(b.MinX) && std::isfinite(b.MinY) && std::isfinite(b.MaxX) && std::isfinite(b.MaxY))) continue;
    if (!any) {
      k.MinX = b.MinX, k.MinY = b.MinY, k.MaxX = b.MaxX, k.MaxY = b.MaxY;
      any = true;
    }
    k.MinX = std::min(k.MinX, b.MinX), k.MinY = std::min(k.MinY, b.MinY);
    k.MaxX = std::max(k.MaxX, b.MaxX), k.MaxY = std::max(k.MaxY, b.MaxY);
  }
  k.OriginX = k.MinX, k.OriginY = k.MinY;
  const double spanX = k.MaxX - k.MinX, spanY = k.MaxY - k.MinY;
  const double cells = std::max(1.0, static_cast<double>(boxes.size()) / kEntriesPerCell);
  double columns = 1, rows = 1;
  if (spanX > 0 && spanY > 0 && std::isfinite(spanX) && std::isfinite(spanY)) {
    columns = std::round(std::sqrt(cells * spanX / spanY));
    rows = std::round(cells / std::max(1.0, columns));
  } else if (spanX > 0 && std::isfinite(spanX)) {
    columns = cells;
  } else if (spanY > 0 && std::isfinite(spanY)) {
    rows = cells;
  }
  k.Columns = static_cast<std::int32_t>(std::clamp(columns, 1.0, double{kMaxCellsPerSide}));
  k.Rows = static_cast<std::int32_t>(std::clamp(rows, 1.0, double{kMaxCellsPerSide}));
  k.CellWidth = spanX > 0 && std::isfinite(spanX) ? spanX / k.Columns : 1;
  k.CellHeight = spanY > 0 && std::isfinite(spanY) ? spanY / k.Rows : 1;

  const std::size_t cellCount = static_cast<std::size_t>(k.Columns) * static_cast<std::size_t>(k.Rows);
  std::vector<std::uint32_t> cellOf(boxes.size(), UINT32_MAX);
  k.Start.assign(cellCount + 1, 0);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const Box& b = boxes[i];
    const float minX = Down(b.MinX - k.OriginX), minY = Down(b.MinY - k.OriginY);
    const float maxX = Up(b.MaxX - k.OriginX), maxY = Up(b.MaxY - k.OriginY);
    if (!(std::isfinite(minX) && std::isfinite(minY) && std::isfinite(maxX) && std::isfinite(maxY))) {
      k.Always.push_back(slots[i]);
      continue;
    }
    const double cx = ((b.MinX + b.MaxX) / 2 - k.OriginX) / k.CellWidth;
    const double cy = ((b.MinY + b.MaxY) / 2 - k.OriginY) / k.CellHeight;
    const auto column = static_cast<std::size_t>(std::clamp(cx, 0.0, k.Columns - 1.0));
    const auto row = static_cast<std::size_t>(std::clamp(cy, 0.0, k.Rows - 1.0));
    cellOf[i] = static_cast<std::uint32_t>(row * static_cast<std::size_t>(k.Columns) + column);
    ++k.Start[cellOf[i] + 1];
    k.MaxSlack = std::max(k.MaxSlack, b.Slack);
  }
  for (std::size_t c = 0; c < cellCount; ++c) k.Start[c + 1] += k.Start[c];
  k.Entries.resize(k.Start[cellCount]);
  k.Cells.assign(cellCount, Cell{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(), 0});
  std::vector<std::uint32_t> next(k.Start.begin(), k.Start.end() - 1);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    if (cellOf[i] == UINT32_MAX) continue;
    const Box& b = boxes[i];
    const Entry e{Down(b.MinX - k.OriginX), Down(b.MinY - k.OriginY), Up(b.MaxX - k.OriginX), Up(b.MaxY - k.OriginY),
                  Up(b.Slack), slots[i]};
    k.Entries[next[cellOf[i]]++] = e;  // slots ascend inside each cell
    Cell& c = k.Cells[cellOf[i]];
    c.MinX = std::min(c.MinX, e.MinX), c.MinY = std::min(c.MinY, e.MinY);
    c.MaxX = std::max(c.MaxX, e.MaxX), c.MaxY = std::max(c.MaxY, e.MaxY);
    c.Slack = std::max(c.Slack, e.Slack);
  }
  // How far a box reaches from its cell: the query widens its cell range by it.
  double reachX = 0, reachY = 0;
  for (std::size_t c = 0; c < cellCount; ++c) {
    if (k.Start[c] == k.Start[c + 1]) continue;
    const double column = static_cast<double>(c % static_cast<std::size_t>(k.Columns));
    const double row = static_cast<double>(c / static_cast<std::size_t>(k.Columns));
    const Cell& cell = k.Cells[c];
    reachX = std::max({reachX, column * k.CellWidth - cell.MinX, cell.MaxX - (column + 1) * k.CellWidth});
    reachY = std::max({reachY, row * k.CellHeight - cell.MinY, cell.MaxY - (row + 1) * k.CellHeight});
  }
  k.ReachX = reachX, k.ReachY = reachY;
}

bool ViewIndex::Query(int kind, const WorldWindow& w, double scale, SlotBits& out) const {
  const Kind& k = kinds_[static_cast<std::size_t>(kind)];
  if (k.Always.empty() && w.MinX <= k.MinX && w.MinY <= k.MinY && w.MaxX >= k.MaxX && w.MaxY >= k.MaxY) return false;
  out.assign(k.Slots / 64 + 1, 0);
  for (std::uint32_t s : k.Always) out[s / 64] |= std::uint64_t{1} << (s % 64);
  if (k.Entries.empty()) return true;

  const double perPixel = 1 / scale;
  const float minX = Down(w.MinX - k.OriginX), minY = Down(w.MinY - k.OriginY);
  const float maxX = Up(w.MaxX - k.OriginX), maxY = Up(w.MaxY - k.OriginY);
  // The cells whose boxes can reach the window.
  const double growX = k.ReachX + k.MaxSlack * perPixel, growY = k.ReachY + k.MaxSlack * perPixel;
  const auto range = [](double lo, double hi, double size, std::int32_t n) {
    const double a = std::floor(lo / size), b = std::floor(hi / size);
    return std::pair<std::int32_t, std::int32_t>{static_cast<std::int32_t>(std::clamp(a, 0.0, n - 1.0)),
                                                 static_cast<std::int32_t>(std::clamp(b, -1.0, n - 1.0))};
  };
  const double lowX = w.MinX - k.OriginX - growX, highX = w.MaxX - k.OriginX + growX;
  const double lowY = w.MinY - k.OriginY - growY, highY = w.MaxY - k.OriginY + growY;
  if (!(highX >= 0 && highY >= 0) || !(lowX <= k.CellWidth * k.Columns && lowY <= k.CellHeight * k.Rows)) return true;
  const auto [c0, c1] = range(lowX, highX, k.CellWidth, k.Columns);
  const auto [r0, r1] = range(lowY, highY, k.CellHeight, k.Rows);
  for (std::int32_t row = r0; row <= r1; ++row) {
    for (std::int32_t column = c0; column <= c1; ++column) {
      const std::size_t c = static_cast<std::size_t>(row) * static_cast<std::size_t>(k.Columns) +
                            static_cast<std::size_t>(column);
      const std::uint32_t first = k.Start[c], last = k.Start[c + 1];
      if (first == last) continue;
      const Cell& cell = k.Cells[c];
      const float grow = static_cast<float>(cell.Slack * perPixel);
      if (cell.MaxX + grow < minX || cell.MinX - grow > maxX || cell.MaxY + grow < minY || cell.MinY - grow > maxY)
        continue;
      for (std::uint32_t i = first; i < last; ++i) {
        const Entry& e = k.Entries[i];
        const float g = static_cast<float>(e.Slack * perPixel);
        if (e.MaxX + g < minX || e.MinX - g > maxX || e.MaxY + g < minY || e.MinY - g > maxY) continue;
        out[e.Slot / 64] |= std::uint64_t{1} << (e.Slot % 64);
      }
    }
  }
  return true;
}

std::size_t ViewIndex::Entries() const {
  std::size_t n = 0;
  for (const Kind& k : kinds_) n += k.Entries.size() + k.Always.size();
  return n;
}

}  // namespace tavorin
