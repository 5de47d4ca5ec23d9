/*
 * Builds one widget for both the import and the export tab and keeps it in step with an
 * ExchangePage model. User changes go from the widgets to the model, and Refresh brings the
 * model's lists and choices back. The flag refreshing_ separates the two directions, so that
 * filling the widgets is not taken for user input. The two derived pages supply the names, the
 * model and the session calls behind the buttons.
 */
#include "ui/pages/exchange_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "engine/session/session.h"
#include "ui/app/icons.h"
#include "ui/app/qt_text.h"

namespace tavorin {

// The label "From" or "To" in names also selects the variant: it decides the box title, the icon
// and whether the circle segments field exists. The session and the page model are held by
// reference and must outlive the widget.
ExchangePageWidget::ExchangePageWidget(Session& session, ExchangePage& page, const Names& names, QWidget* parent)
    : QWidget(parent), session_(session), page_(page) {
  auto* grid = new QGridLayout(this);
  auto* box = new QGroupBox(names.FamilyLabel == "From" ? "Source" : "Target");
  auto* form = new QFormLayout(box);
  family_ = Named(new QComboBox, names.Family, names.FamilyLabel);
  format_ = Named(new QComboBox, names.Format, "Format");
  separator_ = Named(new QComboBox, names.Separator, "Separator");
  format_->setMinimumWidth(180);
  family_->setMinimumWidth(180);
  // A string_view need not end in a zero byte, so its length is passed along.
  for (std::string_view s : kSeparatorChoices) separator_->addItem(QString::fromUtf8(s.data(), static_cast<int>(s.size())));
  form->addRow(names.FamilyLabel, family_);
  form->addRow("Format", format_);
  form->addRow("Separator", separator_);
  grid->addWidget(box, 0, 0, 2, 1);

  option_ = Named(new QCheckBox(names.OptionText), names.Option, names.OptionText);
  grid->addWidget(option_, 0, 1, Qt::AlignTop);
  // The last run's result, also written in the memo behind the Command tab.
  result_ = Named(new QLabel, names.Result, "Result");
  result_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  result_->setWordWrap(true);
  grid->addWidget(result_, 1, 1, Qt::AlignTop);
  const bool exporting = names.FamilyLabel == "To";
  coordinates_ = Named(new QLabel, exporting ? "LabelExportCoordinates" : "LabelImportCoordinates", "Coordinates");
  coordinates_->setWordWrap(true);
  grid->addWidget(coordinates_, 2, 0, 1, 2);
  // On the import page segments_ stays null, which is why Refresh tests it before use.
  if (exporting) {
    segments_ = Named(new QSpinBox, "SEExportCircleSegments", "Circle segments");
    segments_->setRange(3, 3600);
    segments_->setPrefix("Circle segments: ");
    grid->addWidget(segments_, 2, 2);
    connect(segments_, &QSpinBox::valueChanged, this, [this](int n) {
      if (!refreshing_) page_.SetCircleSegments(n);
    });
  }

  auto* buttons = new QVBoxLayout;
  auto* run = Named(new QPushButton(names.RunText), names.Run, names.RunText);
  run->setIcon(IconFor(names.FamilyLabel == "From" ? "import" : "export"));
  auto* defaults = Named(new QPushButton("Default"), names.Default, "Default");
  buttons->addWidget(run);
  buttons->addWidget(defaults);
  buttons->addStretch();
  grid->addLayout(buttons, 0, 2, 2, 1);
  grid->setColumnStretch(3, 1);

  // Choosing a source or target again refills its list too (CSV after Default gets all fourteen layouts).
  auto chooseFamily = [this](const QString& text) {
    // Refresh clears and refills this very combo box; without the test, its signals would choose a
    // family again and call Refresh from within itself.
    if (refreshing_) return;
    page_.ChooseFamily(S(text));
    Refresh();
  };
  // textActivated also fires when the current entry is picked again, which currentTextChanged does
  // not report. Picking a different entry raises both, so ChooseFamily has to bear being called
  // twice in a row.
  connect(family_, &QComboBox::textActivated, this, chooseFamily);
  connect(family_, &QComboBox::currentTextChanged, this, chooseFamily);
  connect(format_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
    if (refreshing_) return;
    page_.ChooseFormat(S(text));
    coordinates_->setText(Q(page_.CoordinateNote()));
  });
  connect(separator_, &QComboBox::currentIndexChanged, this, [this](int index) {
    // The index is -1 when nothing is selected, and there is then no text to pass on.
    if (!refreshing_ && index >= 0) page_.ChooseSeparator(S(separator_->itemText(index)));
  });
  connect(option_, &QCheckBox::toggled, this, [this](bool on) {
    if (!refreshing_) page_.SetOption(on);
  });
  // Run and Default are pure virtual here. The lambdas call them only on a click, when the derived
  // page is fully built.
  connect(run, &QPushButton::clicked, this, [this] { Run(); });
  connect(defaults, &QPushButton::clicked, this, [this] { Default(); });
}

void ExchangePageWidget::Refresh() {
  // From here to the reset at the end, the handlers ignore signals. Otherwise family_->clear()
  // alone would send an empty family to the model before its real one has been read.
  refreshing_ = true;
  family_->clear();
  for (const std::string& f : page_.Families()) family_->addItem(Q(f));
  family_->setCurrentText(Q(page_.Family()));
  format_->clear();
  for (const std::string& f : page_.Formats()) format_->addItem(Q(f));
  format_->setCurrentText(Q(page_.Format()));
  // findText gives -1 for a separator that is not in the list; max turns that into 0, so the first
  // entry is shown.
  separator_->setCurrentIndex(std::max(0, separator_->findText(Q(page_.Separator()))));
  separator_->setEnabled(page_.SeparatorEnabled());
  option_->setChecked(page_.Option());
  result_->setText(Q(page_.Result()));
  coordinates_->setText(Q(page_.CoordinateNote()));
  // An empty note hides the label, so it takes no room in the grid.
  coordinates_->setVisible(!coordinates_->text().isEmpty());
  if (segments_) {
    // Row may be null, and the field is then hidden, as it is for formats other than "geojson".
    const FormatRow* row = page_.Row();
    segments_->setValue(page_.CircleSegments());
    segments_->setVisible(row && row->Id == "geojson");
  }
  refreshing_ = false;
}

// The strings fill Names by position, so their order must match the struct's fields. The first
// Refresh is made here, after the base constructor has created the widgets.
ImportPage::ImportPage(Session& session, QWidget* parent)
    : ExchangePageWidget(session, session.importPage,
                         Names{"CBImportFrom", "From", "CBImportFormat", "CBImportSeparator",
                               "CBImportPolygonPointsSameCode", "Create polygon from points have the same code",
                               "SBImportEntities", "Import", "SBImportDefault", "LabelImportResult"},
                         parent) {
  Refresh();
}

// Only hands the click to the session. The result label changes when Refresh runs, which this call
// does not do itself.
void ImportPage::Run() { session_.SBImportEntitiesClick(); }
void ImportPage::Default() { session_.SBImportDefaultClick(); }

ExportPage::ExportPage(Session& session, QWidget* parent)
    : ExchangePageWidget(session, session.exportPage,
                         Names{"CBExportTo", "To", "CBExportFormat", "CBExportSeparator", "CBExportSelectedEntities",
                               "Export only selected entities", "SBExportEntities", "Export", "SBExportDefault",
                               "LabelExportResult"},
                         parent) {
  Refresh();
}

void ExportPage::Run() { session_.SBExportEntitiesClick(); }
void ExportPage::Default() { session_.SBExportDefaultClick(); }

}  // namespace tavorin
