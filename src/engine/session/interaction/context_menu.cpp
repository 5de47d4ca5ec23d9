// The context menu's Finish, Close, Cancel and Repeat: ending, closing,
// discarding and repeating the drawing command in progress. Double clicks,
// completed rectangles, Esc and Space choose the same entries.

#include "engine/session/session.h"

namespace tavorin {

namespace {

std::uint32_t Vertices(const std::optional<TCadPolygon>& p) { return p ? p->VertexCount : 0; }

// The comparison is exact and case-sensitive. A last command outside this list leaves the Repeat
// entry on the drawing command it already holds.
bool IsRepeatable(const std::string& name) {
  for (const char* c : {"point", "line", "polyline", "polygon", "rectangle2", "rectangle3", "text", "circle"})
    if (name == c) return true;
  return false;
}

}  // namespace

void Session::RefreshIfLayerSelected() {
  // New entities are born selected on a selected layer, so the panel has news.
  if (drawing.CadLayers.Exists(drawing.CurrentLayer) && drawing.CadLayers[drawing.CurrentLayer].Selected == 1)
    UpdateProperties();
}

// Recomputes the entries from the session's state. Under a command that none of the branches below
// names, the Finish, Close and Cancel flags keep their earlier values.
void Session::PopupMenu1Popup() {
  HideChangeText();
  ContextMenuState& m = contextMenu;
  const std::string& last = command.LastDrawingCommand;
  if (IsRepeatable(last)) {
    m.RepeatCaption = "Repeat " + last;
    m.RepeatCommand = last;
  }
  m.RepeatVisible = !last.empty();
  // Any entity under construction hides Repeat, whichever command it belongs to; SpaceKey relies
  // on this to do nothing in the middle of an entity.
  if (temp.TempLine || temp.TempPolyline || temp.TempPolygon || temp.TempRectangle2 || temp.TempRectangle3 ||
      temp.TempCircle || temp.TempText)
    m.RepeatVisible = false;

  const std::string& c = command.CurrentCommand;
  if (c == "line") {
    m.HideCompletionEntries();
    m.CancelVisible = temp.TempLine.has_value();
    // LineChainCount is 1 at a chain's first point and grows by one with each further point. Above
    // 1 there is a segment to keep; above 2 there are two, the least that a closing segment can
    // complete.
    m.FinishVisible = temp.TempLine && command.LineChainCount > 1;
    m.CloseVisible = temp.TempLine && command.LineChainCount > 2;
  } else if (c == "polyline") {
    const std::uint32_t n = Vertices(temp.TempPolyline);
    m.HideCompletionEntries();
    m.CancelVisible = n >= 1;
    m.FinishVisible = n >= 2;
    m.CloseVisible = n >= 3;
  } else if (c == "polygon") {
    const std::uint32_t n = Vertices(temp.TempPolygon);
    m.HideCompletionEntries();
    m.CancelVisible = n >= 1;
    // No Close entry is set for a polygon, because Finish closes it itself.
    m.FinishVisible = n >= 3;
  } else if (c == "rectangle2" || c == "rectangle3") {
    m.HideCompletionEntries();
    // Rectangles finish themselves at their last corner, so Cancel is the only entry they need.
    m.CancelVisible = Vertices(c == "rectangle2" ? temp.TempRectangle2 : temp.TempRectangle3) >= 1;
  } else if (c == "text") {
    m.HideCompletionEntries();
    m.CancelVisible = temp.TempText.has_value();
  } else if (c == "circle") {
    m.HideCompletionEntries();
    m.CancelVisible = temp.TempCircle.has_value();
  }
}

// Stores the entity under construction and then empties its slot in `temp`. The order matters:
// AddEntityFromCommand reads the entity from `temp` and would find nothing after the reset. The
// rectangle steps also call this once their corners are complete.
void Session::PopupFinishEntityClick() {
  const std::string c = command.CurrentCommand;
  if (c == "line" && temp.TempLine) {
    // The pending segment from the last point is dropped; the segments added stay.
    temp.TempLine.reset();
    command.LineChainCount = 1;
    contextMenu.HideCompletionEntries();
    Repaint();
    RefreshIfLayerSelected();
  } else if (c == "polyline" && temp.TempPolyline) {
    if (temp.TempPolyline->VertexCount >= 2) AddEntityFromCommand("polyline");
    temp.TempPolyline.reset();
    contextMenu.HideCompletionEntries();
    Repaint();
    RefreshIfLayerSelected();
  } else if (c == "polygon" && temp.TempPolygon) {
    if (temp.TempPolygon->VertexCount >= 2) {
      // Set before the add, because the drawing receives a copy and would otherwise keep an open
      // polygon.
      temp.TempPolygon->Closed = 1;
      AddEntityFromCommand("polygon");
      RefreshIfLayerSelected();
    }
    temp.TempPolygon.reset();
    contextMenu.HideCompletionEntries();
    Repaint();
  } else if ((c == "rectangle2" && temp.TempRectangle2) || (c == "rectangle3" && temp.TempRectangle3)) {
    AddEntityFromCommand(c);
    (c == "rectangle2" ? temp.TempRectangle2 : temp.TempRectangle3).reset();
    contextMenu.HideCompletionEntries();
    Repaint();
    RefreshIfLayerSelected();
  }
}

// Closes a line chain by adding one more segment, and a polyline by setting its flag and letting
// Finish store it. For a chain (0,0), (4,0), (4,3) the pending line starts at (4,3), the count is
// 3, and the added segment runs from (4,3) to (0,0).
void Session::PopupCloseEntityClick() {
  const std::string& c = command.CurrentCommand;
  if (c == "line" && command.LineChainCount > 2 && temp.TempLine) {
    // The closing segment runs from the last point back to the chain's first point.
    temp.TempLine->X2 = command.LineChainStartX;
    temp.TempLine->Y2 = command.LineChainStartY;
    temp.TempLine->Z2 = command.LineChainStartZ;
    AddEntityFromCommand("line");
    contextMenu.HideCompletionEntries();
    Repaint();
    temp.TempLine.reset();
    command.LineChainCount = 1;
    RefreshIfLayerSelected();
  } else if (c == "polyline" && temp.TempPolyline && temp.TempPolyline->VertexCount > 2) {
    temp.TempPolyline->Closed = 1;
    PopupFinishEntityClick();
    RefreshIfLayerSelected();
  }
}

// Drops what is under construction whatever the current command is. The polygons, text and circle
// are emptied before Finish is called, so Finish can't store them; only its line branch can still
// act, and that keeps the segments already added.
void Session::PopupCancelEntityClick() {
  auto dropped = [this] {
    contextMenu.HideCompletionEntries();
    RedrawDrawing();
    RefreshIfLayerSelected();
  };
  for (std::optional<TCadPolygon>* p : {&temp.TempPolyline, &temp.TempPolygon, &temp.TempRectangle2,
                                        &temp.TempRectangle3}) {
    if (*p) {
      p->reset();
      dropped();
    }
  }
  if (temp.TempText) {
    temp.TempText.reset();
    dropped();
  }
  if (temp.TempCircle) {
    temp.TempCircle.reset();
    dropped();
  }
  PopupFinishEntityClick();
  // A chain left open under another command is discarded too, so the next
  // line starts afresh instead of continuing from a forgotten point.
  if (temp.TempLine) {
    temp.TempLine.reset();
    command.LineChainCount = 1;
  }
  contextMenu.HideCompletionEntries();
  MISelectClick();
}

void Session::PopupRepeatCommandClick() {
  const std::string name = contextMenu.RepeatCommand;
  if (name.empty()) return;
  // Text has no point step in DrawingCommandInput, so it restarts through the text tab and its
  // Create action instead of ReArm.
  if (name == "text") {
    ui_.ShowTextTab();
    SBTextCreateClick();
    return;
  }
  command.CommandBusy = false;
  ReArm(name);
}

void Session::EscapeKey() {
  HideChangeText();
  PopupCancelEntityClick();
  MIDeselectAllClick();
}

bool Session::SpaceKey() {
  // Runs the menu's own update first, so the key sees the same Repeat state as an opened menu.
  // False means that nothing was repeated.
  PopupMenu1Popup();
  if (!contextMenu.RepeatVisible || contextMenu.RepeatCommand.empty()) return false;
  PopupRepeatCommandClick();
  return true;
}

}  // namespace tavorin
