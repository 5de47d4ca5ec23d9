// The steps of the drawing commands and of scale and rotate. A typed input
// and a press on the canvas go through the same step, so the keyboard and the
// mouse build the same entities with the same echo lines.

#include <cctype>
#include <cmath>

#include "engine/model/measure.h"
#include "engine/model/numbers.h"
#include "engine/session/edit/modify.h"
#include "engine/session/session.h"

namespace tavorin {

namespace {

// A kind name is accepted all in lower case or all in upper case.
std::optional<std::string> KindName(const std::string& kind) {
  std::string lower, upper;
  for (char ch : kind) {
    // The cast to unsigned char is needed because std::tolower and std::toupper are undefined for
    // negative values other than EOF, which a plain char can hold.
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    upper += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  }
  // "line" and "LINE" each equal one of the two forms and give "line"; "Line" equals neither and
  // is refused.
  if (kind != lower && kind != upper) return std::nullopt;
  return lower;
}

// A polygon record carries its vertices in vectors that may be longer than
// VertexCount after RemoveLastVertex; a stored copy holds exactly its vertices.
TCadPolygon StoredCopy(const TCadPolygon& p) {
  TCadPolygon copy = p;
  copy.VertexX.resize(p.VertexCount);
  copy.VertexY.resize(p.VertexCount);
  copy.VertexZ.resize(p.VertexCount);
  // Canvas positions worked out during construction don't go into the drawing; DrawNew draws the
  // stored entity with ViewChanged set.
  copy.CanvasPoints.clear();
  return copy;
}

}  // namespace

std::string Session::InputPointText() const {
  const TCadPlan& plan = drawing.CadPlan;
  return FormatCoordinate(plan, command.InputX) + "," + FormatCoordinate(plan, command.InputY) + "," +
         FormatCoordinate(plan, command.InputZ);
}

// SwitchCommand has to come first, since the prompt and the label below are read from the command
// state it leaves.
void Session::ReArm(const std::string& name) {
  SwitchCommand(name);
  ui_.AppendComment(command.CommandPrompt);
  ui_.SetCommandLabel("Command: " + command.CurrentCommand);
}

template <class T>
void Session::DrawNew(T& entity) {
  // Without a canvas the entity is still stored, just not drawn, so the commands don't depend on a
  // window.
  if (!canvas_) return;
  DrawContext context = MakeDrawContext(drawing.CadPlan, *canvas_, Rendering());
  context.ViewChanged = true;  // a new entity has no canvas cache yet
  Draw(entity, *canvas_, context);
}

// Draws the unfinished polygons and circle over what the canvas already shows. The pending line
// isn't among them: LineStep adds each segment to the drawing as soon as its end is known.
void Session::DrawUnderConstruction() {
  if (canvas_) {
    DrawContext context = MakeDrawContext(drawing.CadPlan, *canvas_, Rendering());
    context.ViewChanged = true;
    for (std::optional<TCadPolygon>* p : {&temp.TempPolyline, &temp.TempPolygon, &temp.TempRectangle2,
                                          &temp.TempRectangle3})
      if (*p) Draw(**p, *canvas_, context);
    if (temp.TempCircle) Draw(*temp.TempCircle, *canvas_, context);
  }
  Repaint();
}

// Builds or copies one entity into the drawing and draws it; false means nothing was appended.
// Points and lines take their properties from the current settings at this moment, while polygons,
// circles and texts are stored with those they already carry. The entity in `temp` is left in
// place for the caller to reset or reuse.
bool Session::AddEntityFromCommand(const std::string& kind) {
  const std::optional<std::string> k = KindName(kind);
  if (!k) return false;
  // Kept only when the entity was appended.
  EditStep step(*this, "draw " + *k);
  const CurrentProperties& cp = properties;
  const CommandState& c = command;
  if (*k == "point") {
    if (drawing.CadPoints.Full()) return false;
    TCadPoint p = drawing.NewPoint();
    p.X = c.InputX;
    p.Y = c.InputY;
    p.Z = c.InputZ;
    p.Name = cp.CurrentPointName;
    p.Code = cp.CurrentPointCode;
    p.Comment = cp.CurrentPointComment;
    p.Nature = cp.CurrentPointNature;
    p.Symbol = cp.CurrentPointSymbol;
    p.Size = cp.CurrentPointSize;
    p.Thickness = cp.CurrentThickness;
    p.Style = cp.CurrentStyle;
    p.PenColor = cp.CurrentPenColor;
    p.UseZ = cp.CurrentUseZ;
    TakeCurrentLayerFlags(p, drawing);
    // The add functions return the new entity's slot, and 0 means that it was not added, so the
    // slot must be tested before it is used as an index.
    const std::uint32_t slot = drawing.AddPoint(std::move(p));
    if (!slot) return false;
    DrawNew(drawing.CadPoints[slot]);
    return true;
  }
  if (*k == "line") {
    if (!temp.TempLine || drawing.CadLines.Full()) return false;
    const TCadLine& t = *temp.TempLine;
    // Only exactly equal ends count as zero length; there is no tolerance. This also refuses a
    // pending line whose second end has not been set, since LineStep starts it with both ends on
    // the same point.
    if (t.X1 == t.X2 && t.Y1 == t.Y2 && t.Z1 == t.Z2) return false;
    TCadLine l = drawing.NewLine();
    l.X1 = t.X1;
    l.Y1 = t.Y1;
    l.Z1 = t.Z1;
    l.X2 = t.X2;
    l.Y2 = t.Y2;
    l.Z2 = t.Z2;
    l.Thickness = cp.CurrentThickness;
    l.Style = cp.CurrentStyle;
    l.PenColor = cp.CurrentPenColor;
    l.UseZ = cp.CurrentUseZ;
    TakeCurrentLayerFlags(l, drawing);
    const std::uint32_t slot = drawing.AddLine(std::move(l));
    if (!slot) return false;
    DrawNew(drawing.CadLines[slot]);
    return true;
  }
  // Points at the optional itself and not at its content, so the four polygon kinds share one path
  // and an empty one can still be detected.
  std::optional<TCadPolygon>* polygon = nullptr;
  if (*k == "polyline") polygon = &temp.TempPolyline;
  else if (*k == "polygon") polygon = &temp.TempPolygon;
  else if (*k == "rectangle2") polygon = &temp.TempRectangle2;
  else if (*k == "rectangle3") polygon = &temp.TempRectangle3;
  if (polygon) {
    if (!*polygon || (*polygon)->VertexCount < 2) return false;
    const std::uint32_t slot = drawing.AddPolygon(StoredCopy(**polygon));
    if (!slot) return false;
    DrawNew(drawing.CadPolygons[slot]);
    return true;
  }
  if (*k == "circle") {
    if (!temp.TempCircle) return false;
    const std::uint32_t slot = drawing.AddCircle(*temp.TempCircle);
    if (!slot) return false;
    DrawNew(drawing.CadCircles[slot]);
    return true;
  }
  if (*k == "text") {
    if (!temp.TempText) return false;
    const std::uint32_t slot = drawing.AddText(*temp.TempText);
    if (!slot) return false;
    DrawNew(drawing.CadTexts[slot]);
    return true;
  }
  return false;
}

// Replaces the input point by one at the typed distance from the last point, in the direction of
// the cursor. The azimuth runs clockwise from the Y axis, hence sine for X and cosine for Y. From
// (10,10) with the cursor at (20,10) and 5 typed, the angle is 90 degrees and the input becomes
// (15,10). Z is not touched.
void Session::ApplyDistanceRule(double lastX, double lastY) {
  const double d = command.TypedValue;
  // Written as a negation so that NaN is refused along with zero and negative values; the input
  // point then stays as it was given.
  if (!(d > 0)) return;
  Say(command.CurrentCommand + " : distance " + FormatCoordinate(drawing.CadPlan, d));
  const double a = AzimuthRadians(lastX, lastY, mouse.MouseWorldX, mouse.MouseWorldY);
  command.InputX = lastX + d * std::sin(a);
  command.InputY = lastY + d * std::cos(a);
}

void Session::DrawingCommandPoint(double x, double y, double z, InputSource source) {
  command.InputX = x;
  command.InputY = y;
  command.InputZ = z;
  DrawingCommandInput(source);
}

// Runs one step of the current command on the point already held in the command state.
// DrawingCommandPoint sets that point first. Commands not named here are ignored.
void Session::DrawingCommandInput(InputSource source) {
  const std::string& c = command.CurrentCommand;
  if (c == "point") PointStep(source);
  else if (c == "line") LineStep(source);
  else if (c == "polyline") PolyStep(temp.TempPolyline, source);
  else if (c == "polygon") PolyStep(temp.TempPolygon, source);
  else if (c == "rectangle2") Rectangle2Step(source);
  else if (c == "rectangle3") Rectangle3Step(source);
  else if (c == "circle") CircleStep(source);
}

void Session::PointStep(InputSource source) {
  // A copy, because ReArm switches the command and a reference would follow that change.
  const std::string name = command.CurrentCommand;
  if (AddEntityFromCommand("point")) {
    Say(name + " : " + InputPointText());
    // Only a press arms the command again here; after a typed point the busy flag is left alone.
    if (source == InputSource::Pressed) {
      command.CommandBusy = false;
      ReArm("point");
    }
    RefreshIfLayerSelected();
  } else {
    Say(name + " : entity is not added");
  }
  Repaint();
}

// One input does two jobs: it ends the pending segment, if there is one, and starts the next at
// the same point. Points A, B, C therefore store AB and BC and leave a pending line at C, which
// Finish drops or Close sends back to A.
void Session::LineStep(InputSource source) {
  const std::string name = command.CurrentCommand;
  if (temp.TempLine) {
    // Must run before the echo and before the end point is copied, as it may move the input point.
    if (source == InputSource::Typed) ApplyDistanceRule(temp.TempLine->X1, temp.TempLine->Y1);
    Say(name + " : to " + InputPointText());
    temp.TempLine->X2 = command.InputX;
    temp.TempLine->Y2 = command.InputY;
    temp.TempLine->Z2 = command.InputZ;
    AddEntityFromCommand("line");  // a zero-length segment is silently left out
    Repaint();
    ++command.LineChainCount;
    // A count of 3 means two segments have been entered, the same limit the popup and Close use.
    if (command.LineChainCount > 2) contextMenu.CloseVisible = true;
    RefreshIfLayerSelected();
  }
  TCadLine next = drawing.NewLine();
  next.UseZ = properties.CurrentUseZ;
  next.Thickness = properties.CurrentThickness;
  next.Style = properties.CurrentStyle;
  next.PenColor = properties.CurrentPenColor;
  TakeCurrentLayerFlags(next, drawing);
  // Both ends start on the input point; the next input moves only the second.
  next.X1 = next.X2 = command.InputX;
  next.Y1 = next.Y2 = command.InputY;
  next.Z1 = next.Z2 = command.InputZ;
  temp.TempLine = next;
  Say(name + " : from " + InputPointText());
  if (source == InputSource::Pressed) ReArm("line");
  // True only for the chain's first point, because each later one has already raised the count
  // above. This keeps the start that Close returns to from being overwritten.
  if (command.LineChainCount == 1) {
    command.LineChainStartX = command.InputX;
    command.LineChainStartY = command.InputY;
    command.LineChainStartZ = command.InputZ;
  }
}

namespace {
// A polygon under construction with the current layer and properties.
TCadPolygon NewUnderConstruction(const Drawing& d, const CurrentProperties& cp, std::uint8_t closed) {
  // Takes the current settings once, when the entity is begun. Finish stores the entity with these
  // values, so its look is fixed by its first point and not by its last.
  TCadPolygon p = d.NewPolygon();
  p.Closed = closed;
  p.UseZ = cp.CurrentUseZ;
  p.Thickness = cp.CurrentThickness;
  p.Filling = cp.CurrentFillStyle;
  p.Style = cp.CurrentStyle;
  p.FillColor = cp.CurrentFillColor;
  p.PenColor = cp.CurrentPenColor;
  TakeCurrentLayerFlags(p, d);
  return p;
}
}  // namespace

// Serves both polylines and polygons: `entity` refers to the matching optional in `temp`. The
// first input creates it, and later ones append a vertex until Finish or Close stores it.
void Session::PolyStep(std::optional<TCadPolygon>& entity, InputSource source) {
  const std::string name = command.CurrentCommand;
  if (entity) {
    if (source == InputSource::Typed) ApplyDistanceRule(entity->LastX(), entity->LastY());
    Say(name + " : to " + InputPointText());
    entity->AddVertex(command.InputX, command.InputY, command.InputZ);
    // The address tells a polygon from a polyline, as both have the same type. Finish appears at
    // the third vertex, the least that encloses an area.
    if (source == InputSource::Pressed && &entity == &temp.TempPolygon && entity->VertexCount > 2)
      contextMenu.FinishVisible = true;
  } else {
    // Both start open; a polygon is closed when Finish stores it.
    entity = NewUnderConstruction(drawing, properties, 0);
    Say(name + " : from " + InputPointText());
    if (source == InputSource::Pressed) ReArm(name);
    entity->AddVertex(command.InputX, command.InputY, command.InputZ);
  }
  DrawUnderConstruction();
}

void Session::Rectangle2Step(InputSource source) {
  const std::string name = command.CurrentCommand;
  const TCadPlan& plan = drawing.CadPlan;
  if (temp.TempRectangle2) {
    TCadPolygon& r = *temp.TempRectangle2;
    // Copied before any vertex is added, since all the other corners are worked out from the
    // first. Its Z is used for all four, so the rectangle stays level whatever Z the second input
    // has.
    const double x0 = r.FirstX(), y0 = r.FirstY(), z0 = r.FirstZ();
    double ex, ey;  // the corner opposite the first, echoed
    if (source == InputSource::Typed) {
      // A typed second input is a width and a height; the quadrant toward the
      // cursor decides where the rectangle lies. The vertices run clockwise.
      const double w = command.InputX, h = command.InputY;
      // The azimuth is clockwise from the Y axis, so each 90 degrees is one quadrant. With the
      // first corner at (0,0), width 4, height 2 and the cursor at (10,-5), it is about 117
      // degrees. The second branch then adds (4,0), (4,-2) and (0,-2), and echoes (4,-2).
      const double a = AzimuthDegrees(x0, y0, mouse.MouseWorldX, mouse.MouseWorldY);
      if (a >= 0 && a <= 90) {
        r.AddVertex(x0, y0 + h, z0);
        r.AddVertex(x0 + w, y0 + h, z0);
        r.AddVertex(x0 + w, y0, z0);
        ex = x0 + w;
        ey = y0 + h;
      } else if (a > 90 && a <= 180) {
        r.AddVertex(x0 + w, y0, z0);
        r.AddVertex(x0 + w, y0 - h, z0);
        r.AddVertex(x0, y0 - h, z0);
        ex = x0 + w;
        ey = y0 - h;
      } else if (a > 180 && a <= 270) {
        r.AddVertex(x0, y0 - h, z0);
        r.AddVertex(x0 - w, y0 - h, z0);
        r.AddVertex(x0 - w, y0, z0);
        ex = x0 - w;
        ey = y0 - h;
      } else {
        r.AddVertex(x0 - w, y0, z0);
        r.AddVertex(x0 - w, y0 + h, z0);
        r.AddVertex(x0, y0 + h, z0);
        ex = x0 - w;
        ey = y0 + h;
      }
    } else {
      // Two presses are opposite corners: first corner, same row, opposite corner, same column.
      ex = command.InputX;
      ey = command.InputY;
      r.AddVertex(ex, y0, z0);
      r.AddVertex(ex, ey, z0);
      r.AddVertex(x0, ey, z0);
    }
    Say(name + " : to " + FormatCoordinate(plan, ex) + "," + FormatCoordinate(plan, ey) + "," +
        FormatCoordinate(plan, z0));
    // Finish stores the rectangle and empties TempRectangle2, so `r` must not be used after this
    // call. The test at the end of the method then skips drawing it again.
    PopupFinishEntityClick();
  } else {
    temp.TempRectangle2 = NewUnderConstruction(drawing, properties, 1);
    Say(name + " : from " + InputPointText());
    ui_.SetCommandLabel("Command: " + name);
    temp.TempRectangle2->AddVertex(command.InputX, command.InputY, command.InputZ);
    Say("rectangle2 : specify a width,height");
  }
  if (temp.TempRectangle2) DrawUnderConstruction();
}

// Collects three points A, B and C and works out the fourth. C is taken as given, so the angle at
// B is whatever the input makes it. All vertices take their Z from A.
void Session::Rectangle3Step(InputSource source) {
  const std::string name = command.CurrentCommand;
  const TCadPlan& plan = drawing.CadPlan;
  if (temp.TempRectangle3) {
    TCadPolygon& r = *temp.TempRectangle3;
    const double z0 = r.FirstZ();
    // The distance is measured from the last vertex: A for the second point, B for the third.
    if (source == InputSource::Typed) ApplyDistanceRule(r.LastX(), r.LastY());
    Say(name + " : to " + FormatCoordinate(plan, command.InputX) + "," + FormatCoordinate(plan, command.InputY) +
        "," + FormatCoordinate(plan, z0));
    r.AddVertex(command.InputX, command.InputY, z0);
    if (r.VertexCount == 3) {
      // The fourth vertex is C + (A - B): the side AB laid off from C. Computed
      // from the coordinates themselves, so it holds whatever the distance unit.
      const double x4 = r.VertexX[2] + (r.VertexX[0] - r.VertexX[1]);
      const double y4 = r.VertexY[2] + (r.VertexY[0] - r.VertexY[1]);
      r.AddVertex(x4, y4, z0);
      // After a press the input point moves on to the computed corner; after typed input it stays
      // at C.
      if (source == InputSource::Pressed) {
        command.InputX = x4;
        command.InputY = y4;
      }
      PopupFinishEntityClick();
    }
  } else {
    temp.TempRectangle3 = NewUnderConstruction(drawing, properties, 1);
    Say(name + " : from " + InputPointText());
    ReArm("rectangle3");
    temp.TempRectangle3->AddVertex(command.InputX, command.InputY, command.InputZ);
  }
  // Still set after the first and second points; once the third is in, Finish has emptied it and
  // there is nothing left to draw.
  if (temp.TempRectangle3) DrawUnderConstruction();
}

// The first input sets the centre, the second the radius, and then the circle is stored at once
// without going through Finish.
void Session::CircleStep(InputSource source) {
  const std::string name = command.CurrentCommand;
  if (temp.TempCircle) {
    // A positive typed number is the radius itself. Any other input is a point the circle has to
    // pass through.
    if (source == InputSource::Typed && command.TypedValue > 0) {
      Say(name + " : radius " + FormatCoordinate(drawing.CadPlan, command.TypedValue));
      temp.TempCircle->Radius = command.TypedValue;
    } else {
      Say(name + " : to " + InputPointText());
      temp.TempCircle->SetRadiusThrough(command.InputX, command.InputY);
    }
    AddEntityFromCommand("circle");
    Repaint();
    // Comes after the add, which copies the circle from `temp`. Emptying it makes the next input
    // start a new circle.
    temp.TempCircle.reset();
    RefreshIfLayerSelected();
  } else {
    TCadCircle c = drawing.NewCircle();
    c.X = command.InputX;
    c.Y = command.InputY;
    c.Z = command.InputZ;
    c.Radius = 0;
    c.UseZ = properties.CurrentUseZ;
    c.Thickness = properties.CurrentThickness;
    c.Filling = properties.CurrentFillStyle;
    c.Style = properties.CurrentStyle;
    c.FillColor = properties.CurrentFillColor;
    c.PenColor = properties.CurrentPenColor;
    TakeCurrentLayerFlags(c, drawing);
    temp.TempCircle = c;
    Say(name + " : from " + InputPointText());
    ReArm("circle");
  }
  if (temp.TempCircle) DrawUnderConstruction();
}

// Keeps the reference point in the command's input fields, where ScaleRotateStep reads it as the
// centre once a value is typed. CommandBusy marks that the command now waits for that value.
void Session::ScaleRotateBasePoint(double x, double y, double z) {
  const std::string& c = command.CurrentCommand;
  if (c != "scale" && c != "rotate") return;
  command.InputX = x;
  command.InputY = y;
  command.InputZ = z;
  command.CommandBusy = true;
  if (c == "scale") Say("scale : specify the scale");
  else Say("rotate : specify the angle (" + drawing.CadPlan.AngleUnit + ")");
}

// Scales or rotates the selection about the stored reference point by the typed value.
void Session::ScaleRotateStep() {
  const double v = command.TypedValue;
  // Zero, negative and NaN values all leave here, before an edit step is opened.
  if (!(v > 0)) return;  // a typed point only moves the reference point
  EditStep step(*this, command.CurrentCommand);
  // The geometry has to be recorded before ScaleSelection or RotateSelection changes it. The new
  // name also depends on this order, as it describes the recorded entities.
  step.Record(Aspect::Geometry);
  step.Rename(command.CurrentCommand + " " + EntitiesText(step.Recorded()));
  std::uint32_t changed;
  if (command.CurrentCommand == "scale") {
    Say("scale : scale " + FormatGeneral(v));
    changed = ScaleSelection(drawing, command.InputX, command.InputY, v);
  } else {
    Say("rotate : angle " + FormatGeneral(v));
    changed = RotateSelection(drawing, command.InputX, command.InputY, v);
  }
  // When nothing changed, the step is told so and the full redraw is skipped; the properties and
  // the canvas are still refreshed.
  step.Changed(changed > 0);
  if (changed > 0) RedrawDrawing(true);
  UpdateProperties();
  Repaint();
}

}  // namespace tavorin
