// The history of edits: every edit a person makes is one step that Undo takes
// back and Redo does again, byte for byte as the drawing file shows it.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/io/drawing_file.h"
#include "engine/session/edit/history.h"
#include "engine/session/script_command.h"
#include "session/mouse_fixture.h"

namespace tavorin::test {
namespace {

class HistoryTest : public MouseTest {
 protected:
  void SetUp() override {
    MouseTest::SetUp();
    session.settings.ConfirmDelete = false;
    session.settings.MoveAfterPaste = false;
  }

  // Undo and Redo of the last step through the history alone, twice over:
  // `values` of the drawing must be `before` after each Undo and `after`
  // after each Redo (Redo leaves what the next Undo needs).
  template <class Values, class V>
  void UndoAndRedoTwice(Values&& values, const V& before, const V& after) {
    for (int round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      ASSERT_TRUE(session.history.Undo(D()));
      EXPECT_EQ(values(D()), before);
      ASSERT_TRUE(session.history.Redo(D()));
      EXPECT_EQ(values(D()), after);
    }
  }

  // A drawing with every entity kind, two layers and a bookmark, saved and
  // opened as it is (no step yet).
  void MakeDrawing() {
    D().AddLayer("roads", "roads");
    for (int i = 0; i < 6; ++i) {
      TCadPoint& p = AddPoint(10.1 * i, 7.3 * i, false);
      p.Name = "P" + std::to_string(i);
      p.Code = "C" + std::to_string(i % 2);
    }
    for (int i = 0; i < 4; ++i) AddLine(5 * i, 3, 5 * i + 4.2, 30.7, false);
    AddPolygon({{100, 100}, {140, 100}, {140, 150}, {100, 150}}, true, false);
    AddPolygon({{200, 10}, {210.5, 40}, {260, 45.25}}, false, false);
    for (int i = 0; i < 3; ++i) AddCircle(300 + 20 * i, 300, 4.5 + i, false);
    for (int i = 0; i < 3; ++i) AddText(400 + 30 * i, 200 + 11 * i, false).Text = "T" + std::to_string(i);
    D().AddBookmark("home", 1, 0, 0, 0);
    Redraw();
    session.history.Clear();
    D().DrawingModified = false;
  }

  // The drawing file's bytes with the selection cleared and a fixed view:
  // neither is an edit, so neither is in the history.
  std::string Saved() {
    D().DeselectAll();
    TCadPlan& plan = D().CadPlan;
    const TCadPlan view = plan;
    plan.ViewScale = 1;
    plan.ViewOriginX = plan.ViewOriginY = plan.ViewReserved = 0;
    const std::string path = dir.File("state.tvd");
    EXPECT_TRUE(WriteDrawing(path, D()).Ok);
    plan.ViewScale = view.ViewScale;
    plan.ViewOriginX = view.ViewOriginX;
    plan.ViewOriginY = view.ViewOriginY;
    plan.ViewReserved = view.ViewReserved;
    return ReadAll(path);
  }

  // Marks a random part of the drawing selected (each kind, each entity by chance).
  void SelectSome(std::mt19937& rng) {
    std::bernoulli_distribution pick(0.4);
    D().ForEachEntityKind([&](auto& store) {
      store.ForEachDisplay([&](auto& e) {
        if (pick(rng)) Select(e);
      });
    });
  }
  template <class T>
  std::uint32_t FirstSelected(Store<T>& store) {
    for (std::uint32_t s = 1; s <= store.Count(); ++s)
      if (CountsAsSelected(store[s])) return s;
    return 0;
  }

