// The properties panel: selector entries, geometry rows and their edits, and
// the apply operations; the current drawing properties and their defaults.

#include "session/session_fixture.h"

namespace tavorin {
namespace {

using test::SessionTest;
using Lines = std::vector<std::string>;

// Exercises the properties panel of a session: which entries its selector offers, what rows and
// shared values it shows for them, and how edits travel back to the entities. The panel is made
// visible before each test because it is not rebuilt while hidden. A test changes entities or
// their selection directly, asks for an update, optionally picks a selector entry, and then reads
// the panel or applies a value. The last tests cover the current properties that new entities are
// born with.
class Properties : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    session.ShowPropertiesPanel(true);
  }
  // Skips hidden rows, so an empty result means that no geometry is shown, even if old rows are
  // still held.
  Lines RowLabels() const {
    Lines l;
    for (const auto& r : session.panel.Geometry)
      if (r.Visible) l.push_back(r.Label);
    return l;
  }
};

TEST_F(Properties, SelectorEntriesAndGroups) {
  session.UpdateProperties();
  EXPECT_EQ(session.panel.Entries, Lines{"No selection"});
  EXPECT_FALSE(session.panel.GeneralEnabled);
  EXPECT_FALSE(session.panel.PointEnabled);
  EXPECT_FALSE(session.panel.GeometryEnabled);

  AddPoint(1, 2);
  AddLine(0, 0, 1, 1);
  AddLine(0, 0, 2, 2);
  session.UpdateProperties();
  // With more than one entity selected an All entry comes first, and it is the one chosen at the
  // start.
  EXPECT_EQ(session.panel.Entries, (Lines{"All (3)", "Point (1)", "Line (2)"}));
  EXPECT_EQ(session.panel.Selector, "All (3)");
  EXPECT_TRUE(session.panel.GeneralEnabled);
  EXPECT_FALSE(session.panel.PointEnabled);
  EXPECT_TRUE(RowLabels().empty());
  // A single point has coordinates to show, so both the point group and the geometry rows open up.
  session.PropertiesSelectorChanged("Point (1)");
  EXPECT_TRUE(session.panel.PointEnabled);
  EXPECT_EQ(RowLabels(), (Lines{"X", "Y", "Z"}));
  EXPECT_EQ(session.panel.Geometry[1].Value, "2.000");
  session.PropertiesSelectorChanged("Line (2)");
  EXPECT_FALSE(session.panel.PointEnabled);
  // Two lines have no single set of coordinates, so the geometry stays closed for them.
  EXPECT_FALSE(session.panel.GeometryEnabled);
}

TEST_F(Properties, GeometryRowsOfASingleEntity) {
  AddLine(1, 2, 3, 4);
  session.UpdateProperties();
  EXPECT_EQ(session.panel.Entries, Lines{"Line (1)"});
  EXPECT_EQ(RowLabels(), (Lines{"Start X", "Start Y", "Start Z", "End X", "End Y", "End Z"}));
  // Rows are stored from 0, so index 4 is End Y.
  EXPECT_EQ(session.panel.Geometry[4].Value, "4.000");

  session.MIDeselectAllClick();
  AddCircle(0, 0, 2);
  session.UpdateProperties();
  EXPECT_EQ(RowLabels(), (Lines{"X center", "Y center", "Z center", "Radius", "Area"}));
  // Pi * 2 * 2 = 12.566.
  EXPECT_EQ(session.panel.Geometry[4].Value, "12.566");

  session.MIDeselectAllClick();
  AddPolygon({{0, 0}, {4, 0}, {4, 3}}, true);
  AddPolygon({{0, 0}, {4, 0}}, false);
  session.UpdateProperties();
  // Both belong to one kind and still get an All entry: it depends on the number of entities, not
  // of kinds.
  EXPECT_EQ(session.panel.Entries, (Lines{"All (2)", "Polygon (2)"}));
  session.PropertiesSelectorChanged("Polygon (2)");
  EXPECT_TRUE(RowLabels().empty());
}

