/*
 * Shows the session's LayerManager as a painted list and turns clicks, typing and button presses
 * into calls on it. The list keeps no rows of its own: each paint asks the manager for them, and a
 * left press goes to the manager's hit test before Pressed makes the dialog refresh. The buttons
 * take the same path, handler first and Refresh second. The name field works both ways, since
 * typing writes the manager's Name and Refresh writes it back into the field. Run puts the modal
 * loop between the manager's Open and Closed.
 */
#include "ui/dialogs/layer_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "engine/session/session.h"
#include "ui/app/icons.h"
#include "ui/app/qt_text.h"

namespace tavorin {

namespace {

// The pictures of LayerIcon, in its order.
constexpr std::array<const char*, 8> kIconNames = {"layer-visible",   "layer-masked",       "layer-notselected",
                                                   "layer-selected",  "layer-printable",    "layer-notprintable",
                                                   "layer-dontusez",  "layer-usez"};
// The list's visible part; the list sits 5 px below its top.
constexpr int kScrollWidth = 412, kScrollHeight = 256, kListTop = 5;

}  // namespace

LayerListWidget::LayerListWidget(Session& session, QWidget* parent) : QWidget(parent), session_(session) {
  setObjectName("ImageLayer1");
  setAccessibleName("Layers");
  // A picture's place in this array must equal the value of its LayerIcon, because paintEvent uses
  // that value as the index. The widget is the renderers' parent and deletes them.
  for (std::size_t i = 0; i < icons_.size(); ++i) icons_[i] = new QSvgRenderer(IconSvg(kIconNames[i]), this);
  // Qt no longer clears the background, so paintEvent has to fill the whole exposed area before it
  // draws.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void LayerListWidget::Refresh(int minimumHeight) {
  const int rows = static_cast<int>(session_.layerManager.Rows().size());
  // The size is fixed because the scroll box works out its scrolling range from it.
  setFixedSize(layer_list::kWidth, std::max(minimumHeight, layer_list::HeightFor(rows)));
  // A switch can change while the number of rows, and so the size, stays the same; the repaint
  // must therefore be asked for here.
  update();
}

void LayerListWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), QColor(248, 248, 248));
  painter.setRenderHint(QPainter::Antialiasing);
  QFont font("Arial");
  font.setPointSize(10);
  painter.setFont(font);
  painter.setPen(Qt::black);
  const QFontMetrics metrics(font);
  const int nameWidth = layer_list::kNameRight - layer_list::kNameX;
  for (const LayerRow& row : session_.layerManager.Rows()) {
    // Only the rows the scroll box shows are painted: a long list stays quick.
    if (row.Y + layer_list::kIconSize < event->rect().top() || row.Y > event->rect().bottom()) continue;
    const QRect nameBox(layer_list::kNameX, row.Y, nameWidth, layer_list::kIconSize);
    painter.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(Q(row.Name), Qt::ElideRight, nameWidth));
    for (std::size_t i = 0; i < row.Icons.size(); ++i) {
      const QRectF box(layer_list::kIconX[i], row.Y, layer_list::kIconSize, layer_list::kIconSize);
      // The loop index picks the column, while the icon's value picks the picture drawn there.
      icons_[static_cast<std::size_t>(row.Icons[i])]->render(&painter, box);
    }
  }
}

void LayerListWidget::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint p = event->position().toPoint();
  // Rows are painted at the model's own Y, and the gap above the list belongs to the holder, so
  // widget coordinates need no conversion.
  session_.layerManager.ImageLayer1MouseDown(p.x(), p.y());
  // Sent after the model has handled the click, because the connected Refresh reads the changed
  // rows.
  emit Pressed();
}

