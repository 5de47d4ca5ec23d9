// Layers and bookmarks: the switches that copy a layer's state to its
// entities, the manager's list, clicks, buttons and messages, restore, the
// Bookmarks page, and the layers a DXF import brings.

#include <functional>

#include "engine/session/edit/layers.h"
#include "session_fixture.h"

namespace tavorin {
namespace {

using test::SessionTest;

enum class Flag { Visible, Selected, Printable, UseZ };

// One flag of a layer or an entity of any kind (texts have no UseZ).
template <class R>
std::uint8_t FlagOf(const R& r, Flag f) {
  switch (f) {
    case Flag::Visible: return r.Visible;
    case Flag::Selected: return r.Selected;
    case Flag::Printable: return r.Printable;
    case Flag::UseZ:
      if constexpr (requires { r.UseZ; }) return r.UseZ;
      return 0;
  }
  return 0;
}

class Layers : public SessionTest {
 protected:
  // A second layer "roads" holding one entity of every kind, each also once
  // deleted (points in slots 1 and 2), and a point on "layer 0" (slot 3) that
  // no switch of "roads" may touch.
  std::uint32_t AddRoadsWithEntities() {
    const std::uint32_t roads = D().AddLayer("roads", "roads");
    const std::uint32_t first = D().CurrentLayer;
    D().CurrentLayer = roads;
    for (bool deleted : {false, true}) {
      AddPoint(1, 1, false).Deleted = deleted;
      AddLine(0, 0, 1, 1, false).Deleted = deleted;
      AddPolygon({{0, 0}, {1, 0}, {1, 1}}, true, false).Deleted = deleted;
      AddCircle(0, 0, 1, false).Deleted = deleted;
      AddText(0, 0, false).Deleted = deleted;
    }
    D().CurrentLayer = first;
    AddPoint(9, 9, false);
    return roads;
  }
  // How many entities on the layer (all kinds, deleted included) have `f` equal to `value`.
  int CountOnLayer(std::uint32_t layerSlot, Flag f, std::uint8_t value) {
    const std::int32_t id = D().CadLayers[layerSlot].Id;
    int n = 0;
    D().ForEachEntityKind([&](const auto& store) {
      store.ForEach([&](const auto& e) {
        if constexpr (!requires { e.UseZ; })
          if (f == Flag::UseZ) return;
        n += e.LayerId == id && FlagOf(e, f) == value;
      });
    });
    return n;
  }
  LayerManager& M() { return session.layerManager; }
};

struct SwitchCase {
  Flag flag;
  void (*set)(Drawing&, std::uint32_t, bool);
  int entities;  // entities that carry the flag: ten, or eight without the texts
};

TEST_F(Layers, EachSwitchCopiesTheValueToEveryEntityOfTheLayerDeletedOnesIncluded) {
  const std::vector<SwitchCase> cases = {
      {Flag::Visible, SetLayerVisible, 10},
      {Flag::Selected, SetLayerSelected, 10},
      {Flag::Printable, SetLayerPrintable, 10},
      {Flag::UseZ, SetLayerUseZ, 8},
  };
  const std::uint32_t roads = AddRoadsWithEntities();
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.flag));
    const std::uint8_t other = FlagOf(D().CadPoints[3], c.flag);
    const std::uint8_t firstLayer = FlagOf(D().CadLayers[1], c.flag);
    const std::uint8_t original = FlagOf(D().CadLayers[roads], c.flag);
    for (bool value : {true, false, true, false}) {
      c.set(D(), roads, value);
      EXPECT_EQ(FlagOf(D().CadLayers[roads], c.flag), value ? 1 : 0);
      EXPECT_EQ(CountOnLayer(roads, c.flag, value ? 1 : 0), c.entities);
      EXPECT_EQ(FlagOf(D().CadPoints[3], c.flag), other);
      EXPECT_EQ(FlagOf(D().CadLayers[1], c.flag), firstLayer);
    }
    c.set(D(), roads, original == 1);
  }
  // Texts have no UseZ; their other flags are what the last switch of each left.
  D().CadTexts.ForEach([](const TCadText& t) { EXPECT_EQ(t.Visible + t.Printable - t.Selected, 2); });
}

