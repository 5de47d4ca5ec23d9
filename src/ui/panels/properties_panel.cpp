/*
 * Shows the attributes of the selected entities and passes each edit to the session. Lists and
 * colours apply at once; numbers and texts apply when Enter is pressed. Refresh reads the
 * session's panel model, rebuilding the lists and the shared attributes when their generation
 * numbers have changed. While it runs, refreshing_ silences the list handlers, which would
 * otherwise apply displayed values to the entities.
 */
#include "ui/panels/properties_panel.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/session/session.h"
#include "ui/panels/color_button.h"

namespace tavorin {

namespace {

// Both directions use UTF-8, so an accented layer name comes back unchanged when it is sent to the
// session.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

QComboBox* Combo(const char* name, QStringList items) {
  auto* c = new QComboBox;
  c->setObjectName(name);
  c->addItems(items);
  return c;
}

QStringList Names(const char* const* names, int count) {
  QStringList l;
  for (int i = 0; i < count; ++i) l << names[i];
  return l;
}

// A spin box whose value is applied when Enter is pressed in it.
class EnterSpinBox : public QDoubleSpinBox {
 public:
  std::function<void(double)> OnEnter;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // A blank box (the selected entities differ) applies nothing until a value is typed.
    const bool blank = text().trimmed().isEmpty();
    // The base class goes first so that value() reflects the text just typed.
    QDoubleSpinBox::keyPressEvent(event);
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && OnEnter && !blank) OnEnter(value());
  }
};

}  // namespace

