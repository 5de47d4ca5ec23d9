// The colour palette dialog in the real window: every colour button opens the
// one palette; a pick applies the palette value, Esc and the frame's close
// button keep the colour the button had, and the preview keeps the entry
// hovered last from one opening to the next.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <functional>

#include "engine/model/palette.h"
#include "support/window_fixture.h"
#include "ui/dialogs/palette_dialog.h"
#include "ui/panels/color_button.h"

namespace tavorin {
namespace {

class PaletteWindow : public test::WindowTest {
 protected:
  // Clicks the colour button `name`; `steps` run while the palette is open and
  // must end it.
  void WhileOpen(const char* name, const std::function<void(PaletteDialog&)>& steps) {
    auto* button = Find<ColorButton>(name);
    ASSERT_NE(button, nullptr) << name;
    bool ran = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = Find<PaletteDialog>("TFormColor");
      ASSERT_NE(dialog, nullptr);
      EXPECT_TRUE(dialog->isVisible());
      steps(*dialog);
      ran = true;
      if (dialog->isVisible()) {
        ADD_FAILURE() << "the palette stayed open";
        dialog->done(0);
      }
    });
    button->click();
    EXPECT_TRUE(ran);
  }
  static QPoint Centre(int index) {
    const palette_grid::Box b = palette_grid::SwatchBox(index);
    return QPoint(b.Left - palette_grid::kGridLeft + 8, b.Top - palette_grid::kGridTop + 8);
  }
  // The mouse moves over swatch `index` (sent straight to the grid: a
  // synthesized move is dropped while a reopened dialog is being exposed).
  static void Hover(PaletteDialog& d, int index) {
    const QPointF local(Centre(index));
    QMouseEvent move(QEvent::MouseMove, local, d.Grid()->mapToGlobal(local), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(d.Grid(), &move);
  }
  static void HoverAndClick(PaletteDialog& d, int index) {
    Hover(d, index);
    QTest::mouseClick(d.Grid(), Qt::LeftButton, {}, Centre(index));
  }
};

TEST_F(PaletteWindow, PickApplyEscAndFrameKeepTheColour) {
  const Color red = ColorFromIndex(1);
  WhileOpen("ButtonImagePenColor", [](PaletteDialog& d) {
    EXPECT_EQ(d.IndexLabel()->text(), "255");
    Hover(d, 214);
    EXPECT_EQ(d.IndexLabel()->text(), "214");
    EXPECT_EQ(d.Chooser().PreviewColor(), ColorFromIndex(214));
    HoverAndClick(d, 10);
  });
  EXPECT_EQ(S().properties.CurrentPenColor, red);
  EXPECT_EQ(Find<ColorButton>("ButtonImagePenColor")->Value(), red);

  // Esc, then the frame's close button: the pen stays red, and the strip still
  // shows the entry hovered last.
  WhileOpen("ButtonImagePenColor", [](PaletteDialog& d) {
    EXPECT_EQ(d.IndexLabel()->text(), "010");
    Hover(d, 5);
    QTest::keyClick(d.Grid(), Qt::Key_Escape);
  });
  EXPECT_EQ(S().properties.CurrentPenColor, red);
  WhileOpen("ButtonImagePenColor", [](PaletteDialog& d) {
    EXPECT_EQ(d.IndexLabel()->text(), "005");
    d.close();
  });
  EXPECT_EQ(S().properties.CurrentPenColor, red);
  EXPECT_EQ(Find<ColorButton>("ButtonImagePenColor")->Value(), red);
}

TEST_F(PaletteWindow, EveryColourButtonPicksFromTheOnePalette) {
  struct Case {
    const char* Button;
    int Index;
  };
  for (const Case& c : {Case{"ButtonImageFillColor", 30}, Case{"OptionColorSelection", 140},
                        Case{"OptionColorReference", 96}, Case{"CBSnapColor", 214}}) {
    WhileOpen(c.Button, [&](PaletteDialog& d) { HoverAndClick(d, c.Index); });
    EXPECT_EQ(Find<ColorButton>(c.Button)->Value(), ColorFromIndex(c.Index)) << c.Button;
  }
  EXPECT_EQ(S().properties.CurrentFillColor, ColorFromIndex(30));
  EXPECT_EQ(S().settings.SnapColor, ColorFromIndex(214));
  EXPECT_EQ(window->findChildren<PaletteDialog*>().size(), 1);
  // Each swatch is named for what it colours.
  QStringList names;
  for (const ColorButton* b : window->findChildren<ColorButton*>()) names << b->accessibleName();
  names.sort();
  EXPECT_EQ(names, (QStringList{"Fill color", "Fill color", "Pen color", "Pen color", "Reference color",
                                "Selection color", "Snap color"}));
}

TEST_F(PaletteWindow, KeysMoveTheFrameAndEnterPicks) {
  WhileOpen("ButtonImageFillColor", [](PaletteDialog& d) {
    // From 255 (bottom right): up a row, left one.
    QTest::keyClick(d.Grid(), Qt::Key_Up);
    QTest::keyClick(d.Grid(), Qt::Key_Left);
    QTest::keyClick(d.Grid(), Qt::Key_Right);
    QTest::keyClick(d.Grid(), Qt::Key_Right);  // the row's end stops it
    QTest::keyClick(d.Grid(), Qt::Key_Left);
    EXPECT_EQ(d.IndexLabel()->text(), "238");
    QTest::keyClick(d.Grid(), Qt::Key_Return);
  });
  EXPECT_EQ(S().properties.CurrentFillColor, ColorFromIndex(238));
}

}  // namespace
}  // namespace tavorin
