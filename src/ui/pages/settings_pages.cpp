/*
 * Builds two settings tabs and keeps their controls in step with the session in both directions.
 * Most changes by hand run a signal handler that writes the matching setting, while the
 * background, colours and language are gathered into a form and sent together by Apply. Refresh
 * goes the other way: it copies the session's values into the controls with refreshing_ set, so
 * that the signals this raises are not taken for input. Neither constructor calls Refresh, so the
 * controls hold their widgets' starting values until a caller does.
 */
#include "ui/pages/settings_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "engine/session/session.h"
#include "ui/app/qt_text.h"
#include "ui/panels/color_button.h"

namespace tavorin {

namespace {

// One caption serves as the visible text and as the last argument of Named, so the two cannot
// drift apart.
QCheckBox* Box(const char* text, const char* name) { return Named(new QCheckBox(text), name, text); }

}  // namespace

// ---------------------------------------------------------------- Options

OptionsPage::OptionsPage(Session& session, QWidget* parent) : QWidget(parent), session_(session) {
  auto* grid = new QGridLayout(this);

  auto* colors = new QGroupBox("Colors");
  auto* cl = new QFormLayout(colors);
  background_ = Named(new QComboBox, "CBOptionColorBackground", "Background");
  // The position of an item is its value: Apply sends the index and Refresh finds it by comparing
  // with Session::kBackgrounds. Both lists must keep the same order and length.
  background_->addItems({"Black", "White", "Gray", "Silver"});
  cl->addRow("Background", background_);
  selection_ = Named(new ColorButton, "OptionColorSelection", "Selection color");
  cl->addRow("Selection", selection_);
  reference_ = Named(new ColorButton, "OptionColorReference", "Reference color");
  cl->addRow("Reference", reference_);
  // The colour box spans both rows. The smaller boxes stand in pairs beside it: Languages above
  // Information, General above Delete, Save above the buttons.
  grid->addWidget(colors, 0, 0, 2, 1);

  auto* languages = new QGroupBox("Languages");
  auto* ll = new QVBoxLayout(languages);
  language_ = Named(new QComboBox, "CBOptionLanguage", "Language");
  language_->addItem("English");
  ll->addWidget(language_);
  grid->addWidget(languages, 0, 1);

  auto* information = new QGroupBox("Information");
  auto* il = new QVBoxLayout(information);
  distance_ = Box("Distance", "CBOptionShowDistance");
  azimuth_ = Box("Azimuth", "CBOptionShowAzimuth");
  // The mouse position in WGS 84 beside X and Y, for a drawing with a coordinate system.
  latitudeLongitude_ = Box("Latitude and longitude", "CBOptionShowLatitudeLongitude");
  il->addWidget(distance_);
  il->addWidget(azimuth_);
  il->addWidget(latitudeLongitude_);
  grid->addWidget(information, 1, 1);

  auto* general = new QGroupBox("General");
  auto* gl = new QVBoxLayout(general);
  moveAfterPaste_ = Box("Move after paste", "CBOptionMoveAfterPaste");
  notification_ = Box("Show notification", "CBOptionShowNotification");
  gl->addWidget(moveAfterPaste_);
  gl->addWidget(notification_);
  grid->addWidget(general, 0, 2);

  auto* del = new QGroupBox("Delete");
  auto* dl = new QVBoxLayout(del);
  confirmDelete_ = Box("Confirm delete", "CBoptionConfirmDelete");
  dl->addWidget(confirmDelete_);
  grid->addWidget(del, 1, 2);

  auto* save = new QGroupBox("Save");
  auto* sl = new QHBoxLayout(save);
  automaticSave_ = Box("Automatic Save", "CBOptionAutomaticSave");
  minutes_ = Named(new QSpinBox, "SEOptionTimeAutomaticSave", "Time in minutes");
  // Setting the range moves the value from 0 to 5. It comes before valueChanged is connected,
  // since otherwise building the page would write 5 minutes into the settings. The arrows move by
  // 5, but a typed 7 is accepted too.
  minutes_->setRange(5, 60);
  minutes_->setSingleStep(5);
  sl->addWidget(automaticSave_);
  auto* time = new QLabel("Time");
  time->setBuddy(minutes_);
  sl->addWidget(time);
  sl->addWidget(minutes_);
  sl->addWidget(new QLabel("minute"));
  grid->addWidget(save, 0, 3);

  auto* buttons = new QHBoxLayout;
  auto* apply = Named(new QPushButton("Apply"), "SBOptionApply", "Apply");
  auto* defaults = Named(new QPushButton("Default"), "SBOptionDefault", "Default");
  buttons->addWidget(apply);
  buttons->addWidget(defaults);
  grid->addLayout(buttons, 1, 3);
  // Column 4 is empty and takes the spare width, so the boxes stay together on the left.
  grid->setColumnStretch(4, 1);

  connect(apply, &QPushButton::clicked, this, [this] { Apply(); });
  // Default works through the controls. The check boxes reach the settings through their own
  // toggled handlers, and the closing Apply sends what waits for the button. Language and
  // "Latitude and longitude" are not touched.
  connect(defaults, &QPushButton::clicked, this, [this] {
    background_->setCurrentIndex(0);
    // Colours are 0x00BBGGRR, so 0xFF0000 is pure blue, not red; 0x00FF00 is green in either
    // order.
    selection_->SetValue(0xFF0000);
    reference_->SetValue(0x00FF00);
    for (QCheckBox* c : {distance_, azimuth_, moveAfterPaste_, notification_, confirmDelete_}) c->setChecked(true);
    automaticSave_->setChecked(false);
    minutes_->setValue(5);
    Apply();
  });
  // The five check boxes act at once: their users read them at the moment of use.
  auto bindCheck = [this](QCheckBox* box, bool Settings::*member) {
    // The member pointer is captured by value because the handler outlives this constructor. One
    // lambda can then serve any bool field of Settings.
    connect(box, &QCheckBox::toggled, this, [this, member](bool on) {
      if (!refreshing_) session_.settings.*member = on;
    });
  };
  bindCheck(distance_, &Settings::ShowDistance);
  bindCheck(azimuth_, &Settings::ShowAzimuth);
  bindCheck(moveAfterPaste_, &Settings::MoveAfterPaste);
  bindCheck(notification_, &Settings::ShowNotification);
  bindCheck(confirmDelete_, &Settings::ConfirmDelete);
  // This flag belongs to the session itself and not to Settings, so bindCheck cannot take it and
  // it has a handler of its own.
  connect(latitudeLongitude_, &QCheckBox::toggled, this, [this](bool on) {
    if (!refreshing_) session_.ShowLatitudeLongitude = on;
  });
  // The automatic-save check box and minutes are saved as they stand; the timer follows Apply.
  connect(automaticSave_, &QCheckBox::toggled, this, [this](bool on) {
    if (!refreshing_) session_.settings.AutomaticSave = on;
  });
  connect(minutes_, &QSpinBox::valueChanged, this, [this](int m) {
    if (!refreshing_) session_.settings.AutomaticSaveMinutes = m;
  });
}

// Takes a snapshot of the controls and gives it to the session in one call. The two colour buttons
// and the background and language lists have no change handler here, so this is where their values
// leave the page.
void OptionsPage::Apply() {
  Session::OptionsForm f;
  f.BackgroundIndex = background_->currentIndex();
  f.SelectionColor = selection_->Value();
  f.ReferenceColor = reference_->Value();
  f.Language = S(language_->currentText());
  f.AutomaticSave = automaticSave_->isChecked();
  f.AutomaticSaveMinutes = minutes_->value();
  session_.SBOptionApplyClick(f);
}

void OptionsPage::Refresh() {
  // Qt runs these handlers inside the setter calls, before the next statement. Clearing the flag
  // at the end therefore covers every signal raised in between.
  refreshing_ = true;
  const Settings& s = session_.settings;
  // Turns the stored colour back into a list position. A background that matches none of the four
  // leaves the list as it was.
  for (int i = 0; i < 4; ++i)
    if (Session::kBackgrounds[static_cast<std::size_t>(i)] == s.BackgroundColor) background_->setCurrentIndex(i);
  selection_->SetValue(s.SelectionColor);
  reference_->SetValue(s.ReferenceColor);
  // A language that is not in the list leaves the current choice standing.
  if (language_->findText(Q(s.Language)) >= 0) language_->setCurrentText(Q(s.Language));
  distance_->setChecked(s.ShowDistance);
  azimuth_->setChecked(s.ShowAzimuth);
  latitudeLongitude_->setChecked(session_.ShowLatitudeLongitude);
  moveAfterPaste_->setChecked(s.MoveAfterPaste);
  notification_->setChecked(s.ShowNotification);
  confirmDelete_->setChecked(s.ConfirmDelete);
  automaticSave_->setChecked(s.AutomaticSave);
  // The box limits what it shows to 5 to 60: a stored 2 appears as 5. The setting keeps its 2
  // until the value is changed by hand or Apply sends the shown number.
  minutes_->setValue(s.AutomaticSaveMinutes);
  refreshing_ = false;
}

// ---------------------------------------------------------------- Snap

SnapPage::SnapPage(Session& session, QWidget* parent) : QWidget(parent), session_(session) {
  auto* grid = new QGridLayout(this);
  point_ = Box("Point", "CBSnapPoint");
  endline_ = Box("End line", "CBSnapEndline");
  middleline_ = Box("Middle line", "CBSnapMiddleline");
  intersection_ = Box("Intersection", "CBSnapIntersection");
  center_ = Box("Center", "CBSnapCenter");
  grid_ = Box("Grid", "CBSnapGrid");
  perpendicular_ = Box("Perpendicular", "CBSnapPerpendicular");
  auto* modes = new QGroupBox("Snap");
  auto* ml = new QGridLayout(modes);
  QCheckBox* order[] = {point_, endline_, middleline_, intersection_, center_, grid_, perpendicular_};
  // Fills columns of four from the top: items 0 to 3 go to column 0 and items 4 to 6 to column 1.
  // Grid, item 5, lands in row 1, column 1.
  for (int i = 0; i < 7; ++i) ml->addWidget(order[i], i % 4, i / 4);
  grid->addWidget(modes, 0, 0, 2, 1);

  auto* values = new QGroupBox("Marker");
  auto* vl = new QFormLayout(values);
  tolerance_ = Named(new QSpinBox, "FSSnapTolerance", "Tolerance");
  // As with the minutes, the range comes before the connection: it lifts the value from 0 to 1,
  // which must not reach the settings.
  tolerance_->setRange(1, 100);
  vl->addRow("Tolerance", tolerance_);
  size_ = Named(new QSpinBox, "SESnapSize", "Size");
  size_->setRange(1, 1000);
  vl->addRow("Size", size_);
  color_ = Named(new ColorButton, "CBSnapColor", "Snap color");
  vl->addRow("Color", color_);
  grid->addWidget(values, 0, 1, 2, 1);

  auto* buttons = new QVBoxLayout;
  auto* all = Named(new QPushButton("Select All"), "SBSnapSelectAll", "Select All");
  auto* none = Named(new QPushButton("Deselect All"), "SBSnapDeselectAll", "Deselect All");
  auto* defaults = Named(new QPushButton("Default"), "SBSnapDefault", "Default");
  // The caption is a starting text; Refresh replaces it with the one the session supplies.
  enable_ = Named(new QPushButton("Disable  F3"), "SBSnapEnable", "Enable or disable snap");
  for (QPushButton* b : {all, none, defaults, enable_}) buttons->addWidget(b);
  buttons->addStretch();
  grid->addLayout(buttons, 0, 2, 2, 1);
  grid->setColumnStretch(3, 1);

  // The four buttons change nothing on the page themselves. The check boxes and the caption follow
  // at the next Refresh.
  connect(all, &QPushButton::clicked, this, [this] { session_.SBSnapSelectAllClick(); });
  connect(none, &QPushButton::clicked, this, [this] { session_.SBSnapDeselectAllClick(); });
  connect(defaults, &QPushButton::clicked, this, [this] { session_.SBSnapDefaultClick(); });
  connect(enable_, &QPushButton::clicked, this, [this] { session_.SBSnapEnableClick(); });
  // Snap modes are stored as the strings "on" and "off", not as bools, so they need a binder of
  // their own. Refresh reads them back with Settings::IsOn.
  auto bindMode = [this](QCheckBox* c, std::string Settings::*member) {
    connect(c, &QCheckBox::toggled, this, [this, member](bool on) {
      if (!refreshing_) session_.settings.*member = on ? "on" : "off";
    });
  };
  bindMode(point_, &Settings::SnapPoint);
  bindMode(endline_, &Settings::SnapEndline);
  bindMode(middleline_, &Settings::SnapMiddleline);
  bindMode(intersection_, &Settings::SnapIntersection);
  bindMode(center_, &Settings::SnapCenter);
  bindMode(grid_, &Settings::SnapGrid);
  // "Perpendicular" is shown and saved, and the snap search reads neither it nor Grid;
  // a hand change updates the setting too, so what is shown is what is saved.
  bindMode(perpendicular_, &Settings::SnapPerpendicular);
  connect(tolerance_, &QSpinBox::valueChanged, this, [this](int v) {
    if (!refreshing_) session_.settings.SnapTolerance = v;
  });
  connect(size_, &QSpinBox::valueChanged, this, [this](int v) {
    if (!refreshing_) session_.settings.SnapSize = v;
  });
  // No refreshing_ test is needed: ColorChanged is emitted after a choice in the palette, and
  // SetValue, which Refresh calls, does not emit it.
  connect(color_, &ColorButton::ColorChanged, this, [this](Color c) { session_.settings.SnapColor = c; });
}

void SnapPage::Refresh() {
  refreshing_ = true;
  const Settings& s = session_.settings;
  point_->setChecked(Settings::IsOn(s.SnapPoint));
  endline_->setChecked(Settings::IsOn(s.SnapEndline));
  middleline_->setChecked(Settings::IsOn(s.SnapMiddleline));
  intersection_->setChecked(Settings::IsOn(s.SnapIntersection));
  center_->setChecked(Settings::IsOn(s.SnapCenter));
  grid_->setChecked(Settings::IsOn(s.SnapGrid));
  perpendicular_->setChecked(Settings::IsOn(s.SnapPerpendicular));
  // The cast drops a fraction, so 2.7 would show as 2, and the box then limits the number to 1 to
  // 100. With refreshing_ set, the altered number is not written back.
  tolerance_->setValue(static_cast<int>(s.SnapTolerance));
  size_->setValue(s.SnapSize);
  color_->SetValue(s.SnapColor);
  enable_->setText(Q(session_.SnapEnableCaption()));
  refreshing_ = false;
}

}  // namespace tavorin
