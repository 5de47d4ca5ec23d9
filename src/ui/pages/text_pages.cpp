/*
 * Builds the Text and Labeling tabs as views of two state objects held by the session. Input runs
 * through signal handlers that store the value in that state or call the session, and the push
 * buttons start the session's actions. Refresh copies the state back into the controls with
 * refreshing_ set, so its own signals are ignored. Both constructors connect first and call
 * Refresh last, so each page starts out showing the session's state. The session must outlive the
 * pages, whose handlers hold references into it.
 */
#include "ui/pages/text_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/session/session.h"
#include "ui/app/qt_text.h"

namespace tavorin {

namespace {

// The caption is a single letter, so the hint carries the full word, both as the tooltip and as
// the text given to Named.
QToolButton* StyleButton(const char* name, const QString& caption, const QString& hint) {
  auto* b = Named(new QToolButton, name, hint);
  b->setText(caption);
  b->setToolTip(hint);
  b->setMinimumWidth(26);
  return b;
}

// Without a hint the caption is passed to Named in its place, and no tooltip is set, as it would
// merely repeat the button.
QPushButton* Button(const char* name, const QString& caption, const QString& hint = {}) {
  auto* b = Named(new QPushButton(caption), name, hint.isEmpty() ? caption : hint);
  if (!hint.isEmpty()) b->setToolTip(hint);
  return b;
}

}  // namespace

// ---------------------------------------------------------------- Text

TextPage::TextPage(Session& session, QWidget* parent) : QWidget(parent), session_(session) {
  auto* grid = new QGridLayout(this);

  auto* textBox = new QGroupBox("Text");
  auto* tl = new QFormLayout(textBox);
  content_ = Named(new QLineEdit, "EditText", "Text");
  content_->setMinimumWidth(240);
  tl->addRow("Text", content_);
  font_ = Named(new QComboBox, "CBFontName", "Text Font Name");
  font_->setToolTip("Text Font Name");
  tl->addRow("Font", font_);
  auto* sizeRow = new QHBoxLayout;
  size_ = Named(new QComboBox, "CBFontSize", "Text Font Size");
  size_->setEditable(true);
  size_->setToolTip("Text Font Size");
  for (const std::string& item : TextSizeItems()) size_->addItem(Q(item));
  // A typed size stays as typed: completing "40" to "400.000" would be a trap.
  size_->setCompleter(nullptr);
  // Pressing Enter in an editable list normally adds the typed text as an item. Here Enter creates
  // the text, and the list keeps its standard sizes.
  size_->setInsertPolicy(QComboBox::NoInsert);
  fixed_ = Named(new QCheckBox("Fixed size"), "CBTextSizeFixed", "Fixed size");
  sizeRow->addWidget(size_, 1);
  sizeRow->addWidget(fixed_);
  tl->addRow("Size", sizeRow);
  angle_ = Named(new QDoubleSpinBox, "FSFontAngle", "Text Angle");
  angle_->setToolTip("Text Angle");
  // Both 0 and 360 are accepted, and the arrows stop at the ends instead of wrapping round.
  angle_->setRange(0, 360);
  angle_->setSingleStep(1);
  angle_->setDecimals(4);
  tl->addRow("Angle", angle_);
  grid->addWidget(textBox, 0, 0, 2, 1);

  auto* styleBox = new QGroupBox("Style");
  auto* sl = new QGridLayout(styleBox);
  auto* normal = StyleButton("SBFontNormal", "n", "Normal");
  bold_ = StyleButton("SBFontBold", "B", "Bold");
  italic_ = StyleButton("SBFontItalic", "i", "Italic");
  underline_ = StyleButton("SBFontStrikeout", "S", "Underline");
  strikeOut_ = StyleButton("SBFontUnderline", "U", "Strike out");
  // font() gives a copy, so each button's font is changed and then set again. Starting from the
  // button's own font keeps its family and size.
  QFont f = bold_->font();
  f.setBold(true);
  bold_->setFont(f);
  f = italic_->font();
  f.setItalic(true);
  italic_->setFont(f);
  f = underline_->font();
  f.setUnderline(true);
  underline_->setFont(f);
  f = strikeOut_->font();
  f.setStrikeOut(true);
  strikeOut_->setFont(f);
  int column = 0;
  for (QToolButton* b : {normal, bold_, italic_, underline_, strikeOut_}) {
    // Normal is a one-time action and never stays pressed; the four styles are states that Refresh
    // can show as pressed.
    if (b != normal) b->setCheckable(true);
    sl->addWidget(b, 0, column++);
  }
  auto* left = Button("SBTextLeft", "Left", "Text Left");
  auto* right = Button("SBTextRight", "Right", "Text Right");
  auto* minSize = Button("SBTextMinSize", "Min size", "Text Min Size");
  auto* maxSize = Button("SBTextMaxSize", "Max size", "Text Max Size");
  sl->addWidget(left, 1, 0, 1, 2);
  sl->addWidget(right, 1, 2, 1, 3);
  sl->addWidget(minSize, 2, 0, 1, 2);
  sl->addWidget(maxSize, 2, 2, 1, 3);
  auto* spacingRow = new QHBoxLayout;
  spacing_ = Named(new QDoubleSpinBox, "FSTextSpacing", "Text Y Spacing");
  spacing_->setToolTip("Text Y Spacing");
  spacing_->setRange(0, 100000);
  spacing_->setSingleStep(1);
  spacing_->setDecimals(4);
  auto* spacingLabel = new QLabel("Spacing");
  spacingLabel->setBuddy(spacing_);
  auto* ySpacing = Button("SBTextYSpacing", "Y spacing", "Text Y Spacing");
  spacingRow->addWidget(spacingLabel);
  spacingRow->addWidget(spacing_, 1);
  spacingRow->addWidget(ySpacing);
  sl->addLayout(spacingRow, 3, 0, 1, 5);
  grid->addWidget(styleBox, 0, 1, 2, 1);

  auto* copyBox = new QGroupBox("Copy properties");
  auto* cl = new QGridLayout(copyBox);
  const char* names[5] = {"CBTextCopyProFont", "CBTextCopyProSize", "CBTextCopyProColor", "CBTextCopyProAngle",
                          "CBTextCopyProFill"};
  const char* captions[5] = {"Font", "Size", "Color", "Angle", "Fill"};
  for (int i = 0; i < 5; ++i) {
    copy_[i] = Named(new QCheckBox(captions[i]), names[i], captions[i]);
    // Fills columns of three: Font, Size and Color in column 0, Angle and Fill in column 1. That
    // leaves row 2 of column 1 free for the Copy button; a sixth group would land on it.
    cl->addWidget(copy_[i], i % 3, i / 3);
  }
  auto* copy = Button("SBTextCopyProperties", "Copy", "Copy properties from one selected text");
  cl->addWidget(copy, 2, 1);
  autoNumbering_ = Named(new QCheckBox("Auto Numbering"), "CBTextAutoNumbering", "Auto Numbering");
  cl->addWidget(autoNumbering_, 3, 0, 1, 2);
  grid->addWidget(copyBox, 0, 2, 2, 1);

  auto* buttons = new QVBoxLayout;
  auto* create = Button("SBTextCreate", "Create");
  auto* defaults = Button("SBTextDefault", "Default");
  auto* clear = Button("SBTextClear", "Clear", "Clear Text");
  for (QPushButton* b : {create, defaults, clear}) buttons->addWidget(b);
  buttons->addStretch();
  grid->addLayout(buttons, 0, 3, 2, 1);
  grid->setColumnStretch(4, 1);

  // This refers to the session's own object, so handlers that capture it by reference stay valid
  // after the constructor returns, for as long as the session lives.
  TextTabState& tab = session_.textTab;
  connect(content_, &QLineEdit::textChanged, this, [this, &tab](const QString& t) {
    if (!refreshing_) tab.Content = S(t);
  });
  // Enter clicks the Create button instead of calling the session directly, so both ways run the
  // same handler.
  connect(content_, &QLineEdit::returnPressed, create, &QPushButton::click);
  // The session is told first because UpdatePreview reads the font from the session's state, not
  // from this list. During a refresh the whole handler is skipped, as Refresh updates the preview
  // itself at its end.
  connect(font_, &QComboBox::currentTextChanged, this, [this](const QString& t) {
    if (refreshing_) return;
    session_.TextFontChanged(S(t));
    UpdatePreview();
  });
  // Runs for a picked item and for each typed character, so the session also receives unfinished
  // sizes: typing 40 sends "4" and then "40".
  connect(size_, &QComboBox::currentTextChanged, this, [this](const QString& t) {
    if (!refreshing_) session_.TextSizeChanged(S(t));
  });
  connect(size_->lineEdit(), &QLineEdit::returnPressed, create, &QPushButton::click);
  connect(fixed_, &QCheckBox::toggled, this, [this](bool on) {
    if (!refreshing_) session_.TextFixedSizeChanged(on);
  });
  connect(angle_, &QDoubleSpinBox::valueChanged, this, [this](double a) {
    if (!refreshing_) session_.TextAngleChanged(a);
  });
  // editingFinished comes on Enter and also when the box loses the focus. In the second case
  // hasFocus() is already false, so leaving the box with Tab or the mouse creates nothing.
  connect(angle_, &QDoubleSpinBox::editingFinished, this, [this, create] {
    if (angle_->hasFocus()) create->click();
  });
  // The style buttons use clicked, which setChecked does not emit, so they need no refreshing_
  // test. The session receives a letter for the button, not its pressed state; Refresh sets that
  // from the session's flags.
  connect(normal, &QToolButton::clicked, this, [this] { session_.TextStyleButton('n'); });
  connect(bold_, &QToolButton::clicked, this, [this] { session_.TextStyleButton('B'); });
  connect(italic_, &QToolButton::clicked, this, [this] { session_.TextStyleButton('i'); });
  connect(underline_, &QToolButton::clicked, this, [this] { session_.TextStyleButton('S'); });
  connect(strikeOut_, &QToolButton::clicked, this, [this] { session_.TextStyleButton('U'); });
  using Tool = Session::TextTool;
  connect(left, &QPushButton::clicked, this, [this] { session_.TextToolClick(Tool::Left); });
  connect(right, &QPushButton::clicked, this, [this] { session_.TextToolClick(Tool::Right); });
  connect(minSize, &QPushButton::clicked, this, [this] { session_.TextToolClick(Tool::MinimumSize); });
  connect(maxSize, &QPushButton::clicked, this, [this] { session_.TextToolClick(Tool::MaximumSize); });
  connect(ySpacing, &QPushButton::clicked, this, [this] { session_.TextToolClick(Tool::YSpacing); });
  connect(spacing_, &QDoubleSpinBox::valueChanged, this, [this, &tab](double v) {
    if (!refreshing_) tab.Spacing = v;
  });
  // The same focus test as for the angle: Enter runs Y spacing, while leaving the box just keeps
  // the number.
  connect(spacing_, &QDoubleSpinBox::editingFinished, this, [this, ySpacing] {
    if (spacing_->hasFocus()) ySpacing->click();
  });
  connect(autoNumbering_, &QCheckBox::toggled, this, [this, &tab](bool on) {
    if (!refreshing_) tab.AutoNumbering = on;
  });
  // The index is captured by value, so each check box keeps its own place in CopyGroups. The order
  // of names, captions and CopyGroups must agree.
  for (int i = 0; i < 5; ++i)
    connect(copy_[i], &QCheckBox::toggled, this, [this, &tab, i](bool on) {
      if (!refreshing_) tab.CopyGroups[static_cast<std::size_t>(i)] = on;
    });
  connect(copy, &QPushButton::clicked, this, [this] { session_.SBTextCopyPropertiesClick(); });
  connect(create, &QPushButton::clicked, this, [this] { session_.SBTextCreateClick(); });
  connect(defaults, &QPushButton::clicked, this, [this] { session_.SBTextDefaultClick(); });
  // Refresh empties or resets the controls to match what the session now holds, and the focus goes
  // back to the text so that typing can go on at once.
  connect(clear, &QPushButton::clicked, this, [this] {
    session_.SBTextClearClick();
    Refresh();
    content_->setFocus();
  });
  Refresh();
}

// Qt calls this each time the tab comes into view, so the person can type the text without
// clicking into the field first.
void TextPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  content_->setFocus();
}

