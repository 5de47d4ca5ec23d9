// The modify and clipboard commands as the person starts them: delete with
// its confirmation, restor, explode, copy, paste (and the move that may
// follow), undo, move, scale and rotate.

#include "engine/io/copy_buffer.h"
#include "engine/session/edit/modify.h"
#include "engine/session/session.h"

namespace tavorin {

// Runs the delete, restor, explode and clipboard commands, and completes a move or a vertex change
// once its coordinates are known. The edits share one shape: open an EditStep, let it take the old
// state before or while the drawing changes, name it with the real entity count, then redraw and
// refresh the properties panel. Delete and restor are tied together by
// drawing.LastDeleteGeneration, the number stamped on the entities of one deletion. Move, scale
// and rotate just hand over to StartCommand, and a finished move arrives in MoveSelectionDone.
void Session::MIDeleteClick() {
  StartCommand("delete");
  if (drawing.CountSelected().Total() == 0) {
    Say("delete : no entity selected ");
  } else if (!settings.ConfirmDelete || ui_.Confirm("Delete selected entities  ?", "Delete", false) == Answer::Yes) {
    ui_.SetCursor(CursorShape::Hourglass);
    // Opened only after the confirmation, so a refused dialog leaves no step behind.
    EditStep step(*this, "delete");
    // Drawing::DeleteSelection in the walk that takes the flags: each selected
    // entity is marked deleted in a new delete generation.
    const std::int32_t generation = drawing.LastDeleteGeneration + 1;
    const std::uint32_t n = step.Change(Aspect::Flags, Among::Selected, EditStep::kAllKinds, [generation](auto& e) {
      e.Deleted = 1;
      e.DeleteGeneration = generation;
    });
    // The number advances only when something was marked. With a last generation of 4, deleting
    // three entities stamps them with 5 and stores 5; if nothing is marked it stays 4, and restor
    // still refers to the earlier deletion.
    if (n > 0) drawing.LastDeleteGeneration = generation;
    step.Rename("delete " + EntitiesText(n));
    step.Changed(n > 0);
    RedrawDrawing();
    if (n == 0) Say("delete : no entity deleted ");
    else if (n == 1) Say("delete : one entity is deleted");
    else Say("delete : " + std::to_string(n) + " entities are deleted");
    // A deletion is a change like any other: closing must not lose it silently.
    if (n > 0) drawing.DrawingModified = true;
    UpdateProperties();
    ui_.SetCursor(CursorShape::Arrow);
  }
  // Reached on every path, so an empty selection or a refused confirmation also ends in the select
  // command.
  StartCommand("select");
}

void Session::MIRestorClick() {
  StartCommand("restor");
  if (drawing.LastDeleteGeneration > 0) {
    // A step of its own: Undo deletes them again.
    EditStep step(*this, "restore");
    // Must run before RestoreDeleted, while the flags still say deleted. The layers are recorded
    // as well because the restore can bring layers back with their entities.
    step.Record(Aspect::Flags, Among::LastDeleteGeneration).RecordLayers();
    step.Rename("restore " + EntitiesText(step.Recorded()));
    step.Changed(true);
    // Taken before the restore, to be compared with the count after it.
    const std::uint32_t liveLayers = drawing.ActiveLayerCount();
    drawing.RestoreDeleted();
    drawing.DrawingModified = true;
    // A layer that came back with its entities joins the layer choice.
    if (drawing.ActiveLayerCount() != liveLayers) ui_.RefreshDrawingWidgets();
    RedrawDrawing(true);
    UpdateProperties();
  } else {
    Say(command.CurrentCommand + " : no deleted entities");
  }
  MISelectClick();
}

void Session::MIExplodeClick() {
  StartCommand("explode");
  EditStep step(*this, "explode");
  // Recorded before ExplodeSelection, which works directly on the drawing.
  step.Record(Aspect::Flags, Among::Selected, EditStep::kPolygons);
  const ExplodeResult r = ExplodeSelection(drawing);
  step.Rename("explode " + EntitiesText(r.Exploded));
  step.Changed(r.Exploded > 0);
  if (r.Exploded > 0) {
    drawing.DrawingModified = true;
    RedrawDrawing(true);
    UpdateProperties();
  }
  // Tested apart from the success above: some shapes may be exploded before the lines run out, and
  // then the drawing is redrawn and this message still appears.
  if (r.StoreFull)
    Say(command.CurrentCommand + " : the drawing can hold no more lines, the other polylines and polygons are kept");
  else if (r.Exploded == 0) Say(command.CurrentCommand + " : no selected polylines or polygons");
  MISelectClick();
}

void Session::MICopyClick() {
  ui_.SetCursor(CursorShape::Hourglass);
  StartCommand("copy");  // its switch writes the copy buffer
  // Deselecting has to follow the command switch, or the copy would find no selection left to
  // write.
  MIDeselectAllClick();
  ui_.SetCursor(CursorShape::Arrow);
}

void Session::MIPasteClick() {
  ui_.SetCursor(CursorShape::Hourglass);
  // Counted before reading the buffer, to know later whether the paste went into an empty drawing.
  const std::uint32_t before = drawing.CountNotDeleted().Total();
  StartCommand("paste");
  const CanvasMapping mapping = Mapping();
  CopyBufferReadResult r;
  {
    // The inner block ends this step before the move command can start, so paste and move stay
    // separate steps.
    EditStep step(*this, "paste");
    r = ReadCopyBuffer(CopyBufferPath(), drawing, drawing.CurrentLayerId(), &mapping);
    step.Rename("paste " + EntitiesText(step.Appended()));
  }
  if (r.Added > 0) {
    Say(command.CurrentCommand + " : paste " + std::to_string(r.Added) + " entities");
    // Pasted entities are unsaved work.
    drawing.DrawingModified = true;
    RedrawDrawing(true);
    UpdateProperties();
  } else {
    Say(command.CurrentCommand + " : paste 0 entities");
  }
  ui_.SetCursor(CursorShape::Arrow);
  // Independent of the count above: a problem is reported even when some entities were added.
  if (!r.Problem.empty()) ui_.ShowMessage(r.Problem, "Paste");
  if (settings.MoveAfterPaste) {
    // With nothing in the drawing before, the view is first fitted to the pasted entities, and
    // then the move begins from the select command.
    if (before == 0) {
      StartCommand("zoomextended");
      StartCommand("select");
    }
    MIMoveClick();
    if (settings.ShowNotification && !PasteHintShown) {
      ui_.ShowNotification("Paste command", "The move command now is activated after paste command (show option panel)",
                           canvasWidth_ / 3, canvasHeight_ / 3);
      PasteHintShown = true;
    }
  } else {
    MISelectClick();
  }
}

void Session::MIMoveClick() { StartCommand("move"); }

void Session::MIScaleClick() {
  ui_.ShowCommandTab();
  StartCommand("scale");
}

void Session::MIRotateClick() {
  ui_.ShowCommandTab();
  StartCommand("rotate");
}

void Session::MoveSelectionDone(double baseX, double baseY, double baseZ, double destinationX, double destinationY) {
  EnsureCanvasCaches();
  ui_.SetCursor(CursorShape::Hourglass);
  EditStep step(*this, "move");
  drawing.DrawingModified = true;
  // MoveSelection in the walk that takes the positions.
  const double dx = destinationX - baseX, dy = destinationY - baseY;
  // Only X and Y shift; the Z offset is 0. A base of (10, 20) and a destination of (13, 18) move
  // the selection by dx = 3, dy = -2.
  const std::uint32_t n = step.Move(Among::Selected, EditStep::kAllKinds, dx, dy, 0);
  step.Rename("move " + EntitiesText(n));
  temp.ReferencePoint = MakeReferencePoint(baseX, baseY, baseZ, drawing.CurrentLayerId());
  RedrawDrawing(true);
  UpdateProperties();
  ui_.SetCursor(CursorShape::Arrow);
  if (settings.ShowNotification && !MoveHintShown) {
    ui_.ShowNotification("Move command",
                         "The move command,create new red point of the old reference position.The command deselect "
                         "delete this point.",
                         canvasWidth_ / 3, canvasHeight_ / 3);
    MoveHintShown = true;
  }
}

// Returns whether a vertex was changed. On false the drawing, the reference point and the current
// command stay as they were.
bool Session::VertexChangeDone(std::int32_t pressCanvasX, std::int32_t pressCanvasY, double gripX, double gripY,
                               double gripZ, double newX, double newY) {
  EnsureCanvasCaches();
  EditStep step(*this, "change vertex");
  step.Record(Aspect::Geometry);
  const bool changed =
      ChangeVertex(drawing, pressCanvasX, pressCanvasY, gripX, gripY, newX, newY, settings.SnapTolerance);
  step.Changed(changed);
  if (!changed) return false;
  temp.ReferencePoint = MakeReferencePoint(gripX, gripY, gripZ, drawing.CurrentLayerId());
  drawing.DrawingModified = true;
  RedrawDrawing(true);
  UpdateProperties();
  // Set directly instead of through StartCommand, so none of the work of a command start runs
  // here.
  command.CurrentCommand = "select";
  if (settings.ShowNotification && !SelectHintShown) {
    ui_.ShowNotification("Change the position of vertices",
                         "Changing the position of vertex by the mouse,will create new red point of the old "
                         "position.The command deselect delete this point.",
                         canvasWidth_ / 3, canvasHeight_ / 3);
    SelectHintShown = true;
  }
  return true;
}

}  // namespace tavorin