PropertiesPanel::PropertiesPanel(Session& session, QWidget* parent) : QWidget(parent), session_(session) {
  setObjectName("PageControl2");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);

  auto* top = new QHBoxLayout;
  entities_ = Combo("CBPropertiesEntities", {});
  top->addWidget(entities_, 1);
  close_ = new QToolButton;
  close_->setObjectName("SBPropertiesClose");
  close_->setText("X");
  close_->setToolTip("Close");
  top->addWidget(close_);
  layout->addLayout(top);

  general_ = new QGroupBox("General");
  general_->setObjectName("GBPropertiesGeneralEntities");
  auto* gl = new QFormLayout(general_);
  layer_ = Combo("CBPropertiesLayer", {});
  // The local pointer keeps the full type, which is needed further down to set OnEnter; the member
  // knows it as a plain QDoubleSpinBox.
  auto* thickness = new EnterSpinBox;
  thickness_ = thickness;
  thickness_->setObjectName("FSPropertiesThickness");
  // The lower limit of 0.0001 needs four decimals; with Qt's default of two it would round to
  // 0.00.
  thickness_->setDecimals(4);
  thickness_->setRange(0.0001, 0.05);
  thickness_->setSingleStep(0.0001);
  // For this and the other fixed lists the session receives the index, so the order of the names
  // carries the meaning.
  style_ = Combo("CBPropertiesStyle", Names(kLineStyleNames, kLineStyleCount));
  penColor_ = new ColorButton;
  penColor_->setObjectName("ButtonImagePropertiesPenColor");
  penColor_->setAccessibleName("Pen color");
  filling_ = Combo("CBPropertiesFilling", Names(kFillingNames, kFillingCount));
  fillColor_ = new ColorButton;
  fillColor_->setObjectName("ButtonImagePropertiesFillColor");
  fillColor_->setAccessibleName("Fill color");
  // Index 0 means no Z and index 1 means Z; ApplyUseZ receives that number.
  dtm_ = Combo("CBPropertiesDTM", {"Dont use Z", "Use Z"});
  gl->addRow("Layer", layer_);
  gl->addRow("Thickness", thickness_);
  gl->addRow("Style", style_);
  gl->addRow("Color", penColor_);
  gl->addRow("Filling", filling_);
  gl->addRow("Color", fillColor_);
  gl->addRow("DTM", dtm_);
  layout->addWidget(general_);

  point_ = new QGroupBox("Point");
  point_->setObjectName("GBPropertiesGeneralPoint");
  auto* pl = new QFormLayout(point_);
  nature_ = Combo("CBPropertiesPointNature", Names(kNatureNames, 3));
  symbol_ = Combo("CBPropertiesPointSymbol", Names(kPointSymbolNames, kPointSymbolCount));
  auto* size = new EnterSpinBox;
  pointSize_ = size;
  pointSize_->setObjectName("FSPropertiesPointSize");
  pointSize_->setDecimals(4);
  pointSize_->setRange(0.0001, 100000);
  pointName_ = new QLineEdit;
  pointName_->setObjectName("EPropertiesPointName");
  pointCode_ = new QLineEdit;
  pointCode_->setObjectName("EPropertiesPointCode");
  pointComment_ = new QLineEdit;
  pointComment_->setObjectName("EPropertiesPointComment");
  pl->addRow("Nature", nature_);
  pl->addRow("Symbol", symbol_);
  pl->addRow("Size", pointSize_);
  pl->addRow("Name", pointName_);
  pl->addRow("Code", pointCode_);
  pl->addRow("Comment", pointComment_);
  layout->addWidget(point_);

  geometry_ = new QGroupBox("Geometry");
  geometry_->setObjectName("GBPropertiesGeneralGeometry");
  auto* geo = new QFormLayout(geometry_);
  for (int i = 0; i < 6; ++i) {
    geometryLabels_[i] = new QLabel;
    // Rows count from 0 in the arrays but from 1 in the object names and in
    // PropertiesGeometryEnter: the edit in geometryEdits_[0] is EPropertiesGeometry1 and reports
    // as row 1.
    geometryLabels_[i]->setObjectName(QString("LabelPropertiesGeometry%1").arg(i + 1));
    geometryEdits_[i] = new QLineEdit;
    geometryEdits_[i]->setObjectName(QString("EPropertiesGeometry%1").arg(i + 1));
    geo->addRow(geometryLabels_[i], geometryEdits_[i]);
    connect(geometryEdits_[i], &QLineEdit::returnPressed, this,
            [this, i] { session_.PropertiesGeometryEnter(i + 1, S(geometryEdits_[i]->text())); });
  }
  layout->addWidget(geometry_);
  layout->addStretch();

  // Each change goes to the session at once; refreshes from the session do not echo back.
  auto guard = [this](auto f) {
    return [this, f](auto... args) {
      if (!refreshing_) f(args...);
    };
  };
  connect(entities_, &QComboBox::currentTextChanged, this,
          guard([this](const QString& t) { session_.PropertiesSelectorChanged(S(t)); }));
  connect(layer_, &QComboBox::currentTextChanged, this,
          guard([this](const QString& t) { session_.ApplyLayer(S(t)); }));
  // Enter handlers go without the guard: Refresh sets values and texts but presses no key, so it
  // cannot trigger them.
  thickness->OnEnter = [this](double v) { session_.ApplyThickness(v); };
  connect(style_, &QComboBox::currentIndexChanged, this, guard([this](int i) { session_.ApplyStyle(i); }));
  // Also unguarded, because setting a swatch from code emits no ColorChanged.
  connect(penColor_, &ColorButton::ColorChanged, this, [this](Color c) { session_.ApplyPenColor(c); });
  connect(filling_, &QComboBox::currentIndexChanged, this, guard([this](int i) { session_.ApplyFilling(i); }));
  connect(fillColor_, &ColorButton::ColorChanged, this, [this](Color c) { session_.ApplyFillColor(c); });
  connect(dtm_, &QComboBox::currentIndexChanged, this, guard([this](int i) { session_.ApplyUseZ(i); }));
  connect(nature_, &QComboBox::currentIndexChanged, this, guard([this](int i) { session_.ApplyPointNature(i); }));
  connect(symbol_, &QComboBox::currentIndexChanged, this, guard([this](int i) { session_.ApplyPointSymbol(i); }));
  size->OnEnter = [this](double v) { session_.ApplyPointSize(v); };
  connect(pointName_, &QLineEdit::returnPressed, this, [this] { session_.ApplyPointName(S(pointName_->text())); });
  connect(pointCode_, &QLineEdit::returnPressed, this, [this] { session_.ApplyPointCode(S(pointCode_->text())); });
  connect(pointComment_, &QLineEdit::returnPressed, this,
          [this] { session_.ApplyPointComment(S(pointComment_->text())); });
  Refresh();
}