LayerDialog::LayerDialog(Session& session, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint), session_(session) {
  setObjectName("TFormLayer");
  setWindowTitle(" Layers Manager");
  setAccessibleName("Layers Manager");
  setModal(true);

  scroll_ = Named(new QScrollArea, "ScrollBox2", "Layers");
  scroll_->setFixedSize(kScrollWidth, kScrollHeight);
  scroll_->setBackgroundRole(QPalette::Base);
  // The holder exists to carry the gap above the list as a layout margin, outside the list's own
  // coordinates.
  auto* holder = new QWidget;
  auto* holderLayout = new QVBoxLayout(holder);
  holderLayout->setContentsMargins(0, kListTop, 0, 0);
  holderLayout->setSpacing(0);
  list_ = new LayerListWidget(session_, holder);
  holderLayout->addWidget(list_, 0, Qt::AlignLeft | Qt::AlignTop);
  scroll_->setWidget(holder);
  // The holder stretches to the viewport, while the list keeps its fixed size at the top left.
  scroll_->setWidgetResizable(true);
  scroll_->verticalScrollBar()->setSingleStep(layer_list::kRowStep);

  // What the four pictures of a row switch, from left to right.
  auto* legend = new QLabel("Click a name to pick it; the pictures switch: visible, selected, printable, DTM (use Z).");
  legend->setWordWrap(true);
  legend->setMaximumWidth(kScrollWidth);

  auto* nameLabel = new QLabel("Layer name");
  edit_ = Named(new QLineEdit, "Edit1", "Layer name");
  nameLabel->setBuddy(edit_);
  auto button = [this](const char* objectName, const QString& caption) {
    auto* b = Named(new QPushButton(caption), objectName, caption);
    // Enter in the name field is Add; no button is the dialog's default.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
  };
  QPushButton* add = button("SBAddLayer", "Add");
  QPushButton* remove = button("SBDeleteLayer", "Delete");
  QPushButton* visibleAll = button("SBVisibleAllLayers", "Visible All");
  QPushButton* maskAll = button("SBMaskAllLayers", "Mask All");
  QPushButton* selectAll = button("SBSelectAllLayers", "Select All");
  QPushButton* deselectAll = button("SBDeselectAllLayers", "Deselect All");
  QPushButton* closeButton = button("SBClose", "Close");

  auto* nameRow = new QHBoxLayout;
  nameRow->addWidget(nameLabel);
  nameRow->addWidget(edit_, 1);
  nameRow->addWidget(add);
  nameRow->addWidget(remove);
  auto* buttons = new QGridLayout;
  buttons->addWidget(visibleAll, 0, 0);
  buttons->addWidget(maskAll, 0, 1);
  buttons->addWidget(selectAll, 1, 0);
  buttons->addWidget(deselectAll, 1, 1);
  buttons->addWidget(closeButton, 1, 3);
  buttons->setColumnStretch(2, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(legend);
  layout->addWidget(scroll_);
  layout->addLayout(nameRow);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  LayerManager& m = session_.layerManager;
  connect(list_, &LayerListWidget::Pressed, this, &LayerDialog::Refresh);
  // Refresh's setText also arrives here and merely writes the same name back.
  connect(edit_, &QLineEdit::textChanged, this, [&m](const QString& text) { m.Name = S(text); });
  // Runs the given LayerManager handler and then refreshes. The member pointer is captured by
  // value, as this helper is gone once the constructor ends.
  auto on = [this](QPushButton* b, void (LayerManager::*click)()) {
    connect(b, &QPushButton::clicked, this, [this, click] {
      (session_.layerManager.*click)();
      Refresh();
    });
  };
  on(add, &LayerManager::SBAddLayerClick);
  // Goes through the button's click, so Enter gets the same handler and refresh as the mouse.
  connect(edit_, &QLineEdit::returnPressed, add, &QPushButton::click);
  on(remove, &LayerManager::SBDeleteLayerClick);
  on(visibleAll, &LayerManager::SBVisibleAllLayersClick);
  on(maskAll, &LayerManager::SBMaskAllLayersClick);
  on(selectAll, &LayerManager::SBSelectAllLayersClick);
  on(deselectAll, &LayerManager::SBDeselectAllLayersClick);
  connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
}

// With a frame 1 px wide the list is at least 256 - 5 - 2 = 249 px high; the 5 px margin brings
// the holder to 254, just the inside of the box.
void LayerDialog::Refresh() {
  // Fills the scroll box's inside without a scroll bar while the rows fit.
  list_->Refresh(kScrollHeight - kListTop - 2 * scroll_->frameWidth());
  // Setting an equal text would still throw the cursor to the end, so typing in the middle of a
  // name needs this test.
  if (edit_->text() != Q(session_.layerManager.Name)) edit_->setText(Q(session_.layerManager.Name));
}

void LayerDialog::Run() {
  // Comes before Refresh, which sizes the list from the manager's rows.
  session_.layerManager.Open();
  Refresh();
  scroll_->verticalScrollBar()->setValue(0);
  edit_->setFocus();
  if (parentWidget()) {
    // The layout has to settle the size first, or the centre computed from rect() would belong to
    // an older size.
    adjustSize();
    move(parentWidget()->geometry().center() - rect().center());
  }
  exec();
  // Reached however the dialog ended, by Close or by Esc.
  session_.layerManager.Closed();
}

}  // namespace tavorin
