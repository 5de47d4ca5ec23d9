// The properties panel (what is selected, the geometry of a single entity,
// attributes applied to the whole selection) and the current drawing
// properties that new entities receive.

#include <cmath>
#include <iterator>

#include "engine/model/measure.h"
#include "engine/model/numbers.h"
#include "engine/session/session.h"

namespace tavorin {

namespace {

// Builds the properties panel from the selection, writes edited values back to the entities and
// keeps the properties meant for new ones. UpdateProperties makes a fresh model and passes its
// selector entry to PropertiesSelectorChanged, which fills the geometry rows and the shared
// attributes and refreshes the window. The Apply methods run the other way: take the old values
// into an EditStep, change the selected entities and finish in AfterApply. The selector text acts
// as a key throughout, its first five characters giving the kind and an exact "(1)" entry allowing
// geometry rows.
constexpr double kPi = 3.14159265358979323846;

// Scans the slots, which run from 1 to Count(), and returns the first selected entity, or null
// when there is none. This overload hands out a writable entity; code that only reads should go
// through a const Drawing to get the other one.
template <class T>
T* FirstSelected(Store<T>& store) {
  for (std::uint32_t s = 1; s <= store.Count(); ++s)
    if (CountsAsSelected(store[s])) return &store[s];
  return nullptr;
}
// For reading: a const store leaves the view index valid.
template <class T>
const T* FirstSelected(const Store<T>& store) {
  for (std::uint32_t s = 1; s <= store.Count(); ++s)
    if (CountsAsSelected(store[s])) return &store[s];
  return nullptr;
}

// Uses the same CountsAsSelected test as the reading side, so an edit reaches the entities whose
// values the panel shows.
template <class T, class F>
void ForSelected(Store<T>& store, F&& f) {
  store.ForEach([&](T& e) {
    if (CountsAsSelected(e)) f(e);
  });
}

// One attribute over several entities: its value while they all agree.
template <class T>
class Agreement {
 public:
  // The first value becomes the reference and one different value clears same_ for good. Taking 2,
  // 2, 3 leaves value_ at 2 with same_ false, so Result is empty. Doubles are compared exactly,
  // without a tolerance.
  void Take(const T& v) {
    if (!seen_) {
      seen_ = true;
      value_ = v;
    } else if (!(value_ == v)) {
      same_ = false;
    }
  }
  // Also empty when nothing was taken, which happens when no selected entity has the attribute.
  std::optional<T> Result() const { return seen_ && same_ ? std::optional<T>(value_) : std::nullopt; }

