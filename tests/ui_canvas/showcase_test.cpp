// The showcase drawing (every entity kind, line style, filling, point symbol,
// font style and several text angles) read from its file and drawn on the
// four backgrounds.
#include <QImage>
#include <gtest/gtest.h>

#include "engine/io/drawing_file.h"
#include "engine/model/drawing.h"
#include "engine/view/renderer.h"
#include "ui/canvas/image_export.h"
#include "ui/canvas/qpainter_canvas.h"

namespace tavorin {
namespace {

QRgb Rgb(Color c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

TEST(ShowcaseTest, ReadsAndDrawsOnEveryBackground) {
  for (Color background : {kBlack, kWhite, kGray, kSilver}) {
    Drawing d;
    const DrawingReadReport report = ReadDrawing(TAVORIN_TEST_DATA "/view/showcase.tvd", d);
    ASSERT_TRUE(report.Opened) << report.OpenError;
    ASSERT_TRUE(report.Errors.empty()) << report.Errors;
    ASSERT_EQ(d.CountNotDeleted().Total(), 57u);
    QImage bitmap = NewDrawingBitmap(1600, 900);
    {
      QPainterCanvas canvas(bitmap);
      UpdateAllTextGeometry(d, canvas);
      for (std::uint32_t s = 1; s <= d.TextCount(); ++s) EXPECT_GT(d.CadTexts[s].CanvasHeight, 0) << s;
      RedrawWithViewChange(d, canvas, RenderOptions{background, kBlue});
    }
    // The solid green square (drawing 130..200 x 520..600 at scale 1).
    EXPECT_EQ(bitmap.pixel(165, 900 - 560), Rgb(0x00FF00));
    // The black point outline of the first square (white on black and gray).
    const Color outline = ContrastRules(background, kWhite);
    EXPECT_EQ(bitmap.pixel(40, 900 - 560), Rgb(outline));
    // Texts take the substituted colours for good: "Style 1" is black in the file.
    const TCadText& style1 = d.CadTexts[8];
    ASSERT_EQ(style1.Text, "Style 1");
    EXPECT_EQ(style1.PenColor, ContrastRules(background, kBlack));
    // The -30 degree text is stored as 330.
    EXPECT_EQ(d.CadTexts[6].Angle, 330);
    EXPECT_EQ(bitmap.pixel(800, 5), Rgb(background));
  }
}

// A legible text is written in glyphs; below three pixels the same text is a
// solid box of its extent in its colour.
TEST(ShowcaseTest, TextsBelowThreePixelsAreSolidBoxes) {
  auto render = [](double size) {
    QImage bitmap = NewDrawingBitmap(300, 100);
    TCadText t;
    t.X = 20, t.Y = 50, t.Text = "Survey 42", t.Size = size, t.FixedSize = 1, t.PenColor = kRed;
    DrawContext c;
    c.Mapping = CanvasMapping{1.0, 0, 0, 100};
    c.ViewChanged = true;
    c.Width = 300, c.Height = 100;
    {
      QPainterCanvas canvas(bitmap);  // finishes painting before the picture is handed on
      Draw(t, canvas, c);
    }
    return std::make_pair(bitmap, t);
  };
  auto count = [](const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour;
    return n;
  };
  // 12 points: glyphs, inside the text's box.
  const auto [legible, text] = render(12);
  const int glyphs = count(legible, Rgb(kRed));
  EXPECT_GT(glyphs, 20);
  EXPECT_LT(glyphs, text.CanvasWidth * text.CanvasHeight / 2);
  // 2 points (2.67 pixels): every pixel of the box is red, nothing outside it.
  const auto [tiny, small] = render(2);
  const std::int32_t* k = small.CanvasCorners;
  ASSERT_GT(k[4], k[0]);
  ASSERT_GT(k[5], k[1]);
  for (int y = k[1]; y < k[5]; ++y)
    for (int x = k[0]; x < k[4]; ++x) EXPECT_EQ(tiny.pixel(x, y), Rgb(kRed)) << x << "," << y;
  EXPECT_LE(count(tiny, Rgb(kRed)), (k[4] - k[0] + 1) * (k[5] - k[1] + 1));
}

}  // namespace
}  // namespace tavorin
