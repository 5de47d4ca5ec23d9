/*
 * Checks that each name listed by IconNames() yields an icon that draws something at 24 by 24, and
 * that an unknown or empty name yields a null icon.
 */
#include "ui/app/icons.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QSet>

#include <memory>

namespace tavorin {
namespace {

// Pixels that are only partly opaque do not count, so a blank or faint icon fails even when its
// size is right.
bool HasOpaquePixel(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (qAlpha(image.pixel(x, y)) == 255) return true;
    }
  }
  return false;
}

TEST(Icons, EveryNameGivesADrawnIconAndUnknownNamesGiveNone) {
  // The icons need a GUI application; use the test program's own when it has one.
  int argc = 1;
  char arg0[] = "icons_test";
  char* argv[] = {arg0, nullptr};
  std::unique_ptr<QGuiApplication> ownApp;
  // Qt allows one application object per process, so one is made here only when none exists.
  if (QCoreApplication::instance() == nullptr) ownApp = std::make_unique<QGuiApplication>(argc, argv);

  const QStringList names = IconNames();
  ASSERT_FALSE(names.isEmpty());
  EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), names.size()) << "duplicate icon names";
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    const QIcon icon = IconFor(name);
    ASSERT_FALSE(icon.isNull());
    const QImage image = icon.pixmap(QSize(24, 24)).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(image.size(), QSize(24, 24));
    EXPECT_TRUE(HasOpaquePixel(image));
    // At a pixel ratio of 2, 24 logical pixels become 48 real ones.
    EXPECT_EQ(icon.pixmap(QSize(24, 24), 2.0).size(), QSize(48, 48));
  }
  EXPECT_TRUE(IconFor(QStringLiteral("no such icon")).isNull());
  EXPECT_TRUE(IconFor(QString()).isNull());
}

}  // namespace
}  // namespace tavorin
