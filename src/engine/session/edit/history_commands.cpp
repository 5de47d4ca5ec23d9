// Undo and Redo as the person starts them, and the edit scope every edit of
// the drawing goes through to become one step of the history.

#include "engine/session/session.h"

namespace tavorin {

std::string EntitiesText(std::uint32_t n) { return n == 1 ? "1 entity" : std::to_string(n) + " entities"; }

EditStep::EditStep(Session& session, std::string name) : session_(session) {
  owner_ = session_.history.Begin(session_.drawing, std::move(name));
  if (owner_) {
    // The edit marks the drawing modified when it changed something: watch for it.
    modifiedBefore_ = session_.drawing.DrawingModified;
    session_.drawing.DrawingModified = false;
  }
}

EditStep::~EditStep() {
  if (!owner_) return;
  Drawing& d = session_.drawing;
  History& h = session_.history;
  const bool keep = changed_ ? *changed_ : h.Appended(d) > 0 || (d.DrawingModified && h.HasChanges(d));
  d.DrawingModified = keep || d.DrawingModified || modifiedBefore_;
  h.Close(d, keep && h.HasChanges(d));
  session_.Ui().RefreshUndoRedo();
}

EditStep& EditStep::Record(Aspect aspect, Among among, unsigned kinds, std::int32_t layerId) {
  if (owner_) session_.history.Record(session_.drawing, aspect, among, layerId, kinds);
  return *this;
}

std::uint32_t EditStep::ChangeRecords(Aspect aspect, Among among, unsigned kinds, const RecordChange& change) {
  return session_.history.Change(session_.drawing, aspect, among, 0, kinds, change, owner_);
}

std::uint32_t EditStep::Move(Among among, unsigned kinds, double dx, double dy, double dz) {
  return session_.history.Move(session_.drawing, among, kinds, dx, dy, dz, owner_);
}

EditStep& EditStep::RecordText(std::uint32_t slot) {
  if (owner_) session_.history.RecordText(session_.drawing, slot);
  return *this;
}

EditStep& EditStep::RecordLayers() {
  if (owner_) session_.history.RecordLayers(session_.drawing);
  return *this;
}

EditStep& EditStep::RecordPlan() {
  if (owner_) session_.history.RecordPlan(session_.drawing);
  return *this;
}

std::uint32_t EditStep::Recorded() const { return owner_ ? session_.history.Recorded() : 0; }
std::uint32_t EditStep::Appended() const { return owner_ ? session_.history.Appended(session_.drawing) : 0; }

void EditStep::Rename(std::string name) {
  if (owner_) session_.history.Rename(std::move(name));
}

void Session::AfterHistoryStep(bool shape) {
  // Back at the state last saved or opened, nothing is left to lose.
  drawing.DrawingModified = !history.AtSaved();
  FollowPlanCoordinateSystem();
  RefreshLayerChoice(drawing);
  ui_.RefreshDrawingWidgets();
  if (shape && canvas_) UpdateAllTextGeometry(drawing, *canvas_);
  RedrawDrawing(shape);
  UpdateProperties();
  ui_.RefreshUndoRedo();
}

void Session::MIUndoClick() {
  StartCommand("undo");
  bool removed = false;
  for (std::optional<TCadPolygon>* p : {&temp.TempPolygon, &temp.TempPolyline, &temp.TempRectangle3})
    if (*p && (*p)->RemoveLastVertex()) removed = true;
  if (removed) RedrawDrawing();
  if (!history.CanUndo()) {
    // Nothing recorded (a drawing just opened): the newest deletion, as restor does.
    MIRestorClick();
    return;
  }
  const std::string name = history.UndoName();
  const bool shape = history.UndoChangesShape();
  history.Undo(drawing);
  AfterHistoryStep(shape);
  Say("undo : " + name);
  MISelectClick();
}

void Session::MIRedoClick() {
  StartCommand("redo");
  if (history.CanRedo()) {
    const std::string name = history.RedoName();
    const bool shape = history.RedoChangesShape();
    history.Redo(drawing);
    AfterHistoryStep(shape);
    Say("redo : " + name);
  } else {
    Say("redo : nothing to redo");
  }
  MISelectClick();
}

}  // namespace tavorin