void TextPage::Refresh() {
  refreshing_ = true;
  const TextTabState& t = session_.textTab;
  // setText moves the cursor to the end even when the text is the same. The comparison keeps the
  // cursor in place when a refresh comes while someone edits in the middle.
  if (content_->text() != Q(t.Content)) content_->setText(Q(t.Content));
  // The system's font families, with the default first when the system has no font of that name.
  if (font_->count() == 0) {
    // The families are read once, on the first Refresh. Adding them makes the first one current
    // and emits a change, which would replace the session's font if refreshing_ were not set.
    QStringList families = QFontDatabase::families();
    if (!families.contains("Arial")) families.prepend("Arial");
    font_->addItems(families);
  }
  // A font the system lacks is added to the list. This list cannot be typed into, so
  // setCurrentText would otherwise find no match and go on showing the previous font.
  if (font_->findText(Q(t.FontName)) < 0) font_->addItem(Q(t.FontName));
  font_->setCurrentText(Q(t.FontName));
  // This list is editable, so a size outside the standard items is shown as it stands.
  size_->setCurrentText(Q(t.SizeText));
  fixed_->setChecked(t.FixedSize);
  // The box rounds to four decimals, so 12.34567 shows as 12.3457. The flag keeps the rounded
  // number from replacing the exact one in the session.
  angle_->setValue(t.Angle);
  bold_->setChecked(t.Bold);
  italic_->setChecked(t.Italic);
  underline_->setChecked(t.Underline);
  strikeOut_->setChecked(t.StrikeOut);
  spacing_->setValue(t.Spacing);
  autoNumbering_->setChecked(t.AutoNumbering);
  for (int i = 0; i < 5; ++i) copy_[i]->setChecked(t.CopyGroups[static_cast<std::size_t>(i)]);
  refreshing_ = false;
  UpdatePreview();
}

