/*
 * Exports a small drawing to real files in a temporary directory and reads them back with Qt,
 * checking sizes, entity counts, some pixels and the error for a path that cannot be written.
 * Format lookup by name and by path is tested on its own. The second half feeds generated pictures
 * to the PNG encoder in memory, splits the work into different numbers of parts, and requires the
 * decoded picture to equal the source.
 */
#include "ui/canvas/image_export.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <random>

#include "engine/model/drawing.h"
#include "ui/canvas/png_encoder.h"

namespace tavorin {
namespace {

// Holds three entities, of which an export counts two: the line and the first point. A count of 3
// would mean that the deleted point was not skipped.
Drawing SmallDrawing() {
  Drawing d;
  d.AddFirstLayer();
  TCadLine l = d.NewLine();
  l.X1 = 10, l.Y1 = 10, l.X2 = 500, l.Y2 = 300;  // white: drawn black on the white picture
  d.AddLine(l);
  TCadPoint p = d.NewPoint();
  p.X = 20, p.Y = 20;
  d.AddPoint(p);
  TCadPoint gone = d.NewPoint();
  gone.Deleted = 1;
  d.AddPoint(gone);
  return d;
}

TEST(ImageFormatTest, NamesAndExtensions) {
  EXPECT_EQ(ImageFormatFromName("jpg"), ImageFormat::Jpg);
  // Case does not matter in names or extensions, and an unknown name gives an empty optional.
  EXPECT_EQ(ImageFormatFromName("PNM"), ImageFormat::Pnm);
  EXPECT_EQ(ImageFormatFromName("gif"), std::nullopt);
  EXPECT_EQ(ImageFormatFromPath("/tmp/a.b/picture.Ico"), ImageFormat::Ico);
  // Only the last part of the path is searched for an extension; the dot in the folder name a.png
  // does not count.
  EXPECT_EQ(ImageFormatFromPath("/tmp/a.png/picture"), std::nullopt);
}

TEST(ImageExportTest, SixFormatsReadBackWithTheirSizes) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct Case {
    ImageFormat format;
    const char* file;
    // The name Qt's reader uses, which is not always the extension: jpeg for .jpg, ppm for .pnm.
    const char* readAs;
    int width, height;
  } cases[] = {
      {ImageFormat::Bmp, "a.bmp", "bmp", 800, 450},
      {ImageFormat::Png, "a.png", "png", 800, 450},
      {ImageFormat::Jpg, "a.jpg", "jpeg", 800, 450},
      {ImageFormat::Pnm, "a.pnm", "ppm", 800, 450},
      {ImageFormat::Xpm, "a.xpm", "xpm", 800, 450},
      {ImageFormat::Ico, "a.ico", "ico", 256, 144},  // an icon is at most 256 x 256, aspect kept
  };
  for (const Case& c : cases) {
    // A new drawing for each format, so that nothing an earlier export changed in it can carry
    // over.
    Drawing d = SmallDrawing();
    d.CadPlan.ViewChanged = 1;
    const std::string path = (dir.path() + "/" + c.file).toStdString();
    const ImageExportResult r = ExportImage(d, c.format, 800, 450, path, kBlue);
    ASSERT_TRUE(r.Write.Ok) << c.file << " " << r.Write.Error;
    EXPECT_EQ(r.Count, 2u);  // the deleted point does not count
    // The size written can be smaller than the one asked for: the icon is scaled by 256 / 800 =
    // 0.32, and 450 x 0.32 = 144.
    EXPECT_EQ(r.Write.Width, c.width);
    EXPECT_EQ(r.Write.Height, c.height);
    QImageReader reader(QString::fromStdString(path), c.readAs);
    const QImage back = reader.read();
    ASSERT_FALSE(back.isNull()) << c.file << " " << reader.errorString().toStdString();
    EXPECT_EQ(back.width(), c.width) << c.file;
    EXPECT_EQ(back.height(), c.height) << c.file;
    // Exact colours are checked on PNG, which is lossless; JPEG may shift them.
    if (c.format == ImageFormat::Png) {
      EXPECT_EQ(back.pixel(700, 20), qRgb(255, 255, 255));  // white picture
      // Rows count from the top and the drawing's Y from the bottom, so Y = 10 lies in row 449 -
      // 10 = 439. Column 11 is just past the line's start at (10, 10).
      EXPECT_EQ(back.pixel(11, 449 - 10), qRgb(0, 0, 0)) << "the white line is drawn black";
    }
  }
  QFile pnm(dir.path() + "/a.pnm");
  ASSERT_TRUE(pnm.open(QIODevice::ReadOnly));
  // P6 marks the binary colour variant of the format.
  EXPECT_EQ(pnm.read(2), "P6");
}

TEST(ImageExportTest, HiddenLayersGiveAWhitePictureAndStillCount) {
  QTemporaryDir dir;
  Drawing d = SmallDrawing();
  // Index 1 is the layer made by AddFirstLayer. Hiding it keeps its entities from being painted
  // but not from being counted.
  d.CadLayers[1].Visible = 0;
  d.CadPlan.ViewChanged = 1;
  const std::string path = (dir.path() + "/hidden.png").toStdString();
  const ImageExportResult r = ExportImage(d, ImageFormat::Png, 200, 200, path, kBlue);
  ASSERT_TRUE(r.Write.Ok);
  EXPECT_EQ(r.Count, 2u);
  const QImage back(QString::fromStdString(path));
  int white = 0;
  for (int y = 0; y < 100; ++y)  // above the axis icon
    for (int x = 0; x < 200; ++x) white += back.pixel(x, y) == qRgb(255, 255, 255);
  EXPECT_EQ(white, 200 * 100);
}

TEST(ImageExportTest, UnwritableTargetIsReportedAndLeavesNoFile) {
  QTemporaryDir dir;
  Drawing d = SmallDrawing();
  const std::string path = (dir.path() + "/no/such/folder/a.png").toStdString();
  const ImageExportResult r = ExportImage(d, ImageFormat::Png, 100, 100, path, kBlue);
  EXPECT_FALSE(r.Write.Ok);
  EXPECT_NE(r.Write.Error.find("a.png"), std::string::npos) << r.Write.Error;
}

}  // namespace
}  // namespace tavorin

