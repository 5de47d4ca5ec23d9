/*
 * Edits the properties held in the session's CurrentProperties: name, code, comment, nature,
 * symbol and size. A change in a widget is stored there at once, with no Apply step, and Refresh
 * copies the stored values back into the widgets. The flag refreshing_ keeps that copying from
 * being stored as if the user had typed it. The handlers hold a reference into the session, which
 * must therefore outlive the tab.
 */
#include "ui/pages/point_tab.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "engine/session/session.h"

namespace tavorin {

namespace {
// Both directions use UTF-8, so accented names survive the round trip.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }
}  // namespace

PointTab::PointTab(Session& session, QWidget* parent) : QWidget(parent), session_(session) {
  auto* grid = new QGridLayout(this);
  auto* text = new QGroupBox("Point");
  auto* tl = new QFormLayout(text);
  name_ = new QLineEdit;
  name_->setObjectName("EditPointName");
  code_ = new QLineEdit;
  code_->setObjectName("EditPointCode");
  comment_ = new QLineEdit;
  comment_->setObjectName("EditPointComment");
  tl->addRow("Name", name_);
  tl->addRow("Code", code_);
  tl->addRow("Comment", comment_);
  grid->addWidget(text, 0, 0);

  auto* look = new QGroupBox("Symbol");
  auto* ll = new QFormLayout(look);
  nature_ = new QComboBox;
  nature_->setObjectName("CBPointNature");
  // The position in the list is the stored value: the handler saves the index and Refresh selects
  // by it. The order of kNatureNames therefore matters, as does that of kPointSymbolNames below.
  for (const char* n : kNatureNames) nature_->addItem(n);
  symbol_ = new QComboBox;
  symbol_->setObjectName("CBPointSymbol");
  for (const char* s : kPointSymbolNames) symbol_->addItem(s);
  size_ = new QDoubleSpinBox;
  size_->setObjectName("FSPointSize");
  size_->setDecimals(4);
  // The lower bound is the smallest step that four decimals can show, so a size of zero cannot be
  // entered.
  size_->setRange(0.0001, 100000);
  ll->addRow("Nature", nature_);
  ll->addRow("Symbol", symbol_);
  ll->addRow("Size", size_);
  grid->addWidget(look, 0, 1);

  auto* buttons = new QVBoxLayout;
  default_ = new QPushButton("Default");
  default_->setObjectName("SBPointDefault");
  buttons->addWidget(default_);
  buttons->addStretch();
  grid->addLayout(buttons, 0, 2);
  grid->setColumnStretch(3, 1);

  CurrentProperties& p = session_.properties;
  connect(name_, &QLineEdit::textChanged, this, [this, &p](const QString& t) {
    if (!refreshing_) p.CurrentPointName = S(t);
  });
  connect(code_, &QLineEdit::textChanged, this, [this, &p](const QString& t) {
    if (!refreshing_) p.CurrentPointCode = S(t);
  });
  connect(comment_, &QLineEdit::textChanged, this, [this, &p](const QString& t) {
    if (!refreshing_) p.CurrentPointComment = S(t);
  });
  connect(nature_, &QComboBox::currentIndexChanged, this, [this, &p](int i) {
    // An index of -1 means no selection; without the test the cast would store it as 255.
    if (!refreshing_ && i >= 0) p.CurrentPointNature = static_cast<std::uint8_t>(i);
  });
  connect(symbol_, &QComboBox::currentIndexChanged, this, [this, &p](int i) {
    if (!refreshing_ && i >= 0) p.CurrentPointSymbol = i;
  });
  connect(size_, &QDoubleSpinBox::valueChanged, this, [this, &p](double v) {
    if (!refreshing_) p.CurrentPointSize = v;
  });
  // Enter moves on: Name, Code, Comment, and back to Name.
  connect(name_, &QLineEdit::returnPressed, code_, qOverload<>(&QWidget::setFocus));
  connect(code_, &QLineEdit::returnPressed, comment_, qOverload<>(&QWidget::setFocus));
  connect(comment_, &QLineEdit::returnPressed, name_, qOverload<>(&QWidget::setFocus));
  // The session resets the properties; the widgets follow only when Refresh runs.
  connect(default_, &QPushButton::clicked, this, [this] { session_.PointPropertiesDefault(); });
  Refresh();
}

void PointTab::Refresh() {
  const CurrentProperties& p = session_.properties;
  refreshing_ = true;
  // setText moves the cursor to the end and drops the undo history, so it is skipped when the text
  // is already the same. A Refresh in the middle of typing then does not disturb the field.
  if (name_->text() != Q(p.CurrentPointName)) name_->setText(Q(p.CurrentPointName));
  if (code_->text() != Q(p.CurrentPointCode)) code_->setText(Q(p.CurrentPointCode));
  if (comment_->text() != Q(p.CurrentPointComment)) comment_->setText(Q(p.CurrentPointComment));
  nature_->setCurrentIndex(p.CurrentPointNature);
  symbol_->setCurrentIndex(p.CurrentPointSymbol);
  // The spin box may round or limit what it shows: 0.12345678 appears as 0.1235. As refreshing_ is
  // still set, the stored size keeps its full value.
  size_->setValue(p.CurrentPointSize);
  refreshing_ = false;
}

// Each time the tab is shown the name field gets the focus, so typing can start at once.
void PointTab::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  name_->setFocus();
}

}  // namespace tavorin
