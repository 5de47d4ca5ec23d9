// Full redraws of generated drawings (mixed entities over several layers) on a
// 1600 x 900 drawing bitmap, against a floor measured in the same run: the very
// primitives of the redraw replayed by a bare QPainter loop, with no model
// around them. Run with QT_QPA_PLATFORM=offscreen on a machine without display.
//
// Figures: Redraw/N/layers/viewChanged and Floor/N; ZoomedRedraw shows the
// view on 1% of the drawing. Redraws go through the view index as in the
// program, so the zoomed view visits only what is near the canvas; BM_Ratios
// also times the catch-up of the other entities' caches and BM_IndexBuild the
// filing of a whole drawing.

#include <benchmark/benchmark.h>

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QVector>
#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "null_canvas.h"
#include "engine/model/drawing.h"
#include "engine/view/renderer.h"
#include "engine/view/view_index.h"
#include "engine/view/view_transform.h"
#include "ui/canvas/image_export.h"
#include "ui/canvas/qpainter_canvas.h"
#include "ui/canvas/print_job.h"
#include "engine/view/print.h"

namespace {

using namespace tavorin;

constexpr int kW = 1600, kH = 900;
constexpr double kWorldW = 16000, kWorldH = 9000;

// ---- Generated drawings -------------------------------------------------------------

// Mixed entities spread evenly over `layers` layers and over a 16000 x 9000
// area, in the proportions of a survey plan: 40% lines, 25% points (all eleven
// symbols), 12% polylines and polygons (half closed, a tenth of those filled
// with one of the seven fillings), 10% circles (one in twenty filled) and 13%
// texts of 5 to 6 characters (one in ten turned).
std::unique_ptr<Drawing> Generate(int count, int layers, unsigned seed = 7) {
  auto d = std::make_unique<Drawing>();
  d->AddFirstLayer();
  for (int k = 1; k < layers; ++k) d->AddLayer("layer " + std::to_string(k), "");
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> ux(0, kWorldW), uy(0, kWorldH), step(-150, 150), unit(0, 1);
  std::uniform_int_distribution<int> symbol(0, 10), filling(0, 7), layer(1, layers), vertices(3, 6);
  const Color palette[] = {0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00, 0x808080,
                           0x0080FF, 0x80FF00, 0xFF0080, 0x8000FF, 0x00FF80, 0xC0C0C0, 0x404080, 0x408040,
                           0x804040, 0x80C0FF, 0xFFC080, 0xC080FF};
  for (int i = 0; i < count; ++i) {
    const int slot = layer(rng);
    const std::int32_t layerId = d->CadLayers[static_cast<std::uint32_t>(slot)].Id;
    const Color color = palette[(slot - 1) % 20];
    const double pick = unit(rng);
    const double x = ux(rng), y = uy(rng);
    if (pick < 0.40) {
      TCadLine l = d->NewLine();
      l.LayerId = layerId, l.PenColor = color;
      l.X1 = x, l.Y1 = y, l.X2 = x + step(rng), l.Y2 = y + step(rng);
      d->AddLine(std::move(l));
    } else if (pick < 0.65) {
      TCadPoint p = d->NewPoint();
      p.LayerId = layerId, p.PenColor = color;
      p.X = x, p.Y = y, p.Symbol = symbol(rng), p.Size = 20;
      d->AddPoint(std::move(p));
    } else if (pick < 0.77) {
      TCadPolygon p = d->NewPolygon();
      p.LayerId = layerId, p.PenColor = color, p.FillColor = palette[(slot + 3) % 20];
      p.Closed = unit(rng) < 0.5 ? 1 : 0;
      p.Filling = p.Closed && unit(rng) < 0.1 ? static_cast<std::uint8_t>(1 + filling(rng) % 7) : 0;
      const int n = vertices(rng);
      for (int k = 0; k < n; ++k) p.AddVertex(x + step(rng), y + step(rng), 0);
      d->AddPolygon(std::move(p));
    } else if (pick < 0.87) {
      TCadCircle c = d->NewCircle();
      c.LayerId = layerId, c.PenColor = color, c.FillColor = palette[(slot + 5) % 20];
      c.X = x, c.Y = y, c.Radius = 20 + 180 * unit(rng);
      c.Filling = unit(rng) < 0.05 ? static_cast<std::uint8_t>(1 + filling(rng) % 7) : 0;
      d->AddCircle(std::move(c));
    } else {
      TCadText t = d->NewText();
      t.LayerId = layerId, t.PenColor = color;
      t.X = x, t.Y = y, t.Size = 20, t.Text = "P" + std::to_string(10000 + i % 90000);
      t.Angle = unit(rng) < 0.1 ? 30 : 0;
      d->AddText(std::move(t));
    }
  }
  return d;
}

// One generated drawing per (count, layers), kept for the whole run.
Drawing& Cached(int count, int layers) {
  static std::map<std::pair<int, int>, std::unique_ptr<Drawing>> drawings;
  auto& d = drawings[{count, layers}];
  if (!d) d = Generate(count, layers);
  return *d;
}

void FullView(Drawing& d) {
  ZoomWindow(d.CadPlan, 0, 0, kWorldW, kWorldH, kW, kH, ZoomLimits{});
  d.CadPlan.ViewChanged = 0;
}

// The view on 1% of the drawing's area, in its middle.
void ZoomedView(Drawing& d) {
  const double cx = kWorldW / 2, cy = kWorldH / 2;
  ZoomWindow(d.CadPlan, cx - kWorldW / 20, cy - kWorldH / 20, cx + kWorldW / 20, cy + kWorldH / 20, kW, kH, ZoomLimits{});
  d.CadPlan.ViewChanged = 0;
}

// ---- The floor: the redraw's primitives replayed by a bare QPainter loop -----------

struct Primitive {
  enum Kind : std::uint8_t { Line, Rect, Ellipse, Polygon, Polyline, Text, ClippedText } kind;
  std::int32_t a[6];
  std::uint32_t state;   // index into the captured pen/brush/font states
  std::uint32_t first;   // points or text
  std::uint32_t count;
};

struct State {
  Pen pen;
  Brush brush;
  Font font;
  bool opaque;
  Color background;
};

// A Canvas that captures the primitive stream of a redraw.
class CaptureCanvas : public Canvas {
 public:
  std::int32_t Width() const override { return kW; }
  std::int32_t Height() const override { return kH; }
  void SetPen(const Pen& p) override { cur_.pen = p, dirty_ = true; }
  void SetBrush(const Brush& b) override { cur_.brush = b, dirty_ = true; }
  void SetFont(const Font& f) override {
    cur_.font = f, dirty_ = true;
    measure_.SetFont(f);
  }
  void SetBackground(bool o, Color c) override { cur_.opaque = o, cur_.background = c, dirty_ = true; }
  TextExtent MeasureText(std::string_view t) override { return measure_.MeasureText(t); }
  void Line(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) override { Add(Primitive::Line, {a, b, c, d}); }
  void Rectangle(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) override { Add(Primitive::Rect, {a, b, c, d}); }
  void Ellipse(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) override { Add(Primitive::Ellipse, {a, b, c, d}); }
  void Polygon(std::span<const CanvasPoint> p) override { AddPoints(Primitive::Polygon, p); }
  void Polyline(std::span<const CanvasPoint> p) override { AddPoints(Primitive::Polyline, p); }
  void TextOut(std::int32_t x, std::int32_t y, std::string_view t) override { AddText(Primitive::Text, {x, y}, t); }
  void TextRect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::int32_t x, std::int32_t y,
                std::string_view s) override {
    AddText(Primitive::ClippedText, {l, t, r, b, x, y}, s);
  }
  void SetClipRect(std::int32_t, std::int32_t, std::int32_t, std::int32_t) override {}
  void ClearClip() override {}