TEST_F(Layers, SwitchesLeaveADeletedLayerAndItsEntitiesAlone) {
  const std::uint32_t roads = AddRoadsWithEntities();
  D().CadLayers[roads].Deleted = 1;
  SetLayerVisible(D(), roads, false);
  SetLayerSelected(D(), roads, true);
  SetLayerPrintable(D(), roads, false);
  SetLayerUseZ(D(), roads, true);
  const TCadLayer& layer = D().CadLayers[roads];
  EXPECT_EQ(layer.Visible, 1);
  EXPECT_EQ(layer.Selected, 0);
  EXPECT_EQ(layer.Printable, 1);
  EXPECT_EQ(layer.UseZ, 0);
  const TCadPoint& p = D().CadPoints[1];
  EXPECT_EQ(p.Visible + p.Printable - p.Selected - p.UseZ, 2);
}

TEST_F(Layers, AHiddenLayerIsNeitherDrawnNorPickedAndAPickedOneIsSelected) {
  const std::uint32_t roads = AddRoadsWithEntities();
  SetLayerVisible(D(), roads, false);
  // Select All takes only what is shown: the point on layer 0.
  session.MISelectAllClick();
  EXPECT_EQ(D().CountSelected().Total(), 1u);
  SetLayerVisible(D(), roads, true);
  session.MIDeselectAllClick();
  SetLayerSelected(D(), roads, true);
  // One live entity of every kind on "roads" counts as selected.
  EXPECT_EQ(D().CountSelected(), (EntityCounts{1, 1, 1, 1, 1}));
}

struct AddCase {
  const char* typed;
  const char* message;  // empty: added
};

TEST_F(Layers, AddRefusesEmptyAndTakenNamesAndStoresTheNameAsTyped) {
  D().AddLayer("old", "old");
  D().CadLayers[2].Deleted = 1;
  const std::vector<AddCase> cases = {
      {"", "Layers Manager|Specify a layer name"},
      {"   ", "Layers Manager|Specify a layer name"},
      {"\t \r", "Layers Manager|Specify a layer name"},
      {"layer 0", "Layers Manager|The layer layer 0 is exist before"},
      {"Layer 0", ""},          // names are case-sensitive
      {" walls ", ""},          // kept with its spaces
      {"walls", ""},            // differs from " walls "
      {"old", ""},              // a deleted layer's name is free
      {" walls ", "Layers Manager|The layer  walls  is exist before"},
  };
  for (const AddCase& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::uint32_t before = D().LayerCount();
    const std::size_t messages = ui.Messages.size();
    D().DrawingModified = false;
    M().Name = c.typed;
    M().SBAddLayerClick();
    if (*c.message) {
      ASSERT_EQ(ui.Messages.size(), messages + 1);
      EXPECT_EQ(ui.Messages.back(), c.message);
      EXPECT_EQ(D().LayerCount(), before);
      EXPECT_FALSE(D().DrawingModified);
    } else {
      EXPECT_EQ(ui.Messages.size(), messages);
      ASSERT_EQ(D().LayerCount(), before + 1);
      const TCadLayer& added = D().CadLayers[before + 1];
      EXPECT_EQ(added.Name, c.typed);
      EXPECT_EQ(added.Description, c.typed);
      EXPECT_EQ(added.Visible + added.Printable, 2);
      EXPECT_EQ(added.Selected + added.UseZ + added.Deleted, 0);
      EXPECT_TRUE(D().DrawingModified);
      EXPECT_TRUE(M().Name.empty());
      EXPECT_EQ(M().Rows().back().Name, c.typed);
    }
  }
  // The deleted "old" comes first in store order; the live lists name the new one.
  EXPECT_EQ(D().LayerSlotOfName("old"), 2u);
  EXPECT_EQ(LiveLayerSlotOfName(D(), "old"), 6u);
  EXPECT_EQ(LiveLayerNames(D()), (std::vector<std::string>{"layer 0", "Layer 0", " walls ", "walls", "old"}));
}