// The content shows the chosen font and styles.
void TextPage::UpdatePreview() {
  const TextTabState& t = session_.textTab;
  QFont f = content_->font();
  f.setFamily(Q(t.FontName));
  f.setBold(t.Bold);
  f.setItalic(t.Italic);
  f.setUnderline(t.Underline);
  f.setStrikeOut(t.StrikeOut);
  content_->setFont(f);
}

// ---------------------------------------------------------------- Labeling

LabelingPage::LabelingPage(Session& session, QWidget* parent) : QWidget(parent), session_(session) {
  auto* grid = new QGridLayout(this);
  auto* box = new QGroupBox("Labeling");
  auto* form = new QFormLayout(box);
  kind_ = Named(new QComboBox, "CBLabelingEntity", "Entity");
  // Filling the list selects its first entry, which has no effect on the session because nothing
  // is connected yet.
  for (const char* k : kLabelKinds) kind_->addItem(k);
  type_ = Named(new QComboBox, "CBLabelingType", "Labeled");
  type_->setMinimumWidth(200);
  form->addRow("Entity", kind_);
  form->addRow("Labeled", type_);
  grid->addWidget(box, 0, 0, 2, 1);
  auto* options = new QVBoxLayout;
  selectTexts_ = Named(new QCheckBox("Select texts after labeling"), "CBLabelingSelectTextsAfterLabeling",
                       "Select texts after labeling");
  deselectEntities_ = Named(new QCheckBox("Deselect entities after labeling"),
                            "CBLabelingDeselectEntitiesAfterLabeling", "Deselect entities after labeling");
  options->addWidget(selectTexts_);
  options->addWidget(deselectEntities_);
  options->addStretch();
  grid->addLayout(options, 0, 1, 2, 1);
  auto* buttons = new QVBoxLayout;
  auto* add = Button("SBLabelingAdd", "Add");
  auto* defaults = Button("SBLabelingDefault", "Default");
  buttons->addWidget(add);
  buttons->addWidget(defaults);
  buttons->addStretch();
  grid->addLayout(buttons, 0, 2, 2, 1);
  grid->setColumnStretch(3, 1);

  LabelingTabState& tab = session_.labelingTab;
  // The kind decides which types can be chosen. The type list is not refilled here; Refresh does
  // that from the session's kind.
  connect(kind_, &QComboBox::currentTextChanged, this, [this](const QString& k) {
    if (!refreshing_) session_.LabelingKindChanged(S(k));
  });
  connect(type_, &QComboBox::currentTextChanged, this, [this, &tab](const QString& t) {
    if (!refreshing_) tab.Type = S(t);
  });
  connect(selectTexts_, &QCheckBox::toggled, this, [this, &tab](bool on) {
    if (!refreshing_) tab.SelectTexts = on;
  });
  connect(deselectEntities_, &QCheckBox::toggled, this, [this, &tab](bool on) {
    if (!refreshing_) tab.DeselectEntities = on;
  });
  connect(add, &QPushButton::clicked, this, [this] { session_.SBLabelingAddClick(); });
  connect(defaults, &QPushButton::clicked, this, [this] { session_.SBLabelingDefaultClick(); });
  Refresh();
}

// Rebuilds the type list each time because it depends on the kind. The kind is shown first, then
// its types, then the chosen type, which can be selected only once its item exists.
void LabelingPage::Refresh() {
  refreshing_ = true;
  const LabelingTabState& t = session_.labelingTab;
  kind_->setCurrentText(Q(t.Kind));
  // clear() and the first addItem both emit a change of text. Without refreshing_, the handler
  // would overwrite tab.Type, first with an empty text and then with the first type, before
  // setCurrentText below reads it.
  type_->clear();
  for (const std::string& type : LabelTypes(t.Kind)) type_->addItem(Q(type));
  type_->setCurrentText(Q(t.Type));
  selectTexts_->setChecked(t.SelectTexts);
  deselectEntities_->setChecked(t.DeselectEntities);
  refreshing_ = false;
}

}  // namespace tavorin
