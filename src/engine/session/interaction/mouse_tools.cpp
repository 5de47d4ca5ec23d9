// The canvas's mouse events: what a press, a release, a click and a double
// click do in each command, and what every move shows (ortho, the status
// position, the cursor, snap, and the transient feedback drawn over the
// bitmap). Presses of the drawing commands go through the same step function
// as typed points.

#include "engine/session/interaction/mouse_tools.h"

#include <charconv>
#include <cmath>
#include <initializer_list>
#include <sys/stat.h>

#include "engine/io/line_io.h"
#include "engine/model/measure.h"
#include "engine/model/numbers.h"
#include "engine/session/session.h"

namespace tavorin {

namespace {

bool IsOneOf(const std::string& c, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (c == n) return true;
  return false;
}

// The sum is formed in double, so two coordinates near the 32-bit limit cannot overflow before the
// halving; for example, 10 and 15 hand 12.5 to RoundToPixel.
std::int32_t Middle(std::int32_t a, std::int32_t b) { return RoundToPixel((static_cast<double>(a) + b) / 2); }

// The pen of every rubber band: 1 pixel, solid, hollow brush, in the XOR or
// NOT-XOR mode and colour that stay visible on the background.
void RubberPen(Canvas& canvas, Color background) {
  // White in XOR mode inverts what lies beneath, and so does black in NOT-XOR mode. Gray needs its
  // own case because the inverse of a middle gray is nearly the same gray; NOT-XOR of a colour
  // with itself gives white, which stands out.
  Pen pen{kWhite, 1, StyleSolid, PenMode::Xor};
  if (background == kWhite) pen = Pen{kBlack, 1, StyleSolid, PenMode::NotXor};
  else if (background == kGray) pen = Pen{kGray, 1, StyleSolid, PenMode::NotXor};
  else if (background == kSilver) pen = Pen{kBlack, 1, StyleSolid, PenMode::NotXor};
  canvas.SetPen(pen);
  canvas.SetBrush(Brush{background, FillClear});
}

// A numeric label next to a rubber band: bold Arial 10, black on a light box,
// its top-left corner at (x, y).
void Readout(Canvas& canvas, Color background, std::int32_t x, std::int32_t y, const std::string& text) {
  // On a white background the box is slightly darker than white, so that its edges can still be
  // seen.
  const Color box = background == kWhite ? 0xF3F3F3 : kWhite;
  canvas.SetFont(Font{"Arial", 10, FontBold, 0, kBlack});
  canvas.SetBrush(Brush{box, FillSolid});
  canvas.SetBackground(true, box);
  canvas.TextOut(x, y, text);
  // The text background is a setting of the canvas and is switched off again, so that text drawn
  // later gets no box.
  canvas.SetBackground(false, 0);
}

// A text that reads as a whole decimal integer.
std::optional<long long> IntegerOf(const std::string& text) {
  // "12" gives 12 and "+7" gives 7, the plus being skipped here because from_chars does not accept
  // one. Empty text, "A12", "12b", a leading space and a number too large for long long all give
  // nullopt.
  const char* first = text.data();
  const char* last = first + text.size();
  if (first != last && *first == '+') ++first;
  long long n = 0;
  const auto r = std::from_chars(first, last, n);
  if (first == last || r.ec != std::errc() || r.ptr != last) return std::nullopt;
  return n;
}

}  // namespace

// ---------------------------------------------------------------- pointer searches

const SpatialIndex& Session::PointerIndex() {
  EnsureCanvasCaches();
  // The refresh is told the view, the canvas size and the redraw stamp. A changed view costs a
  // rebuild, which is why DrawMoveFeedback does without the index while panning.
  pointerIndex_.Refresh(drawing, Mapping(), canvasWidth_, canvasHeight_, redrawStamp_);
  return pointerIndex_;
}

// Builds the context for the searches of one event. It holds pointers to the reference point, the
// index and the selection watch inside the session, so it must not be kept after
// temp.ReferencePoint is reset or for a later event. Without useIndex the index stays null and the
// search scans the drawing.
PointerContext Session::Pointer(bool useIndex) {
  EnsureCanvasCaches();
  PointerContext c{
      drawing, mouse, Mapping(), settings.SnapTolerance, temp.ReferencePoint ? &*temp.ReferencePoint : nullptr,
      nullptr};
  if (useIndex) c.index = &PointerIndex();
  c.selection = &selectionWatch_;
  return c;
}

// The drawing point comes from the mouse state and the pixel from the caller. The two can differ:
// after a snap to an intersection the drawing point has moved, while the pixel is still where the
// pointer is.
Corner Session::MouseCorner(std::int32_t x, std::int32_t y) const {
  return Corner{mouse.MouseWorldX, mouse.MouseWorldY, mouse.MouseWorldZ, x, y};
}

namespace {
DrawContext ContextFor(const Session& s, const Canvas& canvas) {
  DrawContext c = MakeDrawContext(s.drawing.CadPlan, canvas, s.Rendering());
  // The session's own mapping and size replace what was derived from the canvas, so that drawing
  // on the feedback list uses the same view as drawing on the bitmap.
  c.Mapping = s.Mapping();
  c.Width = s.CanvasWidth();
  c.Height = s.CanvasHeight();
  return c;
}
}  // namespace

// ---------------------------------------------------------------- commands that wait for the mouse

void Session::MIPanClick() {
  StartCommand("pan");
  ui_.SetCursor(CursorShape::Hand);
}
void Session::MIZoomInClick() { StartCommand("zoomin"); }
void Session::MIZoomOutClick() { StartCommand("zoomout"); }
void Session::MIZoomWindowClick() { StartCommand("zoomwindow"); }

void Session::MIPositionClick() {
  StartCommand("position");
  Repaint();
  ui_.ShowPositionTab();
}

void Session::MIDistanceClick() {
  StartCommand("distance");
  // Without this the first press of a new measurement would report a distance from the last point
  // of the previous one.
  interaction.DistanceStarted = false;
}

void Session::MIAreaPointClick() {
  StartCommand("area");
  // AreaPress extends the polygon it finds here, so dropping it makes the next press start a new
  // one. The redraw is needed because AreaPress draws the polygon straight onto the bitmap.
  temp.TempArea.reset();
  RedrawDrawing();
}

void Session::SBPositionClearClick() {
  position = PositionTabState{};
  ui_.RefreshPositionTab();
}

// Returns true only when the list was written and committed. A cancelled dialog or a refused
// overwrite returns false without a message; a failed open or commit shows the writer's error.
bool Session::SBPositionSaveAsClick() {
  const std::optional<std::string> path =
      ui_.ChooseSaveFile(FileDialogRequest{"Save Text File As ..", "Text File|*.txt", ".txt", ""});
  if (!path) return false;
  struct stat info {};
  // A successful stat means that something with this name exists, and then any answer but Yes ends
  // the save.
  if (::stat(path->c_str(), &info) == 0 &&
      ui_.Confirm(*path + " already exists,Do you want to replace it ?", "Save", false) != Answer::Yes)
    return false;
  AtomicTextWriter out;
  bool ok = out.Open(*path);
  if (ok) {
    for (const std::string& line : position.Lines) out.Line(line);
    ok = out.Commit();
  }
  if (!ok) ui_.ShowMessage(out.Error(), "Save");
  return ok;
}

void Session::SBOrthoModeClick() {
  // The switch shows its effect at the next mouse move, where ApplyOrtho runs.
  mouse.OrthoMode = !mouse.OrthoMode;
  Say(mouse.OrthoMode ? "Ortho mode : on" : "Ortho mode : off");
}

void Session::SetSelectionFilter(const std::string& filter) { drawing.SelectionFilter = filter; }

// ---------------------------------------------------------------- press

void Session::PaintboxMouseDown(MouseButton button, std::int32_t x, std::int32_t y) {
  EnsureCanvasCaches();
  drawing.DrawingModified = true;
  if (button == MouseButton::Middle) {
    HideChangeText();
    // The middle button pans inside whatever command is active and leaves CurrentCommand alone.
    // The anchor is the drawing point under the pointer at the press; it stays fixed while
    // DrawMoveFeedback passes it to PanView at each move.
    mouse.Panning = true;
    mouse.PanAnchorX = mouse.MouseWorldX;
    mouse.PanAnchorY = mouse.MouseWorldY;
    return;
  }
  if (button != MouseButton::Left) return;  // the right button opens the context menu
  InteractionState& in = interaction;
  in.PressCanvasX = x;
  in.PressCanvasY = y;
  const std::string& c = command.CurrentCommand;  // each test sees the command as the previous ones left it
  if (c == "print:window") {
    // Both corners start at the press, so a release without a move works on an empty window and
    // not on a corner left from an earlier one.
    in.ZoomCorner1 = in.ZoomCorner2 = MouseCorner(x, y);
    in.WindowStarted = true;
  }
  if (c == "position") {
    const TCadPlan& plan = drawing.CadPlan;
    position.X = FormatCoordinate(plan, mouse.MouseWorldX);
    position.Y = FormatCoordinate(plan, mouse.MouseWorldY);
    position.Z = FormatCoordinate(plan, mouse.MouseWorldZ);
    position.Lines.push_back(position.X + " " + position.Y + " " + position.Z);
    ui_.RefreshPositionTab();
    // The memo keeps what the canvas and the tab show only until the next redraw or Clear.
    Say("position : " + position.Lines.back());
  }
  if (c == "distance") {
    // Each press after the first ends one measurement and starts the next from the same point:
    // presses at A, B and C report A to B, then B to C.
    if (in.DistanceStarted) SayDistance(in.DistanceFirst, MouseCorner(x, y));
    in.DistanceFirst = MouseCorner(x, y);
    in.DistanceStarted = true;
  }
  if (c == "area") AreaPress();
  if (c == "select") {
    PointerContext pc = Pointer();
    // A grip under the pointer takes precedence over a selection window. Its position and mode are
    // kept in the interaction state for VertexChangeDone at the release and for CommandCursor.
    if (const std::optional<Grip> g =
            PickGrip(pc, drawing.SelectionFilter, drawing.CadPlan.Altitude, !textTab.TextCopyMode)) {
      in.GripX = g->X;
      in.GripY = g->Y;
      in.GripZ = g->Z;
      in.GripMode = g->Mode;
      ui_.SetCursor(CursorShape::SizeAll);
      in.Dragging = true;
      // Since c refers to CurrentCommand, this assignment also makes the second "select" test
      // below fail, so a grip drag does not open a selection window as well.
      command.CurrentCommand = "changevertice";
    }
  }
  if (c == "zoomin" || c == "zoomout") {
    ui_.SetCursor(CursorShape::Hourglass);
    // The third argument is the direction, true for zooming in. The bitmap is redrawn when the
    // zoom reports true; the repaint follows in either case.
    if (ZoomAtCursor(drawing.CadPlan, kClickZoomFactor, c == "zoomin", mouse.MouseWorldX, mouse.MouseWorldY,
                     canvasWidth_, canvasHeight_, Limits()))
      RedrawDrawing(true);
    Repaint();
  }
  if (c == "select") {
    in.SelectionCorner1 = in.SelectionCorner2 = MouseCorner(x, y);
    in.WindowStarted = true;
  }
  if (c == "zoomwindow") {
    in.ZoomCorner1 = in.ZoomCorner2 = MouseCorner(x, y);
    in.WindowStarted = true;
  }
  if (c == "move") {
    // The start of the move is kept both as a drawing point, for MoveSelectionDone, and as a
    // pixel, for the band drawn during the drag. Dragging is what tells the release that the drag
    // began on the canvas.
    in.MoveStart = MouseCorner(x, y);
    in.Dragging = true;
    in.WindowStarted = false;
  }
  if (c == "scale" || c == "rotate") ScaleRotateBasePoint(mouse.MouseWorldX, mouse.MouseWorldY, mouse.MouseWorldZ);
  if (c == "pan") {
    // In the pan command the left button does what the middle button does elsewhere;
    // PaintboxMouseUp ends both.
    mouse.Panning = true;
    mouse.PanAnchorX = mouse.MouseWorldX;
    mouse.PanAnchorY = mouse.MouseWorldY;
  }
  if (IsOneOf(c, {"point", "line", "polyline", "polygon", "rectangle2", "rectangle3", "circle"}))
    DrawingCommandPoint(mouse.MouseWorldX, mouse.MouseWorldY, mouse.MouseWorldZ, InputSource::Pressed);
  if (c == "text") TextPress();
}

// Adds the pressed point to the measured polygon, creating it at the first press, and shows the
// area so far. The polygon lives in temp.TempArea; nothing here adds it to the drawing's stores.
void Session::AreaPress() {
  std::optional<TCadPolygon>& area = temp.TempArea;
  if (area) {
    area->Closed = 0;
  } else {
    TCadPolygon p = drawing.NewPolygon();
    p.LayerId = drawing.CurrentLayerId();
    p.PenColor = kBlack;
    p.FillColor = settings.BackgroundColor;
    p.Style = StyleSolid;
    p.Filling = FillClear;
    p.Thickness = kDefaultThickness;
    p.UseZ = 0;
    p.Deleted = 0;
    p.Visible = 1;
    p.Selected = 0;
    p.Printable = 0;
    p.Closed = 0;
    area = std::move(p);
  }
  area->AddVertex(mouse.MouseWorldX, mouse.MouseWorldY, mouse.MouseWorldZ);
  // The canvas points must be filled again after the new vertex, because Draw and the band below
  // depend on them. AddVertex has just run, so there is a first point to read.
  FillCanvasCache(*area, Mapping());
  if (canvas_) {
    DrawContext context = ContextFor(*this, *canvas_);
    context.ViewChanged = true;
    Draw(*area, *canvas_, context);
  }
  Repaint();
  const CanvasPoint first = area->CanvasPoints.front();
  const Color background = settings.BackgroundColor;
  RubberPen(feedback, background);
  // The band joins the first vertex to the press, which is the side that would close the polygon.
  feedback.Line(first.X, first.Y, interaction.PressCanvasX, interaction.PressCanvasY);
  const Color box = background == kBlack ? kWhite : 0xF8F8F8;
  feedback.SetFont(Font{"Arial", 10, FontBold, 0, kBlack});
  feedback.SetBrush(Brush{box, FillSolid});
  feedback.SetBackground(true, box);
  feedback.TextOut(first.X, first.Y + 30, FormatCoordinate(drawing.CadPlan, PolygonArea(*area)));
  feedback.SetBackground(false, 0);
  // The band and the label were added after the repaint above, so the window must be painted once
  // more to show them.
  ui_.Repaint();
  // Fewer than three vertices enclose nothing, so the message starts with the third press.
  if (area->VertexCount >= 3) Say("area : " + FormatCoordinate(drawing.CadPlan, PolygonArea(*area)));
}

// A finished distance measurement (the click that starts the next one ends
// it): azimuth, horizontal distance and, where the heights differ, slope distance.
void Session::SayDistance(const Corner& a, const Corner& b) {
  const TCadPlan& plan = drawing.CadPlan;
  std::string line = "distance : azimuth " + FormatAngle(plan, AzimuthInUnit(plan, a.X, a.Y, b.X, b.Y)) + " " +
                     plan.AngleUnit + ", 2D " + FormatCoordinate(plan, Distance2D(plan, a.X, a.Y, b.X, b.Y)) + " " +
                     plan.DistanceUnit;
  if (a.Z != b.Z)
    line += ", 3D " + FormatCoordinate(plan, Distance3D(a.X, a.Y, a.Z, b.X, b.Y, b.Z)) + " " + plan.DistanceUnit;
  Say(line);
}

void Session::TextPress() {
  // The text to place is prepared in advance; without one a press does nothing. Its position was
  // written by DrawMoveFeedback at the last move and is not set again here.
  if (!temp.TempText) return;
  AddEntityFromCommand("text");
  RefreshIfLayerSelected();
  // Numbering reads TempText after the entity was added, so AddEntityFromCommand must leave it in
  // place for "text". A text "9" becomes "10", while "A9" is no integer and stays the same for the
  // next press.
  if (textTab.AutoNumbering)
    if (const std::optional<long long> n = IntegerOf(temp.TempText->Text)) {
      temp.TempText->Text = std::to_string(*n + 1);
      // The tab shows the next number, so Create goes on counting from it.
      textTab.Content = temp.TempText->Text;
      ui_.RefreshTextPages();
    }
}

// ---------------------------------------------------------------- release, click, double click

void Session::PaintboxMouseUp(MouseButton button, std::int32_t, std::int32_t) {
  EnsureCanvasCaches();
  InteractionState& in = interaction;
  if (button == MouseButton::Left) {
    // The flag is remembered and cleared before the handlers run, so that whatever they redraw or
    // start finds the drag already over.
    const bool wasDragging = in.Dragging;
    in.Dragging = false;
    if (command.CurrentCommand == "changevertice") {
      VertexChangeDone(in.PressCanvasX, in.PressCanvasY, in.GripX, in.GripY, in.GripZ, mouse.MouseWorldX,
                       mouse.MouseWorldY);
    } else if (command.CurrentCommand == "move" && wasDragging) {
      // Only the end of a drag that began with a press on the canvas moves anything.
      MoveSelectionDone(in.MoveStart.X, in.MoveStart.Y, in.MoveStart.Z, mouse.MouseWorldX, mouse.MouseWorldY);
    }
  }
  // Taken after the drag handlers, so the window tests below see whichever command those have
  // left.
  const std::string& c = command.CurrentCommand;
  if (c == "select" && in.WindowStarted) {
    ui_.SetCursor(CursorShape::Hourglass);
    drawing.DrawingModified = true;
    in.WindowStarted = false;
    // The context can be built without a bitmap, from the feedback list; canvas_ is still passed
    // on as the pointer it is, null included.
    const DrawContext context = canvas_ ? ContextFor(*this, *canvas_) : ContextFor(*this, feedback);
    // The second corner is the one the last move stored. For a press released without a move it
    // equals the first.
    const WindowSelection r =
        SelectInWindow(drawing, drawing.SelectionFilter, in.SelectionCorner1.X, in.SelectionCorner1.Y,
                       in.SelectionCorner2.X, in.SelectionCorner2.Y, canvas_, context);
    if (r.Texts) {
      // Texts a window selects in copy mode take the copied properties (which redraws).
      if (textTab.TextCopyMode) ApplyTextCopyToSelection(false);
      else RedrawDrawing();
    }
    Repaint();
    in.SelectionCorner1 = in.SelectionCorner2 = MouseCorner(mouse.MouseCanvasX, mouse.MouseCanvasY);
    UpdateProperties();
    ui_.SetCursor(CommandCursor());
  } else if (c == "zoomwindow" && in.WindowStarted) {
    ui_.SetCursor(CursorShape::Hourglass);
    drawing.DrawingModified = true;
    in.WindowStarted = false;
    if (ZoomWindow(drawing.CadPlan, in.ZoomCorner1.X, in.ZoomCorner1.Y, in.ZoomCorner2.X, in.ZoomCorner2.Y,
                   canvasWidth_, canvasHeight_, Limits()))
      RedrawDrawing(true);
    Repaint();
    ui_.SetCursor(CommandCursor());
  } else if (c == "print:window" && in.WindowStarted) {
    // The press corner is the plot area's top-left, the release corner its bottom-right.
    in.WindowStarted = false;
    feedback.Clear();
    Repaint();
    // The dialog's fields are text, so the corners are written with the drawing's coordinate
    // precision: at 2 decimals, 12.3456 is written with two digits after the point.
    const int decimals = drawing.CadPlan.CoordinatePrecision;
    printDialog.FromX = FormatFixed(in.ZoomCorner1.X, decimals);
    printDialog.FromY = FormatFixed(in.ZoomCorner1.Y, decimals);
    printDialog.ToX = FormatFixed(mouse.MouseWorldX, decimals);
    printDialog.ToY = FormatFixed(mouse.MouseWorldY, decimals);
    // The command is set back directly and not through StartCommand, so no command switch runs
    // between filling the fields and showing the dialog.
    command.CurrentCommand = "print";
    ui_.SetCommandLabel("Command: print");
    ui_.ShowPrintDialog();
  }
  if (button == MouseButton::Middle) mouse.Panning = false;
  // A left release ends panning only in the pan command, so a middle-button pan during another
  // command goes on when the left button is clicked.
  if (button == MouseButton::Left && command.CurrentCommand == "pan") mouse.Panning = false;
}

void Session::PaintboxClick() {
  EnsureCanvasCaches();
  drawing.DrawingModified = true;
  if (command.CurrentCommand == "select") {
    // In copy mode a clicked text takes the copied properties before it is selected.
    if (textTab.TextCopyMode && TakesPart(drawing.SelectionFilter, IndexKind::Text)) ApplyTextCopyToSelection(true);
    const DrawContext context = canvas_ ? ContextFor(*this, *canvas_) : ContextFor(*this, feedback);
    // The click works from the hover state that HoverTest filled at the last move, not from a
    // search of its own.
    PickByClick(drawing, drawing.SelectionFilter, interaction.Hover, canvas_, context);
    Repaint();
  }
}

void Session::PaintboxDblClick() {
  EnsureCanvasCaches();
  drawing.DrawingModified = true;
  OpenChangeText();
  // A double click can add the same vertex twice, once for each press. The exact comparison suits
  // this, since both come from the same mouse position. It reads the last two vertices, so callers
  // must check that there are at least two.
  const auto lastTwoEqual = [](const TCadPolygon& p) {
    const std::uint32_t n = p.VertexCount;
    return p.VertexX[n - 1] == p.VertexX[n - 2] && p.VertexY[n - 1] == p.VertexY[n - 2] &&
           p.VertexZ[n - 1] == p.VertexZ[n - 2];
  };
  if (temp.TempLine) PopupFinishEntityClick();
  // Points A, B, B become A, B and the polyline is finished. A single vertex is left alone, as
  // there is no pair to compare.
  if (temp.TempPolyline && temp.TempPolyline->VertexCount > 1 && lastTwoEqual(*temp.TempPolyline)) {
    temp.TempPolyline->RemoveLastVertex();
    PopupFinishEntityClick();
  }
  // More than three vertices are required so that three remain after the repeated one goes: A, B,
  // C, C ends as A, B, C, but A, B, B stays unfinished.
  if (temp.TempPolygon && temp.TempPolygon->VertexCount > 3 && lastTwoEqual(*temp.TempPolygon)) {
    temp.TempPolygon->RemoveLastVertex();
    PopupFinishEntityClick();
  }
  RefreshIfLayerSelected();
}

// ---------------------------------------------------------------- move

CursorShape Session::CommandCursor() const {
  const std::string& c = command.CurrentCommand;
  const bool gray = settings.BackgroundColor == kGray;
  if (IsOneOf(c, {"point", "line", "polyline", "polygon", "rectangle2", "rectangle3", "circle", "position", "distance",
                  "area", "move", "scale", "rotate", "print:window"}))
    return gray ? CursorShape::Arrow : CursorShape::Cross;
  if (c == "changevertice") {
    if (interaction.GripMode == "rotate") return CursorShape::SizeNWSE;
    if (interaction.GripMode == "move") return CursorShape::SizeAll;
    return CursorShape::Arrow;
  }
  if (c == "pan") return CursorShape::Hand;
  if (c == "text") return gray ? CursorShape::Arrow : CursorShape::Text;
  return CursorShape::Arrow;
}

// Locks the mouse to the horizontal or vertical through the last placed vertex. Before a first
// vertex exists, and in commands other than line, polyline and polygon, the mouse is left as it
// is.
void Session::ApplyOrtho() {
  const std::string& c = command.CurrentCommand;
  double rx, ry;
  if (c == "line" && temp.TempLine) {
    rx = temp.TempLine->X1;
    ry = temp.TempLine->Y1;
  } else if (c == "polyline" && temp.TempPolyline) {
    rx = temp.TempPolyline->LastX();
    ry = temp.TempPolyline->LastY();
  } else if (c == "polygon" && temp.TempPolygon) {
    rx = temp.TempPolygon->LastX();
    ry = temp.TempPolygon->LastY();
  } else {
    return;
  }
  const CanvasMapping m = Mapping();
  const std::int32_t px = m.WorldToCanvasX(rx), py = m.WorldToCanvasY(ry);
  // The larger pixel distance decides. From a vertex at pixel (100, 100), a mouse at (160, 120) is
  // 60 across and 20 down, so it goes to (160, 100); equal distances give a vertical line. The
  // differences are 64-bit because a vertex far outside the view can have a very large pixel
  // coordinate.
  if (std::abs(std::int64_t{mouse.MouseCanvasX} - px) > std::abs(std::int64_t{mouse.MouseCanvasY} - py)) {
    mouse.MouseCanvasY = py;
    // The world value is copied from the vertex and not converted back from the pixel, so the
    // segment is exactly level and free of rounding.
    mouse.MouseWorldY = ry;
  } else {
    mouse.MouseCanvasX = px;
    mouse.MouseWorldX = rx;
  }
}

void Session::PaintboxMouseMove(std::int32_t x, std::int32_t y) {
  EnsureCanvasCaches();
  ui_.FocusCommandLine();
  MouseMoved(x, y);
  if (mouse.OrthoMode) ApplyOrtho();
  // The status position is taken after ortho and before snapping, so it follows the pointer and
  // not the snapped point.
  mouse.LabelWorldX = mouse.MouseWorldX;
  mouse.LabelWorldY = mouse.MouseWorldY;
  mouse.LabelWorldZ = mouse.MouseWorldZ;
  CursorShape cursor = CommandCursor();
  SnapKind snapped = SnapKind::None;
  // Snapping is left out while panning, where a shifted mouse point would make the view jump, and
  // in commands that place no point.
  if (settings.SnapOn() && !mouse.Panning &&
      !IsOneOf(command.CurrentCommand, {"select", "zoomin", "zoomout", "zoomwindow", "zoomextended", "pan"})) {
    PointerContext pc = Pointer();
    snapped = RunSnapKind(pc, settings);
    if (snapped != SnapKind::None) cursor = CursorShape::UpArrow;
  }
  // The last move's snap mark belongs to that move alone: it goes now, unless
  // the feedback was cleared (and so redrawn) since.
  InteractionState& in = interaction;
  // If the mark was calls 4 to 6, SnapMarkEnd is 7, and the list is cut back to 4 only while it
  // still holds 7 calls. Had something been added since, cutting would remove that too.
  if (in.SnapMarkEnd != 0 && in.SnapMarkClears == feedback.Clears() && feedback.Items().size() == in.SnapMarkEnd)
    feedback.Truncate(in.SnapMarkBegin);
  in.SnapMarkBegin = in.SnapMarkEnd = 0;
  // The cursor is passed by reference, so a pan, a window or a grip can override the snap arrow
  // chosen above.
  DrawMoveFeedback(x, y, cursor);
  if (snapped != SnapKind::None) {
    // An intersection moves only the drawing point, so the mark goes where
    // that point is on the canvas; the other kinds moved the pixel too.
    std::int32_t mx = mouse.MouseCanvasX, my = mouse.MouseCanvasY;
    if (snapped == SnapKind::Intersection) {
      const CanvasMapping m = Mapping();
      mx = m.WorldToCanvasX(mouse.MouseWorldX);
      my = m.WorldToCanvasY(mouse.MouseWorldY);
    }
    // The mark must come after DrawMoveFeedback, which clears the list for many commands and would
    // wipe it out. Its range and the clear count are noted for the next move to remove it.
    in.SnapMarkBegin = feedback.Items().size();
    // A snap colour equal to the background turns as the entities' colours do.
    DrawSnapMarker(feedback, snapped, mx, my, settings.SnapSize,
                   ContrastRules(settings.BackgroundColor, settings.SnapColor));
    in.SnapMarkEnd = feedback.Items().size();
    in.SnapMarkClears = feedback.Clears();
  }
  ui_.SetCursor(cursor);
  ui_.Repaint();
}

// Draws what the current command shows for this mouse position. ex and ey are the event's own
// pixel, whereas mcx and mcy may have been moved by ortho or snap. A branch clears the list before
// drawing, so bands do not pile up; a command without a branch, such as area, keeps what its press
// drew.
void Session::DrawMoveFeedback(std::int32_t ex, std::int32_t ey, CursorShape& cursor) {
  const std::string& c = command.CurrentCommand;
  InteractionState& in = interaction;
  const TCadPlan& plan = drawing.CadPlan;
  const CanvasMapping m = Mapping();
  const Color background = settings.BackgroundColor;
  const double mx = mouse.MouseWorldX, my = mouse.MouseWorldY;
  const std::int32_t mcx = mouse.MouseCanvasX, mcy = mouse.MouseCanvasY;
  Canvas& f = feedback;
  const auto length = [&](double x1, double y1, double x2, double y2) {
    return FormatCoordinate(plan, Distance2D(plan, x1, y1, x2, y2));
  };
  const auto azimuth = [&](double x1, double y1, double x2, double y2) {
    return FormatAngle(plan, AzimuthInUnit(plan, x1, y1, x2, y2));
  };
  // A rubber band from a drawing point to the mouse with its length at the
  // middle and its azimuth at the start, as the two option boxes ask.
  const auto band = [&](double sx, double sy) {
    const std::int32_t px = m.WorldToCanvasX(sx), py = m.WorldToCanvasY(sy);
    RubberPen(f, background);
    f.Line(px, py, mcx, mcy);
    if (settings.ShowDistance) Readout(f, background, Middle(px, mcx), Middle(py, mcy), length(sx, sy, mx, my));
    if (settings.ShowAzimuth) Readout(f, background, px, py, azimuth(sx, sy, mx, my));
  };

  if (c == "circle" && temp.TempCircle) {
    const TCadCircle& ci = *temp.TempCircle;
    feedback.Clear();
    RubberPen(f, background);
    const std::int32_t cx = m.WorldToCanvasX(ci.X), cy = m.WorldToCanvasY(ci.Y);
    // The radius is the world distance times the view scale: centre (0, 0), mouse (3, 4) and a
    // scale of 10 give 5 * 10 = 50 pixels.
    const std::int32_t r =
        RoundToPixel(std::sqrt((mx - ci.X) * (mx - ci.X) + (my - ci.Y) * (my - ci.Y)) * plan.ViewScale);
    f.Ellipse(cx - r, cy - r, cx + r, cy + r);
    f.Line(cx, cy, ex, ey);
    if (settings.ShowDistance) Readout(f, background, Middle(cx, mcx), Middle(cy, mcy), length(ci.X, ci.Y, mx, my));
  }
  if (c == "distance" && in.DistanceStarted) {
    in.DistanceSecond = MouseCorner(mcx, mcy);
    const Corner& a = in.DistanceFirst;
    feedback.Clear();
    RubberPen(f, background);
    const std::int32_t ax = m.WorldToCanvasX(a.X), ay = m.WorldToCanvasY(a.Y);
    f.Line(ax, ay, mcx, mcy);
    Readout(f, background, ax - 10, ay + 10, azimuth(a.X, a.Y, mx, my) + " " + plan.AngleUnit);
    // The labels are offset from the band's ends so that they do not cover them, and the 3D line
    // lies 20 pixels below the 2D one.
    Readout(f, background, mcx - 30, mcy + 30, "2D  " + length(a.X, a.Y, mx, my) + " " + plan.DistanceUnit);
    if (mouse.MouseWorldZ != a.Z)
      Readout(f, background, mcx - 30, mcy + 50,
              "3D  " + FormatCoordinate(plan, Distance3D(a.X, a.Y, a.Z, mx, my, mouse.MouseWorldZ)) + " " +
                  plan.DistanceUnit);
  }
  if (mouse.Panning) {
    cursor = CursorShape::Hand;
    // The bitmap is redrawn only when PanView reports a change.
    if (PanView(drawing.CadPlan, mx, my, mouse.PanAnchorX, mouse.PanAnchorY)) RedrawDrawing(true);
    Repaint();
  }
  if ((c == "print:window" || c == "zoomwindow") && in.WindowStarted) {
    in.ZoomCorner2 = MouseCorner(ex, ey);
    feedback.Clear();
    RubberPen(f, background);
    f.Rectangle(in.ZoomCorner1.CanvasX, in.ZoomCorner1.CanvasY, ex, ey);
    if (c == "zoomwindow") cursor = CursorShape::Drag;
  }
  if (c == "select") {
    feedback.Clear();
    // While panning the view changes at every move: scanning beats rebuilding the grid.
    PointerContext pc = Pointer(!mouse.Panning);
    HoverTest(pc, drawing.SelectionFilter, in.Hover, f, ContextFor(*this, f));
    if (const std::optional<Grip> g = PickGrip(pc, drawing.SelectionFilter, plan.Altitude, !textTab.TextCopyMode)) {
      in.GripX = g->X;
      in.GripY = g->Y;
      in.GripZ = g->Z;
      in.GripMode = g->Mode;
      cursor = g->Mode == "rotate" ? CursorShape::SizeNWSE : CursorShape::SizeAll;
    }
  }
  if (in.Dragging) {
    feedback.Clear();
    RubberPen(f, background);
    if (c == "changevertice") f.Line(in.PressCanvasX, in.PressCanvasY, ex, ey);
    if (c == "move") f.Line(in.MoveStart.CanvasX, in.MoveStart.CanvasY, ex, ey);
  }
  // This clears the hover mark drawn just above, so that an open window is shown alone.
  if (c == "select" && in.WindowStarted && !in.Dragging) {
    in.SelectionCorner2 = MouseCorner(ex, ey);
    feedback.Clear();
    Color fill = 0x004800;
    PenMode mode = PenMode::Xor;
    // On white, NOT-XOR leaves the given colour as it is, so the fill appears in this pale green;
    // on black, XOR does the same for the dark green.
    if (background == kWhite) fill = 0xD9FFD9, mode = PenMode::NotXor;
    else if (background == kSilver) fill = 0xB0FFB0, mode = PenMode::NotXor;
    f.SetPen(Pen{0x00FF00, 1, StyleDot, mode});
    f.SetBrush(Brush{fill, FillSolid});
    f.Rectangle(in.SelectionCorner1.CanvasX, in.SelectionCorner1.CanvasY, ex, ey);
    cursor = CursorShape::Drag;
  }
  if (c == "line") {
    // Cleared even without a line in progress, so the band of a line just finished disappears at
    // the next move.
    feedback.Clear();
    if (temp.TempLine) band(temp.TempLine->X1, temp.TempLine->Y1);
  }
  if (c == "polyline") {
    feedback.Clear();
    if (temp.TempPolyline) band(temp.TempPolyline->LastX(), temp.TempPolyline->LastY());
  }
  if (c == "polygon") {
    feedback.Clear();
    if (temp.TempPolygon) {
      const TCadPolygon& p = *temp.TempPolygon;
      RubberPen(f, background);
      // The side that would close the polygon is drawn without labels; the band from the last
      // vertex carries them.
      f.Line(m.WorldToCanvasX(p.FirstX()), m.WorldToCanvasY(p.FirstY()), mcx, mcy);
      band(p.LastX(), p.LastY());
    }
  }
  if (c == "rectangle2") {
    feedback.Clear();
    if (temp.TempRectangle2) {
      const double fx = temp.TempRectangle2->FirstX(), fy = temp.TempRectangle2->FirstY();
      const std::int32_t px = m.WorldToCanvasX(fx), py = m.WorldToCanvasY(fy);
      RubberPen(f, background);
      f.Rectangle(px, py, ex, ey);
      if (settings.ShowDistance) {
        // Width and height are measured along the two sides that meet at the first corner: from
        // (2, 3) to (10, 8) these are (2, 3) to (10, 3) and (2, 3) to (2, 8).
        Readout(f, background, Middle(px, ex), py, length(fx, fy, mx, fy));
        Readout(f, background, px, Middle(py, ey), length(fx, fy, fx, my));
      }
    }
  }
  if (c == "rectangle3") {
    feedback.Clear();
    if (temp.TempRectangle3 && temp.TempRectangle3->VertexCount >= 1) {
      const TCadPolygon& r = *temp.TempRectangle3;
      RubberPen(f, background);
      const double ax = r.VertexX[0], ay = r.VertexY[0];
      const std::int32_t pax = m.WorldToCanvasX(ax), pay = m.WorldToCanvasY(ay);
      double sx = ax, sy = ay;  // the vertex the band starts from
      if (r.VertexCount == 1) {
        f.Line(pax, pay, ex, ey);
      } else {
        sx = r.VertexX[1];
        sy = r.VertexY[1];
        const std::int32_t pbx = m.WorldToCanvasX(sx), pby = m.WorldToCanvasY(sy);
        f.Line(pbx, pby, ex, ey);
        // The fourth corner follows the mouse: the mouse point plus the side B -> A.
        const std::int32_t qx = m.WorldToCanvasX(mx + (ax - sx)), qy = m.WorldToCanvasY(my + (ay - sy));
        f.Line(qx, qy, ex, ey);
        f.Line(qx, qy, pax, pay);
      }
      const std::int32_t px = m.WorldToCanvasX(sx), py = m.WorldToCanvasY(sy);
      if (settings.ShowDistance) Readout(f, background, Middle(px, ex), Middle(py, ey), length(sx, sy, mx, my));
      if (settings.ShowAzimuth) Readout(f, background, px, py, azimuth(sx, sy, mx, my));
    }
  }
  if (c == "text") {
    feedback.Clear();
    if (temp.TempText) {
      TCadText& t = *temp.TempText;
      // The position goes into TempText itself, so the press that follows places the text where it
      // was last shown.
      t.X = mx;
      t.Y = my;
      t.Z = mouse.MouseWorldZ;
      // The layer is looked up only when it exists; otherwise the text keeps its flags. On a
      // hidden layer the preview draws nothing.
      if (drawing.CadLayers.Exists(drawing.CurrentLayer)) {
        const TCadLayer& layer = drawing.CadLayers[drawing.CurrentLayer];
        t.Visible = layer.Visible;
        t.Selected = layer.Selected;
        t.Printable = layer.Printable;
      }
      DrawTextPreview(ex, ey);
    }
  }
}

// The caller must have checked that temp.TempText is set, since it is used here without a test.
void Session::DrawTextPreview(std::int32_t x, std::int32_t y) {
  TCadText& t = *temp.TempText;
  if (t.Deleted == 1 || t.Visible != 1) return;
  Canvas& f = feedback;
  const Color background = settings.BackgroundColor;
  const DrawContext context = ContextFor(*this, f);
  // This must come before the drawing below, which places the text by its canvas width and height.
  UpdateTextGeometry(t, f, context);
  t.PenColor = ContrastRules(background, t.PenColor);
  t.FillColor = ContrastRules(background, t.FillColor);
  Font font = FontOf(t, drawing.CadPlan.ViewScale);
  // The font takes ten times the angle, so 45 becomes 450.
  font.Orientation = RoundToPixel(10 * t.Angle);
  font.FontColor = t.PenColor;
  f.SetFont(font);
  f.SetPen(Pen{t.PenColor, 1, StyleSolid, PenMode::Copy});
  f.SetBrush(Brush{t.FillColor, t.Filling});
  // The pointer marks the bottom-left corner of unrotated text, but drawing starts at the top: at
  // y 200 with a height of 16 the text starts at 184.
  y -= t.CanvasHeight;
  if (t.Filling != FillClear && t.Angle == 0) {
    f.SetPen(Pen{t.FillColor, 1, StyleSolid, PenMode::Copy});
    f.Rectangle(x, y, x + t.CanvasWidth, y + t.CanvasHeight);
  }
  // Rotated text does not fit the upright box made from its width and height, so it is drawn
  // without that box.
  if (t.Angle != 0) {
    f.SetPen(Pen{background, 1, StyleSolid, PenMode::Copy});
    f.SetBrush(Brush{background, t.Filling});
    f.TextOut(x, y, t.Text);
  } else {
    f.TextRect(x, y, x + t.CanvasWidth, y + t.CanvasHeight, x, y, t.Text);
  }
}

}  // namespace tavorin