// A shared value is an optional: it holds a value when the selected entities that have the
// attribute agree, and is empty otherwise.
TEST_F(Properties, SharedAttributesOfTheSelectorKindBlankWhereTheyDiffer) {
  TCadPoint& a = AddPoint(0, 0);
  TCadPoint& b = AddPoint(1, 1);
  TCadLine& l = AddLine(0, 0, 1, 1);
  a.Name = "101";
  b.Name = "102";
  a.Code = b.Code = "FENCE";
  a.Size = b.Size = 2.5;
  a.PenColor = b.PenColor = 0x0000FF;
  l.PenColor = 0x00FF00;
  l.Style = a.Style = b.Style = StyleDash;
  session.UpdateProperties();
  ASSERT_EQ(session.panel.Selector, "All (3)");
  const auto& all = session.panel.Shared;
  EXPECT_EQ(all.Layer, D().CadLayers[1].Name);
  // The dash style is the one attribute set alike on both points and the line.
  EXPECT_EQ(all.Style, StyleDash);
  EXPECT_FALSE(all.PenColor);  // red points, a green line
  EXPECT_FALSE(all.Filling);   // no selected kind has a filling
  EXPECT_FALSE(all.Name);      // 101 and 102
  session.PropertiesSelectorChanged("Point (2)");
  const auto& points = session.panel.Shared;
  // With the green line out of the choice, the two red points agree.
  EXPECT_EQ(points.PenColor, 0x0000FF);
  EXPECT_FALSE(points.Name);
  EXPECT_EQ(points.Code, "FENCE");
  EXPECT_EQ(points.Size, 2.5);
  // An applied value is read back at once.
  const int before = session.panel.AttributesGeneration;
  // Both points get the new name, so the field that was blank for 101 and 102 now has one value to
  // show.
  session.ApplyPointName("200");
  EXPECT_EQ(session.panel.Shared.Name, "200");
  EXPECT_GT(session.panel.AttributesGeneration, before);
}

TEST_F(Properties, PolylineLengthAndPolygonPerimeter) {
  AddPolygon({{0, 0}, {4, 0}, {4, 3}}, true);
  session.UpdateProperties();
  EXPECT_EQ(RowLabels(), (Lines{"Vertices", "Area", "Perimeter"}));
  // Closed, the ring includes the side from (4,3) back to (0,0): 4 + 3 + 5 = 12.
  EXPECT_EQ(session.panel.Geometry[2].Value, "12.000");
  session.MIDeselectAllClick();
  AddPolygon({{0, 0}, {4, 0}, {4, 3}}, false);
  session.UpdateProperties();
  EXPECT_EQ(RowLabels(), (Lines{"Vertices", "Area", "Length"}));
  // Open, that side is not counted: 4 + 3 = 7.
  EXPECT_EQ(session.panel.Geometry[2].Value, "7.000");
}

// One refused edit: the selector entry to choose, the row, the typed text and the message
// expected. Rows are counted from 1 here, so 4 is a circle's Radius, although the panel's own
// array has it at index 3.
struct RefusalRow {
  const char* entry;
  int row;
  const char* typed;
  const char* message;
};

TEST_F(Properties, GeometryEditsAndTheirRefusals) {
  TCadPoint& p = AddPoint(1, 1, false);
  TCadCircle& c = AddCircle(0, 0, 2, false);
  TCadText& t = AddText(0, 0, false);
  const RefusalRow rows[] = {
      {"Circle (1)", 4, "0", "Check the value of Radius"},
      {"Text (1)", 5, "400", "Check the value of Angle"},
      {"Text (1)", 4, "-1", "Check the value of Height"},
      {"Point (1)", 1, "abc", "Check the value of X"},
  };
  for (const RefusalRow& r : rows) {
    session.MIDeselectAllClick();
    // One of each kind is selected again for each case, so that every selector entry used in the
    // table exists.
    p.Selected = c.Selected = t.Selected = 1;
    session.UpdateProperties();
    session.PropertiesSelectorChanged(r.entry);
    // Cleared just before the edit, so that a refused value that still marks the drawing as
    // changed is caught.
    D().DrawingModified = false;
    session.PropertiesGeometryEnter(r.row, r.typed);
    EXPECT_EQ(ui.Messages.back(), std::string("Properties|") + r.message) << r.entry;
    EXPECT_FALSE(D().DrawingModified);
  }
  EXPECT_EQ(c.Radius, 2);
  EXPECT_EQ(p.X, 1);
  session.PropertiesSelectorChanged("Circle (1)");
  session.PropertiesGeometryEnter(4, "3");
  EXPECT_EQ(c.Radius, 3);
  EXPECT_TRUE(D().DrawingModified);
  // Index 4 is the Area row, worked out again from the new radius: pi * 3 * 3 = 28.274.
  EXPECT_EQ(session.panel.Geometry[4].Value, "28.274");
  session.PropertiesSelectorChanged("Text (1)");
  // 360 is still accepted, whereas 400 was refused above.
  session.PropertiesGeometryEnter(5, "360");
  EXPECT_EQ(t.Angle, 360);
}

