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

}  // namespace
}  // namespace tavorin
