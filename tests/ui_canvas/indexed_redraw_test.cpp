// The indexed redraw with real fonts: texts of every style, several fonts and
// scripts, turned and fixed-size, seen from views where many of them cross the
// canvas edge, give the very picture of the plain redraw.
#include <QImage>
#include <gtest/gtest.h>

#include <random>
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
                                 "", "x"};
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
  } views[] = {{0, 0, 400, 300}, {100, 100, 160, 140}, {150, 50, 170, 62}, {300, 200, 330, 220},
               {-50, -50, 20, 20}, {198, 148, 202, 151}, {0, 0, 400, 300}};
  for (const View& v : views) {
    for (Drawing* d : {&plain, &indexed}) ZoomWindow(d->CadPlan, v.x1, v.y1, v.x2, v.y2, 640, 400, ZoomLimits{1e-6, 1e6});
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

}  // namespace
}  // namespace tavorin
