// Delete and restore, explode, copy and paste between drawings, undo, move,
// and the grip drag.

#include "engine/io/drawing_file.h"
#include "engine/session/edit/modify.h"
#include "session/session_fixture.h"

namespace tavorin {
namespace {

using test::SessionTest;

// The Add helpers put an entity in the current drawing, D(), already selected. A last argument of
// false leaves a point or line unselected, but for AddPolygon that argument says whether the shape
// is closed.
class Modify : public SessionTest {};

// Deletions are kept as groups, one for each delete command, and restor brings back the newest
// group whole. Here the groups are {a} and then {b, l}, so b and l return first, a second, and a
// third call finds nothing. The references are used after later adds, so the stores must not move
// their entities.
TEST_F(Modify, DeleteTwiceThenRestorTwiceNewestFirst) {
  session.settings.ConfirmDelete = false;
  TCadPoint& a = AddPoint(1, 1);
  TCadPoint& b = AddPoint(2, 2, false);
  TCadLine& l = AddLine(0, 0, 1, 0, false);
  session.MIDeleteClick();
  // The command ends by returning to select, which adds its own prompt, so the result is the entry
  // before the last.
  EXPECT_EQ(ui.Memo[ui.Memo.size() - 2], "delete : one entity is deleted");
  EXPECT_EQ(session.command.CurrentCommand, "select");
  EXPECT_TRUE(D().DrawingModified);
  b.Selected = l.Selected = 1;
  session.MIDeleteClick();
  EXPECT_TRUE(ui.MemoHas("delete : 2 entities are deleted"));
  session.MIRestorClick();
  EXPECT_FALSE(IsDeleted(b));
  EXPECT_FALSE(IsDeleted(l));
  EXPECT_TRUE(IsDeleted(a));
  session.MIRestorClick();
  EXPECT_FALSE(IsDeleted(a));
  session.MIRestorClick();
  EXPECT_EQ(ui.Memo[ui.Memo.size() - 2], "restor : no deleted entities");
  EXPECT_EQ(session.command.CurrentCommand, "select");
}

TEST_F(Modify, DeleteAsksWhenConfirmDeleteIsOn) {
  session.settings.ConfirmDelete = true;
  TCadPoint& p = AddPoint(1, 1);
  ui.Answers.push_back(Answer::No);
  session.MIDeleteClick();
  EXPECT_EQ(ui.Questions.back(), "Delete|Delete selected entities  ?");
  // After No the point stays selected as well, since the next delete finds it without a new
  // selection.
  EXPECT_FALSE(IsDeleted(p));
  ui.Answers.push_back(Answer::Yes);
  session.MIDeleteClick();
  EXPECT_TRUE(IsDeleted(p));
  // Nothing selected: no question.
  const std::size_t asked = ui.Questions.size();
  // The deleted point no longer counts as selected, so the command ends before it reaches the
  // question.
  session.MIDeleteClick();
  EXPECT_EQ(ui.Questions.size(), asked);
  EXPECT_TRUE(ui.MemoHas("delete : no entity selected "));
}

TEST_F(Modify, ExplodeOpenAndClosedShapes) {
  TCadPolygon& open = AddPolygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, false);
  open.PenColor = 0x0000FF;
  AddPolygon({{10, 0}, {11, 0}, {11, 1}, {10, 1}}, true);
  session.MIExplodeClick();
  ASSERT_EQ(D().LineCount(), 7u);
  EXPECT_EQ(D().CadLines[1].PenColor, 0x0000FF);
  EXPECT_EQ(D().CadLines[3].X2, 0);  // the open one ends at its last vertex
  EXPECT_EQ(D().CadLines[7].X1, 10);  // the closing segment
  EXPECT_EQ(D().CadLines[7].Y1, 1);
  EXPECT_EQ(D().CadLines[7].Y2, 0);
  EXPECT_TRUE(IsDeleted(D().CadPolygons[1]));
  EXPECT_TRUE(IsDeleted(D().CadPolygons[2]));
  EXPECT_TRUE(D().DrawingModified);
  // Exploded shapes are marked deleted but form no group for restor. Bringing them back would put
  // them on top of their own lines.
  session.MIRestorClick();
  EXPECT_TRUE(IsDeleted(D().CadPolygons[1]));
  // Shapes that are already exploded are skipped, otherwise their lines would be made twice.
  session.MIExplodeClick();
  EXPECT_TRUE(ui.MemoHas("explode : no selected polylines or polygons"));
}

TEST_F(Modify, ExplodeStopsWholeWhenTheLineStoreIsFull) {
  AddPolygon({{0, 0}, {1, 0}, {1, 1}}, false);
  TCadPolygon& second = AddPolygon({{5, 0}, {6, 0}, {6, 1}, {5, 1}}, true);
  // The first shape needs 2 lines and fits. The second needs 4, and 2 + 4 = 6 is over the limit,
  // so it must be left whole with none of its lines added.
  D().CadLines.SetCapacity(4);
  session.MIExplodeClick();
  EXPECT_EQ(D().LineCount(), 2u);
  EXPECT_TRUE(IsDeleted(D().CadPolygons[1]));
  EXPECT_FALSE(IsDeleted(second));
  EXPECT_TRUE(ui.MemoHas(
      "explode : the drawing can hold no more lines, the other polylines and polygons are kept"));
}

TEST_F(Modify, CopyIntoAnotherDrawingAndPasteInPlace) {
  session.settings.MoveAfterPaste = false;
  TCadLine& l = AddLine(1, 2, 3, 4);
  l.PenColor = 0x00FF00;
  AddPoint(5, 5, false);
  Type({"copy"});
  EXPECT_TRUE(ui.MemoHas("copy : copy 1 selected entities"));
  EXPECT_EQ(l.Selected, 0);  // copy ends with Deselect All
  // Another drawing, another layer: the paste lands on the current layer, selected.
  session.MINewClick();
  D().AddLayer("second", "");
  // CurrentLayer is a position in CadLayers, while an entity keeps the layer's Id, so the check
  // below goes through CadLayers[2].Id.
  D().CurrentLayer = 2;
  session.MIPasteClick();
  EXPECT_TRUE(ui.MemoHas("paste : paste 1 entities"));
  ASSERT_EQ(D().LineCount(), 1u);
  const TCadLine& pasted = D().CadLines[1];
  EXPECT_EQ(pasted.X1, 1);
  EXPECT_EQ(pasted.Y2, 4);
  EXPECT_EQ(pasted.PenColor, 0x00FF00);
  EXPECT_EQ(pasted.Selected, 1);
  EXPECT_EQ(pasted.LayerId, D().CadLayers[2].Id);
  EXPECT_TRUE(D().DrawingModified);
  EXPECT_EQ(session.command.CurrentCommand, "select");
  // Copy with nothing selected leaves the buffer as it was.
  session.MINewClick();
  session.MICopyClick();
  EXPECT_TRUE(ui.MemoHas("copy : no selected entities"));
  session.MIPasteClick();
  // The new drawing was empty, so this one line comes from the buffer, which outlived both the
  // change of drawing and the copy that found nothing.
  EXPECT_EQ(D().LineCount(), 1u);
}

TEST_F(Modify, PasteWithoutBufferAndMoveAfterPaste) {
  session.settings.MoveAfterPaste = true;
  session.settings.ShowNotification = true;
  session.MIPasteClick();
  EXPECT_TRUE(ui.MemoHas("paste : paste 0 entities"));
  // Move starts even though nothing was pasted.
  EXPECT_EQ(session.command.CurrentCommand, "move");
  EXPECT_TRUE(ui.MemoHas("zoomextended :"));  // the drawing was empty
  ASSERT_EQ(ui.Notifications.size(), 1u);
  EXPECT_EQ(ui.Notifications[0],
            "Paste command|The move command now is activated after paste command (show option panel)");
  session.MIPasteClick();
  // The second paste adds no notification, so the count stays at 1.
  EXPECT_EQ(ui.Notifications.size(), 1u);
}

TEST_F(Modify, UndoRemovesTheLastVertexThenRestores) {
  session.settings.ConfirmDelete = false;
  TCadPoint& p = AddPoint(1, 1);
  session.MIDeleteClick();
  Type({"pl", "0,0", "1,0", "2,0"});
  // One click does both jobs: it takes the last vertex off the unfinished polyline, 3 down to 2,
  // and restores the newest deleted group. The polyline is kept although the command goes back to
  // select.
  session.MIUndoClick();
  ASSERT_TRUE(session.temp.TempPolyline);
  EXPECT_EQ(session.temp.TempPolyline->VertexCount, 2u);
  EXPECT_FALSE(IsDeleted(p));
  EXPECT_EQ(session.command.CurrentCommand, "select");
  session.MIUndoClick();
  // The two clicks take the count from 2 to 1 and then leave it there, while the restore half
  // finds nothing more to bring back.
  session.MIUndoClick();
  EXPECT_EQ(session.temp.TempPolyline->VertexCount, 1u);  // the first vertex stays
  EXPECT_TRUE(ui.MemoHas("restor : no deleted entities"));
}

TEST_F(Modify, MoveLeavesTheReferencePointUntilDeselectAll) {
  session.settings.ShowNotification = true;
  TCadPoint& p = AddPoint(1, 1);
  TCadLine& l = AddLine(0, 0, 1, 0);
  TCadPolygon& g = AddPolygon({{0, 0}, {1, 1}}, false);
  session.MIMoveClick();
  EXPECT_EQ(ui.LastMemo(), "move : move selected entities");
  // Moves from (10, 10) to (15, 12), an offset of (5, 2), so p goes from (1, 1) to (6, 3). The
  // start of the move becomes the reference point.
  session.MoveSelectionDone(10, 10, 0, 15, 12);
  EXPECT_EQ(p.X, 6);
  EXPECT_EQ(p.Y, 3);
  EXPECT_EQ(l.X1, 5);
  EXPECT_EQ(l.X2, 6);
  EXPECT_EQ(l.Y2, 2);
  // Vertices count from 0, unlike the entities in the stores, so this is the second vertex: 1 + 5
  // = 6.
  EXPECT_EQ(g.VertexX[1], 6);
  ASSERT_TRUE(session.temp.ReferencePoint);
  EXPECT_EQ(session.temp.ReferencePoint->X, 10);
  EXPECT_EQ(session.command.CurrentCommand, "move");
  EXPECT_EQ(ui.Notifications.size(), 1u);
  session.MIDeselectAllClick();
  EXPECT_FALSE(session.temp.ReferencePoint);
}

TEST_F(Modify, ChangeVertexByGrip) {
  TCadLine& l = AddLine(0, 0, 10, 0);
  // The grips are found by these cached pixel positions, set by hand because nothing is drawn
  // here. They stay put when the line's own coordinates change, so the later calls still aim at
  // the same pixels.
  l.CanvasX1 = 100;
  l.CanvasY1 = 100;
  l.CanvasX2 = 200;
  l.CanvasY2 = 100;
  l.CanvasXM = 150;
  l.CanvasYM = 100;
  // The midpoint grip moves the whole line.
  EXPECT_TRUE(ChangeVertex(D(), 152, 98, 5, 0, 7, 3, 10));
  EXPECT_EQ(l.X1, 2);
  EXPECT_EQ(l.Y2, 3);
  // An end grip moves only that end.
  EXPECT_TRUE(ChangeVertex(D(), 199, 101, 12, 3, 20, 20, 10));
  EXPECT_EQ(l.X2, 20);
  EXPECT_EQ(l.X1, 2);
  EXPECT_FALSE(ChangeVertex(D(), 400, 400, 0, 0, 1, 1, 10));
  // Through the session: the reference point and select.
  session.command.CurrentCommand = "changevertice";
  // Takes hold of the first end at pixel (100, 100) and moves it from (2, 3) to (0, 0). The old
  // position is kept as the reference point.
  EXPECT_TRUE(session.VertexChangeDone(100, 100, 2, 3, 0, 0, 0));
  EXPECT_EQ(l.X1, 0);
  EXPECT_EQ(session.command.CurrentCommand, "select");
  ASSERT_TRUE(session.temp.ReferencePoint);
  EXPECT_EQ(session.temp.ReferencePoint->X, 2);
}

TEST_F(Modify, TypedDrawingSurvivesSaveAndOpen) {
  Type({"l", "0,0", "10,0", "10,10"});
  // The line command keeps the session busy until it is finished, so this has to come before the
  // circle is started.
  session.PopupFinishEntityClick();
  session.StartCommand("circle");
  Type({"1,1", "2"});
  const std::string path = dir.File("typed.tvd");
  ui.Files.push_back(path);
  ASSERT_TRUE(session.MISaveAsClick());
  session.MINewClick();
  session.MIOpenClick(path);
  // Three typed points make two joined lines, and the second ends at (10, 10).
  ASSERT_EQ(D().LineCount(), 2u);
  ASSERT_EQ(D().CircleCount(), 1u);
  EXPECT_EQ(D().CadLines[2].Y2, 10);
  EXPECT_EQ(D().CadCircles[1].Radius, 2);
}

}  // namespace
}  // namespace tavorin
