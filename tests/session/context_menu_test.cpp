// Finish, Close, Cancel and Repeat, their visibility, and the keys that choose them.

#include "session/session_fixture.h"

namespace tavorin {
namespace {

using test::SessionTest;

// Type() feeds a command and its points, Popup() finds which entries show, and the click handlers
// are then called directly. Finish, Close and Cancel depend on the entity under construction,
// Repeat on a drawing command that has ended, so the expected flags flip when an entity is done.
class ContextMenu : public SessionTest {
 protected:
  struct Shown {
    bool finish, close, cancel, repeat;
    bool operator==(const Shown&) const = default;
  };
  // The handler runs first because the flags are read from the session state it leaves. The result
  // is a copy, so a later popup does not change it.
  Shown Popup() {
    session.PopupMenu1Popup();
    const ContextMenuState& m = session.contextMenu;
    return {m.FinishVisible, m.CloseVisible, m.CancelVisible, m.RepeatVisible};
  }
};

TEST_F(ContextMenu, LineChainOfTwoSegmentsThenFinish) {
  EXPECT_EQ(Popup(), (Shown{false, false, false, false}));
  Type({"l", "0,0", "10,0", "10,10"});
  EXPECT_EQ(Popup(), (Shown{true, true, true, false}));
  session.PopupFinishEntityClick();
  // Three points make two segments, so Finish ends the chain without adding a third.
  EXPECT_EQ(D().LineCount(), 2u);
  EXPECT_FALSE(session.temp.TempLine);
  EXPECT_EQ(session.command.LineChainCount, 1);
  EXPECT_EQ(Popup(), (Shown{false, false, false, true}));
  EXPECT_EQ(session.contextMenu.RepeatCaption, "Repeat line");
  EXPECT_EQ(session.command.CurrentCommand, "line");
}

struct VisibilityRow {
  const char* command;
  int inputs;
  bool finish, close, cancel;
};

TEST_F(ContextMenu, VisibilityFollowsTheEntityUnderConstruction) {
  // The number of points decides: a polyline can finish at 2 and close at 3, while a polygon
  // finishes at 3 and shows no Close even then.
  const VisibilityRow rows[] = {
      {"l", 1, false, false, true},  {"pl", 1, false, false, true}, {"pl", 2, true, false, true},
      {"pl", 3, true, true, true},   {"py", 2, false, false, true}, {"py", 3, true, false, true},
      {"r2", 1, false, false, true}, {"r3", 2, false, false, true}, {"c", 1, false, false, true},
  };
  const char* points[] = {"0,0", "5,0", "5,5"};
  for (const VisibilityRow& r : rows) {
    // A new drawing for each row keeps the entity left unfinished by the row before out of the
    // result.
    session.MINewClick();
    Type({r.command});
    for (int i = 0; i < r.inputs; ++i) Type({points[i]});
    const Shown s = Popup();
    EXPECT_EQ(s, (Shown{r.finish, r.close, r.cancel, false})) << r.command << " " << r.inputs;
  }
}

TEST_F(ContextMenu, CloseAddsTheSegmentBackToTheChainStart) {
  Type({"l", "0,0", "10,0", "10,10"});
  session.PopupCloseEntityClick();
  ASSERT_EQ(D().LineCount(), 3u);
  // Lines are indexed from 1, so the third is CadLines[3]. It runs from the last point, 10,10, to
  // the first, 0,0.
  const TCadLine& closing = D().CadLines[3];
  EXPECT_EQ(closing.X1, 10);
  EXPECT_EQ(closing.Y1, 10);
  EXPECT_EQ(closing.X2, 0);
  EXPECT_EQ(closing.Y2, 0);
  EXPECT_FALSE(session.temp.TempLine);
  // A new chain starts afresh and closes on its own first point.
  Type({"20,0", "30,0", "30,10"});
  session.PopupCloseEntityClick();
  ASSERT_EQ(D().LineCount(), 6u);
  EXPECT_EQ(D().CadLines[6].X2, 20);
}

TEST_F(ContextMenu, ClosePolylineStoresAClosedPolygon) {
  Type({"pl", "0,0", "5,0", "5,5"});
  session.PopupCloseEntityClick();
  ASSERT_EQ(D().PolygonCount(), 1u);
  EXPECT_EQ(D().CadPolygons[1].Closed, 1);
  EXPECT_FALSE(session.temp.TempPolyline);
}

TEST_F(ContextMenu, FinishPolylineWithOneVertexStoresNothing) {
  Type({"pl", "0,0"});
  session.PopupFinishEntityClick();
  EXPECT_EQ(D().PolygonCount(), 0u);
  EXPECT_FALSE(session.temp.TempPolyline);
}

TEST_F(ContextMenu, CancelDiscardsAPolygonAndReturnsToSelect) {
  Type({"py", "0,0", "5,0", "5,5"});
  const int repaints = ui.Repaints;
  session.PopupCancelEntityClick();
  EXPECT_FALSE(session.temp.TempPolygon);
  // Three vertices are enough to finish a polygon, so a count of 0 shows that Cancel drops even
  // one that could be stored.
  EXPECT_EQ(D().PolygonCount(), 0u);
  EXPECT_GT(ui.Repaints, repaints);
  EXPECT_EQ(session.command.CurrentCommand, "select");
  EXPECT_FALSE(session.command.CommandBusy);
  EXPECT_EQ(ui.LastMemo(), "select : select an entity");
}

TEST_F(ContextMenu, RepeatStartsTheLastDrawingCommandAgain) {
  Type({"py", "0,0", "5,0", "5,5"});
  session.PopupFinishEntityClick();
  // With select started in between, Repeat must still bring back polygon, not the command that is
  // current.
  session.StartCommand("select");
  Popup();
  session.PopupRepeatCommandClick();
  EXPECT_EQ(session.command.CurrentCommand, "polygon");
  EXPECT_TRUE(session.command.CommandBusy);
  EXPECT_EQ(ui.LastMemo(), "polygon : specify a point or a distance");
}

TEST_F(ContextMenu, EscapeDuringALineChainEndsInSelect) {
  AddPoint(1, 1);
  Type({"l", "0,0", "10,0"});
  session.EscapeKey();
  EXPECT_FALSE(session.temp.TempLine);
  // Escape ends the chain but keeps the segment between the two points already given.
  EXPECT_EQ(D().LineCount(), 1u);
  EXPECT_EQ(session.command.CurrentCommand, "select");
  EXPECT_FALSE(session.command.CommandBusy);
  EXPECT_EQ(D().CadPoints[1].Selected, 0);
  EXPECT_TRUE(ui.MemoHas("deselect : deselect all entities"));
  // A new chain starts from its own first point.
  Type({"l", "50,50", "60,50", "60,60"});
  session.PopupCloseEntityClick();
  EXPECT_EQ(D().CadLines[D().LineCount()].X2, 50);
}

TEST_F(ContextMenu, SpaceRepeatsOnlyWhenTheEntryWouldShow) {
  EXPECT_FALSE(session.SpaceKey());
  Type({"c", "0,0"});
  EXPECT_FALSE(session.SpaceKey());  // a circle is under construction
  Type({"2"});
  session.StartCommand("select");
  EXPECT_TRUE(session.SpaceKey());
  EXPECT_EQ(session.command.CurrentCommand, "circle");
}

}  // namespace
}  // namespace tavorin