TEST_F(Layers, DeleteRefusesTheLastLayerAndALayerWithEntitiesAndAsksOtherwise) {
  M().Name = "layer 0";
  M().SBDeleteLayerClick();
  EXPECT_EQ(ui.Messages.back(), "Layers Manager|You have only one(01) layer");

  const std::uint32_t roads = AddRoadsWithEntities();
  M().Name = "roads";
  M().SBDeleteLayerClick();
  EXPECT_EQ(ui.Messages.back(), "Layers Manager|Layer  roads   contain entities");
  EXPECT_TRUE(ui.Questions.empty());

  // Once every entity on it is deleted it may go, after a Yes.
  D().ForEachEntityKind([](auto& store) { store.ForEach([](auto& e) { e.Deleted = e.LayerId == 2 ? 1 : e.Deleted; }); });
  D().DrawingModified = false;
  M().Name = "roads";
  ui.Answers.push_back(Answer::No);
  M().SBDeleteLayerClick();
  EXPECT_EQ(ui.Questions.back(), "Delete layer|Delete  roads ?");
  EXPECT_FALSE(IsDeleted(D().CadLayers[roads]));
  EXPECT_FALSE(D().DrawingModified);
  EXPECT_EQ(M().Name, "roads");

  ui.Answers.push_back(Answer::Yes);
  M().SBDeleteLayerClick();
  EXPECT_TRUE(IsDeleted(D().CadLayers[roads]));
  EXPECT_TRUE(D().DrawingModified);
  EXPECT_TRUE(M().Name.empty());
  EXPECT_EQ(M().Rows().size(), 1u);

  // A name no live layer bears, or a blank one, asks nothing.
  const std::size_t asked = ui.Questions.size();
  for (const char* name : {"roads", "nowhere", "  "}) {
    D().AddLayer(std::string("spare") + name, "");  // keeps two live layers
    M().Name = name;
    M().SBDeleteLayerClick();
  }
  EXPECT_EQ(ui.Questions.size(), asked);
}

TEST_F(Layers, TheCurrentLayerMayBeDeletedAndClosingMakesTheFirstLiveLayerCurrent) {
  D().AddLayer("a", "a");
  D().AddLayer("b", "b");
  D().CurrentLayer = 3;
  M().Open();
  EXPECT_EQ(ui.LastMemo(), "layer :");
  ui.Answers.push_back(Answer::Yes);
  M().Name = "b";
  M().SBDeleteLayerClick();
  ui.Answers.push_back(Answer::Yes);
  M().Name = "layer 0";
  M().SBDeleteLayerClick();
  M().Closed();
  EXPECT_EQ(D().CurrentLayer, 2u);
  EXPECT_EQ(RefreshLayerChoice(D()).Names, (std::vector<std::string>{"a"}));
}

TEST_F(Layers, RestoreBringsBackTheLayerOfTheRestoredEntities) {
  const std::uint32_t roads = D().AddLayer("roads", "roads");
  D().CurrentLayer = roads;
  AddLine(0, 0, 5, 5, true);
  D().CurrentLayer = 1;
  ui.Answers = {Answer::Yes, Answer::Yes};  // delete the selection, then the layer
  session.MIDeleteClick();
  M().Name = "roads";
  M().SBDeleteLayerClick();
  ASSERT_TRUE(IsDeleted(D().CadLayers[roads]));
  session.MIRestorClick();
  EXPECT_FALSE(IsDeleted(D().CadLayers[roads]));
  EXPECT_FALSE(IsDeleted(D().CadLines[1]));
  EXPECT_EQ(LiveLayerNames(D()), (std::vector<std::string>{"layer 0", "roads"}));
}

