// A map sheet printed to PDF and turned back into pixels by pdftoppm: the
// scale is true, the plot area clips, hidden and non-printable layers stay
// off the paper, and landscape turns the page.

#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "engine/model/drawing.h"
#include "ui/canvas/print_job.h"

namespace tavorin {
namespace {

constexpr int kRenderDpi = 254;  // 100 pixels per centimetre

struct Band {
  int Top = 0, Bottom = 0, Left = 0, Right = 0;
};

// The horizontal bands of dark pixels of a page, top to bottom.
std::vector<Band> DarkBands(const QImage& page) {
  std::vector<Band> bands;
  bool inside = false;
  for (int y = 0; y < page.height(); ++y) {
    int left = -1, right = -1;
    for (int x = 0; x < page.width(); ++x) {
      if (qGray(page.pixel(x, y)) < 128) {
        if (left < 0) left = x;
        right = x;
      }
    }
    if (left >= 0 && !inside) bands.push_back(Band{y, y, left, right});
    if (left >= 0) {
      Band& b = bands.back();
      b.Bottom = y;
      b.Left = std::min(b.Left, left);
      b.Right = std::max(b.Right, right);
    }
    inside = left >= 0;
  }
  return bands;
}

class PrintPdf : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable("pdftoppm").isEmpty()) GTEST_SKIP() << "pdftoppm is not installed";
    ASSERT_TRUE(dir.isValid());
  }
  // Prints the drawing on A4 and returns the page as pixels.
  QImage PrintAndRender(Drawing& d, PrintSettings settings, bool landscape) {
    const QString pdf = dir.filePath("sheet.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(600);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    printer.setOutputFileName(pdf);
    EXPECT_EQ(PrintSheet(d, printer, settings, 1), "");
    EXPECT_EQ(settings.PrintDpiX, 600);
    QProcess render;
    render.start("pdftoppm", {"-r", QString::number(kRenderDpi), "-aa", "no", "-aaVector", "no", "-png", "-singlefile",
                              pdf, dir.filePath("page")});
    EXPECT_TRUE(render.waitForFinished(60000));
    return QImage(dir.filePath("page.png"));
  }
  TCadLine& Line(Drawing& d, double x1, double y1, double x2, double y2, std::uint32_t layer = 1) {
    TCadLine l = d.NewLine();
    l.LayerId = d.CadLayers[layer].Id;
    l.X1 = x1, l.Y1 = y1, l.X2 = x2, l.Y2 = y2;
    l.Thickness = 0.0005;  // half a millimetre: five pixels at the rendering resolution
    return d.CadLines[d.AddLine(l)];
  }

  QTemporaryDir dir;
};

TEST_F(PrintPdf, TrueScaleClippingAndLayers) {
  Drawing d;
  d.AddFirstLayer();
  const std::uint32_t hidden = d.AddLayer("hidden", "");
  d.CadLayers[hidden].Visible = 0;
  const std::uint32_t draft = d.AddLayer("draft", "");
  d.CadLayers[draft].Printable = 0;
  Line(d, 100, 240, 100, 140);   // 100 m north-south: 20 cm at 1:500
  Line(d, 120, 250, 1000, 250);  // runs out of the plot area at X 180
  Line(d, 120, 200, 170, 200, hidden);
  Line(d, 120, 180, 170, 180, draft);

  PrintSettings s;
  s.PrintScale = 1.0 / 500;
  s.PlotFromX = 90, s.PlotFromY = 260, s.PlotToX = 180, s.PlotToY = 0;
  const QImage page = PrintAndRender(d, s, false);
  ASSERT_FALSE(page.isNull());
  EXPECT_LT(page.width(), page.height());
  const std::vector<Band> bands = DarkBands(page);
  ASSERT_EQ(bands.size(), 2u);
  const Band& clipped = bands[0];
  const Band& hundred = bands[1];
  const int pen = hundred.Right - hundred.Left + 1;
  // Only the north-south line in its rows: the hidden and the draft layer's lines are not there.
  EXPECT_LE(pen, 8);
  // 100 m at 1:500 is 20 cm: 2000 pixels from end to end, within one pixel (less the round pen's caps).
  EXPECT_NEAR(hundred.Bottom - hundred.Top + 1 - pen, 2000, 1);
  // The long line stops at the plot area's right edge: 60 m from its start at X 120, 12 cm.
  EXPECT_NEAR(clipped.Right - clipped.Left + 1 - pen / 2, 1200, 2);
  // 10 m between the long line and the top of the other: 2 cm.
  EXPECT_NEAR(hundred.Top + pen / 2 - (clipped.Top + clipped.Bottom) / 2, 200, 2);
  // 20 m from the north-south line at X 100 to the start of the long one at X 120: 4 cm.
  EXPECT_NEAR((clipped.Left + pen / 2) - (hundred.Left + hundred.Right) / 2, 400, 2);

  // Landscape turns the page.
  const QImage lying = PrintAndRender(d, s, true);
  EXPECT_GT(lying.width(), lying.height());
}

}  // namespace
}  // namespace tavorin
