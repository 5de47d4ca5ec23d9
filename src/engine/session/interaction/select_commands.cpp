// The selection commands that need no mouse: Select, Select All (all kinds or
// one kind) and Deselect All.

#include "engine/session/session.h"

namespace tavorin {

namespace {

// Marks the active, visible entities that are not deleted and returns how many there are. One that
// was already selected is counted too, so the result is the number eligible, not the number newly
// marked.
template <class T>
std::uint32_t SelectEligible(Store<T>& store) {
  std::uint32_t n = 0;
  store.ForEachDisplay([&](T& e) {  // marks only: the view index stays valid
    if (IsActive(e) && !IsDeleted(e) && IsVisible(e)) {
      e.Selected = 1;
      ++n;
    }
  });
  return n;
}

}  // namespace

void Session::MISelectClick() { StartCommand("select"); }

void Session::MIDeselectAllClick() {
  // The measured area and the copy mode end first, so neither is carried into the select command
  // started below.
  temp.TempArea.reset();
  textTab.TextCopyMode = false;
  ui_.SetCursor(CursorShape::Hourglass);
  StartCommand("deselect");  // its switch deselects
  Repaint();
  StartCommand("select");
  UpdateProperties();
  ui_.SetCursor(CursorShape::Arrow);
}

void Session::MISelectAllClick() {
  ui_.SetCursor(CursorShape::Hourglass);
  StartCommand("selectall");
  std::uint32_t n = 0;
  drawing.ForEachEntityKind([&](auto& store) { n += SelectEligible(store); });
  RedrawDrawing();
  // The message takes its first word from the current command, so it must come before
  // MISelectClick switches to "select".
  Say(command.CurrentCommand + " : select " + std::to_string(n) + " entities");
  UpdateProperties();
  ui_.SetCursor(CursorShape::Arrow);
  MISelectClick();
}

void Session::MISelectAllOfKindClick(EntityKind kind) {
  ui_.SetCursor(CursorShape::Hourglass);
  command.CommandBusy = false;
  SwitchCommand("selectall");
  ui_.SetCommandLabel("Command: " + command.CurrentCommand);
  std::uint32_t n = 0;
  // The kind supplies both the count and the noun, giving for example "selectall : select 3
  // lines".
  const char* word = "";
  switch (kind) {
    case EntityKind::Point: n = SelectEligible(drawing.CadPoints); word = "points"; break;
    case EntityKind::Line: n = SelectEligible(drawing.CadLines); word = "lines"; break;
    case EntityKind::Polygon: n = SelectEligible(drawing.CadPolygons); word = "polygons"; break;
    case EntityKind::Circle: n = SelectEligible(drawing.CadCircles); word = "circles"; break;
    case EntityKind::Text: n = SelectEligible(drawing.CadTexts); word = "texts"; break;
  }
  RedrawDrawing();
  Say(command.CurrentCommand + " : select " + std::to_string(n) + " " + word);
  // With nothing of this kind found, the properties are left as they are.
  if (n > 0) UpdateProperties();
  ui_.SetCursor(CursorShape::Arrow);
  MISelectClick();
}

}  // namespace tavorin
