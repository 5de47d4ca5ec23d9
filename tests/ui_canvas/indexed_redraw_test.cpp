// The indexed redraw with real fonts: texts of every style, several fonts and
// scripts, turned and fixed-size, seen from views where many of them cross the
// canvas edge, give the very picture of the plain redraw.
#include <QImage>
#include <gtest/gtest.h>

#include <random>
#include <type_traits>
#include <string>

#include "engine/model/drawing.h"
#include "engine/view/renderer.h"
#include "engine/view/view_index.h"
#include "engine/view/view_transform.h"
#include "ui/canvas/image_export.h"
#include "ui/canvas/qpainter_canvas.h"

namespace tavorin {
namespace {

void FillTexts(Drawing& d) {
  d.AddFirstLayer();
  const char* const strings[] = {"P1", "WWWWWWWW", "mmmm iiii", "Ж Щ Ю", "漢字かな", "﷽", "a much longer label text",
                                 "",   "x"};
  const char* const fonts[] = {"Arial", "Liberation Serif", "Liberation Mono", "DejaVu Sans"};
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> ux(0, 400), uy(0, 300), unit(0, 1);
  for (int i = 0; i < 600; ++i) {
    TCadText t = d.NewText();
    t.X = ux(rng), t.Y = uy(rng);
    t.Text = strings[i % 9];
    t.FontName = fonts[i % 4];
    t.FontStyle = static_cast<std::uint8_t>(i % kFontStyleCount);
    t.Angle = i % 3 == 0 ? 0 : 360 * unit(rng) - 180;
    t.Size = 2 + 10 * unit(rng);
    t.FixedSize = i % 7 == 0 ? 1 : 0;
    if (t.FixedSize) t.Size = 8 + 30 * unit(rng);
    t.Filling = i % 5 == 0 ? FillSolid : FillClear;
    t.PenColor = i % 2 ? 0x00FFFF : kWhite;
    d.AddText(std::move(t));
  }
}

TEST(IndexedRedrawTest, PicturesWithRealFontsMatchThePlainRedraw) {
  Drawing plain, indexed;
  FillTexts(plain);
  FillTexts(indexed);
  RedrawMemory memory;
  const RenderOptions options{kBlack, kBlue};
  QImage a = NewDrawingBitmap(640, 400), b = NewDrawingBitmap(640, 400);
  QPainterCanvas ca(a), cb(b);
  struct View {
    double x1, y1, x2, y2;
  } views[] = {{0, 0, 400, 300},   {100, 100, 160, 140}, {150, 50, 170, 62}, {300, 200, 330, 220},
               {-50, -50, 20, 20}, {198, 148, 202, 151}, {0, 0, 400, 300}};
  for (const View& v : views) {
    for (Drawing* d : {&plain, &indexed})
      ZoomWindow(d->CadPlan, v.x1, v.y1, v.x2, v.y2, 640, 400, ZoomLimits{1e-6, 1e6});
    RedrawWithViewChange(plain, ca, options);
    RedrawWithViewChange(indexed, cb, options, {}, memory);
    ASSERT_TRUE(a == b) << "view " << v.x1 << "," << v.y1 << " - " << v.x2 << "," << v.y2;
    // The same view again, without a view change.
    RedrawDrawing(plain, ca, options);
    RedrawDrawing(indexed, cb, options, {}, memory);
    ASSERT_TRUE(a == b) << "again " << v.x1 << "," << v.y1;
  }
  EXPECT_GT(memory.Index.Entries(), 0u);  // the index was used
}

// A canvas painted by the calling thread alone.
class OneThreadCanvas : public QPainterCanvas {
 public:
  using QPainterCanvas::QPainterCanvas;
  std::vector<Band> Bands(int) override { return {}; }
  bool ThreadsAllowed() const override { return false; }
};

// Every kind, pen widths and styles, fills and hatches, selection marks, texts
// legible and too small to read, turned and level, over three layers: enough
// entities for the redraw to paint in bands. (The views stay near the whole
// drawing: glyphs blown up many times are drawn as outlines whose edge pixels
// Qt does not repeat exactly from one painter to another, threads or not.)
void FillMixed(Drawing& d) {
  d.AddFirstLayer();
  for (int k = 0; k < 2; ++k) d.AddLayer("L" + std::to_string(k), "");
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> ux(0, 400), uy(0, 300), unit(0, 1);
  std::uniform_int_distribution<int> pick(0, 1 << 20);
  const Color colors[] = {kWhite, kRed, kBlue, 0x00FF00, 0x00FFFF, kGray};
  const auto style = [&](auto& e, int i) {
    e.LayerId = d.CadLayers[static_cast<std::uint32_t>(1 + i % 3)].Id;
    e.PenColor = colors[i % 6];
    e.Selected = i % 97 == 0 ? 1 : 0;
    if constexpr (!std::is_same_v<std::decay_t<decltype(e)>, TCadText>) {
      e.Style = static_cast<std::uint8_t>(i % kLineStyleCount);
      e.Thickness = i % 11 == 0 ? 0.5 + unit(rng) : 0.0001;
    }
  };
  for (int i = 0; i < 12000; ++i) {
    TCadPoint p = d.NewPoint();
    p.X = ux(rng), p.Y = uy(rng);
    p.Symbol = pick(rng) % kPointSymbolCount;
    p.Size = 0.2 + 2 * unit(rng);
    style(p, i);
    d.AddPoint(std::move(p));
  }
  for (int i = 0; i < 8000; ++i) {
    TCadLine l = d.NewLine();
    l.X1 = ux(rng), l.Y1 = uy(rng);
    const double reach = i % 10 == 0 ? 200 : 8;
    l.X2 = l.X1 + reach * (unit(rng) - 0.5), l.Y2 = l.Y1 + reach * (unit(rng) - 0.5);
    style(l, i);
    d.AddLine(std::move(l));
  }
  for (int i = 0; i < 3000; ++i) {
    TCadPolygon g = d.NewPolygon();
    const double x = ux(rng), y = uy(rng), r = i % 20 == 0 ? 60 : 6;
    const int n = 3 + i % 5;
    for (int v = 0; v < n; ++v) g.AddVertex(x + r * unit(rng), y + r * unit(rng), 0);
    g.Closed = i % 2;
    g.Filling = static_cast<std::uint8_t>(i % 4 == 0 ? FillSolid : i % 4 == 1 ? FillClear : 2 + i % 6);
    g.FillColor = colors[(i + 3) % 6];
    style(g, i);
    d.AddPolygon(std::move(g));
  }
  for (int i = 0; i < 1500; ++i) {
    TCadCircle c = d.NewCircle();
    c.X = ux(rng), c.Y = uy(rng), c.Radius = i % 15 == 0 ? 80 * unit(rng) : 4 * unit(rng) + 0.1;
    c.Filling = i % 3 == 0 ? FillSolid : FillClear;
    c.FillColor = colors[(i + 1) % 6];
    style(c, i);
    d.AddCircle(std::move(c));
  }
  for (int i = 0; i < 2000; ++i) {
    TCadText t = d.NewText();
    t.X = ux(rng), t.Y = uy(rng);
    t.Text = i % 2 ? "P" + std::to_string(i) : "label";
    t.Angle = i % 3 == 0 ? 0 : 360 * unit(rng) - 180;
    t.Size = i % 4 == 0 ? 0.05 : 1 + 6 * unit(rng);
    t.Filling = i % 5 == 0 ? FillSolid : FillClear;
    style(t, i);
    d.AddText(std::move(t));
  }
}

TEST(BandedRedrawTest, PaintingInBandsGivesThePictureOfOneThread) {
  Drawing one, banded;
  FillMixed(one);
  FillMixed(banded);
  const RenderOptions options{kBlack, kBlue};
  QImage a = NewDrawingBitmap(640, 401), b = NewDrawingBitmap(640, 401);
  OneThreadCanvas ca(a);
  QPainterCanvas cb(b);
  ASSERT_TRUE(ca.Bands(2).empty());
  {
    QImage c = NewDrawingBitmap(640, 401);
    QPainterCanvas cc(c);
    const std::vector<Canvas::Band> bands = cc.Bands(2);
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(bands[0].Top, 0);
    EXPECT_EQ(bands[0].Bottom, bands[1].Top);
    EXPECT_EQ(bands[1].Bottom, 401);
    EXPECT_EQ(bands[0].Target, nullptr);  // the canvas itself
    ASSERT_NE(bands[1].Target, nullptr);
    EXPECT_EQ(bands[1].Target->Height(), 401);
  }
  struct View {
    double x1, y1, x2, y2;
  } views[] = {{0, 0, 400, 300}, {100, 100, 260, 220}, {-50, -50, 450, 350}, {37, 51, 237, 201}};
  for (const View& v : views) {
    for (Drawing* d : {&one, &banded}) ZoomWindow(d->CadPlan, v.x1, v.y1, v.x2, v.y2, 640, 401, ZoomLimits{1e-6, 1e6});
    RedrawWithViewChange(one, ca, options);
    RedrawWithViewChange(banded, cb, options);
    int differ = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) differ += a.pixel(x, y) != b.pixel(x, y);
    EXPECT_EQ(differ, 0) << "view " << v.x1 << "," << v.y1 << " - " << v.x2 << "," << v.y2;
    // The bands' threads only read the stores: they leave the counters that
    // display access advances alone (threads advancing one counter at once
    // would race), so a banded redraw advances them as one thread does.
    const auto versions = [](Drawing& d) {
      std::vector<std::uint64_t> v;
      d.ForEachEntityKind([&](auto& store) { v.push_back(store.SelectionVersion()); });
      return v;
    };
    const auto before = versions(one), bandedBefore = versions(banded);
    RedrawDrawing(one, ca, options);
    RedrawDrawing(banded, cb, options);
    const auto after = versions(one), bandedAfter = versions(banded);
    for (std::size_t k = 0; k < after.size(); ++k)
      EXPECT_EQ(bandedAfter[k] - bandedBefore[k], after[k] - before[k]) << "kind " << k;
  }
}

}  // namespace
}  // namespace tavorin