  std::vector<Primitive> prims;
  std::vector<State> states;
  std::vector<QPoint> points;
  std::vector<QString> texts;

 private:
  void Sync() {
    if (dirty_ || states.empty()) states.push_back(cur_);
    dirty_ = false;
  }
  Primitive& Add(Primitive::Kind k, std::initializer_list<std::int32_t> a) {
    Sync();
    Primitive& p = prims.emplace_back();
    p.kind = k;
    std::copy(a.begin(), a.end(), p.a);
    p.state = static_cast<std::uint32_t>(states.size() - 1);
    return p;
  }
  void AddPoints(Primitive::Kind k, std::span<const CanvasPoint> pts) {
    Primitive& p = Add(k, {});
    p.first = static_cast<std::uint32_t>(points.size());
    p.count = static_cast<std::uint32_t>(pts.size());
    for (const CanvasPoint& q : pts) points.emplace_back(q.X, q.Y);
  }
  void AddText(Primitive::Kind k, std::initializer_list<std::int32_t> a, std::string_view t) {
    Primitive& p = Add(k, a);
    p.first = static_cast<std::uint32_t>(texts.size());
    texts.push_back(QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())));
  }

  State cur_{};
  bool dirty_ = true;
  QImage scratch_ = NewDrawingBitmap(8, 8);
  QPainterCanvas measure_{scratch_};
};

