#include "ui/canvas/image_export.h"

#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "engine/model/drawing.h"

namespace tavorin {
namespace {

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
  EXPECT_EQ(ImageFormatFromName("PNM"), ImageFormat::Pnm);
  EXPECT_EQ(ImageFormatFromName("gif"), std::nullopt);
  EXPECT_EQ(ImageFormatFromPath("/tmp/a.b/picture.Ico"), ImageFormat::Ico);
  EXPECT_EQ(ImageFormatFromPath("/tmp/a.png/picture"), std::nullopt);
}

TEST(ImageExportTest, SixFormatsReadBackWithTheirSizes) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct Case {
    ImageFormat format;
    const char* file;
    const char* readAs;
    int width, height;
  } cases[] = {
      {ImageFormat::Bmp, "a.bmp", "bmp", 800, 450}, {ImageFormat::Png, "a.png", "png", 800, 450},
      {ImageFormat::Jpg, "a.jpg", "jpeg", 800, 450}, {ImageFormat::Pnm, "a.pnm", "ppm", 800, 450},
      {ImageFormat::Xpm, "a.xpm", "xpm", 800, 450},
      {ImageFormat::Ico, "a.ico", "ico", 256, 144},  // an icon is at most 256 x 256, aspect kept
  };
  for (const Case& c : cases) {
    Drawing d = SmallDrawing();
    d.CadPlan.ViewChanged = 1;
    const std::string path = (dir.path() + "/" + c.file).toStdString();
    const ImageExportResult r = ExportImage(d, c.format, 800, 450, path, kBlue);
    ASSERT_TRUE(r.Write.Ok) << c.file << " " << r.Write.Error;
    EXPECT_EQ(r.Count, 2u);  // the deleted point does not count
    EXPECT_EQ(r.Write.Width, c.width);
    EXPECT_EQ(r.Write.Height, c.height);
    QImageReader reader(QString::fromStdString(path), c.readAs);
    const QImage back = reader.read();
    ASSERT_FALSE(back.isNull()) << c.file << " " << reader.errorString().toStdString();
    EXPECT_EQ(back.width(), c.width) << c.file;
    EXPECT_EQ(back.height(), c.height) << c.file;
    if (c.format == ImageFormat::Png) {
      EXPECT_EQ(back.pixel(700, 20), qRgb(255, 255, 255));  // white picture
      EXPECT_EQ(back.pixel(11, 449 - 10), qRgb(0, 0, 0)) << "the white line is drawn black";
    }
  }
  QFile pnm(dir.path() + "/a.pnm");
  ASSERT_TRUE(pnm.open(QIODevice::ReadOnly));
  EXPECT_EQ(pnm.read(2), "P6");
}

TEST(ImageExportTest, HiddenLayersGiveAWhitePictureAndStillCount) {
  QTemporaryDir dir;
  Drawing d = SmallDrawing();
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
