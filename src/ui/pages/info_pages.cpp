/*
 * Shows two groups of session data: measured positions, which can only be viewed, saved or
 * cleared, and the project record, which can be edited. Each page copies from the session in
 * Refresh. On the project page edits stay in the widgets until Apply or Default collects them with
 * Read and passes them to the session; the coordinate system goes its own way, through Set and
 * None, which act at once. Widget changes are not connected to the session, so Refresh needs no
 * guard against its own signals.
 */
#include "ui/pages/info_pages.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/app/qt_text.h"

namespace tavorin {

// ---------------------------------------------------------------- Position

PositionPage::PositionPage(Session& session, QWidget* parent) : QWidget(parent), session_(session) {
  auto* grid = new QGridLayout(this);
  auto* point = new QGroupBox("Position");
  auto* form = new QFormLayout(point);
  // The fields are read-only, yet their text can still be selected and copied.
  auto edit = [](const char* name, const char* label) {
    auto* e = Named(new QLineEdit, name, label);
    e->setReadOnly(true);
    e->setMinimumWidth(160);
    return e;
  };
  x_ = edit("EditPositionX", "X");
  y_ = edit("EditPositionY", "Y");
  z_ = edit("EditPositionZ", "Z");
  form->addRow("X", x_);
  form->addRow("Y", y_);
  form->addRow("Z", z_);
  grid->addWidget(point, 0, 0, 2, 1);
  list_ = Named(new QPlainTextEdit, "MemoPosition", "Positions");
  list_->setReadOnly(true);
  grid->addWidget(list_, 0, 1, 2, 1);
  auto* buttons = new QVBoxLayout;
  auto* saveAs = Named(new QPushButton("Save As .."), "SBPositionSaveAs", "Save As ..");
  auto* clear = Named(new QPushButton("Clear"), "SBPositionClear", "Clear");
  buttons->addWidget(saveAs);
  buttons->addWidget(clear);
  buttons->addStretch();
  grid->addLayout(buttons, 0, 2, 2, 1);
  grid->setColumnStretch(1, 1);
  connect(saveAs, &QPushButton::clicked, this, [this] { session_.SBPositionSaveAsClick(); });
  connect(clear, &QPushButton::clicked, this, [this] { session_.SBPositionClearClick(); });
}

void PositionPage::Refresh() {
  const PositionTabState& p = session_.position;
  x_->setText(Q(p.X));
  y_->setText(Q(p.Y));
  z_->setText(Q(p.Z));
  // The whole text is rebuilt on each call, one position per line. setPlainText also puts the
  // cursor back at the start, so a selection in the list does not survive a Refresh.
  QStringList lines;
  for (const std::string& l : p.Lines) lines << Q(l);
  list_->setPlainText(lines.join('\n'));
}

// ---------------------------------------------------------------- Project

ProjectPage::ProjectPage(Session& session, QWidget* parent) : QWidget(parent), session_(session) {
  auto* grid = new QGridLayout(this);
  auto* project = new QGroupBox("Project");
  auto* pl = new QFormLayout(project);
  name_ = Named(new QLineEdit, "EditProjectName", "Name");
  date_ = Named(new QLineEdit, "EditProjectDate", "Date");
  date_->setReadOnly(true);
  comment_ = Named(new QLineEdit, "EditProjectComment", "Comment");
  for (QLineEdit* e : {name_, date_, comment_}) e->setMinimumWidth(280);
  pl->addRow("Name", name_);
  pl->addRow("Date", date_);
  pl->addRow("Comment", comment_);
  grid->addWidget(project, 0, 0, 2, 1);
  // Enter goes round Name, Date, Comment and back to Name. Date is read-only but can hold the
  // focus, so it stays part of the ring. qOverload picks the setFocus without arguments, as there
  // is another one that takes a focus reason.
  connect(name_, &QLineEdit::returnPressed, date_, qOverload<>(&QWidget::setFocus));
  connect(date_, &QLineEdit::returnPressed, comment_, qOverload<>(&QWidget::setFocus));
  connect(comment_, &QLineEdit::returnPressed, name_, qOverload<>(&QWidget::setFocus));

  auto* units = new QGroupBox("Units");
  auto* ul = new QFormLayout(units);
  auto combo = [](const char* name, const char* label, QStringList items) {
    auto* c = Named(new QComboBox, name, QString(label) + " unit");
    c->addItems(items);
    return c;
  };
  // These are the units offered at first; Refresh may add others that a drawing brings along. The
  // texts themselves are what Read passes on, so changing one changes the value sent to the
  // session.
  coordinateUnit_ = combo("CBProjectCoordinateUnit", "Coordinate", {"meter"});
  distanceUnit_ = combo("CBProjectDistanceUnit", "Distance", {"meter"});
  angleUnit_ = combo("CBProjectAngleUnit", "Angle", {"degre", "grade", "radian"});
  areaUnit_ = combo("CBProjectAreaUnit", "Area", {"meter2"});
  volumeUnit_ = combo("CBProjectVolumeUnit", "Volume", {"meter3"});
  ul->addRow("Coordinate", coordinateUnit_);
  ul->addRow("Distance", distanceUnit_);
  ul->addRow("Angle", angleUnit_);
  ul->addRow("Area", areaUnit_);
  ul->addRow("Volume", volumeUnit_);
  grid->addWidget(units, 0, 1, 2, 1);

  auto* other = new QGroupBox("Precision");
  auto* ol = new QFormLayout(other);
  altitude_ = Named(new QDoubleSpinBox, "FSEProjectAltitude", "Altitude");
  altitude_->setRange(-10000, 10000);
  // The spin box rounds to its decimals: an altitude of 12.34567 is held as 12.346, and that is
  // the value Read returns.
  altitude_->setDecimals(3);
  coordinatePrecision_ = Named(new QSpinBox, "SEProjectCoordinatePrecision", "Coordinates precision");
  coordinatePrecision_->setRange(0, 16);
  anglePrecision_ = Named(new QSpinBox, "SEProjectAnglePrecision", "Angles precision");
  anglePrecision_->setRange(0, 16);
  ol->addRow("Altitude", altitude_);
  ol->addRow("Coordinates", coordinatePrecision_);
  ol->addRow("Angles", anglePrecision_);
  grid->addWidget(other, 0, 2, 2, 1);

  auto* buttons = new QVBoxLayout;
  auto* apply = Named(new QPushButton("Apply"), "SBProjectApply", "Apply");
  auto* defaults = Named(new QPushButton("Default"), "SBProjectDefault", "Default");
  buttons->addWidget(apply);
  buttons->addWidget(defaults);
  buttons->addStretch();
  grid->addLayout(buttons, 0, 3, 2, 1);

  // The coordinate system: searched in PROJ's register by code or name, or
  // typed as a PROJ string or WKT; Set takes the entry found, else the text.
  auto* crs = new QGroupBox("Coordinate system");
  auto* cl = new QGridLayout(crs);
  system_ = Named(new QLabel, "LabelProjectCoordinateSystem", "Coordinate system of the drawing");
  system_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  systemQuery_ = Named(new QLineEdit, "EditProjectCoordinateSystem", "Search or define a coordinate system");
  systemQuery_->setPlaceholderText("EPSG code, name or PROJ string");
  systemQuery_->setMinimumWidth(260);
  auto* search = Named(new QPushButton("Search"), "SBProjectCoordinateSearch", "Search");
  systemsFound_ = Named(new QComboBox, "CBProjectCoordinateSystems", "Coordinate systems found");
  systemsFound_->setMinimumWidth(320);
  auto* set = Named(new QPushButton("Set"), "SBProjectCoordinateSet", "Set");
  auto* none = Named(new QPushButton("None"), "SBProjectCoordinateNone", "None");
  cl->addWidget(system_, 0, 0, 1, 3);
  cl->addWidget(systemQuery_, 1, 0, 1, 2);
  cl->addWidget(search, 1, 2);
  cl->addWidget(systemsFound_, 2, 0, 1, 3);
  cl->addWidget(set, 3, 1);
  cl->addWidget(none, 3, 2);
  grid->addWidget(crs, 0, 4, 2, 1);
  grid->setColumnStretch(5, 1);
  auto runSearch = [this] {
    // Old results go first, so the list holds just the latest search. Each entry shows the code
    // and the name but carries the code alone as its data, which Set reads back.
    systemsFound_->clear();
    for (const CoordinateSystemEntry& e : session_.SearchCoordinateSystems(S(systemQuery_->text())))
      systemsFound_->addItem(Q(e.Code + "  " + e.Name), Q(e.Code));
    // This entry carries no data, so Set treats it like an empty list and uses the typed text.
    if (systemsFound_->count() == 0) systemsFound_->addItem("nothing found");
  };
  connect(search, &QPushButton::clicked, this, runSearch);
  connect(systemQuery_, &QLineEdit::returnPressed, this, runSearch);
  connect(set, &QPushButton::clicked, this, [this] {
    // currentData is invalid and gives an empty string when nothing was searched or found; the
    // typed definition is then used. While a found entry is selected its code wins, even if the
    // text field was edited after the search.
    const QString code = systemsFound_->currentData().toString();
    // Refresh follows only a successful choice; after a failed one the page, including the typed
    // text, stays as it is.
    if (session_.ChooseCoordinateSystem(S(code.isEmpty() ? systemQuery_->text() : code))) Refresh();
  });
  connect(none, &QPushButton::clicked, this, [this] {
    session_.ClearCoordinateSystem();
    Refresh();
  });
  // The drawing is changed by ProjectApply alone; until this click, edited names, units and
  // precisions exist only in the widgets.
  connect(apply, &QPushButton::clicked, this, [this] { session_.ProjectApply(Read()); });
  connect(defaults, &QPushButton::clicked, this, [this] {
    // Default does not wait for Apply: it marks the drawing modified, sets the widgets and applies
    // them in one go. Name and comment are not reset, so whatever stands in those fields is
    // applied too, and the coordinate system is left alone.
    session_.drawing.DrawingModified = true;
    coordinateUnit_->setCurrentText("meter");
    distanceUnit_->setCurrentText("meter");
    // The default angle unit is the second entry of its list, so selecting the first entry would
    // not do. setCurrentText selects by text and changes nothing if the text is missing, so these
    // words must match the lists in the constructor.
    angleUnit_->setCurrentText("grade");
    areaUnit_->setCurrentText("meter2");
    volumeUnit_->setCurrentText("meter3");
    coordinatePrecision_->setValue(3);
    anglePrecision_->setValue(4);
    altitude_->setValue(0);
    session_.ProjectApply(Read());
  });
}

void ProjectPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  name_->setFocus();
}