TEST_F(Layers, ListRowsAndTheHitOfEachClick) {
  D().AddLayer("a", "a");
  D().AddLayer("gone", "gone");
  D().AddLayer("b", "b");
  D().CadLayers[3].Deleted = 1;
  D().CadLayers[2].Visible = 0;
  D().CadLayers[4].UseZ = 1;
  M().UpdateListLayers();
  ASSERT_EQ(M().Rows().size(), 3u);
  EXPECT_EQ(M().Rows()[1].Y, 35);
  EXPECT_EQ(M().Rows()[2].Y, 60);
  EXPECT_EQ(M().Rows()[2].Slot, 4u);
  using I = LayerIcon;
  EXPECT_EQ(M().Rows()[0].Icons, (std::array<I, 4>{I::Visible, I::NotSelected, I::Printable, I::DontUseZ}));
  EXPECT_EQ(M().Rows()[1].Icons, (std::array<I, 4>{I::Masked, I::NotSelected, I::Printable, I::DontUseZ}));
  EXPECT_EQ(M().Rows()[2].Icons, (std::array<I, 4>{I::Visible, I::NotSelected, I::Printable, I::UseZ}));

  using C = LayerColumn;
  struct HitCase {
    int x, y;
    LayerHit hit;
  };
  const std::vector<HitCase> cases = {
      {10, 10, {1, C::Name}},       {240, 10, {1, C::Name}},     {241, 10, {1, C::None}},
      {250, 10, {1, C::None}},      {251, 10, {1, C::Visible}},  {270, 10, {1, C::Visible}},
      {271, 10, {1, C::None}},      {281, 10, {1, C::Selected}}, {300, 10, {1, C::Selected}},
      {311, 10, {1, C::Printable}}, {330, 10, {1, C::Printable}}, {341, 10, {1, C::UseZ}},
      {360, 10, {1, C::UseZ}},      {361, 10, {1, C::None}},
      // Up to 15 px from a row's top: 9 above the second row still hits it
      // (the first row is 16 away), 10 above hits the first row.
      {260, 26, {2, C::Visible}},   {260, 25, {1, C::Visible}},
      // The lower part of an icon (16..18 px below its top) belongs to the next row.
      {260, 10 + 15, {1, C::Visible}}, {260, 10 + 16, {2, C::Visible}}, {260, 35 + 18, {4, C::Visible}},
      {260, 60 + 15, {4, C::Visible}}, {260, 60 + 16, {}},      {260, -6, {}},
  };
  for (const HitCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    EXPECT_EQ(HitLayerList(D(), c.x, c.y), c.hit);
  }
}

TEST_F(Layers, ClicksOnTheListToggleTheFlagsAndMarkTheDrawingModified) {
  const std::uint32_t roads = AddRoadsWithEntities();
  M().Open();
  const int y = 35;  // second row: "roads"
  const std::vector<std::pair<int, Flag>> cases = {
      {260, Flag::Visible}, {290, Flag::Selected}, {320, Flag::Printable}, {350, Flag::UseZ}};
  for (const auto& [x, flag] : cases) {
    SCOPED_TRACE(x);
    for (int round = 0; round < 2; ++round) {
      const std::uint8_t now = 1 - FlagOf(D().CadLayers[roads], flag);
      D().DrawingModified = false;
      M().Name = "typed";
      M().ImageLayer1MouseDown(x, y);
      EXPECT_EQ(FlagOf(D().CadLayers[roads], flag), now);
      EXPECT_EQ(FlagOf(D().CadPoints[2], flag), now);  // the deleted point too
      EXPECT_TRUE(D().DrawingModified);
      EXPECT_TRUE(M().Name.empty());
      // The row shows the new state at once (per column, the icon for off, then for on).
      const std::size_t column = static_cast<std::size_t>((x - 250) / 30);
      static constexpr std::array<LayerIcon, 8> kIconOf = {
          LayerIcon::Masked,    LayerIcon::Visible,      LayerIcon::NotSelected, LayerIcon::Selected,
          LayerIcon::NotPrintable, LayerIcon::Printable, LayerIcon::DontUseZ,    LayerIcon::UseZ};
      EXPECT_EQ(M().Rows()[1].Icons[column], kIconOf[column * 2 + now]);
    }
  }
  // A click on the name puts it into the field and changes nothing.
  D().DrawingModified = false;
  M().ImageLayer1MouseDown(40, y);
  EXPECT_EQ(M().Name, "roads");
  EXPECT_FALSE(D().DrawingModified);
  // Between the icons: nothing, and the field is emptied by the repaint.
  M().ImageLayer1MouseDown(275, y);
  EXPECT_TRUE(M().Name.empty());
  EXPECT_FALSE(D().DrawingModified);
}

