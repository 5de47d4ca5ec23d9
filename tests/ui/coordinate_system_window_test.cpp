// The coordinate system in the window: searched and set on the Project tab,
// the Export page's GeoJSON and note following it, and the mouse's latitude
// and longitude in the status bar when the Options tab asks for them.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "support/window_fixture.h"
#include "ui/app/canvas_widget.h"

namespace tavorin {
namespace {

class CoordinateSystemWindow : public test::WindowTest {
 protected:
  QStringList Items(const char* name) {
    QStringList items;
    auto* box = Find<QComboBox>(name);
    for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
    return items;
  }
  // Fills the field in one step, without key events, and starts the search with the button. The
  // results replace the entries of the combo box.
  void Search(const QString& text) {
    auto* query = Find<QLineEdit>("EditProjectCoordinateSystem");
    query->setText(text);
    Find<QPushButton>("SBProjectCoordinateSearch")->click();
  }
};

// These are the names a screen reader speaks. They are set apart from the visible text, which
// changes for labels such as the one for the current system. The name streamed in the loops tells
// which control failed.
TEST_F(CoordinateSystemWindow, ControlsAreNamed) {
  for (const char* name : {"LabelProjectCoordinateSystem", "LabelExportCoordinates", "LabelImportCoordinates"})
    EXPECT_FALSE(Find<QLabel>(name)->accessibleName().isEmpty()) << name;
  for (const char* name : {"SBProjectCoordinateSearch", "SBProjectCoordinateSet", "SBProjectCoordinateNone"})
    EXPECT_FALSE(Find<QPushButton>(name)->accessibleName().isEmpty()) << name;
  EXPECT_EQ(Find<QLineEdit>("EditProjectCoordinateSystem")->accessibleName(), "Search or define a coordinate system");
  EXPECT_EQ(Find<QComboBox>("CBProjectCoordinateSystems")->accessibleName(), "Coordinate systems found");
  EXPECT_EQ(Find<QCheckBox>("CBOptionShowLatitudeLongitude")->accessibleName(), "Latitude and longitude");
  EXPECT_EQ(Find<QSpinBox>("SEExportCircleSegments")->accessibleName(), "Circle segments");
  EXPECT_EQ(Find<QLabel>("LabelLatLon")->accessibleName(), "Latitude and longitude");
}

// Follows one project from no system to a searched one, then to a typed one and back to none.
// After each step the Export page is checked too, because its targets depend on the system.
TEST_F(CoordinateSystemWindow, SearchSetAndNoneOnTheProjectTab) {
  EXPECT_EQ(Find<QLabel>("LabelProjectCoordinateSystem")->text(), "none");
  Search("UTM zone 33N");
  const QStringList found = Items("CBProjectCoordinateSystems");
  EXPECT_TRUE(found.contains("EPSG:32633  WGS 84 / UTM zone 33N")) << found.join("; ").toStdString();
  // On a box that can't be edited setCurrentText changes nothing when no entry matches, so the
  // entry is looked for first.
  Find<QComboBox>("CBProjectCoordinateSystems")->setCurrentText("EPSG:32633  WGS 84 / UTM zone 33N");
  Find<QPushButton>("SBProjectCoordinateSet")->click();
  EXPECT_EQ(Find<QLabel>("LabelProjectCoordinateSystem")->text(), "EPSG:32633  WGS 84 / UTM zone 33N");
  EXPECT_EQ(LastMemoLine(), "project : coordinate system EPSG:32633  WGS 84 / UTM zone 33N");
  // GeoJSON is now a target, and the KML note says what happens.
  EXPECT_TRUE(Items("CBExportTo").contains("GEOJSON"));
  Find<QComboBox>("CBExportTo")->setCurrentText("GOOGLE");
  EXPECT_EQ(Find<QLabel>("LabelExportCoordinates")->text(),
            "Coordinates are transformed from EPSG:32633  WGS 84 / UTM zone 33N to WGS 84 longitude and latitude");
  Find<QComboBox>("CBExportTo")->setCurrentText("GEOJSON");
  // isHidden asks for the widget's own flag, so the check holds even while the Export tab isn't in
  // front; isVisible would be false there.
  EXPECT_FALSE(Find<QSpinBox>("SEExportCircleSegments")->isHidden());
  Find<QSpinBox>("SEExportCircleSegments")->setValue(12);
  EXPECT_EQ(S().exportPage.Options().CircleSegments, 12);

  // Nothing found sets nothing; a typed PROJ string is taken as it stands.
  Search("no such system");
  // A search without a result leaves one placeholder entry, which must not be set as a system. The
  // definition typed next is therefore used without a search.
  EXPECT_EQ(Items("CBProjectCoordinateSystems"), QStringList{"nothing found"});
  Find<QLineEdit>("EditProjectCoordinateSystem")->setText("+proj=utm +zone=56 +south +datum=WGS84");
  Find<QPushButton>("SBProjectCoordinateSet")->click();
  // The typed definition is matched to a known code: UTM zone 56 south on WGS 84 is EPSG:32756.
  EXPECT_EQ(S().DrawingCoordinateSystem()->Code, "EPSG:32756");

  // GEOJSON is the chosen target at this point. Without a system it leaves the list, so the
  // selection has to fall back to CSV.
  Find<QPushButton>("SBProjectCoordinateNone")->click();
  EXPECT_EQ(Find<QLabel>("LabelProjectCoordinateSystem")->text(), "none");
  EXPECT_FALSE(Items("CBExportTo").contains("GEOJSON"));
  EXPECT_EQ(Find<QComboBox>("CBExportTo")->currentText(), "CSV");
}

TEST_F(CoordinateSystemWindow, TheStatusBarShowsTheMouseInLatitudeAndLongitude) {
  ASSERT_TRUE(S().ChooseCoordinateSystem("EPSG:32633"));
  auto* label = Find<QLabel>("LabelLatLon");
  CanvasWidget* canvas = window->Canvas();
  // Sends the same pixel each time, straight to the canvas, so an event arrives although the
  // position hasn't changed. It follows each switch of the option because the label is expected to
  // be right after the next move, whether or not the check box updates it by itself.
  const auto move = [&] {
    const QPoint p(200, 150);
    QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(canvas->mapToGlobal(p)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(canvas, &e);
  };
  move();
  // A known coordinate system isn't enough; the label stays hidden until the option is on as well.
  EXPECT_TRUE(label->isHidden());
  Find<QCheckBox>("CBOptionShowLatitudeLongitude")->setChecked(true);
  move();
  EXPECT_FALSE(label->isHidden());
  EXPECT_EQ(label->text().toStdString(), S().LabelLatLonText());
  EXPECT_TRUE(label->text().startsWith("Lat : ")) << label->text().toStdString();
  Find<QCheckBox>("CBOptionShowLatitudeLongitude")->setChecked(false);
  move();
  EXPECT_TRUE(label->isHidden());
}

}  // namespace
}  // namespace tavorin
