/*
 * Paints on in-memory bitmaps through QPainterCanvas and reads single pixels or whole pictures
 * back to pin down exact raster rules: which end pixels count, how pen modes combine and where
 * text lands. Where pixels are checked, the canvas usually lives in an inner block, so its
 * painting has ended before the bitmap is read. The small helpers supply a bitmap of known
 * background, convert colours for comparison and box the changed pixels. The last two tests go a
 * level higher and send whole drawings through the renderer onto the same kind of bitmap.
 */
#include "ui/canvas/qpainter_canvas.h"

#include <QFontInfo>
#include <QImage>
#include <gtest/gtest.h>

#include <set>

#include "engine/model/drawing.h"
#include "engine/view/renderer.h"
#include "ui/canvas/image_export.h"

namespace tavorin {
namespace {

constexpr Color kGreen = 0x00FF00;

// Color holds red in its lowest byte while QRgb holds it in the third, so the bytes are swapped
// here: 0x0000FF becomes qRgb(255, 0, 0). qRgb also sets full alpha, which is what pixel() returns
// for an RGB32 image, so the two can be compared with ==.
QRgb Rgb(Color c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The default 120 x 80 is what the box list of the FillBox test is laid out for: its box at (115,
// 75), 10 wide and high, crosses the right and bottom edges only at this size.
QImage Filled(Color background, int w = 120, int h = 80) {
  QImage image = NewDrawingBitmap(w, h);
  image.fill(Rgb(background));
  return image;
}

// Columns/rows of pixels that differ from `background`, as a bounding box.
QRect InkBox(const QImage& image, Color background) {
  // Uniting with a null QRect yields the other rectangle, so the first differing pixel sets the
  // box. With no difference the result stays null, and callers test for that with isNull() or by
  // comparing with QRect().
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != Rgb(background)) box |= QRect(x, y, 1, 1);
  return box;
}

TEST(QPainterCanvasTest, LinesLeaveOutTheEndPixelAndBoxesCoverLeftToRightMinusOne) {
  QImage image = Filled(kBlack);
  {
    QPainterCanvas canvas(image);
    canvas.SetPen(Pen{kWhite, 1, StyleSolid, PenMode::Copy});
    canvas.SetBrush(Brush{kRed, FillSolid});
    // Paints columns 10 to 19 of row 10; the end point (20, 10) stays black.
    canvas.Line(10, 10, 20, 10);
    canvas.Line(5, 5, 6, 5);  // a one-pixel dot
    // The right and bottom bounds are exclusive, so outline and fill together take columns 30 to
    // 39 and rows 30 to 35.
    canvas.Rectangle(30, 30, 40, 36);
  }
  EXPECT_EQ(image.pixel(10, 10), Rgb(kWhite));
  EXPECT_EQ(image.pixel(19, 10), Rgb(kWhite));
  EXPECT_EQ(image.pixel(20, 10), Rgb(kBlack));
  EXPECT_EQ(image.pixel(5, 5), Rgb(kWhite));
  EXPECT_EQ(image.pixel(6, 5), Rgb(kBlack));
  EXPECT_EQ(image.pixel(30, 30), Rgb(kWhite));  // outline
  EXPECT_EQ(image.pixel(39, 35), Rgb(kWhite));
  EXPECT_EQ(image.pixel(40, 35), Rgb(kBlack));
  EXPECT_EQ(image.pixel(39, 36), Rgb(kBlack));
  EXPECT_EQ(image.pixel(35, 33), Rgb(kRed));  // fill
}

// A canvas that fills boxes as every canvas may: pen, brush and Rectangle.
class PenAndBrushBoxes : public QPainterCanvas {
 public:
  using QPainterCanvas::QPainterCanvas;
  void FillBox(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, Color color) override {
    // The qualified call bypasses virtual dispatch, so the base class's way of filling runs on an
    // object that otherwise paints as a QPainterCanvas. That gives the reference picture for
    // QPainterCanvas's own FillBox.
    Canvas::FillBox(l, t, r, b, color);
  }
};

// FillBox paints the very pixels of a rectangle drawn with a pen and a brush
// of its colour: boxes inside, across every edge, turned round, empty, one
// pixel, far outside and enormous; on a plain bitmap, a bitmap at twice the
// pixels and a canvas left in an XOR pen.
TEST(QPainterCanvasTest, FilledBoxesArePenAndBrushRectangles) {
  // The enormous box first: it covers the whole canvas.
  const QRect boxes[] = {{-(1 << 28), -(1 << 28), 1 << 29, 1 << 29},
                         {10, 10, 5, 5},
                         {30, 20, 1, 1},
                         {50, 40, 0, 4},
                         {-3, -3, 6, 7},
                         {115, 75, 10, 10},
                         {60, 30, -8, -5},
                         {-100000, 5, 200000, 3},
                         {5000, 5000, 4, 4}};
  // A failure message prints the form as its number: 0 plain, 1 high DPI, 2 XOR.
  enum Form { Plain, HighDpi, Xor };
  for (Form form : {Plain, HighDpi, Xor}) {
    QImage a = Filled(kGray), b = Filled(kGray);
    if (form == HighDpi) {
      // 240 x 160 device pixels at ratio 2 are 120 x 80 logical ones, so the boxes meet the same
      // edges as on the plain bitmap. The black start does not matter, because the first box
      // covers everything.
      a = QImage(240, 160, QImage::Format_RGB32), b = QImage(240, 160, QImage::Format_RGB32);
      a.fill(Qt::black), b.fill(Qt::black);
      a.setDevicePixelRatio(2.0), b.setDevicePixelRatio(2.0);
    }
    {
      QPainterCanvas filled(a);
      PenAndBrushBoxes drawn(b);
      for (Canvas* canvas : {static_cast<Canvas*>(&filled), static_cast<Canvas*>(&drawn)}) {
        // Set once before any box. FillBox must still paint its plain colour, as the checks for
        // pure green and red below demand in this form too.
        if (form == Xor) canvas->SetPen(Pen{kWhite, 1, StyleSolid, PenMode::Xor});
        Color color = kRed;
        for (const QRect& box : boxes) {
          // QRect stores a size but FillBox takes two corners. A negative size therefore gives a
          // turned box: {60, 30, -8, -5} runs from (60, 30) to (52, 25). The enormous box ends at
          // 2^28, still well within 32 bits.
          canvas->FillBox(box.x(), box.y(), box.x() + box.width(), box.y() + box.height(), color);
          color = color == kRed ? kGreen : kRed;
        }
      }
    }
    EXPECT_TRUE(a == b) << "form " << form;
    // Box 2 (green on the red of box 1) ends before column 15 and row 15.
    const int scale = form == HighDpi ? 2 : 1;
    // Equality alone would also hold if both canvases were wrong in the same way, so known pixels
    // are checked as well. Box 2 covers logical 10 to 14; at scale 2, device pixel 28 lies inside
    // it and 30 is the first one outside.
    EXPECT_EQ(a.pixel(14 * scale, 14 * scale), Rgb(kGreen)) << "form " << form;
    EXPECT_EQ(a.pixel(15 * scale, 14 * scale), Rgb(kRed)) << "form " << form;
    EXPECT_EQ(a.pixel(14 * scale, 15 * scale), Rgb(kRed)) << "form " << form;
  }
}

// Bitmaps of a few kilobytes and of several megabytes (taken in huge pages)
// behave alike: painted, copied with their resolution, shared and let go.
TEST(QPainterCanvasTest, LargeAndSmallBitmapsPaintAndCopyAlike) {
  for (const QSize size : {QSize(120, 80), QSize(1600, 900), QSize(1601, 1203)}) {
    QImage image = NewBitmap(size.width(), size.height(), QImage::Format_RGB32);
    ASSERT_EQ(image.size(), size);
    ASSERT_EQ(image.format(), QImage::Format_RGB32);
    image.fill(Rgb(kBlack));
    // The resolution is set explicitly so that the copy has a definite value to carry over.
    // Comparing images looks at their pixels, which is why dotsPerMeterY gets its own check below.
    image.setDotsPerMeterY(5000);
    {
      QPainterCanvas canvas(image);
      canvas.SetPen(Pen{kGreen, 3, StyleSolid, PenMode::Copy});
      // Corner to corner passes within a pixel of the centre, and the pen width of 3 absorbs the
      // rounding. At 1600 x 900 the line is at about y 449.8 in column 800, and pixel (800, 450)
      // is checked.
      canvas.Line(0, 0, size.width() - 1, size.height() - 1);
    }
    EXPECT_EQ(image.pixel(size.width() / 2, size.height() / 2), Rgb(kGreen)) << size.width();
    QImage reference = image.copy();
    // The copy is compared with one made by QImage::copy(), so CopyBitmap must match Qt's own deep
    // copy at each size.
    const QImage copy = CopyBitmap(image);
    EXPECT_EQ(copy, reference);
    EXPECT_EQ(copy.dotsPerMeterY(), 5000);
    // A shared copy detaches on its first change and leaves the other alone.
    QImage shared = copy;
    shared.fill(Rgb(kWhite));
    EXPECT_EQ(copy, reference);
    EXPECT_EQ(shared.pixel(0, 0), Rgb(kWhite));
  }
}

TEST(QPainterCanvasTest, HighDpiBitmapKeepsLogicalGeometry) {
  // A bitmap at twice the pixels: the canvas measures in logical pixels and a
  // logical line lands on the doubled device pixels.
  QImage image(200, 100, QImage::Format_RGB32);
  image.setDevicePixelRatio(2.0);
  image.fill(Qt::black);
  {
    QPainterCanvas canvas(image);
    EXPECT_EQ(canvas.Width(), 100);
    EXPECT_EQ(canvas.Height(), 50);
    canvas.SetPen(Pen{0xFFFFFF, 1, StyleSolid, PenMode::Copy});
    canvas.Line(10, 20, 60, 20);
  }
  // Logical row 20 fills device rows 40 and 41, and device column 40 is logical column 20, inside
  // the line. Device row 20, checked next, would be white if the ratio were ignored. The mask
  // drops the alpha byte.
  EXPECT_EQ(image.pixel(40, 40) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(image.pixel(40, 20) & 0xFFFFFF, 0x000000u);
}

TEST(QPainterCanvasTest, XorAndNotXorOnEachBackgroundAndTwiceRestores) {
  for (Color background : {kBlack, kWhite, kGray, kSilver}) {
    for (PenMode mode : {PenMode::Xor, PenMode::NotXor}) {
      const Color pen = 0x00FF00;
      QImage image = Filled(background);
      {
        QPainterCanvas canvas(image);
        canvas.SetPen(Pen{pen, 1, StyleSolid, mode});
        canvas.SetBrush(Brush{pen, FillSolid});
        canvas.Line(10, 10, 60, 10);
        // Pen and brush share one colour on purpose. A pixel hit by both outline and fill would be
        // combined twice and fall back to the background, which the edge checks would notice.
        canvas.Rectangle(20, 20, 50, 40);
      }
      const Color x = (pen ^ background) & 0xFFFFFF;
      // Green on white gives 0xFF00FF for Xor and its complement 0x00FF00 for NotXor; on black the
      // two results change places. The mask clears the top byte that the complement would set.
      const Color expected = mode == PenMode::Xor ? x : (~x & 0xFFFFFF);
      EXPECT_EQ(image.pixel(30, 10), Rgb(expected)) << std::hex << background;
      // Every pixel of the filled rectangle is combined exactly once, edges included.
      EXPECT_EQ(image.pixel(20, 20), Rgb(expected)) << std::hex << background;
      EXPECT_EQ(image.pixel(35, 30), Rgb(expected)) << std::hex << background;
      EXPECT_EQ(image.pixel(49, 39), Rgb(expected)) << std::hex << background;
      {
        // The same shapes again, through a new canvas on the same bitmap. Both modes undo
        // themselves: (b ^ p) ^ p is b, and in NotXor the two complements cancel, so no pixel may
        // differ from the background afterwards.
        QPainterCanvas canvas(image);
        canvas.SetPen(Pen{pen, 1, StyleSolid, mode});
        canvas.SetBrush(Brush{pen, FillSolid});
        canvas.Line(10, 10, 60, 10);
        canvas.Rectangle(20, 20, 50, 40);
      }
      EXPECT_EQ(InkBox(image, background), QRect()) << std::hex << background;
    }
  }
}

TEST(QPainterCanvasTest, TextIsNotCombinedByThePenMode) {
  QImage image = Filled(kWhite, 200, 60);
  {
    QPainterCanvas canvas(image);
    // With this pen, red text combined with the white background would come out as 0xFFFF00 and
    // never as pure red. Finding a pure red pixel therefore shows that the glyphs were copied in
    // the font's own colour.
    canvas.SetPen(Pen{kWhite, 1, StyleSolid, PenMode::Xor});
    canvas.SetFont(Font{"Arial", 20, FontBold, 0, kRed});
    canvas.TextOut(5, 5, "MMMM");
  }
  bool red = false;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) red |= image.pixel(x, y) == Rgb(kRed);
  EXPECT_TRUE(red);
}

TEST(QPainterCanvasTest, HatchDirectionsOfTheDiagonalFillings) {
  // Diagonal 1 falls from upper left to lower right ("\"): its inked pixels all
  // share one value of (x - y) mod 8. Diagonal 2 rises ("/"): one (x + y) mod 8.
  for (std::uint8_t filling : {FillDiagonal1, FillDiagonal2}) {
    QImage image = Filled(kWhite, 64, 64);
    {
      QPainterCanvas canvas(image);
      canvas.SetPen(Pen{kWhite, 1, StyleSolid, PenMode::Copy});
      canvas.SetBrush(Brush{kBlack, filling});
      canvas.Rectangle(0, 0, 64, 64);
    }
    std::set<int> falling, rising;
    // Leaves out the one-pixel frame, which the white pen draws over the hatch.
    for (int y = 1; y < 63; ++y)
      for (int x = 1; x < 63; ++x)
        if (image.pixel(x, y) == Rgb(kBlack)) {
          // x - y goes down to -61, and % of a negative number is negative in C++. Adding 64, a
          // multiple of 8, keeps the operand positive without changing the remainder.
          falling.insert((x - y + 64) % 8);
          rising.insert((x + y) % 8);
        }
    ASSERT_FALSE(falling.empty());
    if (filling == FillDiagonal1) {
      EXPECT_EQ(falling.size(), 1u);
      // Along a falling line x + y grows by 2 per pixel and so takes several remainders. The
      // second check rules out a pattern so sparse that it would satisfy both directions.
      EXPECT_GT(rising.size(), 1u);
    } else {
      EXPECT_EQ(rising.size(), 1u);
      EXPECT_GT(falling.size(), 1u);
    }
  }
}

TEST(QPainterCanvasTest, DottedPenOverOpaqueBackgroundShowsBothColours) {
  QImage image = Filled(kBlack, 100, 10);
  {
    QPainterCanvas canvas(image);
    canvas.SetPen(Pen{kWhite, 1, StyleDot, PenMode::Copy});
    // An opaque background paints the gaps between the dots blue. It is switched off again before
    // the dashed line, whose gaps must let the black bitmap show through.
    canvas.SetBackground(true, kBlue);
    canvas.Line(0, 5, 60, 5);
    canvas.SetBackground(false, 0);
    canvas.SetPen(Pen{kWhite, 1, StyleDash, PenMode::Copy});
    canvas.Line(0, 8, 100, 8);
  }
  int white = 0, blue = 0, dashGaps = 0;
  for (int x = 0; x < 60; ++x) {
    white += image.pixel(x, 5) == Rgb(kWhite);
    blue += image.pixel(x, 5) == Rgb(kBlue);
  }
  for (int x = 0; x < 100; ++x) dashGaps += image.pixel(x, 8) == Rgb(kBlack);
  // The end pixel is left out, so the line owns columns 0 to 59, and each of them must be either
  // dot or gap colour with no black left between.
  EXPECT_EQ(white + blue, 60);
  EXPECT_GT(white, 10);
  EXPECT_GT(blue, 10);
  EXPECT_GT(dashGaps, 10);  // transparent gaps keep the background
}

TEST(QPainterCanvasTest, ArialResolvesToAMetricCompatibleFont) {
  // The drawing's texts are measured in Arial; without a metric-compatible
  // family (fonts-liberation2) every text box changes size.
  EXPECT_EQ(QFontInfo(QFont("Arial", 10)).family(), "Liberation Sans");
  QImage image = Filled(kWhite);
  QPainterCanvas canvas(image);
  canvas.SetFont(Font{"Arial", 10, FontNone, 0, kBlack});
  EXPECT_EQ(canvas.MeasureText("Hello World"), (TextExtent{67, 15}));
  canvas.SetFont(Font{"Arial", 10, FontBold, 0, kBlack});
  EXPECT_EQ(canvas.MeasureText("12.345").Width, 40);
}

TEST(QPainterCanvasTest, TurnedTextRunsAboutItsStartPoint) {
  // At 90 degrees the text runs up from the start point and its cell lies to the right.
  QImage image = Filled(kWhite, 200, 200);
  TextExtent e;
  {
    QPainterCanvas canvas(image);
    // The angle is in tenths of a degree: 900 is 90 degrees.
    canvas.SetFont(Font{"Arial", 12, FontNone, 900, kBlack});
    // The extent is that of the unturned text. After the quarter turn its Width therefore limits
    // the rows above the start point and its Height the columns to the right, which is how the
    // bounds below use them, with a pixel of slack for rounding.
    e = canvas.MeasureText("Station");
    canvas.TextOut(100, 150, "Station");
  }
  const QRect ink = InkBox(image, kWhite);
  ASSERT_FALSE(ink.isNull());
  EXPECT_GE(ink.left(), 99);
  EXPECT_LE(ink.right(), 100 + e.Height);
  EXPECT_LE(ink.bottom(), 151);
  EXPECT_GE(ink.top(), 150 - e.Width - 1);
  // The word is wider than it is high when level, so ink higher than wide confirms that it was
  // turned.
  EXPECT_GT(ink.height(), ink.width());
}

TEST(QPainterCanvasTest, ClippedTextStaysInItsRectangle) {
  QImage image = Filled(kWhite, 200, 60);
  {
    QPainterCanvas canvas(image);
    canvas.SetFont(Font{"Arial", 14, FontItalic, 0, kBlack});
    canvas.TextRect(10, 10, 40, 30, 10, 10, "a long text cut short");
  }
  const QRect ink = InkBox(image, kWhite);
  ASSERT_FALSE(ink.isNull());
  // The text rectangle's right and bottom are exclusive: (10, 10) to (40, 30) is columns 10 to 39
  // and rows 10 to 29, a QRect of 30 x 20. The text is far too long for it and italic glyphs lean,
  // so drawing without a clip would leave ink outside.
  EXPECT_TRUE(QRect(10, 10, 30, 20).contains(ink))
      << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
}

TEST(QPainterCanvasTest, EnormousFontsMeasureInProportionAndDoNotBreak) {
  QImage image = Filled(kWhite, 200, 200);
  QPainterCanvas canvas(image);
  canvas.SetFont(Font{"Arial", 100, FontNone, 0, kBlack});
  const TextExtent normal = canvas.MeasureText("Big");
  for (int size : {40000, 2000000}) {
    canvas.SetFont(Font{"Arial", size, FontNone, 0, kBlack});
    const TextExtent big = canvas.MeasureText("Big");
    // Size 100 is the yardstick: 40000 must measure 400 times as much and 2000000 must measure
    // 20000 times as much, within 5 percent to allow for whole-pixel rounding of the small
    // measurement.
    const double ratio = static_cast<double>(size) / 100;
    EXPECT_NEAR(big.Height, normal.Height * ratio, normal.Height * ratio * 0.05) << size;
    EXPECT_NEAR(big.Width, normal.Width * ratio, normal.Width * ratio * 0.05) << size;
  }
  canvas.SetFont(Font{"Arial", 40000, FontNone, 300, kBlack});
  canvas.TextOut(-1000, -1000, "Big");  // must simply not crash
}

TEST(QPainterCanvasTest, HugeShapesAroundTheCanvas) {
  QImage image = Filled(kBlack, 100, 100);
  {
    QPainterCanvas canvas(image);
    canvas.SetPen(Pen{kWhite, 1, StyleSolid, PenMode::Copy});
    canvas.SetBrush(Brush{kRed, FillSolid});
    // The span of 4000000000 exceeds the largest 32-bit signed integer, so a width worked out as
    // right minus left in that type would overflow. The ellipse contains the whole canvas and
    // turns it red.
    canvas.Ellipse(-2000000000, -2000000000, 2000000000, 2000000000);
    canvas.SetBrush(Brush{kBlue, FillSolid});
    // Just the left edge, column 50, falls on the canvas: the columns before it stay red, the ones
    // after it turn blue. Later shapes paint over earlier ones, so the checks depend on this
    // order.
    canvas.Rectangle(50, -2100000000, 2100000000, 2100000000);
    canvas.Line(-2000000000, 10, 2000000000, 10);
    canvas.SetBrush(Brush{kGreen, FillSolid});
    // The top edge runs along row 95, and the slanted edge is already about a thousand million
    // rows down where it passes the canvas. All of the canvas below row 95 is therefore inside and
    // green.
    const CanvasPoint wedge[] = {{-2000000000, 95}, {2000000000, 95}, {2000000000, 2000000000}};
    canvas.Polygon(wedge);
  }
  EXPECT_EQ(image.pixel(20, 50), Rgb(kRed));
  EXPECT_EQ(image.pixel(70, 50), Rgb(kBlue));
  EXPECT_EQ(image.pixel(20, 10), Rgb(kWhite));
  EXPECT_EQ(image.pixel(60, 97), Rgb(kGreen));
}

// A small drawing rendered on the bitmap, checked at known pixels.
TEST(RenderToImageTest, SmallDrawingAtKnownPixels) {
  Drawing d;
  d.AddFirstLayer();
  TCadLine line = d.NewLine();
  line.X1 = 100, line.Y1 = 150, line.X2 = 300, line.Y2 = 150, line.PenColor = kRed;
  d.AddLine(line);
  TCadPolygon square = d.NewPolygon();
  square.Closed = 1, square.Filling = FillSolid, square.FillColor = kBlue, square.PenColor = kBlack;
  // The drawing's Y runs upwards and the bitmap's downwards: on the 200-row bitmap, Y 20 to 80
  // becomes rows 180 to 120. Column 200 is then the left outline and (230, 150) lies well inside.
  for (auto [x, y] : {std::pair{200.0, 20.0}, {260.0, 20.0}, {260.0, 80.0}, {200.0, 80.0}}) square.AddVertex(x, y, 0);
  d.AddPolygon(square);
  TCadCircle circle = d.NewCircle();
  circle.X = 60, circle.Y = 60, circle.Radius = 20, circle.PenColor = kWhite, circle.Filling = FillClear;
  d.AddCircle(circle);
  TCadPoint point = d.NewPoint();
  point.X = 350, point.Y = 50, point.Symbol = SymbolCross, point.Size = 5;
  d.AddPoint(point);
  d.CadPlan.ViewChanged = 1;
  for (Color background : {kBlack, kWhite}) {
    QImage image = NewDrawingBitmap(400, 200);
    RenderToImage(d, image, RenderOptions{background, kBlue});
    // Black on black and white on white would vanish, so the renderer swaps such colours. The
    // black square and the white circle hence share one expected outline colour on either
    // background.
    const Color outline = background == kBlack ? kWhite : kBlack;
    EXPECT_EQ(image.pixel(150, 50), Rgb(kRed));        // the line at row 200 - 150
    EXPECT_EQ(image.pixel(230, 150), Rgb(kBlue));      // inside the square
    EXPECT_EQ(image.pixel(200, 150), Rgb(outline));    // its black outline, contrasted
    // Centre 60 less radius 20 gives column 40, and Y 60 gives row 140.
    EXPECT_EQ(image.pixel(40, 140), Rgb(outline));     // the circle's leftmost column
    EXPECT_EQ(image.pixel(60, 140), Rgb(background));  // hollow inside
    EXPECT_EQ(image.pixel(347, 150), Rgb(outline));    // the point's cross
    EXPECT_EQ(image.pixel(30, 180), Rgb(outline));     // the axis icon's X axis
    EXPECT_EQ(image.pixel(390, 10), Rgb(background));
  }
}

}  // namespace
}  // namespace tavorin

namespace tavorin {
namespace {

// Leaving out what lies outside the canvas must not change a single pixel:
// the same drawing painted with every entity sent to the painter (a context
// that believes the canvas is endless) gives the very same picture.
TEST(CullingTest, PictureIsTheSameAsWithEverythingSentToThePainter) {
  Drawing d;
  d.AddFirstLayer();
  d.AddLayer("second", "");
  std::uint32_t seed = 12345;
  const auto next = [&seed](int range) {
    // A small congruential generator with a fixed seed, so a run does not depend on a library's
    // random numbers. Unsigned arithmetic wraps by definition; the shift drops the low bits, which
    // repeat quickly with a power-of-two modulus. The result lies in 0 to range - 1, and range
    // must be positive.
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(range));
  };
  for (int i = 0; i < 3000; ++i) {
    // X runs from -300 to 1099 and Y from -200 to 799, so entities fall inside, outside and across
    // each edge of the canvas.
    const double x = next(1400) - 300, y = next(1000) - 200;  // around a 800 x 600 canvas
    // Layers are indexed from 1, so this picks the first or the second.
    const std::int32_t layer = d.CadLayers[1 + next(2)].Id;
    const Color color = static_cast<Color>(next(0x1000000));
    switch (i % 5) {
      case 0: {
        TCadLine l = d.NewLine();
        l.X1 = x, l.Y1 = y, l.X2 = x + next(200) - 100, l.Y2 = y + next(200) - 100;
        l.LayerId = layer, l.PenColor = color, l.Style = static_cast<std::uint8_t>(next(5));
        l.Thickness = next(4) == 0 ? 3 : 0.0001;
        l.Selected = next(10) == 0;
        d.AddLine(l);
        break;
      }
      case 1: {
        TCadPoint p = d.NewPoint();
        p.X = x, p.Y = y, p.Symbol = next(11), p.Size = 1 + next(8), p.LayerId = layer, p.PenColor = color;
        p.Selected = next(10) == 0;
        d.AddPoint(p);
        break;
      }
      case 2: {
        TCadPolygon p = d.NewPolygon();
        p.Closed = static_cast<std::uint8_t>(next(2));
        p.Filling = static_cast<std::uint8_t>(next(8));
        p.LayerId = layer, p.PenColor = color, p.FillColor = static_cast<Color>(next(0x1000000));
        // The bound draws a new random number on each pass. The first three vertices are certain,
        // further ones come by chance, and the loop stops at six at the latest.
        for (int k = 0; k < 3 + next(4); ++k) p.AddVertex(x + next(120) - 60, y + next(120) - 60, 0);
        p.Selected = next(10) == 0;
        d.AddPolygon(p);
        break;
      }
      case 3: {
        TCadCircle c = d.NewCircle();
        // About one circle in eight may have a radius of up to 900, the others up to 60. The large
        // ones can reach the canvas from a centre far outside it, which a test of the centre alone
        // would wrongly leave out.
        c.X = x, c.Y = y, c.Radius = 1 + next(next(8) == 0 ? 900 : 60);
        c.Filling = static_cast<std::uint8_t>(next(4) == 0 ? next(8) : 0);
        c.LayerId = layer, c.PenColor = color, c.FillColor = static_cast<Color>(next(0x1000000));
        c.Selected = next(10) == 0;
        d.AddCircle(c);
        break;
      }
      default: {
        TCadText t = d.NewText();
        t.X = x, t.Y = y, t.Text = "T" + std::to_string(i), t.Size = 8 + next(20), t.FixedSize = 1;
        // About a third of the texts are turned, so their extent on the canvas differs from their
        // level box.
        t.Angle = next(3) == 0 ? next(360) : 0;
        t.FontStyle = static_cast<std::uint8_t>(next(11));
        t.Filling = static_cast<std::uint8_t>(next(3));
        t.LayerId = layer, t.PenColor = color, t.FillColor = static_cast<Color>(next(0x1000000));
        t.Selected = next(10) == 0;
        d.AddText(t);
        break;
      }
    }
  }
  d.CadPlan.ViewChanged = 1;
  const RenderOptions options{kBlack, kBlue};
  QImage culled = NewDrawingBitmap(800, 600);
  {
    QPainterCanvas canvas(culled);
    RedrawDrawing(d, canvas, options);
  }
  QImage everything = NewDrawingBitmap(800, 600);
  {
    QPainterCanvas canvas(everything);
    DrawContext endless = MakeDrawContext(d.CadPlan, canvas, options);
    // With bounds this large, entities beyond the real 800 x 600 bitmap count as visible and reach
    // the painter, which then does the clipping itself.
    endless.Width = endless.Height = 1 << 30;
    // The mapping turns Y over by the canvas height, so it must keep the true 600. With the
    // enlarged height the picture would be shifted far off the bitmap.
    endless.Mapping.Height = 600;
    // Performs the redraw by hand so that the altered context can be passed in: clear, axis icon,
    // layers in index order, then the icon again on top. The sequence has to paint what
    // RedrawDrawing paints, or the pictures would differ for reasons other than culling.
    ClearCanvas(canvas, kBlack);
    DrawAxisIcon(canvas, kBlack);
    for (std::uint32_t s = 1; s <= d.LayerCount(); ++s) DrawLayer(d, d.CadLayers[s], canvas, endless);
    DrawAxisIcon(canvas, kBlack);
  }
  int different = 0;
  // Counts the differing pixels instead of expecting equality at each one, so a mismatch gives one
  // failure with its extent and not up to 480000 messages.
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) different += culled.pixel(x, y) != everything.pixel(x, y);
  EXPECT_EQ(different, 0);
}

}  // namespace
}  // namespace tavorin