TEST_F(Layers, AllButtonsSwitchEveryLiveLayerAndOnlyVisibilityMarksModified) {
  const std::uint32_t roads = AddRoadsWithEntities();
  const std::uint32_t gone = D().AddLayer("gone", "gone");
  D().CadLayers[gone].Deleted = 1;
  struct ButtonCase {
    void (LayerManager::*click)();
    bool modifies;
    std::uint8_t visible, selected;
  };
  const std::vector<ButtonCase> cases = {
      {&LayerManager::SBMaskAllLayersClick, true, 0, 0},
      {&LayerManager::SBVisibleAllLayersClick, true, 1, 0},
      {&LayerManager::SBSelectAllLayersClick, false, 1, 1},
      {&LayerManager::SBDeselectAllLayersClick, false, 1, 0},
  };
  for (const ButtonCase& c : cases) {
    D().DrawingModified = false;
    (M().*c.click)();
    EXPECT_EQ(D().DrawingModified, c.modifies);
    for (std::uint32_t s : {1u, roads}) {
      EXPECT_EQ(D().CadLayers[s].Visible, c.visible);
      EXPECT_EQ(D().CadLayers[s].Selected, c.selected);
    }
    EXPECT_EQ(D().CadPoints[2].Selected, c.selected);  // deleted entities take the flag too
    EXPECT_EQ(D().CadPoints[3].Visible, c.visible);    // the point on layer 0
    EXPECT_EQ(D().CadLayers[gone].Visible + D().CadLayers[gone].Selected, 1);
  }
}

TEST_F(Layers, DxfLayersAppearInTheManagerAndTheFirstBecomesCurrent) {
  const std::string file = dir.File("site.dxf");
  test::WriteAll(file,
                 "0\nSECTION\n2\nENTITIES\n"
                 "0\nPOINT\n8\nPTS\n10\n100.0\n20\n200.0\n30\n5.0\n62\n1\n"
                 "0\nLINE\n8\nROADS\n10\n100.0\n20\n200.0\n30\n0.0\n11\n110.0\n21\n210.0\n31\n0.0\n62\n3\n"
                 "0\nPOINT\n8\nPTS\n10\n110.0\n20\n210.0\n30\n6.0\n"
                 "0\nENDSEC\n0\nEOF\n");
  D().AddLayer("site", "site");
  D().CurrentLayer = 2;
  session.importPage.ChooseFamily("AUTODESK");
  ui.Files.push_back(file);
  session.SBImportEntitiesClick();
  M().Open();
  std::vector<std::string> names;
  for (const LayerRow& r : M().Rows()) names.push_back(r.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"layer 0", "site", "PTS", "ROADS"}));
  EXPECT_EQ(D().CurrentLayer, 1u);
  // Entities keep the colours the file gave them, on their own layers.
  const TCadLine& line = D().CadLines[1];
  EXPECT_EQ(D().LayerNameOf(line), "ROADS");
  EXPECT_EQ(line.PenColor, 0x00FF00u);
  EXPECT_EQ(D().CadPoints[1].PenColor, 0x0000FFu);
}

// ---------------------------------------------------------------- bookmarks

class Bookmarks : public SessionTest {
 protected:
  BookmarksTabState& B() { return session.bookmarks; }
  void ViewAt(double scale, double x, double y) {
    D().CadPlan.ViewScale = scale;
    D().CadPlan.ViewOriginX = x;
    D().CadPlan.ViewOriginY = y;
  }
};