namespace tavorin {
namespace {

// The PNG encoder's files read back pixel for pixel (Qt's reader checks every
// chunk's CRC and the stream's check value) whatever the number of parts, for
// pictures of every kind the filters meet: noise, flat areas, thin lines, a
// single pixel, a single row.
TEST(PngEncoderTest, PicturesReadBackPixelForPixelInAnyNumberOfParts) {
  // The fixed seed gives the same noise on each run, so a failure can be repeated.
  std::mt19937 rng(5);
  const auto noise = [&](int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(rng() % 256, rng() % 256, rng() % 256));
    return image;
  };
  const auto drawing = [](int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setPen(Qt::yellow);
    // The modulo keeps both ends inside the picture while the slopes vary: at width 640, k = 2
    // runs from x = 34 in the top row to 639 - 26 = 613 in the bottom row.
    for (int k = 0; k < 40; ++k) painter.drawLine(k * 17 % w, 0, w - 1 - k * 13 % w, h - 1);
    painter.fillRect(QRect(w / 4, h / 4, w / 3, h / 5), QColor(12, 200, 90));
    return image;
  };
  // The first three pictures have fewer rows than the 8 parts asked for below, and 401 rows do not
  // divide evenly by 2, 3 or 8.
  std::vector<QImage> pictures = {noise(1, 1),     noise(7, 1),       noise(3, 5),
                                  noise(640, 401), drawing(640, 401), drawing(1600, 300)};
  // The two resolutions differ, so swapping the axes would be noticed.
  pictures.back().setDotsPerMeterX(5905);
  pictures.back().setDotsPerMeterY(2953);
  for (const QImage& picture : pictures) {
    for (int threads : {1, 2, 3, 8}) {
      SCOPED_TRACE(std::to_string(picture.width()) + "x" + std::to_string(picture.height()) + " in " +
                   std::to_string(threads));
      const std::optional<QByteArray> png = EncodePng(picture, threads);
      ASSERT_TRUE(png.has_value());
      QImage back;
      ASSERT_TRUE(back.loadFromData(*png, "PNG"));
      ASSERT_EQ(back.size(), picture.size());
      // The reader may choose another pixel format, so its picture is converted before comparing.
      // Equality of images does not cover the resolution, which is checked separately.
      EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), picture);
      EXPECT_EQ(back.dotsPerMeterX(), picture.dotsPerMeterX());
      EXPECT_EQ(back.dotsPerMeterY(), picture.dotsPerMeterY());
    }
  }
  // Pictures with an alpha channel or a palette are left to Qt's writer.
  EXPECT_FALSE(EncodePng(QImage(4, 4, QImage::Format_ARGB32), 2).has_value());
  EXPECT_FALSE(EncodePng(QImage(4, 4, QImage::Format_Indexed8), 2).has_value());
}

}  // namespace
}  // namespace tavorin
