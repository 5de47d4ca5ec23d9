// The layers manager and the Bookmarks tab in the real window: clicks on the
// painted list at the rows' positions, every button of the manager, the layer
// choice after it closes, and the bookmarks through save and open.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <functional>

#include "support/window_fixture.h"
#include "ui/dialogs/layer_dialog.h"
#include "ui/pages/bookmarks_page.h"

namespace tavorin {
namespace {

// Drives the layers manager and the bookmarks by mouse and keyboard, then compares the drawing
// with what the widgets show. Rows in the manager count from 0 but CadLayers from 1, so before any
// deletion row 1 is CadLayers[2].
class LayersWindow : public test::WindowTest {
 protected:
  LayerDialog* Dialog() { return Find<LayerDialog>("TFormLayer"); }
  // The manager is modal: `steps` run while it is open, then its Close button
  // ends it. `open` is whatever opens it.
  void WhileManagerOpen(const std::function<void()>& open, const std::function<void(LayerDialog&)>& steps,
                        bool closeWithEscape = false) {
    bool ran = false;
    // The timer has to be set before open(), which does not return while the modal dialog runs. It
    // fires inside the dialog's own event loop, and that is where the steps can work on it.
    QTimer::singleShot(0, [&] {
      LayerDialog* dialog = Dialog();
      // A failed ASSERT leaves only this lambda. Then `ran` stays false and the check after open()
      // fails as well.
      ASSERT_NE(dialog, nullptr);
      EXPECT_TRUE(dialog->isVisible());
      steps(*dialog);
      ran = true;
      // Esc is sent to the name field, so the dialog must also close while that field is being
      // edited.
      if (closeWithEscape) QTest::keyClick(dialog->NameEdit(), Qt::Key_Escape);
      else QTest::mouseClick(dialog->findChild<QPushButton*>("SBClose"), Qt::LeftButton);
    });
    open();
    EXPECT_TRUE(ran);
    // The dialog object outlives its closing and is merely hidden, so it can still be looked up
    // here.
    EXPECT_FALSE(Dialog()->isVisible());
  }
  // A click on the list at a row's top plus `dy`, in the icon column `column`
  // (-1: on the name), after scrolling the row into view as a person would.
  static void ClickRow(LayerDialog& dialog, int row, int column, int dy = 9) {
    // The position is in the list's own coordinates, which scrolling does not change. Row 0 with
    // the usual `dy` is 9 px below kFirstRowY; each further row adds kRowStep.
    const int y = layer_list::kFirstRowY + row * layer_list::kRowStep + dy;
    // The test for a negative column must come before the cast, since -1 as a size_t would index
    // far outside kIconX. An icon is hit 9 px right of its left edge.
    const int x = column < 0 ? 40 : layer_list::kIconX[static_cast<std::size_t>(column)] + 9;
    // Keeps a margin of 30 px above and below the point, and none at the sides.
    dialog.ScrollBox()->ensureVisible(x, y + 5, 0, 30);
    QTest::mouseClick(dialog.List(), Qt::LeftButton, {}, QPoint(x, y));
  }
  static void Press(LayerDialog& dialog, const char* button) {
    QTest::mouseClick(dialog.findChild<QPushButton*>(button), Qt::LeftButton);
  }
  // "roads" with one entity of every kind.
  std::uint32_t AddRoads() {
    Drawing& d = S().drawing;
    const std::uint32_t roads = d.AddLayer("roads", "roads");
    // AddLayer returns an index into CadLayers, but entities refer to their layer by its Id. The
    // two must not be mixed: entities take `id`, while callers get the index back.
    const std::int32_t id = d.CadLayers[roads].Id;
    TCadPoint p = d.NewPoint();
    p.LayerId = id;
    d.AddPoint(p);
    TCadLine l = d.NewLine();
    l.X2 = l.Y2 = 5;
    l.LayerId = id;
    d.AddLine(l);
    TCadPolygon g = d.NewPolygon();
    // Two vertices give the polygon an extent; each of the five kinds is added once, which is
    // where the totals of 5 in the tests come from.
    g.AddVertex(0, 0, 0);
    g.AddVertex(3, 0, 0);
    g.LayerId = id;
    d.AddPolygon(g);
    TCadCircle c = d.NewCircle();
    c.Radius = 2;
    c.LayerId = id;
    d.AddCircle(c);
    TCadText t = d.NewText();
    t.Text = "T";
    t.LayerId = id;
    d.AddText(t);
    return roads;
  }
  // Names come in the order of the drop-down, so comparing the result checks the order as well as
  // the content.
  QStringList LayerChoice() {
    QStringList names;
    auto* box = Find<QComboBox>("CBLayer");
    for (int i = 0; i < box->count(); ++i) names << box->itemText(i);
    return names;
  }
};

TEST_F(LayersWindow, EachIconColumnOfTheListSwitchesTheLayerAndItsEntities) {
  const std::uint32_t roads = AddRoads();
  const Drawing& d = S().drawing;
  WhileManagerOpen([this] { window->Action("layer")->trigger(); },
                   [&](LayerDialog& dialog) {
                     EXPECT_EQ(LastMemoLine(), "layer :");
                     // Row 0 is the layer a new drawing starts with, row 1 is "roads".
                     ASSERT_EQ(S().layerManager.Rows().size(), 2u);
                     using Get = std::function<std::uint8_t()>;
                     // Each column is paired with a function that reads its flag afresh, so the
                     // value seen after a click is the current one and not a copy taken earlier.
                     const std::vector<std::pair<int, Get>> columns = {
                         {0, [&] { return d.CadLayers[roads].Visible; }},
                         {1, [&] { return d.CadLayers[roads].Selected; }},
                         {2, [&] { return d.CadLayers[roads].Printable; }},
                         {3, [&] { return d.CadLayers[roads].UseZ; }},
                     };
                     for (const auto& [column, flag] : columns) {
                       SCOPED_TRACE(column);
                       const std::uint8_t before = flag();
                       ClickRow(dialog, 1, column);
                       // Flags are 0 or 1, so 1 - before is the opposite state. The second click
                       // puts it back, which leaves the layer unchanged for the steps after the
                       // loop.
                       EXPECT_EQ(flag(), 1 - before);
                       ClickRow(dialog, 1, column);
                       EXPECT_EQ(flag(), before);
                     }
                     // The entities follow: the selected switch selects each kind.
                     ClickRow(dialog, 1, 1);
                     EXPECT_EQ(d.CountSelected(), (EntityCounts{1, 1, 1, 1, 1}));
                     // From here each switch is clicked once and left changed: Visible and
                     // Printable go from 1 to 0, UseZ from 0 to 1. One entity of a different kind
                     // is read each time to show that the switch reaches beyond the layer itself.
                     ClickRow(dialog, 1, 0);
                     EXPECT_EQ(d.CadTexts[1].Visible, 0);
                     ClickRow(dialog, 1, 2);
                     EXPECT_EQ(d.CadCircles[1].Printable, 0);
                     ClickRow(dialog, 1, 3);
                     EXPECT_EQ(d.CadPolygons[1].UseZ, 1);
                     // 10 px above the second row's top lands on the first row.
                     ClickRow(dialog, 1, 0, -10);
                     // The first row is the starting layer, CadLayers[1], so both layers are
                     // hidden from now on.
                     EXPECT_EQ(d.CadLayers[1].Visible, 0);
                     // The name goes into the field.
                     ClickRow(dialog, 1, -1);
                     EXPECT_EQ(dialog.NameEdit()->text(), "roads");
                   });
  EXPECT_TRUE(d.DrawingModified);
  // Hidden, its entities can be neither picked nor selected; the first layer is current.
  S().MISelectAllClick();
  // The entities had been selected in the manager before their layer was hidden, so a total of 0
  // also shows that this earlier selection is gone.
  EXPECT_EQ(d.CountSelected().Total(), 0u);
  EXPECT_EQ(LayerChoice(), (QStringList{"layer 0", "roads"}));
  EXPECT_EQ(d.CurrentLayer, 1u);
}

TEST_F(LayersWindow, TheButtonsAddDeleteAndSwitchEveryLayer) {
  AddRoads();
  const Drawing& d = S().drawing;
  S().drawing.CurrentLayer = 2;
  // Opened by the typed command here, where the other tests use the menu action.
  WhileManagerOpen([this] { Type("layer"); },
                   [&](LayerDialog& dialog) {
                     QLineEdit* edit = dialog.NameEdit();
                     // Enter in the name field is Add.
                     QTest::keyClicks(edit, "walls");
                     QTest::keyClick(edit, Qt::Key_Return);
                     // The three are the starting layer, "roads" and the new "walls".
                     EXPECT_EQ(d.LayerCount(), 3u);
                     EXPECT_EQ(d.CadLayers[3].Name, "walls");
                     EXPECT_TRUE(edit->text().isEmpty());
                     QTest::keyClicks(edit, "walls");
                     Press(dialog, "SBAddLayer");
                     // A refused name stays in the field, so it is cleared by hand before the
                     // empty name is tried.
                     EXPECT_EQ(messages.back(), "The layer walls is exist before");
                     edit->clear();
                     Press(dialog, "SBAddLayer");
                     EXPECT_EQ(messages.back(), "Specify a layer name");

                     // Delete works on the name in the field, so clicking a row's name is how a
                     // layer is chosen for it.
                     ClickRow(dialog, 1, -1);  // "roads" into the field
                     Press(dialog, "SBDeleteLayer");
                     // "roads" holds five entities, so it is refused with a message and no answer
                     // needs to be queued.
                     EXPECT_EQ(messages.back(), "Layer  roads   contain entities");
                     ClickRow(dialog, 0, -1);  // "layer 0", current and empty
                     // Queued before the press, because the question is asked while the click is
                     // being handled.
                     answers.push_back(Answer::Yes);
                     Press(dialog, "SBDeleteLayer");
                     EXPECT_EQ(questions.back(), "Delete layer|Delete  layer 0 ?");
                     // The deleted layer keeps its slot in CadLayers, so "roads" and "walls" are
                     // still found at 2 and 3 below. Rows() lists just the two live layers.
                     EXPECT_TRUE(IsDeleted(d.CadLayers[1]));
                     EXPECT_EQ(S().layerManager.Rows().size(), 2u);

                     Press(dialog, "SBMaskAllLayers");
                     // Adding the two flags checks both at once: 0 means both are off, 2 that both
                     // are on.
                     EXPECT_EQ(d.CadLayers[2].Visible + d.CadLayers[3].Visible, 0);
                     EXPECT_EQ(d.CadPoints[1].Visible, 0);
                     Press(dialog, "SBVisibleAllLayers");
                     EXPECT_EQ(d.CadLayers[2].Visible + d.CadLayers[3].Visible, 2);
                     Press(dialog, "SBSelectAllLayers");
                     EXPECT_EQ(d.CountSelected().Total(), 5u);
                     // "walls" has no entities, yet its own flag must switch like that of a full
                     // layer.
                     EXPECT_EQ(d.CadLayers[3].Selected, 1);
                     Press(dialog, "SBDeselectAllLayers");
                     EXPECT_EQ(d.CountSelected().Total(), 0u);
                   },
                   /*closeWithEscape=*/true);
  // The current layer was deleted: the first live one takes its place.
  EXPECT_EQ(LayerChoice(), (QStringList{"roads", "walls"}));
  EXPECT_EQ(Find<QComboBox>("CBLayer")->currentText(), "roads");
  EXPECT_EQ(d.CurrentLayer, 2u);
}

TEST_F(LayersWindow, AListOfThreeHundredLayersScrollsAndItsLastRowTakesClicks) {
  Drawing& d = S().drawing;
  // Adds 299 layers to the one already there, 300 in all. "layer 299" therefore sits at index 300
  // and in row 299.
  for (int i = 1; i < 300; ++i) d.AddLayer("layer " + std::to_string(i), "");
  WhileManagerOpen([this] { window->Action("layer")->trigger(); },
                   [&](LayerDialog& dialog) {
                     // The list is as tall as all its rows together and the scroll box shows a
                     // part of it, which is why the scroll bar has a range.
                     EXPECT_EQ(dialog.List()->height(), layer_list::HeightFor(300));
                     EXPECT_EQ(dialog.ScrollBox()->verticalScrollBar()->value(), 0);
                     EXPECT_GT(dialog.ScrollBox()->verticalScrollBar()->maximum(), 0);
                     // ClickRow scrolls the row into view itself, so the bar moves from 0 before
                     // the click lands.
                     ClickRow(dialog, 299, 0);
                     EXPECT_GT(dialog.ScrollBox()->verticalScrollBar()->value(), 0);
                     EXPECT_EQ(d.CadLayers[300].Visible, 0);
                     ClickRow(dialog, 299, -1);
                     EXPECT_EQ(dialog.NameEdit()->text(), "layer 299");
                   });
  EXPECT_EQ(LayerChoice().size(), 300);
}

TEST_F(LayersWindow, BookmarksAddGoToDeleteAndComeBackWithTheDrawing) {
  window->Tabs()->setCurrentWidget(Find<BookmarksPage>("TabSheetBookmarks"));
  auto* edit = Find<QLineEdit>("EditNameBookmark");
  auto* list = Find<QListWidget>("ListBoxBookmarks");
  TCadPlan& plan = S().drawing.CadPlan;
  // The view is set directly in the plan, since a bookmark takes the view as it is when added.
  // "gate" gets scale 2 and origin 30; the scale then changes so that "yard" differs.
  plan.ViewScale = 2;
  plan.ViewOriginX = 30;
  QTest::keyClicks(edit, "gate");
  QTest::keyClick(edit, Qt::Key_Return);
  plan.ViewScale = 5;
  QTest::keyClicks(edit, "yard");
  QTest::mouseClick(Find<QPushButton>("SBAddBookmark"), Qt::LeftButton);
  ASSERT_EQ(list->count(), 2);
  EXPECT_TRUE(edit->text().isEmpty());

  list->setCurrentRow(0);
  QTest::mouseClick(Find<QPushButton>("SBGoToBookmark"), Qt::LeftButton);
  // The scale was 5 when "yard" was added, so reading 2 shows that the jump restored the view of
  // "gate".
  EXPECT_EQ(plan.ViewScale, 2);
  EXPECT_EQ(plan.ViewOriginX, 30);
  list->setCurrentRow(1);
  answers.push_back(Answer::Yes);
  QTest::mouseClick(Find<QPushButton>("SBDeleteBookmark"), Qt::LeftButton);
  EXPECT_EQ(questions.back(), "Delete|Delete the bookmark yard ?");
  ASSERT_EQ(list->count(), 1);

  const std::string path = dir.File("site.tvd");
  // Each file dialog takes a path queued beforehand, so the same path is pushed once for saving
  // and again for opening.
  files.push_back(path);
  window->Action("saveas")->trigger();
  window->Action("new")->trigger();
  // The list must be empty before the file is opened; otherwise "gate" could be a leftover instead
  // of coming from the file.
  EXPECT_EQ(list->count(), 0);
  files.push_back(path);
  window->Action("open")->trigger();
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->item(0)->text(), "gate");
  // Moves the view off the bookmark's scale, so the 2 expected at the end can come only from the
  // double click.
  plan.ViewScale = 1;
  // A double click on the entry goes there (Open brought the Command tab to the front).
  window->Tabs()->setCurrentWidget(Find<BookmarksPage>("TabSheetBookmarks"));
  // The rectangle is in viewport coordinates, so the clicks go to the viewport and not to the list
  // widget.
  const QRect item = list->visualItemRect(list->item(0));
  list->setCurrentRow(0);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, item.center());
  EXPECT_EQ(S().drawing.CadPlan.ViewScale, 2);
}

}  // namespace
}  // namespace tavorin