// A Canvas that paints nothing but measures text as the drawing bitmap does:
// a redraw on it costs what the renderer adds to the painter (finding,
// culling and ordering the entities, the caches).
class MeasuringNullCanvas : public bench::NullCanvas {
 public:
  MeasuringNullCanvas() : NullCanvas(kW, kH) {}
  void SetFont(const Font& f) override { measure_.SetFont(f); }
  TextExtent MeasureText(std::string_view t) override { return measure_.MeasureText(t); }

 private:
  QImage scratch_ = NewDrawingBitmap(8, 8);
  QPainterCanvas measure_{scratch_};
};

QColor Q(Color c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

QPen MakePen(const Pen& p) {
  static const QVector<qreal> patterns[] = {{}, {18, 6}, {3, 3}, {9, 6, 3, 6}, {9, 3, 3, 3, 3, 3}};
  QPen q(Q(p.PenColor), p.Width);
  if (p.Style != StyleSolid) q.setDashPattern(patterns[p.Style]);
  q.setCapStyle(p.Width == 1 ? Qt::FlatCap : Qt::RoundCap);
  q.setJoinStyle(p.Width == 1 ? Qt::MiterJoin : Qt::RoundJoin);
  return q;
}

QBrush MakeBrush(const Brush& b) {
  static const Qt::BrushStyle styles[] = {Qt::NoBrush,     Qt::SolidPattern, Qt::HorPattern,   Qt::VerPattern,
                                          Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
  return b.Filling == FillClear ? QBrush(Qt::NoBrush) : QBrush(Q(b.BrushColor), styles[b.Filling]);
}

// Draws the captured stream with QPainter alone, setting pen, brush and font
// only when they change.
void Replay(const CaptureCanvas& cap, QPaintDevice& image, const QRect* clip = nullptr) {
  QPainter p(&image);
  if (clip) p.setClipRect(*clip);
  std::uint32_t last = UINT32_MAX;
  Pen pen{};
  Brush brush{};
  bool first = true;
  Font font{};
  QFont qfont;
  std::unique_ptr<QFontMetrics> fm;
  for (const Primitive& prim : cap.prims) {
    if (prim.state != last) {
      const State& s = cap.states[prim.state];
      if (first || !(s.pen == pen)) p.setPen(MakePen(pen = s.pen));
      if (first || !(s.brush == brush)) p.setBrush(MakeBrush(brush = s.brush));
      if (first || s.font.Name != font.Name || s.font.Size != font.Size || s.font.Style != font.Style) {
        font = s.font;
        qfont = QFont(QString::fromStdString(font.Name));
        qfont.setPointSize(font.Size);
        const FontStyleBits bits = FontStyleBitsOf(font.Style);
        qfont.setBold(bits.Bold);
        p.setFont(qfont);
        fm = std::make_unique<QFontMetrics>(qfont, &image);
      }
      font.Orientation = s.font.Orientation;
      font.FontColor = s.font.FontColor;
      first = false;
      last = prim.state;
    }
    const std::int32_t* a = prim.a;
    switch (prim.kind) {
      case Primitive::Line: p.drawLine(a[0], a[1], a[2], a[3]); break;
      case Primitive::Rect: p.drawRect(QRect(a[0], a[1], a[2] - a[0] - 1, a[3] - a[1] - 1)); break;
      case Primitive::Ellipse: p.drawEllipse(QRect(a[0], a[1], a[2] - a[0] - 1, a[3] - a[1] - 1)); break;
      case Primitive::Polygon: p.drawPolygon(&cap.points[prim.first], static_cast<int>(prim.count), Qt::OddEvenFill); break;
      case Primitive::Polyline: p.drawPolyline(&cap.points[prim.first], static_cast<int>(prim.count)); break;
      case Primitive::Text:
      case Primitive::ClippedText: {
        // Texts written in their own box fit it: no clip is needed.
        const QPen keep = p.pen();
        p.setPen(Q(font.FontColor));
        const int x = a[prim.kind == Primitive::ClippedText ? 4 : 0], y = a[prim.kind == Primitive::ClippedText ? 5 : 1];
        if (font.Orientation) {
          QTransform turn;
          turn.translate(x, y);
          turn.rotate(-font.Orientation / 10.0);
          p.setTransform(turn);
          p.drawText(QPoint(0, fm->ascent()), cap.texts[prim.first]);
          p.resetTransform();
        } else {
          p.drawText(QPoint(x, y + fm->ascent()), cap.texts[prim.first]);
        }
        p.setPen(keep);
        break;
      }
    }
  }
}

// ---- Benchmarks -------------------------------------------------------------------------

const RenderOptions kOptions{kBlack, kBlue};

void Redraw(benchmark::State& state, bool zoomed) {
  const int count = static_cast<int>(state.range(0));
  const int layers = static_cast<int>(state.range(1));
  const bool viewChanged = state.range(2) != 0;
  Drawing& d = Cached(count, layers);
  zoomed ? ZoomedView(d) : FullView(d);
  // One canvas on the bitmap for the whole run, as the window keeps it.
  QImage bitmap = NewDrawingBitmap(kW, kH);
  QPainterCanvas canvas(bitmap);
  RedrawMemory memory;
  RedrawWithViewChange(d, canvas, kOptions, {}, memory);  // caches of this view, as after the zoom
  for (auto _ : state) {
    d.CadPlan.ViewChanged = viewChanged ? 1 : 0;
    RedrawDrawing(d, canvas, kOptions, {}, memory);
    d.CadPlan.ViewChanged = 0;
  }
  state.counters["entities"] = count;
}

void BM_Redraw(benchmark::State& state) { Redraw(state, false); }
void BM_ZoomedRedraw(benchmark::State& state) { Redraw(state, true); }

// The first redraw after a zoom (every text measured at its new size).
void BM_RedrawAfterZoom(benchmark::State& state) {
  Drawing& d = Cached(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const bool zoomed = state.range(2) != 0;
  QImage bitmap = NewDrawingBitmap(kW, kH);
  QPainterCanvas canvas(bitmap);
  RedrawMemory memory;
  RedrawWithViewChange(d, canvas, kOptions, {}, memory);
  int flip = 0;
  double catchUp = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Alternate between two zooms so the text sizes change at every step.
    ZoomWindow(d.CadPlan, 0, 0, kWorldW * ((flip++ % 2) ? 1.0 : 1.05), kWorldH, kW, kH, ZoomLimits{});
    if (zoomed) {
      const double cx = kWorldW / 2, cy = kWorldH / 2, f = (flip % 2) ? 20.0 : 21.0;
      ZoomWindow(d.CadPlan, cx - kWorldW / f, cy - kWorldH / f, cx + kWorldW / f, cy + kWorldH / f, kW, kH, ZoomLimits{});
    }
    state.ResumeTiming();
    RedrawWithViewChange(d, canvas, kOptions, {}, memory);
    state.PauseTiming();
    // The first hit test after the zoom maps (and measures) what the redraw skipped.
    const auto start = std::chrono::steady_clock::now();
    CatchUpCaches(d, canvas, memory);
    catchUp += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    state.ResumeTiming();
  }
  state.counters["catch_up_ms"] = catchUp / static_cast<double>(state.iterations());
}

void BM_Floor(benchmark::State& state) {
  Drawing& d = Cached(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const bool zoomed = state.range(2) != 0;
  zoomed ? ZoomedView(d) : FullView(d);
  CaptureCanvas capture;
  RedrawWithViewChange(d, capture, kOptions);
  QImage bitmap = NewDrawingBitmap(kW, kH);
  for (auto _ : state) Replay(capture, bitmap);
  state.counters["primitives"] = static_cast<double>(capture.prims.size());
}

// Paired figures: in each iteration the floor and the redraws run back to back
// on the same drawing, and each figure keeps its fastest time, so the ratios
// hold on a machine shared with other work. Counters are milliseconds (wall
// clock, Qt's helper threads included) and ratios.
void BM_Ratios(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Drawing& many = Cached(count, 20);
  Drawing& one = Cached(count, 1);
  FullView(many);
  FullView(one);
  CaptureCanvas capture;
  RedrawWithViewChange(many, capture, kOptions);
  // The zoomed view's own primitives: what any renderer must paint there.
  CaptureCanvas zoomedCapture;
  ZoomedView(many);
  RedrawWithViewChange(many, zoomedCapture, kOptions);
  FullView(many);
  QImage bitmap = NewDrawingBitmap(kW, kH);
  QImage floorBitmap = NewDrawingBitmap(kW, kH);
  QPainterCanvas canvas(bitmap);
  // The redraws go through a view index as the program's do.
  RedrawMemory manyMemory, oneMemory;
  const auto memoryOf = [&](Drawing& d) -> RedrawMemory& { return &d == &many ? manyMemory : oneMemory; };
  RedrawWithViewChange(many, canvas, kOptions, {}, manyMemory);
  RedrawWithViewChange(one, canvas, kOptions, {}, oneMemory);
  const auto time = [](auto&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  };
  const auto redraw = [&](Drawing& d, bool viewChanged) {
    d.CadPlan.ViewChanged = viewChanged ? 1 : 0;
    RedrawDrawing(d, canvas, kOptions, {}, memoryOf(d));
    d.CadPlan.ViewChanged = 0;
  };
  double floor = 1e300, r20 = 1e300, r20vc = 1e300, r1 = 1e300, r1vc = 1e300, zoomed = 1e300, zoomedVc = 1e300;
  double zoomedFloor = 1e300, catchUp = 1e300, zoomedWalk = 1e300;
  MeasuringNullCanvas nothing;
  RedrawMemory nothingMemory;
  for (auto _ : state) {
    floor = std::min(floor, time([&] { Replay(capture, floorBitmap); }));
    zoomedFloor = std::min(zoomedFloor, time([&] { Replay(zoomedCapture, floorBitmap); }));
    r20 = std::min(r20, time([&] { redraw(many, false); }));
    r20vc = std::min(r20vc, time([&] { redraw(many, true); }));
    r1 = std::min(r1, time([&] { redraw(one, false); }));
    r1vc = std::min(r1vc, time([&] { redraw(one, true); }));
    ZoomedView(many);
    RedrawWithViewChange(many, canvas, kOptions, {}, manyMemory);
    zoomed = std::min(zoomed, time([&] { redraw(many, false); }));
    zoomedVc = std::min(zoomedVc, time([&] { redraw(many, true); }));
    // The zoomed redraw without its painting: what the renderer itself adds.
    RedrawWithViewChange(many, nothing, kOptions, {}, nothingMemory);
    zoomedWalk = std::min(zoomedWalk, time([&] {
      many.CadPlan.ViewChanged = 0;
      RedrawDrawing(many, nothing, kOptions, {}, nothingMemory);
    }));
    RedrawWithViewChange(many, canvas, kOptions, {}, manyMemory);
    // What the zoomed views left for the first hit test: every other entity mapped.
    catchUp = std::min(catchUp, time([&] { CatchUpCaches(many, canvas, manyMemory); }));
    FullView(many);
    RedrawWithViewChange(many, canvas, kOptions, {}, manyMemory);
  }
  state.counters["floor_ms"] = floor;
  state.counters["redraw20_ms"] = r20;
  state.counters["redraw20vc_ms"] = r20vc;
  state.counters["redraw1_ms"] = r1;
  state.counters["redraw1vc_ms"] = r1vc;
  state.counters["zoomed_ms"] = zoomed;
  state.counters["zoomedvc_ms"] = zoomedVc;
  state.counters["x_floor"] = r20 / floor;
  state.counters["x_floor_vc"] = r20vc / floor;
  state.counters["x_layers"] = r20 / r1;
  state.counters["x_layers_vc"] = r20vc / r1vc;
  state.counters["zoom_share"] = zoomed / r20;
  state.counters["zoom_share_vc"] = zoomedVc / r20vc;
  // The share the painter alone needs for the zoomed view's primitives.
  state.counters["zoomed_floor_ms"] = zoomedFloor;
  state.counters["zoom_share_floor"] = zoomedFloor / r20;
  state.counters["catch_up_ms"] = catchUp;
  state.counters["zoomed_walk_ms"] = zoomedWalk;
}
BENCHMARK(BM_Ratios)->Arg(100000)->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratios)->Arg(1000000)->Iterations(5)->Unit(benchmark::kMillisecond);

// A bare pass over the stores reading what the culling reads (layer, flags,
// cached pixels): the memory traffic any redraw that looks at every entity pays.
void BM_TouchOnly(benchmark::State& state) {
  Drawing& d = Cached(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    std::int64_t sum = 0;
    d.CadPoints.ForEach([&](const TCadPoint& p) { sum += p.LayerId + p.Visible + p.CanvasX + p.Size; });
    d.CadLines.ForEach([&](const TCadLine& l) { sum += l.LayerId + l.Visible + l.CanvasX1 + l.CanvasY2 + l.Thickness; });
    d.CadPolygons.ForEach([&](const TCadPolygon& p) {
      sum += p.LayerId + p.Visible;
      for (const CanvasPoint& q : p.CanvasPoints) sum += q.X;
    });
    d.CadCircles.ForEach([&](const TCadCircle& c) { sum += c.LayerId + c.Visible + c.CanvasX + c.CanvasRadius; });
    d.CadTexts.ForEach([&](const TCadText& t) { sum += t.LayerId + t.Visible + t.CanvasCorners[3] + t.Text.size(); });
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_TouchOnly)->Args({1000000, 20})->Unit(benchmark::kMillisecond);

// Filing every entity of a drawing in the view index (done once after a change,
// at the first redraw that can use it).
void BM_IndexBuild(benchmark::State& state) {
  Drawing& d = Cached(static_cast<int>(state.range(0)), 20);
  ViewIndex index;
  for (auto _ : state) {
    index.Invalidate();
    index.Build(d, 96.0 / 72);
  }
  state.counters["entries"] = static_cast<double>(index.Entries());
}
BENCHMARK(BM_IndexBuild)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Cost of the coordinate mapping alone over the stores (what ViewChanged adds).
void BM_MapOnly(benchmark::State& state) {
  Drawing& d = Cached(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  FullView(d);
  const CanvasMapping m = CanvasMapping::Of(d.CadPlan, kH);
  for (auto _ : state) {
    d.CadPoints.ForEach([&](TCadPoint& p) { FillCanvasCache(p, m); });
    d.CadLines.ForEach([&](TCadLine& l) { FillCanvasCache(l, m); });
    d.CadPolygons.ForEach([&](TCadPolygon& p) { FillCanvasCache(p, m); });
    d.CadCircles.ForEach([&](TCadCircle& c) { FillCanvasCache(c, m); });
  }
}

// ---- Printing: the whole drawing as a map sheet on a PDF page -------------------------

// A0 landscape at 1:20000 holds the 16 km x 9 km of the generated drawing.
PrintSettings WholeSheet() {
  PrintSettings s;
  s.PrintScale = 1.0 / 20000;
  s.PlotFromX = 0, s.PlotFromY = kWorldH, s.PlotToX = kWorldW, s.PlotToY = 0;
  return s;
}

std::unique_ptr<QPrinter> PdfPrinter(const QString& path) {
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setResolution(600);
  printer->setPageSize(QPageSize(QPageSize::A0));
  printer->setPageOrientation(QPageLayout::Landscape);
  printer->setOutputFileName(path);
  return printer;
}

// Each iteration prints the sheet with PrintSheet, then replays the same
// primitives with a bare QPainter loop on the same kind of PDF page; the
// ratio of the two is the printing's own cost over the painter's.
void BM_PrintPdfRatio(benchmark::State& state) {
  Drawing& d = Cached(static_cast<int>(state.range(0)), 20);
  FullView(d);
  const double viewScale = d.CadPlan.ViewScale;
  QTemporaryDir dir;
  PrintSettings settings = WholeSheet();
  settings.PrintDpiX = settings.PrintDpiY = 600;
  CaptureCanvas cap;
  PrintDrawing(d, cap, settings, viewScale);
  const PrintClip c = PrintClipRectangle(settings);
  const QRect clip(c.Left, c.Top, c.Right - c.Left, c.Bottom - c.Top);
  double printSeconds = 0, floorSeconds = 0;
  std::vector<double> ratios;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    {
      auto printer = PdfPrinter(dir.filePath("sheet.pdf"));
      PrintSettings s = WholeSheet();
      PrintSheet(d, *printer, s, viewScale);
    }
    auto t1 = std::chrono::steady_clock::now();
    {
      auto printer = PdfPrinter(dir.filePath("floor.pdf"));
      Replay(cap, *printer, &clip);
    }
    auto t2 = std::chrono::steady_clock::now();
    const double a = std::chrono::duration<double>(t1 - t0).count(), b = std::chrono::duration<double>(t2 - t1).count();
    printSeconds += a;
    floorSeconds += b;
    ratios.push_back(a / b);
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters["print_ms"] = 1000 * printSeconds / static_cast<double>(ratios.size());
  state.counters["floor_ms"] = 1000 * floorSeconds / static_cast<double>(ratios.size());
  state.counters["ratio_median"] = ratios[ratios.size() / 2];
  state.counters["primitives"] = static_cast<double>(cap.prims.size());
}
BENCHMARK(BM_PrintPdfRatio)->Arg(100000)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintPdfRatio)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

// Arguments: entities, layers, ViewChanged (or zoomed for the floor).
BENCHMARK(BM_Floor)->Args({100000, 20, 0})->Args({1000000, 20, 0})->Args({100000, 20, 1})->Args({1000000, 20, 1})
    ->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Redraw)
    ->Args({100000, 20, 1})->Args({100000, 20, 0})->Args({100000, 1, 1})->Args({100000, 1, 0})
    ->Args({1000000, 20, 1})->Args({1000000, 20, 0})->Args({1000000, 1, 1})->Args({1000000, 1, 0})
    ->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ZoomedRedraw)->Args({100000, 20, 1})->Args({100000, 20, 0})->Args({1000000, 20, 1})->Args({1000000, 20, 0})
    ->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_RedrawAfterZoom)->Args({100000, 20, 0})->Args({100000, 20, 1})->Args({1000000, 20, 0})->Args({1000000, 20, 1})
    ->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_MapOnly)->Args({1000000, 20, 0})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