TEST_F(Properties, ApplyOperationsReachTheKindsThatHaveTheAttribute) {
  TCadText& t = AddText(0, 0);
  TCadCircle& c = AddCircle(0, 0, 1);
  TCadPoint& unselected = AddPoint(0, 0, false);
  D().DrawingModified = false;
  session.ApplyPenColor(0x00FFFF);
  EXPECT_EQ(t.PenColor, 0x00FFFF);
  EXPECT_EQ(c.PenColor, 0x00FFFF);
  EXPECT_NE(unselected.PenColor, 0x00FFFF);
  EXPECT_TRUE(D().DrawingModified);
  const double before = t.Size;
  session.ApplyThickness(0.01);
  EXPECT_EQ(c.Thickness, 0.01);
  // Thickness reaches the circle, and the text, selected as well, keeps its size.
  EXPECT_EQ(t.Size, before);
  session.ApplyFilling(FillCross);
  EXPECT_EQ(t.Filling, FillCross);
  D().AddLayer("roads", "");
  session.ApplyLayer("roads");
  EXPECT_EQ(c.LayerId, D().CadLayers[2].Id);
  EXPECT_EQ(t.LayerId, D().CadLayers[2].Id);
  // An unknown name is ignored and the entities stay on the layer they had.
  session.ApplyLayer("no such layer");
  EXPECT_EQ(c.LayerId, D().CadLayers[2].Id);
  // The same point that was passed over by the pen colour is reached once it is selected.
  unselected.Selected = 1;
  session.ApplyPointName("BM1");
  EXPECT_EQ(unselected.Name, "BM1");
}

TEST_F(Properties, CurrentPropertiesGoToNewEntitiesAndDefaultsRestoreThem) {
  // The current values are set before the polygon is drawn, since it takes them over when it is
  // made.
  session.properties.CurrentThickness = 0.02;
  session.SetCurrentPenColor(0x0000FF);
  session.SetCurrentFillStyle(FillSolid);
  Type({"py", "0,0", "1,0", "1,1"});
  session.PopupFinishEntityClick();
  ASSERT_EQ(D().PolygonCount(), 1u);
  EXPECT_EQ(D().CadPolygons[1].Thickness, 0.02);
  EXPECT_EQ(D().CadPolygons[1].PenColor, 0x0000FF);
  EXPECT_EQ(D().CadPolygons[1].Filling, FillSolid);
  session.properties.CurrentPointName = "A";
  // Resets the general properties but leaves the point name alone; that has a reset of its own
  // below.
  session.ToolBarPropertiesDefault();
  EXPECT_EQ(session.properties.CurrentThickness, kDefaultThickness);
  EXPECT_EQ(session.properties.CurrentPenColor, kWhite);
  EXPECT_EQ(session.properties.CurrentPointName, "A");
  session.PointPropertiesDefault();
  EXPECT_EQ(session.properties.CurrentPointName, "");
}

TEST_F(Properties, EntitiesBornOnASelectedLayerRefreshThePanel) {
  // A new entity takes over the selected mark of its layer, so drawing the point changes the
  // selection and the panel must follow without a call from the test.
  D().CadLayers[D().CurrentLayer].Selected = 1;
  Type({"p", "1,1"});
  EXPECT_EQ(D().CadPoints[1].Selected, 1);
  EXPECT_EQ(session.panel.Entries, Lines{"Point (1)"});
}

TEST_F(Properties, NothingIsRebuiltWhileThePanelIsHidden) {
  session.ShowPropertiesPanel(false);
  AddPoint(1, 1);
  // Counted after the point is added, so just the explicit update below is measured.
  const int refreshes = ui.PanelRefreshes;
  session.UpdateProperties();
  EXPECT_EQ(ui.PanelRefreshes, refreshes);
}

}  // namespace
}  // namespace tavorin