// Collects the widgets' values into a form without touching the session. The date is left out
// because its field cannot be edited, and the coordinate system because it has its own buttons.
Session::ProjectForm ProjectPage::Read() const {
  Session::ProjectForm f;
  f.Name = S(name_->text());
  f.Comment = S(comment_->text());
  f.Altitude = altitude_->value();
  f.CoordinateUnit = S(coordinateUnit_->currentText());
  f.DistanceUnit = S(distanceUnit_->currentText());
  f.AngleUnit = S(angleUnit_->currentText());
  f.AreaUnit = S(areaUnit_->currentText());
  f.VolumeUnit = S(volumeUnit_->currentText());
  f.CoordinatePrecision = coordinatePrecision_->value();
  f.AnglePrecision = anglePrecision_->value();
  return f;
}

// Reloads every field of the project record from the drawing, so edits that were not yet applied
// are replaced. This also happens after Set and None, which call it to show the new system.
void ProjectPage::Refresh() {
  const TCadPlan& plan = session_.drawing.CadPlan;
  name_->setText(Q(plan.ProjectName));
  date_->setText(Q(plan.ProjectDate));
  comment_->setText(Q(plan.ProjectComment));
  altitude_->setValue(plan.Altitude);
  // Without the added entry, setCurrentText would find no match and leave the previous drawing's
  // unit selected, and Apply would then write that one. The search is case-sensitive: "Meter" is
  // not "meter" and gets an entry of its own. Added entries stay in the list while the page lives.
  auto setUnit = [](QComboBox* c, const std::string& unit) {
    // A unit read from a file that the list does not offer is still shown.
    if (c->findText(Q(unit)) < 0) c->addItem(Q(unit));
    c->setCurrentText(Q(unit));
  };
  setUnit(coordinateUnit_, plan.CoordinateUnit);
  setUnit(distanceUnit_, plan.DistanceUnit);
  setUnit(angleUnit_, plan.AngleUnit);
  setUnit(areaUnit_, plan.AreaUnit);
  setUnit(volumeUnit_, plan.VolumeUnit);
  coordinatePrecision_->setValue(plan.CoordinatePrecision);
  anglePrecision_->setValue(plan.AnglePrecision);
  const auto& system = session_.DrawingCoordinateSystem();
  // The system may be absent, so it is tested before Label is called.
  system_->setText(system ? Q(system->Label()) : QString("none"));
}

}  // namespace tavorin