TEST_F(Bookmarks, AddKeepsTheViewAndRefusesTakenNamesEmptyOnesSilently) {
  ViewAt(2.5, 100, 200);
  D().CadPlan.ViewReserved = 7;
  B().Name = "north";
  EXPECT_TRUE(B().SBAddBookmarkClick());
  EXPECT_TRUE(B().Name.empty());
  ASSERT_EQ(D().BookmarkCount(), 1u);
  const TCadBookmark& b = D().CadBookmarks[1];
  EXPECT_EQ(b.Name, "north");
  EXPECT_EQ(b.ViewScale, 2.5);
  EXPECT_EQ(b.ViewOriginX, 100);
  EXPECT_EQ(b.ViewOriginY, 200);
  EXPECT_EQ(b.ViewReserved, 7);

  struct Case {
    const char* name;
    const char* message;  // empty: silent
    bool added;
  };
  const std::vector<Case> cases = {
      {"north", "Bookmarks|The bookmark north is exist before", false},
      {"  ", "", false},
      {"", "", false},
      {" north", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t messages = ui.Messages.size();
    const std::uint32_t count = D().BookmarkCount();
    D().DrawingModified = false;
    B().Name = c.name;
    EXPECT_EQ(B().SBAddBookmarkClick(), c.added);
    EXPECT_TRUE(D().DrawingModified);  // whatever the outcome
    EXPECT_EQ(D().BookmarkCount(), count + (c.added ? 1 : 0));
    if (*c.message) EXPECT_EQ(ui.Messages.back(), c.message);
    else EXPECT_EQ(ui.Messages.size(), messages);
  }
  EXPECT_EQ(B().List(), (std::vector<std::string>{"north", " north"}));
}

TEST_F(Bookmarks, DeleteAsksAndGoToRestoresTheViewBothMarkingModified) {
  ViewAt(1, 0, 0);
  B().Name = "home";
  B().SBAddBookmarkClick();
  ViewAt(4, 50, 60);
  B().Name = "detail";
  B().SBAddBookmarkClick();

  B().SelectedEntry = "home";
  D().DrawingModified = false;
  B().GoToBookmark();
  EXPECT_TRUE(D().DrawingModified);
  EXPECT_EQ(D().CadPlan.ViewScale, 1);
  EXPECT_EQ(D().CadPlan.ViewOriginX, 0);
  B().SelectedEntry = "detail";
  B().GoToBookmark();
  EXPECT_EQ(D().CadPlan.ViewScale, 4);
  EXPECT_EQ(D().CadPlan.ViewOriginY, 60);

  // Declined: asked, still there, and still marked modified.
  D().DrawingModified = false;
  B().SelectedEntry = "home";
  ui.Answers.push_back(Answer::No);
  B().SBDeleteBookmarkClick();
  EXPECT_EQ(ui.Questions.back(), "Delete|Delete the bookmark home ?");
  EXPECT_TRUE(D().DrawingModified);
  EXPECT_EQ(B().List().size(), 2u);
  ui.Answers.push_back(Answer::Yes);
  B().SBDeleteBookmarkClick();
  EXPECT_EQ(B().List(), (std::vector<std::string>{"detail"}));
  EXPECT_EQ(D().CadBookmarks[1].Deleted, 1);
  // A deleted bookmark is no longer found, so going to it leaves the view.
  B().SelectedEntry = "home";
  B().GoToBookmark();
  EXPECT_EQ(D().CadPlan.ViewScale, 4);
  // Its name is free again.
  B().Name = "home";
  EXPECT_TRUE(B().SBAddBookmarkClick());
  // Nothing selected: no question.
  const std::size_t asked = ui.Questions.size();
  B().SelectedEntry.clear();
  B().SBDeleteBookmarkClick();
  EXPECT_EQ(ui.Questions.size(), asked);
}

TEST_F(Bookmarks, BookmarksAndLayersSurviveSaveAndOpenAndNewClearsThem) {
  ViewAt(3, 10, 20);
  B().Name = "gate";
  B().SBAddBookmarkClick();
  B().Name = "gone";
  B().SBAddBookmarkClick();
  B().SelectedEntry = "gone";
  ui.Answers.push_back(Answer::Yes);
  B().SBDeleteBookmarkClick();
  session.layerManager.Name = "fences";
  session.layerManager.SBAddLayerClick();
  const std::string path = dir.File("site.tvd");
  ui.Files.push_back(path);
  ASSERT_TRUE(session.MISaveAsClick());

  session.MINewClick();
  EXPECT_TRUE(B().List().empty());
  EXPECT_EQ(LiveLayerNames(D()), (std::vector<std::string>{"layer 0"}));

  session.MIOpenClick(path);
  EXPECT_EQ(B().List(), (std::vector<std::string>{"gate"}));
  EXPECT_EQ(LiveLayerNames(D()), (std::vector<std::string>{"layer 0", "fences"}));
  ViewAt(1, 0, 0);
  B().SelectedEntry = "gate";
  B().GoToBookmark();
  EXPECT_EQ(D().CadPlan.ViewScale, 3);
  EXPECT_EQ(D().CadPlan.ViewOriginX, 10);
  EXPECT_EQ(D().CadPlan.ViewOriginY, 20);
}

}  // namespace
}  // namespace tavorin