  // The edits, each as a person makes it, on whatever is selected.
  std::vector<std::function<void(std::mt19937&)>> Edits() {
    auto real = [](std::mt19937& rng, double lo, double hi) { return std::uniform_real_distribution<>(lo, hi)(rng); };
    const std::string script = dir.File("points.tvs");
    WriteAll(script, "var i : integer;\nbegin\n  for i := 1 to 5 do drawpoint(i * 1.1, 3 * i, 0);\nend.\n");
    const std::string csv = dir.File("pts.csv");
    WriteAll(csv, "Q1 50.5 60.25 10 B1\r\nQ2 51 61.125 11 B1\r\n");
    return {
        // Drawn by typing.
        [this, real](std::mt19937& rng) {
          Type({"point", std::to_string(real(rng, 0, 500)) + "," + std::to_string(real(rng, 0, 500))});
          session.MISelectClick();
        },
        [this, real](std::mt19937& rng) {
          Type({"line", std::to_string(real(rng, 0, 500)) + ",1.5", std::to_string(real(rng, 0, 500)) + ",90.25"});
          session.DropUnderConstruction();
          session.MISelectClick();
        },
        [this](std::mt19937&) {
          Type({"py", "10,10", "30.3,10", "30.3,40.7"});
          session.AddEntityFromCommand("polygon");
          session.DropUnderConstruction();
          session.MISelectClick();
        },
        [this, real](std::mt19937& rng) {
          Type({"circle", std::to_string(real(rng, 0, 500)) + ",42", "7.75"});
          session.MISelectClick();
        },
        // Modify.
        [this, real](std::mt19937& rng) {
          session.MoveSelectionDone(0.1, 0.2, 0, real(rng, -50, 50), real(rng, -50, 50));
          session.StartCommand("select");
        },
        [this, real](std::mt19937& rng) {
          Type({"scale"});
          session.ScaleRotateBasePoint(real(rng, 0, 100), real(rng, 0, 100), 0);
          Type({std::to_string(real(rng, 0.3, 3))});
          session.MISelectClick();
        },
        [this, real](std::mt19937& rng) {
          Type({"rotate"});
          session.ScaleRotateBasePoint(real(rng, 0, 100), real(rng, 0, 100), 0);
          Type({std::to_string(real(rng, 1, 399))});
          session.MISelectClick();
        },
        [this](std::mt19937&) { session.MIDeleteClick(); },
        [this](std::mt19937&) { session.MIRestorClick(); },
        [this](std::mt19937&) { session.MIExplodeClick(); },
        [this](std::mt19937& rng) {
          session.MICopyClick();
          SelectSome(rng);
          session.MIPasteClick();
        },
        // A grip drag on the first selected line's first end.
        [this, real](std::mt19937& rng) {
          Redraw();
          const std::uint32_t s = FirstSelected(D().CadLines);
          if (!s) return;
          const TCadLine& l = D().CadLines[s];
          session.command.CurrentCommand = "changevertice";
          session.VertexChangeDone(l.CanvasX1, l.CanvasY1, l.X1, l.Y1, l.Z1, real(rng, 0, 500), real(rng, 0, 500));
          session.StartCommand("select");
        },
        // Properties.
        [this, real](std::mt19937& rng) {
          switch (std::uniform_int_distribution<>(0, 7)(rng)) {
            case 0: session.ApplyThickness(real(rng, 0.1, 2)); break;
            case 1: session.ApplyPenColor(0x00FF00); break;
            case 2: session.ApplyLayer("roads"); break;
            case 3: session.ApplyFilling(FillCross); break;
            case 4: session.ApplyPointName("renamed"); break;
            case 5: session.ApplyPointSize(real(rng, 0.5, 4)); break;
            case 6: session.ApplyPointSymbol(SymbolStar); break;
            default: session.ApplyStyle(StyleDash); break;
          }
        },
        // The text tools work on two texts or more: every text takes part.
        [this, real](std::mt19937& rng) {
          D().CadTexts.ForEachDisplay([](TCadText& t) { Select(t); });
          session.textTab.Spacing = real(rng, 1, 9);
          session.TextToolClick(static_cast<Session::TextTool>(std::uniform_int_distribution<>(0, 4)(rng)));
        },
        // Copy properties from one text to the selected ones.
        [this](std::mt19937& rng) {
          D().DeselectAll();
          Select(D().CadTexts[1]);
          session.SBTextCopyPropertiesClick();
          D().DeselectAll();
          SelectSome(rng);
          session.ApplyTextCopyToSelection(false);
          session.textTab.TextCopyMode = false;
        },
        // In-place text edit.
        [this](std::mt19937& rng) {
          session.StartCommand("select");
          const std::uint32_t slot = std::uniform_int_distribution<std::uint32_t>(1, D().TextCount())(rng);
          session.interaction.Hover.HoverKind = "text";
          session.interaction.Hover.HoverIndex = slot;
          session.OpenChangeText(24);
          session.ChangeTextEnter("edited " + std::to_string(slot));
        },
        [this](std::mt19937&) { session.LabelingMenuClick("Point", "X Y"); },
        [this](std::mt19937&) { session.LabelingMenuClick("Line", "Length 2D"); },
        // Layers and bookmarks.
        [this](std::mt19937& rng) {
          session.layerManager.Name = "layer" + std::to_string(rng() % 1000);
          session.layerManager.SBAddLayerClick();
        },
        [this](std::mt19937&) { session.layerManager.SBMaskAllLayersClick(); },
        [this](std::mt19937&) { session.layerManager.SBVisibleAllLayersClick(); },
        [this](std::mt19937& rng) {
          session.bookmarks.Name = "view" + std::to_string(rng() % 1000);
          session.bookmarks.SBAddBookmarkClick();
        },
        [this](std::mt19937&) {
          ui.Answers.push_back(Answer::Yes);
          session.bookmarks.SelectedEntry = "home";
          session.bookmarks.SBDeleteBookmarkClick();
        },
        [this, real](std::mt19937& rng) {
          Session::ProjectForm form;
          form.Name = "survey " + std::to_string(rng() % 100);
          form.Altitude = real(rng, 0, 900);
          form.AngleUnit = rng() % 2 ? "degre" : "grade";
          session.ProjectApply(form);
        },
        // A script run and an import: one step each.
        [this, script](std::mt19937&) { LoadScriptCommand(session, script); },
        [this, csv](std::mt19937&) { session.DropFile(csv); },
    };
  }
};

// Long random sequences of every edit: undoing all gives back the bytes saved
// before, redoing all the bytes saved at the end, and any point in between
// the bytes saved there.
class HistoryRoundTrip : public HistoryTest, public ::testing::WithParamInterface<unsigned> {};

TEST_P(HistoryRoundTrip, UndoAndRedoGiveBackTheSavedBytes) {
  MakeDrawing();
  std::mt19937 rng(GetParam());
  const auto edits = Edits();
  std::vector<std::string> states{Saved()};
  std::vector<bool> used(edits.size(), false);
  for (int n = 0; n < 160; ++n) {
    SelectSome(rng);
    const std::size_t which = std::uniform_int_distribution<std::size_t>(0, edits.size() - 1)(rng);
    const std::size_t before = session.history.UndoCount();
    edits[which](rng);
    const std::string now = Saved();
    if (session.history.UndoCount() == before) {
      // No step: the edit must have changed nothing.
      ASSERT_EQ(now, states.back()) << "edit " << which << " changed the drawing without a step";
    } else {
      ASSERT_EQ(session.history.UndoCount(), before + 1) << "edit " << which;
      ASSERT_FALSE(session.history.CanRedo());
      used[which] = true;
      states.push_back(now);
    }
  }
  for (std::size_t i = 0; i < used.size(); ++i) EXPECT_TRUE(used[i]) << "edit " << i << " never made a step";

  // Undo all, then redo all, checking every state on the way.
  const std::size_t steps = states.size() - 1;
  ASSERT_EQ(session.history.UndoCount(), steps);
  for (std::size_t k = steps; k > 0; --k) {
    session.MIUndoClick();
    ASSERT_EQ(Saved(), states[k - 1]) << "after undoing step " << k;
  }
  EXPECT_FALSE(session.history.CanUndo());
  for (std::size_t k = 1; k <= steps; ++k) {
    session.MIRedoClick();
    ASSERT_EQ(Saved(), states[k]) << "after redoing step " << k;
  }
  // Random walks back and forth.
  std::size_t at = steps;
  for (int n = 0; n < 200; ++n) {
    if (rng() % 2 && at > 0) {
      session.MIUndoClick();
      --at;
    } else if (at < steps) {
      session.MIRedoClick();
      ++at;
    }
    ASSERT_EQ(Saved(), states[at]) << "at step " << at;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, HistoryRoundTrip, ::testing::Values(1u, 7u, 2024u, 90210u));

// Ids stay with their records through undo and redo.
TEST_F(HistoryTest, EntitiesKeepTheirIdsThroughUndoAndRedo) {
  MakeDrawing();
  Type({"point", "1,2"});
  session.MISelectClick();
  const std::uint32_t slot = D().PointCount();
  const std::uint32_t id = D().CadPoints[slot].Id;
  session.MIUndoClick();
  EXPECT_EQ(D().PointCount(), slot - 1);
  session.MIRedoClick();
  ASSERT_EQ(D().PointCount(), slot);
  EXPECT_EQ(D().CadPoints[slot].Id, id);
  EXPECT_EQ(D().CadPoints[slot].X, 1);
}

// The name of each step, in the Undo entry and the memo.
struct NameCase {
  const char* Name;
  std::function<void(HistoryTest&)> Select;
  std::function<void(Session&)> Edit;
  const char* Step;
};

class StepNames : public HistoryTest, public ::testing::WithParamInterface<NameCase> {
 public:
  void SelectTwoPoints() {
    Select(D().CadPoints[1]);
    Select(D().CadPoints[2]);
  }
};

TEST_P(StepNames, UndoAndRedoSayTheStep) {
  MakeDrawing();
  const NameCase& c = GetParam();
  if (c.Select) c.Select(*this);
  c.Edit(session);
  ASSERT_TRUE(session.history.CanUndo());
  EXPECT_EQ(session.history.UndoName(), c.Step);
  session.MIUndoClick();
  EXPECT_EQ(ui.LastMemo(), std::string("select : select an entity"));
  EXPECT_TRUE(ui.MemoHas(std::string("undo : ") + c.Step));
  EXPECT_EQ(session.history.RedoName(), c.Step);
  session.MIRedoClick();
  EXPECT_TRUE(ui.MemoHas(std::string("redo : ") + c.Step));
}

void TwoPoints(HistoryTest& t) { static_cast<StepNames&>(t).SelectTwoPoints(); }

INSTANTIATE_TEST_SUITE_P(
    Edits, StepNames,
    ::testing::Values(
        NameCase{"Move", TwoPoints, [](Session& s) { s.MoveSelectionDone(0, 0, 0, 5, 5); }, "move 2 entities"},
        NameCase{"Delete", TwoPoints, [](Session& s) { s.MIDeleteClick(); }, "delete 2 entities"},
        NameCase{"Thickness", TwoPoints, [](Session& s) { s.ApplyThickness(2); }, "thickness of 2 entities"},
        NameCase{"PointName", TwoPoints, [](Session& s) { s.ApplyPointName("x"); }, "point name of 2 entities"},
        NameCase{"Point", nullptr,
                 [](Session& s) {
                   s.CommandLineEnter("point");
                   s.CommandLineEnter("3,4");
                 },
                 "draw point"},
        NameCase{"Project", nullptr,
                 [](Session& s) {
                   s.ProjectApply(Session::ProjectForm{"job", ""});
                 },
                 "project properties"},
        NameCase{"Layer", nullptr,
                 [](Session& s) {
                   s.layerManager.Name = "fences";
                   s.layerManager.SBAddLayerClick();
                 },
                 "add layer fences"},
        NameCase{"Restore", TwoPoints,
                 [](Session& s) {
                   s.MIDeleteClick();
                   s.MIRestorClick();
                 },
                 "restore 2 entities"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Undo while a polyline is drawn takes its last vertex first (never the
// first one), and takes back the newest step as well.
TEST_F(HistoryTest, UndoWhileDrawingRemovesTheLastVertexAndTheNewestStep) {
  MakeDrawing();
  Select(D().CadPoints[1]);
  session.MIDeleteClick();
  struct Case {
    int Vertices;
    std::uint32_t Left;
  };
  for (const Case c : {Case{3, 2}, Case{1, 1}}) {
    SCOPED_TRACE(c.Vertices);
    Type({"pl"});
    for (int i = 0; i < c.Vertices; ++i) Type({std::to_string(10 * i) + ",5"});
    session.MIUndoClick();
    ASSERT_TRUE(session.temp.TempPolyline);
    EXPECT_EQ(session.temp.TempPolyline->VertexCount, c.Left);
    session.DropUnderConstruction();
  }
  // The delete came back with the first undo; the second found nothing to undo.
  EXPECT_FALSE(IsDeleted(D().CadPoints[1]));
  EXPECT_TRUE(ui.MemoHas("restor : no deleted entities"));
  EXPECT_TRUE(session.history.CanRedo());
}

// A new edit after undoing drops what could be redone.
TEST_F(HistoryTest, ANewEditDropsTheRedoSteps) {
  MakeDrawing();
  Select(D().CadPoints[1]);
  session.MoveSelectionDone(0, 0, 0, 1, 0);
  session.MoveSelectionDone(0, 0, 0, 0, 1);
  session.MIUndoClick();
  session.MIUndoClick();
  ASSERT_EQ(session.history.RedoCount(), 2u);
  session.ApplyThickness(3);
  EXPECT_EQ(session.history.RedoCount(), 0u);
  EXPECT_EQ(session.history.UndoCount(), 1u);
  const std::size_t mark = Mark();
  session.MIRedoClick();
  EXPECT_EQ(Since(mark), (std::vector<std::string>{"redo : ", "redo : nothing to redo", "select : select an entity"}));
}

// The modified flag follows the history: back at the saved state it is clear
// and closing asks nothing.
TEST_F(HistoryTest, ModifiedFlagFollowsTheHistory) {
  MakeDrawing();
  Select(D().CadPoints[1]);
  struct Case {
    const char* Action;
    bool Modified;
  };
  const std::vector<Case> cases = {{"edit", true}, {"undo", false}, {"redo", true}, {"save", false},
                                   {"edit", true}, {"undo", false}, {"undo", true}, {"redo", false},
                                   {"undo", true}, {"edit", true},  {"undo", true}};
  session.Caption = dir.File("saved.tvd");
  auto act = [&](const std::string& a) {
    if (a == "edit") {
      Select(D().CadPoints[1]);
      session.MoveSelectionDone(0, 0, 0, 1, 1);
    } else if (a == "undo") {
      session.MIUndoClick();
    } else if (a == "redo") {
      session.MIRedoClick();
    } else {
      // The file is there after the first save: replace it.
      if (std::ifstream(session.Caption).good()) ui.Answers.push_back(Answer::Yes);
      session.MISaveClick();
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Action);
    act(c.Action);
    EXPECT_EQ(D().DrawingModified, c.Modified);
  }
  // An edit after a save, undone: closing asks nothing.
  act("redo");
  act("save");
  act("edit");
  ASSERT_TRUE(D().DrawingModified);
  act("undo");
  ASSERT_FALSE(D().DrawingModified);
  const std::size_t questions = ui.Questions.size();
  EXPECT_TRUE(session.FormCloseQuery());
  EXPECT_EQ(ui.Questions.size(), questions);
}

// New and Open leave nothing to undo.
TEST_F(HistoryTest, NewAndOpenClearTheHistory) {
  MakeDrawing();
  Select(D().CadPoints[1]);
  session.MIDeleteClick();
  ASSERT_TRUE(session.history.CanUndo());
  const std::string file = dir.File("kept.tvd");
  ASSERT_TRUE(WriteDrawing(file, D()).Ok);
  session.MIOpenClick(file);
  EXPECT_FALSE(session.history.CanUndo());
  Type({"point", "1,1"});
  session.MISelectClick();
  ASSERT_TRUE(session.history.CanUndo());
  ui.Answers.push_back(Answer::No);
  session.MINewClick();
  EXPECT_FALSE(session.history.CanUndo());
  EXPECT_EQ(session.history.Bytes(), 0u);
}

// The memory bound drops the oldest steps first; what is left still undoes exactly.
TEST_F(HistoryTest, TheMemoryBoundDropsTheOldestSteps) {
  MakeDrawing();
  D().ForEachEntityKind([](auto& store) { store.ForEachDisplay([](auto& e) { Select(e); }); });
  std::vector<std::string> states{Saved()};
  std::vector<std::size_t> bytes;
  for (int i = 0; i < 6; ++i) {
    D().ForEachEntityKind([](auto& store) { store.ForEachDisplay([](auto& e) { Select(e); }); });
    const std::size_t before = session.history.Bytes();
    session.MoveSelectionDone(0, 0, 0, 1.1 * (i + 1), 0.3);
    bytes.push_back(session.history.Bytes() - before);
    states.push_back(Saved());
  }
  // Room for three of the six steps.
  session.history.SetLimit(bytes[0] * 3 + bytes[0] / 2);
  EXPECT_EQ(session.history.UndoCount(), 3u);
  EXPECT_LE(session.history.Bytes(), session.history.Limit());
  for (std::size_t k = 6; k > 3; --k) {
    session.MIUndoClick();
    EXPECT_EQ(Saved(), states[k - 1]);
  }
  EXPECT_FALSE(session.history.CanUndo());
  // A new step past the bound pushes out the oldest again.
  session.MIRedoClick();
  session.MIRedoClick();
  session.MIRedoClick();
  D().ForEachEntityKind([](auto& store) { store.ForEachDisplay([](auto& e) { Select(e); }); });
  session.MoveSelectionDone(0, 0, 0, 9, 9);
  EXPECT_EQ(session.history.UndoCount(), 3u);
  // A step larger than the whole bound is not kept at all.
  session.history.SetLimit(bytes[0] / 2);
  EXPECT_FALSE(session.history.CanUndo());
  EXPECT_EQ(session.history.Bytes(), 0u);
}

// What a move keeps: a few bytes per entity, not a copy of the records.
TEST_F(HistoryTest, AStepKeepsOnlyWhatTheEditChanges) {
  for (int i = 0; i < 1000; ++i) AddPoint(i, i, true).Name = "a point with a long name past the short buffer";
  session.history.Clear();
  session.MoveSelectionDone(0, 0, 0, 1, 1);
  const std::size_t move = session.history.Bytes();
  // Four doubles and a slot per point, with the vectors' slack.
  EXPECT_LE(move, 1000 * 2 * (4 * sizeof(double) + 4) + 4096);
  D().ForEachEntityKind([](auto& store) { store.ForEachDisplay([](auto& e) { Select(e); }); });
  session.MIDeleteClick();
  EXPECT_LE(session.history.Bytes() - move, 1000 * 2 * (12 + 4) + 4096);
}

// Large edits keep the slots they change as a bitmap or a list and each
// changed field as a column, one value while all agree. Every shape of
// selection, on a drawing whose values agree in runs and then differ, undoes
// and redoes to the same bytes.
struct SelectionCase {
  const char* Name;
  std::function<bool(std::uint32_t index, std::uint32_t count)> Selected;
};

class SelectionShapes : public HistoryTest, public ::testing::WithParamInterface<SelectionCase> {
 protected:
  // 700 points whose thickness, colour and layer agree over the first 300
  // and differ after, 130 lines, 20 polygons, 130 circles and 60 texts.
  void MakeLargeDrawing() {
    D().AddLayer("roads", "roads");
    const std::int32_t roads = D().CadLayers[D().LayerSlotOfName("roads")].Id;
    for (std::uint32_t i = 0; i < 700; ++i) {
      TCadPoint& p = AddPoint(0.5 * i, 1000 - 0.25 * i, false);
      if (i >= 300) {
        p.Thickness = 0.01 * (i % 7);
        p.PenColor = static_cast<Color>(i * 977 % 0xFFFFFF);
        if (i % 3 == 0) p.LayerId = roads;
      }
    }
    for (std::uint32_t i = 0; i < 130; ++i) AddLine(i, 2 * i, i + 3.5, 2 * i + 1.25, false).Style = i % 4;
    for (std::uint32_t i = 0; i < 20; ++i)
      AddPolygon({{10.0 * i, 5}, {10.0 * i + 4, 5.5}, {10.0 * i + 2, 9}}, i % 2 == 0, false);
    for (std::uint32_t i = 0; i < 130; ++i) AddCircle(3.0 * i, 40, 1 + 0.1 * i, false);
    for (std::uint32_t i = 0; i < 60; ++i) AddText(7.0 * i, 60 + i, false).Text = "L" + std::to_string(i);
    Redraw();
    session.history.Clear();
    D().DrawingModified = false;
  }

  void SelectShape() {
    const SelectionCase& c = GetParam();
    D().ForEachEntityKind([&](auto& store) {
      for (std::uint32_t s = 1; s <= store.Count(); ++s)
        if (c.Selected(s - 1, store.Count())) Select(store[s]);
    });
  }
};

TEST_P(SelectionShapes, EveryEditUndoesAndRedoesToTheSameBytes) {
  MakeLargeDrawing();
  const std::vector<std::pair<const char*, std::function<void()>>> edits = {
      {"move", [this] { session.MoveSelectionDone(0, 0, 0, 12.375, -3.5); }},
      {"delete", [this] { session.MIDeleteClick(); }},
      {"thickness", [this] { session.ApplyThickness(0.75); }},
      {"pen colour", [this] { session.ApplyPenColor(0x3366CC); }},
      {"style", [this] { session.ApplyStyle(StyleDash); }},
      {"filling", [this] { session.ApplyFilling(FillCross); }},
      {"scale",
       [this] {
         Type({"scale"});
         session.ScaleRotateBasePoint(17.5, 3.25, 0);
         Type({"1.75"});
         session.MISelectClick();
       }},
      {"layer", [this] { session.ApplyLayer("roads"); }},
  };
  for (const auto& [name, edit] : edits) {
    SCOPED_TRACE(name);
    const std::string before = Saved();
    SelectShape();
    edit();
    ASSERT_TRUE(session.history.CanUndo());
    const std::string after = Saved();
    ASSERT_NE(after, before);
    session.MIUndoClick();
    EXPECT_EQ(Saved(), before);
    session.MIRedoClick();
    EXPECT_EQ(Saved(), after);
    session.MIUndoClick();
    EXPECT_EQ(Saved(), before);
    // Back at the start for the next edit, with nothing left to redo.
    session.history.Clear();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, SelectionShapes,
    ::testing::Values(SelectionCase{"All", [](std::uint32_t, std::uint32_t) { return true; }},
                      SelectionCase{"EveryThird", [](std::uint32_t i, std::uint32_t) { return i % 3 == 1; }},
                      SelectionCase{"SecondHalf", [](std::uint32_t i, std::uint32_t n) { return i >= n / 2 + 5; }},
                      SelectionCase{"LastOnly", [](std::uint32_t i, std::uint32_t n) { return i + 1 == n; }},
                      SelectionCase{"FirstAndLast",
                                    [](std::uint32_t i, std::uint32_t n) { return i == 0 || i + 1 == n; }}),
    [](const auto& info) { return std::string(info.param.Name); });

// Undo gives back each value bit for bit: a Z of -0 among Z of +0 is not
// taken for the same value, though the two compare equal.
TEST_F(HistoryTest, UndoGivesBackNegativeZeroes) {
  for (int i = 0; i < 200; ++i) AddPoint(i, i).Z = i % 50 == 7 ? -0.0 : 0.0;
  session.history.Clear();
  session.MoveSelectionDone(0, 0, 0, 1, 1);
  // The move added +0 to every Z: all are +0 now.
  D().CadPoints.ForEachDisplay([](const TCadPoint& p) { ASSERT_FALSE(std::signbit(p.Z)); });
  session.MIUndoClick();
  for (std::uint32_t s = 1; s <= 200; ++s) {
    EXPECT_EQ(std::signbit(D().CadPoints[s].Z), (s - 1) % 50 == 7) << "point " << s;
    EXPECT_EQ(D().CadPoints[s].X, s - 1);
  }
  session.MIRedoClick();
  D().CadPoints.ForEachDisplay([](const TCadPoint& p) { EXPECT_FALSE(std::signbit(p.Z)); });
}

// The bits of every coordinate a move changes: polygons' vertices, texts'
// positions and boxes.
std::vector<std::uint64_t> MovedBits(Drawing& d) {
  std::vector<std::uint64_t> bits;
  auto take = [&bits](double v) { bits.push_back(std::bit_cast<std::uint64_t>(v)); };
  d.CadPolygons.ForEachDisplay([&](const TCadPolygon& p) {
    bits.push_back(p.VertexCount);
    for (std::uint32_t i = 0; i < p.VertexCount; ++i) {
      take(p.VertexX[i]);
      take(p.VertexY[i]);
      take(p.VertexZ[i]);
    }
  });
  d.CadTexts.ForEachDisplay([&](const TCadText& t) {
    take(t.X);
    take(t.Y);
    take(t.Z);
    for (const double c : t.Corners) take(c);
  });
  return bits;
}

// A move keeps the vertices of the polygons it moves end to end whatever
// their number, and the texts' positions with their boxes. On polygons of 2
// to 9 vertices (a few Z of -0, some runs of equal Z and some differing) and
// measured texts, selected sparsely, in runs and all, Undo and Redo give
// back every coordinate bit for bit and the file the same bytes.
struct MoveCase {
  const char* Name;
  std::function<bool(std::uint32_t index)> Selected;
};

class MixedMoves : public HistoryTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MixedMoves, UndoAndRedoGiveBackEveryVertexAndTextBox) {
  for (std::uint32_t i = 0; i < 150; ++i) {
    std::vector<std::pair<double, double>> vertices;
    for (std::uint32_t k = 0; k < 2 + i % 8; ++k) vertices.emplace_back(10.0 * i + 1.5 * k, 3.0 * k - 0.1 * i);
    TCadPolygon& p = AddPolygon(vertices, i % 3 == 0, false);
    if (i % 4 == 1) p.VertexZ[p.VertexCount - 1] = -0.0;
    if (i >= 100) p.VertexZ[0] = 0.25 * i;
  }
  for (std::uint32_t i = 0; i < 150; ++i) {
    TCadText& t = AddText(7.5 * i, 60 + 0.5 * i, false);
    t.Text = "L" + std::to_string(i);
    if (i % 6 == 2) t.Z = -0.0;
  }
  Redraw();  // measures the texts' boxes
  session.history.Clear();
  const std::string before = Saved();
  const MoveCase& c = GetParam();
  std::uint32_t index = 0;
  D().CadPolygons.ForEachDisplay([&](TCadPolygon& p) {
    if (c.Selected(index++)) Select(p);
  });
  index = 0;
  D().CadTexts.ForEachDisplay([&](TCadText& t) {
    if (c.Selected(index++)) Select(t);
  });
  const std::vector<std::uint64_t> bitsBefore = MovedBits(D());
  session.MoveSelectionDone(0, 0, 0, 12.375, -3.5);
  ASSERT_TRUE(session.history.CanUndo());
  const std::vector<std::uint64_t> bitsAfter = MovedBits(D());
  ASSERT_NE(bitsAfter, bitsBefore);
  const std::string after = Saved();
  // The history alone, without the redraw that would measure the boxes again.
  ASSERT_TRUE(session.history.Undo(D()));
  EXPECT_EQ(MovedBits(D()), bitsBefore);
  ASSERT_TRUE(session.history.Redo(D()));
  EXPECT_EQ(MovedBits(D()), bitsAfter);
  ASSERT_TRUE(session.history.Undo(D()));
  EXPECT_EQ(MovedBits(D()), bitsBefore);
  EXPECT_EQ(Saved(), before);
  session.MIRedoClick();
  EXPECT_EQ(Saved(), after);
  session.MIUndoClick();
  EXPECT_EQ(Saved(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Selections, MixedMoves,
    ::testing::Values(MoveCase{"All", [](std::uint32_t) { return true; }},
                      MoveCase{"EveryEleventh", [](std::uint32_t i) { return i % 11 == 4; }},
                      MoveCase{"ARunAndAFew", [](std::uint32_t i) { return (i >= 30 && i < 120) || i % 37 == 0; }},
                      MoveCase{"OneAtTheEnd", [](std::uint32_t i) { return i == 149; }}),
    [](const auto& info) { return std::string(info.param.Name); });

// A field whose values all agreed before an edit is kept as one value; the
// values Undo takes back may differ from any record on (the first, one in
// the middle of a bitmap word, one in a later word, none), and Redo must
// still give each back. Selected all, and with gaps, so that words of
// records one after the other and words with holes are both walked.
struct AgreedCase {
  const char* Name;
  std::uint32_t FirstDiffering;  // past the last: every value set alike
  bool WithGaps;
};

class AgreedValues : public HistoryTest, public ::testing::WithParamInterface<AgreedCase> {};

TEST_P(AgreedValues, UndoAndRedoGiveBackValuesThatDifferFromAnyRecordOn) {
  constexpr std::uint32_t n = 300;
  const AgreedCase& c = GetParam();
  std::uint32_t selected = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    const bool select = !c.WithGaps || i % 29 != 5;
    AddPoint(i, 2.0 * i, select);
    selected += select;
  }
  session.history.Clear();
  const auto thicknesses = [this] {
    std::vector<std::uint64_t> bits;
    D().CadPoints.ForEachDisplay(
        [&](const TCadPoint& p) { bits.push_back(std::bit_cast<std::uint64_t>(p.Thickness)); });
    return bits;
  };
  const std::vector<std::uint64_t> before = thicknesses();
  {
    EditStep step(session, "thickness");
    const std::uint32_t changed = step.Change(Aspect::Thickness, Among::Selected, EditStep::kPoints, [&](auto& e) {
      if constexpr (std::is_same_v<std::decay_t<decltype(e)>, TCadPoint>)
        e.Thickness = e.X >= c.FirstDiffering ? 0.001 * (e.X + 1) : 0.5;
    });
    EXPECT_EQ(changed, selected);
    D().DrawingModified = true;
  }
  const std::vector<std::uint64_t> after = thicknesses();
  ASSERT_NE(after, before);
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(session.history.Undo(D()));
    EXPECT_EQ(thicknesses(), before);
    ASSERT_TRUE(session.history.Redo(D()));
    EXPECT_EQ(thicknesses(), after);
  }
}

INSTANTIATE_TEST_SUITE_P(Differences, AgreedValues,
                         ::testing::Values(AgreedCase{"FromTheFirst", 0, false}, AgreedCase{"MidWord", 37, false},
                                           AgreedCase{"LaterWord", 200, false}, AgreedCase{"None", 300, false},
                                           AgreedCase{"FromTheFirstWithGaps", 0, true},
                                           AgreedCase{"MidWordWithGaps", 37, true},
                                           AgreedCase{"LaterWordWithGaps", 200, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The memory of steps dropped or cleared serves the images of the next
// steps, with what the dropped steps kept still in it: a column that keeps
// one value over its first half and differs after must give back its own
// values, not those found in the memory it was given.
TEST_F(HistoryTest, ImagesInTheMemoryOfDroppedStepsGiveBackTheirOwnValues) {
  constexpr std::uint32_t n = 40'000;  // columns of 320 kB, large enough to be kept for reuse
  for (std::uint32_t i = 0; i < n; ++i) AddPoint(1.5 * i, 2.5 * i);
  const auto bits = [this](auto field) {
    std::vector<std::uint64_t> v;
    D().CadPoints.ForEachDisplay([&](const TCadPoint& p) { v.push_back(std::bit_cast<std::uint64_t>(field(p))); });
    return v;
  };
  const auto thickness = [](const TCadPoint& p) { return p.Thickness; };
  const auto x = [](const TCadPoint& p) { return p.X; };
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    // A move keeps every position; the step is dropped, its memory left behind.
    session.history.Clear();
    session.MoveSelectionDone(0, 0, 0, 0.125, -0.25);
    ASSERT_TRUE(session.history.CanUndo());
    session.history.Clear();
    // Thicknesses alike over the first half, each different after.
    for (std::uint32_t s = n / 2 + 1; s <= n; ++s) D().CadPoints[s].Thickness = 0.001 * (s + round);
    const std::vector<std::uint64_t> before = bits(thickness), positions = bits(x);
    session.ApplyThickness(0.75);
    const std::vector<std::uint64_t> after = bits(thickness);
    ASSERT_NE(after, before);
    session.MIUndoClick();
    EXPECT_EQ(bits(thickness), before);
    session.MIRedoClick();
    EXPECT_EQ(bits(thickness), after);
    session.MIUndoClick();
    EXPECT_EQ(bits(thickness), before);
    EXPECT_EQ(bits(x), positions);
  }
}

// What a step of a select-all keeps: a bit per slot, and only the values
// that differ among the entities of the fields the edit changes.
struct KeptCase {
  const char* Edit;
  std::function<void(Session&)> Run;
  std::size_t BytesPerEntity;  // beyond the bitmap
};

class KeptBytes : public HistoryTest, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(KeptBytes, ASelectAllKeepsABitmapAndTheDifferingValues) {
  constexpr std::size_t n = 8192;
  // Distinct positions; the same Z, thickness, colour, style and flags.
  for (std::size_t i = 0; i < n; ++i) AddPoint(0.5 * static_cast<double>(i), 3.0 * static_cast<double>(i % 97));
  session.history.Clear();
  const KeptCase& c = GetParam();
  c.Run(session);
  ASSERT_TRUE(session.history.CanUndo());
  EXPECT_LE(session.history.Bytes(), c.BytesPerEntity * n + n / 8 + 4096);
}

INSTANTIATE_TEST_SUITE_P(Edits, KeptBytes,
                         ::testing::Values(KeptCase{"Move", [](Session& s) { s.MoveSelectionDone(0, 0, 0, 2, 3); },
                                                    2 * sizeof(double)},
                                           KeptCase{"Delete", [](Session& s) { s.MIDeleteClick(); }, 0},
                                           KeptCase{"Thickness", [](Session& s) { s.ApplyThickness(0.5); }, 0},
                                           KeptCase{"PenColour", [](Session& s) { s.ApplyPenColor(0x00FF00); }, 0}),
                         [](const auto& info) { return std::string(info.param.Edit); });

// A move keeps the positions before it and its offset, not the positions it
// leaves: Undo writes the positions before back (subtracting the offset
// would not give them all back: 0.1 + 0.7 - 0.7 is not 0.1) and Redo adds
// the offset to them again as the move added it. Offsets of every size
// against coordinates of every size on every kind, a Z of -0 among them and
// a Z all circles share; the texts' boxes are those the redraw after the
// move measured.
struct OffsetCase {
  const char* Name;
  double Dx, Dy;
};

class MoveOffsets : public HistoryTest, public ::testing::WithParamInterface<OffsetCase> {};

// The bits of every coordinate of every kind.
std::vector<std::uint64_t> CoordinateBits(Drawing& d) {
  std::vector<std::uint64_t> bits = MovedBits(d);
  auto take = [&bits](std::initializer_list<double> values) {
    for (const double v : values) bits.push_back(std::bit_cast<std::uint64_t>(v));
  };
  d.CadPoints.ForEachDisplay([&](const TCadPoint& p) { take({p.X, p.Y, p.Z}); });
  d.CadLines.ForEachDisplay([&](const TCadLine& l) { take({l.X1, l.Y1, l.Z1, l.X2, l.Y2, l.Z2}); });
  d.CadCircles.ForEachDisplay([&](const TCadCircle& c) { take({c.X, c.Y, c.Z}); });
  return bits;
}

TEST_P(MoveOffsets, UndoAndRedoGiveBackCoordinatesTheOffsetCannot) {
  const OffsetCase& c = GetParam();
  const double scales[] = {0.1, 1, 1e3, 6.5e5, 1e9};
  for (int i = 0; i < 40; ++i) {
    const double s = scales[i % 5];
    const double x = s * (1 + 0.137 * i), y = -s * (0.3 + 0.071 * i);
    AddPoint(x, y).Z = i % 7 == 3 ? -0.0 : 0.1 * i;
    AddLine(x, y, y, x);
    AddCircle(x, y, 1 + i).Z = 2.5;  // one Z for all: kept as one value
    AddPolygon({{x, y}, {y, x}, {x + 0.3, y - 0.7}}, i % 2 == 0);
    AddText(x, y).Text = "T" + std::to_string(i);
  }
  Redraw();
  session.history.Clear();
  const std::vector<std::uint64_t> before = CoordinateBits(D());
  // Taking the offset off again misses some coordinates, or the case shows nothing.
  std::size_t missed = 0;
  for (const std::uint64_t b : before) {
    const double v = std::bit_cast<double>(b);
    missed += std::bit_cast<std::uint64_t>(v + c.Dx - c.Dx) != b || std::bit_cast<std::uint64_t>(v + c.Dy - c.Dy) != b;
  }
  ASSERT_GT(missed, 0u);
  session.MoveSelectionDone(0, 0, 0, c.Dx, c.Dy);
  ASSERT_TRUE(session.history.CanUndo());
  const std::vector<std::uint64_t> after = CoordinateBits(D());
  ASSERT_NE(after, before);
  // The history alone, twice: Redo leaves what the next Undo needs.
  UndoAndRedoTwice(CoordinateBits, before, after);
}

INSTANTIATE_TEST_SUITE_P(Offsets, MoveOffsets,
                         ::testing::Values(OffsetCase{"Dyadic", 12.375, -3.5}, OffsetCase{"Tenths", 0.7, -0.3},
                                           OffsetCase{"Tiny", 1e-9, -3e-12}, OffsetCase{"Large", 3.3e7, -1.25e11}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A delete keeps every flag of the entities it takes, each flag as one value
// while it is the same for all of them (the usual delete). Flags that differ
// among them before the edit (some not printable, some with Z) or after it
// (an edit leaving some selected, some in another generation) must come back
// each as it was. Every kind, all selected or with gaps: words with holes,
// or so few that the slots are a list.
struct FlagCase {
  const char* Name;
  std::uint32_t SelectEvery;  // 1: every entity taken
  bool MixedBefore;
  bool MixedAfter;
};

class DeleteFlags : public HistoryTest, public ::testing::WithParamInterface<FlagCase> {};

std::vector<std::int64_t> FlagValues(Drawing& d) {
  std::vector<std::int64_t> v;
  d.ForEachEntityKind([&](auto& store) {
    store.ForEachDisplay([&](const auto& e) {
      v.insert(v.end(), {e.DeleteGeneration, e.Deleted, e.Visible, e.Selected, e.Printable});
      if constexpr (requires { e.UseZ; }) v.push_back(e.UseZ);
    });
  });
  return v;
}

TEST_P(DeleteFlags, UndoAndRedoGiveBackEveryFlag) {
  constexpr std::uint32_t n = 200;  // of each kind
  const FlagCase& c = GetParam();
  for (std::uint32_t i = 0; i < n; ++i) {
    const bool select = i % c.SelectEvery == 0;
    const std::uint32_t j = i / c.SelectEvery;  // the j-th taken, or just past it
    const bool unprintable = c.MixedBefore && j % 2 == 1, withZ = c.MixedBefore && j % 3 == 2;
    const auto mark = [&](auto& e) {
      if (unprintable) e.Printable = 0;
      if constexpr (requires { e.UseZ; })
        if (withZ) e.UseZ = 1;
    };
    const double x = 3.0 * i;
    mark(AddPoint(x, 1, select));
    mark(AddLine(x, 2, x + 1, 3, select));
    mark(AddPolygon({{x, 5}, {x + 1, 5}, {x + 1, 6}}, true, select));
    mark(AddCircle(x, 8, 0.5, select));
    mark(AddText(x, 10, select));
  }
  session.history.Clear();
  const std::vector<std::int64_t> before = FlagValues(D());
  {
    EditStep step(session, "delete");
    const std::int32_t generation = D().LastDeleteGeneration + 1;
    std::uint32_t taken = 0;
    const std::uint32_t deleted = step.Change(Aspect::Flags, Among::Selected, EditStep::kAllKinds, [&](auto& e) {
      ++taken;
      e.Deleted = 1;
      e.DeleteGeneration = c.MixedAfter && taken % 5 == 2 ? generation + 1 : generation;
      if (!c.MixedAfter || taken % 3 != 0) e.Selected = 0;
    });
    EXPECT_EQ(deleted, 5 * ((n + c.SelectEvery - 1) / c.SelectEvery));
    D().LastDeleteGeneration = generation + 1;
    D().DrawingModified = true;
  }
  const std::vector<std::int64_t> after = FlagValues(D());
  ASSERT_NE(after, before);
  UndoAndRedoTwice(FlagValues, before, after);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, DeleteFlags,
    ::testing::Values(FlagCase{"AllAlike", 1, false, false}, FlagCase{"AllAlikeWithGaps", 3, false, false},
                      FlagCase{"AllAlikeFew", 97, false, false}, FlagCase{"DifferBefore", 1, true, false},
                      FlagCase{"DifferBeforeWithGaps", 3, true, false}, FlagCase{"DifferAfter", 1, false, true},
                      FlagCase{"DifferAfterWithGaps", 3, false, true}, FlagCase{"DifferBothFew", 97, true, true}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace tavorin::test