 private:
  bool seen_ = false, same_ = true;
  T value_{};
};

// The strings must match what UpdateProperties builds from its label, the count and ")". Changing
// a label there without changing it here would leave a single entity without geometry rows.
bool IsSingleEntry(const std::string& e) {
  return e == "Point (1)" || e == "Line (1)" || e == "Polygon (1)" || e == "Circle (1)" || e == "Text (1)";
}

}  // namespace

// Shown is set first because UpdateProperties returns at once on a hidden panel. Showing therefore
// also catches up with selection changes made while it was hidden.
void Session::ShowPropertiesPanel(bool shown) {
  panel.Shown = shown;
  if (shown) UpdateProperties();
  else Repaint();
}

void Session::UpdateProperties() {
  if (!panel.Shown) return;
  // Filled from scratch and swapped in at the end, so no flag, entry or row of the previous
  // selection survives.
  PropertiesPanelModel m;
  m.Shown = true;
  m.Generation = panel.Generation + 1;
  // Carried over unchanged, since ReadSharedAttributes advances it later in this same update; a
  // fresh model would restart it at 0.
  m.AttributesGeneration = panel.AttributesGeneration;
  const Drawing& d = drawing;
  for (std::uint32_t s = 1; s <= d.LayerCount(); ++s)
    if (!IsDeleted(d.CadLayers[s])) m.LayerNames.push_back(d.CadLayers[s].Name);
  const EntityCounts counts = d.CountSelected();
  const std::uint32_t n = counts.Total();
  if (n >= 2) {
    m.Entries.push_back("All (" + std::to_string(n) + ")");
    m.GeneralEnabled = true;
  }
  // Points must stay first: the loop below enables the point controls by index 0.
  const std::pair<const char*, std::uint32_t> kinds[] = {{"Point (", counts.Points},
                                                         {"Line (", counts.Lines},
                                                         {"Polygon (", counts.Polygons},
                                                         {"Circle (", counts.Circles},
                                                         {"Text (", counts.Texts}};
  for (std::size_t i = 0; i < std::size(kinds); ++i) {
    const auto& [label, c] = kinds[i];
    if (c == 0) continue;
    m.Entries.push_back(label + std::to_string(c) + ")");
    // Each kind overwrites the one before, which matters only for a single entity; with two or
    // more the "All" entry replaces it below.
    m.Selector = m.Entries.back();
    m.GeneralEnabled = true;
    if (i == 0) m.PointEnabled = true;
  }
  // Two lines and one circle give the entries "All (3)", "Line (2)" and "Circle (1)", and the
  // selector starts on "All (3)".
  if (n >= 2) m.Selector = m.Entries.front();
  if (n == 0) {
    m.Entries = {"No selection"};
    m.Selector = "No selection";
  }
  // The new model has to be in place before the next call, whose helpers read the selector from
  // panel and write their results into it.
  panel = std::move(m);
  PropertiesSelectorChanged(panel.Selector);
}

// Second half of a rebuild, and enough by itself when another entry is chosen: the entries and
// Generation stay, while rows and shared attributes are read again for the new entry.
void Session::PropertiesSelectorChanged(const std::string& entry) {
  // When called from UpdateProperties, entry refers to panel.Selector itself; the self-assignment
  // is harmless for std::string.
  panel.Selector = entry;
  // Five characters tell the kinds apart whatever the count: "Line (2)" gives "Line " with its
  // blank and "Circle (1)" gives "Circl". "No selection" matches no kind, so PointEnabled keeps
  // the false it was built with.
  const std::string head = entry.substr(0, 5);
  if (head == "Point") panel.PointEnabled = true;
  else if (head == "All (" || head == "Line " || head == "Polyg" || head == "Circl" || head == "Text ")
    panel.PointEnabled = false;
  FillGeometryRows();
  ReadSharedAttributes();
  ui_.RefreshPropertiesPanel();
}

// Collects one Agreement per attribute over the selected entities of the chosen kind, or of all
// kinds for "All (". A kind without some attribute takes no part in that agreement, so it cannot
// make the others look different.
void Session::ReadSharedAttributes() {
  const std::string head = panel.Selector.substr(0, 5);
  const bool all = head == "All (";
  Agreement<std::int32_t> layer, pen, fill;
  Agreement<double> thickness, size;
  Agreement<int> style, filling, useZ, nature, symbol;
  Agreement<std::string> name, code, comment;
  auto read = [&](const auto& store) {
    for (std::uint32_t s = 1; s <= store.Count(); ++s) {
      const auto& e = store[s];
      if (!CountsAsSelected(e)) continue;
      layer.Take(e.LayerId);
      pen.Take(e.PenColor);
      // Decided at compile time for each entity type, so one lambda can serve stores whose
      // entities have different fields.
      if constexpr (requires { e.Thickness; }) {
        thickness.Take(e.Thickness);
        style.Take(e.Style);
        useZ.Take(e.UseZ);
      }
      if constexpr (requires { e.Filling; }) {
        filling.Take(e.Filling);
        fill.Take(e.FillColor);
      }
      if constexpr (requires { e.Nature; }) {
        nature.Take(e.Nature);
        symbol.Take(e.Symbol);
        size.Take(e.Size);
        name.Take(e.Name);
        code.Take(e.Code);
        comment.Take(e.Comment);
      }
    }
  };
  const Drawing& d = drawing;
  if (all || head == "Point") read(d.CadPoints);
  if (all || head == "Line ") read(d.CadLines);
  if (all || head == "Polyg") read(d.CadPolygons);
  if (all || head == "Circl") read(d.CadCircles);
  if (all || head == "Text ") read(d.CadTexts);
  PropertiesPanelModel::Attributes a;
  // Entities hold a layer id, while the panel shows a name. The name stays empty when the ids
  // differ, when no slot is found for the id, or when that layer is deleted.
  if (const std::optional<std::int32_t> id = layer.Result()) {
    const std::uint32_t slot = d.LayerSlotOfId(*id);
    if (slot && !IsDeleted(d.CadLayers[slot])) a.Layer = d.CadLayers[slot].Name;
  }
  a.Thickness = thickness.Result();
  a.Style = style.Result();
  a.PenColor = pen.Result();
  a.Filling = filling.Result();
  a.FillColor = fill.Result();
  a.UseZ = useZ.Result();
  a.Nature = nature.Result();
  a.Symbol = symbol.Result();
  a.Size = size.Result();
  a.Name = name.Result();
  a.Code = code.Result();
  a.Comment = comment.Result();
  panel.Shared = std::move(a);
  ++panel.AttributesGeneration;
}

// Clears the rows before anything else, so a multiple or empty selection shows no values of an
// earlier entity. Only an entry for exactly one entity gets rows again.
void Session::FillGeometryRows() {
  for (PropertiesPanelModel::Row& r : panel.Geometry) r = {};
  panel.GeometryEnabled = false;
  const std::string& e = panel.Selector;
  if (!IsSingleEntry(e)) return;
  const Drawing& d = drawing;
  const TCadPlan& plan = d.CadPlan;
  auto coordinate = [&](double v) { return FormatCoordinate(plan, v); };
  // The order of the rows is a contract with PropertiesGeometryEnter, which finds the field to
  // edit by row number.
  std::vector<std::pair<std::string, std::string>> rows;
  if (e == "Point (1)") {
    if (const TCadPoint* p = FirstSelected(d.CadPoints))
      rows = {{"X", coordinate(p->X)}, {"Y", coordinate(p->Y)}, {"Z", coordinate(p->Z)}};
  } else if (e == "Line (1)") {
    if (const TCadLine* l = FirstSelected(d.CadLines))
      rows = {{"Start X", coordinate(l->X1)}, {"Start Y", coordinate(l->Y1)}, {"Start Z", coordinate(l->Z1)},
              {"End X", coordinate(l->X2)},   {"End Y", coordinate(l->Y2)},   {"End Z", coordinate(l->Z2)}};
  } else if (e == "Polygon (1)") {
    if (const TCadPolygon* p = FirstSelected(d.CadPolygons))
      rows = {{"Vertices", std::to_string(p->VertexCount)},
              {"Area", coordinate(PolygonArea(*p))},
              {p->Closed ? "Perimeter" : "Length", coordinate(PolygonPerimeter(plan, *p))}};
  } else if (e == "Circle (1)") {
    if (const TCadCircle* c = FirstSelected(d.CadCircles))
      rows = {{"X center", coordinate(c->X)},
              {"Y center", coordinate(c->Y)},
              {"Z center", coordinate(c->Z)},
              {"Radius", coordinate(c->Radius)},
              {"Area", coordinate(kPi * c->Radius * c->Radius)}};
  } else if (e == "Text (1)") {
    if (const TCadText* t = FirstSelected(d.CadTexts))
      rows = {{"X", coordinate(t->X)},
              {"Y", coordinate(t->Y)},
              {"Z", coordinate(t->Z)},
              {"Height", coordinate(t->Size)},
              {"Angle", FormatAngle(plan, t->Angle)}};
  }
  panel.GeometryEnabled = true;
  // Bounded by the fixed row array as well as by the list; a line uses all six places, and the
  // unused rows of other kinds stay invisible.
  for (std::size_t i = 0; i < rows.size() && i < panel.Geometry.size(); ++i)
    panel.Geometry[i] = {rows[i].first, rows[i].second, true};
}

// Writes a typed value into the one selected entity, with row counted from 1. Polygon rows are
// refused because vertex count, area and length are results and not stored coordinates. Unsuitable
// text brings a message and leaves the entity alone.
void Session::PropertiesGeometryEnter(int row, const std::string& text) {
  const std::string& e = panel.Selector;
  if (!IsSingleEntry(e) || row < 1 || row > 6 || e == "Polygon (1)") return;
  const PropertiesPanelModel::Row& r = panel.Geometry[static_cast<std::size_t>(row - 1)];
  if (!r.Visible) return;
  // Stays null when the row has no editable field or no entity is found, and then the method
  // returns before reading the text.
  double* field = nullptr;
  bool positive = false, angle = false;
  if (e == "Point (1)") {
    if (TCadPoint* p = FirstSelected(drawing.CadPoints)) {
      // Listed in the order of the displayed rows. The array is local, but the pointer taken from
      // it points into the entity and so outlives this block.
      double* f[] = {&p->X, &p->Y, &p->Z};
      if (row <= 3) field = f[row - 1];
    }
  } else if (e == "Line (1)") {
    if (TCadLine* l = FirstSelected(drawing.CadLines)) {
      double* f[] = {&l->X1, &l->Y1, &l->Z1, &l->X2, &l->Y2, &l->Z2};
      field = f[row - 1];
    }
  } else if (e == "Circle (1)") {
    if (TCadCircle* c = FirstSelected(drawing.CadCircles)) {
      double* f[] = {&c->X, &c->Y, &c->Z, &c->Radius};
      if (row <= 4) field = f[row - 1];
      // Row 4 of a circle is its radius, which must be above zero.
      positive = row == 4;
    }
  } else if (e == "Text (1)") {
    if (TCadText* t = FirstSelected(drawing.CadTexts)) {
      double* f[] = {&t->X, &t->Y, &t->Z, &t->Size, &t->Angle};
      if (row <= 5) field = f[row - 1];
      positive = row == 4;
      angle = row == 5;
    }
  }
  if (!field) return;  // the Area row of a circle is shown only
  const std::optional<double> v = ParseReal(TrimBlanks(text));
  // Writing the test as !(v > 0) refuses zero and negative numbers, and would refuse NaN too. An
  // angle may be 0 or 360 but not 360.5.
  if (!v || (positive && !(*v > 0)) || (angle && (*v < 0 || *v > 360))) {
    ui_.ShowMessage("Check the value of " + r.Label, "Properties");
    return;
  }
  // Opened once the value is accepted, so refused input creates no step. The label is copied here
  // while r still holds it: r refers to a panel row that FillGeometryRows rewrites below.
  EditStep step(*this, "edit " + r.Label);
  step.Record(Aspect::Geometry);
  step.Changed(true);
  drawing.DrawingModified = true;
  if (e == "Text (1)" && row <= 3) {
    // A text moves with its box, so hit tests agree with it before the next measurement.
    TCadText* t = FirstSelected(drawing.CadTexts);
    // The text is moved by the difference. With X at 10 and 12.5 typed in row 1, d is 2.5 and the
    // call is MoveBy(2.5, 0, 0).
    const double d = *v - *field;
    t->MoveBy(row == 1 ? d : 0, row == 2 ? d : 0, row == 3 ? d : 0);
  } else {
    *field = *v;
  }
  RedrawDrawing(true);
  // Reads the rows back from the entity, so the panel shows the stored value in the drawing's
  // format. The selection is unchanged, so no full rebuild is needed.
  FillGeometryRows();
  ui_.RefreshPropertiesPanel();
}

// Common end of the Apply methods. It reads the shared attributes again instead of calling
// UpdateProperties, which would put the selector back on its default entry and advance Generation,
// resetting the controls in use.
void Session::AfterApply() {
  // Panel changes are changes of the drawing: closing must not lose them silently.
  drawing.DrawingModified = true;
  RedrawDrawing();
  if (panel.Shown) {
    ReadSharedAttributes();
    ui_.RefreshPropertiesPanel();
  }
}

void Session::ApplyLayer(const std::string& layerName) {
  EditStep step(*this, "layer");
  // Old layer ids are taken before the loop below overwrites them, and the count of recorded
  // entities gives the step its name.
  step.Record(Aspect::Attributes);
  step.Rename("layer of " + EntitiesText(step.Recorded()));
  // Slot 0 means no layer, since slots start at 1; no LayerId is touched then.
  const std::uint32_t slot = layerName.empty() ? 0 : drawing.LayerSlotOfName(layerName);
  if (slot) {
    const std::int32_t id = drawing.CadLayers[slot].Id;
    drawing.ForEachEntityKind([&](auto& store) { ForSelected(store, [&](auto& e) { e.LayerId = id; }); });
  }
  AfterApply();
}

// The kind mask leaves texts out. The requires test inside the lambda lets it compile for an
// entity type without a Thickness.
void Session::ApplyThickness(double thickness) {
  EditStep step(*this, "thickness");
  // One walk takes each entity's old value and sets the new one.
  const std::uint32_t n =
      step.Change(Aspect::Thickness, Among::Selected,
                  EditStep::kPoints | EditStep::kLines | EditStep::kPolygons | EditStep::kCircles, [&](auto& e) {
                    if constexpr (requires { e.Thickness; }) e.Thickness = thickness;
                  });
  step.Rename("thickness of " + EntitiesText(n));
  AfterApply();
}

void Session::ApplyStyle(int style) {
  EditStep step(*this, "style");
  // One walk takes each entity's old value and sets the new one.
  const std::uint32_t n =
      step.Change(Aspect::Style, Among::Selected,
                  EditStep::kPoints | EditStep::kLines | EditStep::kPolygons | EditStep::kCircles, [&](auto& e) {
                    // Stored in eight bits, so the caller must pass 0 to 255; 256 would wrap to 0.
                    if constexpr (requires { e.Style; }) e.Style = static_cast<std::uint8_t>(style);
                  });
  step.Rename("style of " + EntitiesText(n));
  AfterApply();
}

void Session::ApplyPenColor(Color color) {
  EditStep step(*this, "pen colour");
  // One walk takes each entity's old value and sets the new one.
  const std::uint32_t n = step.Change(Aspect::PenColor, Among::Selected, EditStep::kAllKinds, [&](auto& e) {
    if constexpr (requires { e.PenColor; }) e.PenColor = color;
  });
  step.Rename("pen colour of " + EntitiesText(n));
  AfterApply();
}

// Points and lines are left out by the mask, even when they are selected together with filled
// shapes.
void Session::ApplyFilling(int filling) {
  EditStep step(*this, "filling");
  // One walk takes each entity's old value and sets the new one.
  const std::uint32_t n = step.Change(Aspect::Filling, Among::Selected,
                                      EditStep::kPolygons | EditStep::kCircles | EditStep::kTexts, [&](auto& e) {
                                        if constexpr (requires { e.Filling; })
                                          e.Filling = static_cast<std::uint8_t>(filling);
                                      });
  step.Rename("filling of " + EntitiesText(n));
  AfterApply();
}

void Session::ApplyFillColor(Color color) {
  EditStep step(*this, "fill colour");
  // One walk takes each entity's old value and sets the new one.
  const std::uint32_t n = step.Change(Aspect::FillColor, Among::Selected,
                                      EditStep::kPolygons | EditStep::kCircles | EditStep::kTexts, [&](auto& e) {
                                        if constexpr (requires { e.FillColor; }) e.FillColor = color;
                                      });
  step.Rename("fill colour of " + EntitiesText(n));
  AfterApply();
}

void Session::ApplyUseZ(int useZ) {
  EditStep step(*this, "use Z");
  // Here recording and setting are separate walks, so this must come first. Its kinds must also
  // match the four stores set below, or a change would go unrecorded.
  step.Record(Aspect::Attributes, Among::Selected,
              EditStep::kPoints | EditStep::kLines | EditStep::kPolygons | EditStep::kCircles);
  step.Rename("use Z of " + EntitiesText(step.Recorded()));
  auto set = [&](auto& e) { e.UseZ = static_cast<std::uint8_t>(useZ); };
  ForSelected(drawing.CadPoints, set);
  ForSelected(drawing.CadLines, set);
  ForSelected(drawing.CadPolygons, set);
  ForSelected(drawing.CadCircles, set);
  AfterApply();
}

// Selected entities of other kinds are neither recorded nor changed, so with a mixed selection the
// step counts its points alone.
void Session::ApplyPointNature(int nature) {
  EditStep step(*this, "nature");
  step.Record(Aspect::Attributes, Among::Selected, EditStep::kPoints);
  step.Rename("nature of " + EntitiesText(step.Recorded()));
  ForSelected(drawing.CadPoints, [&](TCadPoint& p) { p.Nature = static_cast<std::uint8_t>(nature); });
  AfterApply();
}

void Session::ApplyPointSymbol(int symbol) {
  EditStep step(*this, "symbol");
  step.Record(Aspect::Attributes, Among::Selected, EditStep::kPoints);
  step.Rename("symbol of " + EntitiesText(step.Recorded()));
  ForSelected(drawing.CadPoints, [&](TCadPoint& p) { p.Symbol = symbol; });
  AfterApply();
}

void Session::ApplyPointSize(double size) {
  EditStep step(*this, "point size");
  step.Record(Aspect::Attributes, Among::Selected, EditStep::kPoints);
  step.Rename("point size of " + EntitiesText(step.Recorded()));
  ForSelected(drawing.CadPoints, [&](TCadPoint& p) { p.Size = size; });
  AfterApply();
}

// Gives the same name to every selected point; nothing here makes it unique. The points are
// recorded whole, as they are for code and comment, while nature, symbol and size record only the
// attributes.
void Session::ApplyPointName(const std::string& name) {
  EditStep step(*this, "point name");
  step.Record(Aspect::Whole, Among::Selected, EditStep::kPoints);
  step.Rename("point name of " + EntitiesText(step.Recorded()));
  ForSelected(drawing.CadPoints, [&](TCadPoint& p) { p.Name = name; });
  AfterApply();
}

void Session::ApplyPointCode(const std::string& code) {
  EditStep step(*this, "point code");
  step.Record(Aspect::Whole, Among::Selected, EditStep::kPoints);
  step.Rename("point code of " + EntitiesText(step.Recorded()));
  ForSelected(drawing.CadPoints, [&](TCadPoint& p) { p.Code = code; });
  AfterApply();
}

void Session::ApplyPointComment(const std::string& comment) {
  EditStep step(*this, "point comment");
  step.Record(Aspect::Whole, Among::Selected, EditStep::kPoints);
  step.Rename("point comment of " + EntitiesText(step.Recorded()));
  ForSelected(drawing.CadPoints, [&](TCadPoint& p) { p.Comment = comment; });
  AfterApply();
}

void Session::SetCurrentPenColor(Color color) {
  properties.CurrentPenColor = color;
  if (temp.TempText) temp.TempText->PenColor = color;
}

void Session::SetCurrentFillColor(Color color) {
  properties.CurrentFillColor = color;
  if (temp.TempText) temp.TempText->FillColor = color;
}

void Session::SetCurrentFillStyle(int filling) {
  properties.CurrentFillStyle = static_cast<std::uint8_t>(filling);
  // Takes the value already narrowed to eight bits, so the waiting text and the current properties
  // cannot differ.
  if (temp.TempText) temp.TempText->Filling = properties.CurrentFillStyle;
}

// Copies field by field from a default-constructed object instead of assigning the whole struct,
// because that would also wipe the point properties, which PointPropertiesDefault resets
// separately.
void Session::ToolBarPropertiesDefault() {
  CurrentProperties& p = properties;
  const CurrentProperties defaults;
  p.CurrentThickness = defaults.CurrentThickness;
  p.CurrentStyle = defaults.CurrentStyle;
  p.CurrentFillStyle = defaults.CurrentFillStyle;
  p.CurrentUseZ = defaults.CurrentUseZ;
  p.CurrentPenColor = defaults.CurrentPenColor;
  p.CurrentFillColor = defaults.CurrentFillColor;
  ui_.RefreshCurrentProperties();
}

void Session::PointPropertiesDefault() {
  CurrentProperties& p = properties;
  const CurrentProperties defaults;
  p.CurrentPointNature = defaults.CurrentPointNature;
  p.CurrentPointSymbol = defaults.CurrentPointSymbol;
  p.CurrentPointSize = defaults.CurrentPointSize;
  p.CurrentPointName.clear();
  p.CurrentPointCode.clear();
  p.CurrentPointComment.clear();
  ui_.RefreshCurrentProperties();
}

}  // namespace tavorin