void PropertiesPanel::Refresh() {
  const PropertiesPanelModel& m = session_.panel;
  refreshing_ = true;
  // Rebuilding closes an open list and loses its selection, so it is done only when the model's
  // entries have changed.
  if (m.Generation != generation_) {
    generation_ = m.Generation;
    entities_->clear();
    for (const std::string& e : m.Entries) entities_->addItem(Q(e));
    layer_->clear();
    for (const std::string& l : m.LayerNames) layer_->addItem(Q(l));
  }
  // Comes after the layer list is filled, because the shared layer is looked up in it. While the
  // number stays the same, a half-typed name, code or comment survives the refresh.
  if (m.AttributesGeneration != attributesGeneration_) {
    attributesGeneration_ = m.AttributesGeneration;
    ShowSharedAttributes();
  }
  entities_->setCurrentText(Q(m.Selector));
  general_->setEnabled(m.GeneralEnabled);
  point_->setEnabled(m.PointEnabled);
  geometry_->setEnabled(m.GeometryEnabled);
  // The geometry rows are written on every refresh. Label and edit are hidden together, so an
  // unused row leaves no gap in the form.
  for (std::size_t i = 0; i < 6; ++i) {
    const PropertiesPanelModel::Row& r = m.Geometry[i];
    geometryLabels_[i]->setText(Q(r.Label));
    geometryEdits_[i]->setText(Q(r.Value));
    geometryLabels_[i]->setVisible(r.Visible);
    geometryEdits_[i]->setVisible(r.Visible);
  }
  refreshing_ = false;
}

// Must run with refreshing_ set, as Refresh does: blanking a list emits index -1, which would
// otherwise be applied to the entities.
void PropertiesPanel::ShowSharedAttributes() {
  // Each control shows what the selected entities share; a blank control
  // means they differ (or none of them has the attribute).
  const PropertiesPanelModel::Attributes& a = session_.panel.Shared;
  // findText gives -1 for a name that is not in the list, so an unknown layer also shows as blank.
  layer_->setCurrentIndex(a.Layer ? layer_->findText(Q(*a.Layer)) : -1);
  auto spin = [](QDoubleSpinBox* box, const std::optional<double>& v) {
    if (v) box->setValue(*v);
    else box->clear();
  };
  spin(thickness_, a.Thickness);
  spin(pointSize_, a.Size);
  auto combo = [](QComboBox* box, const std::optional<int>& v) {
    // An index outside the list shows as blank: with three natures, 2 selects the last one and 3
    // gives -1.
    box->setCurrentIndex(v && *v >= 0 && *v < box->count() ? *v : -1);
  };
  combo(style_, a.Style);
  combo(filling_, a.Filling);
  combo(dtm_, a.UseZ);
  combo(nature_, a.Nature);
  combo(symbol_, a.Symbol);
  auto color = [](ColorButton* button, const std::optional<Color>& v) {
    if (v) button->SetValue(*v);
    else button->SetUnknown();
  };
  color(penColor_, a.PenColor);
  color(fillColor_, a.FillColor);
  // Differing names and a shared empty name look alike here: both leave the field empty.
  pointName_->setText(Q(a.Name.value_or("")));
  pointCode_->setText(Q(a.Code.value_or("")));
  pointComment_->setText(Q(a.Comment.value_or("")));
}

}  // namespace tavorin
