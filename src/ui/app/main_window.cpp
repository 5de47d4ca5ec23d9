#include "ui/app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "engine/session/script_command.h"
#include "ui/app/canvas_widget.h"
#include "ui/app/icons.h"
#include "ui/dialogs/error_dialog.h"
#include "ui/panels/color_button.h"
#include "ui/panels/point_tab.h"
#include "ui/panels/properties_panel.h"

namespace tavorin {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

// "Drawing Tavorin|*.tvd" -> "Drawing Tavorin (*.tvd)"
QString QtFilter(const std::string& filter) {
  const QString f = Q(filter);
  const int bar = f.indexOf('|');
  if (bar < 0) return f;
  return f.left(bar) + " (" + f.mid(bar + 1) + ")";
}

std::string WithDefaultExtension(QString path, const std::string& extension) {
  if (!extension.empty() && QFileInfo(path).suffix().isEmpty()) path += Q(extension);
  return S(path);
}

}  // namespace

MainWindow::MainWindow(const QString& folder, QWidget* parent)
    : QMainWindow(parent), session_(*this, S(folder)) {
  setObjectName("Tmainform");
  setWindowTitle("Tavorin");
  BuildActions();
  BuildMenus();
  BuildToolBars();

  canvas_ = new CanvasWidget(session_, this);
  canvas_->setObjectName("paintbox");
  canvas_->OnMouseMoved = [this](int x, int y) { UpdateMouseLabels(x, y); };
  // The cursor the canvas shows between moves (the session sets it on every move).
  canvas_->setCursor(Qt::ArrowCursor);

  propertiesDock_ = new QDockWidget("Properties", this);
  propertiesDock_->setObjectName("PanelStandard");
  propertiesPanel_ = new PropertiesPanel(session_);
  propertiesDock_->setWidget(propertiesPanel_);
  addDockWidget(Qt::RightDockWidgetArea, propertiesDock_);
  propertiesDock_->hide();
  connect(propertiesPanel_->CloseButton(), &QToolButton::clicked, this, [this] { ShowPropertiesPanel(false); });

  BuildTabs();
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(canvas_, 1);
  layout->addWidget(tabs_, 0);
  setCentralWidget(central);
  BuildStatusBar();

  errorDialog_ = new ErrorDialog(this);
  errorDialog_->ChooseFile = [this]() {
    return ChooseSaveFile(FileDialogRequest{"Save As ..", "Text File|*.txt", ".txt", ""});
  };
  errorDialog_->ConfirmReplace = [this](const std::string& q) { return Confirm(q, "Save As ..", false) == Answer::Yes; };
  errorDialog_->ShowError = [this](const std::string& m) { ShowMessage(m, "Save Report"); };

  autoSaveTimer_.setSingleShot(false);
  connect(&autoSaveTimer_, &QTimer::timeout, this, [this] { session_.TimerAutomaticSaveTimer(); });
  session_.RunWindowAction = [this](const std::string& command) {
    if (command == "quit") close();
    else if (QAction* a = Action(Q(command)); a && a->isEnabled()) a->trigger();
  };
  WireActions();
  BuildContextMenu();
  qApp->installEventFilter(this);
}

MainWindow::~MainWindow() { qApp->removeEventFilter(this); }

void MainWindow::Start(const QString& fileToOpen) {
  session_.FormCreate();
  FillProjectTab();
  ApplyPanelColor();
  if (!fileToOpen.isEmpty()) session_.MIOpenClick(S(fileToOpen));
}

// ---------------------------------------------------------------- actions, menus, tool bars

QAction* MainWindow::MakeAction(const QString& id, const QString& text, const QString& icon,
                                const QKeySequence& shortcut) {
  auto* a = new QAction(text, this);
  a->setObjectName(id);
  if (!icon.isEmpty()) a->setIcon(IconFor(icon));
  if (!shortcut.isEmpty()) a->setShortcut(shortcut);
  QString tip = text;
  tip.remove("..").remove('&');
  a->setToolTip(tip.trimmed());
  actions_.insert(id, a);
  return a;
}

void MainWindow::BuildActions() {
  // File
  MakeAction("new", "New", "new", QKeySequence("Ctrl+N"));
  MakeAction("open", "Open", "open", QKeySequence("Ctrl+O"));
  MakeAction("save", "Save", "save", QKeySequence("Ctrl+S"));
  MakeAction("saveas", "Save As ..", "saveas");
  MakeAction("print", "Print", "print", QKeySequence("Ctrl+P"));
  MakeAction("import", "Import", "import");
  MakeAction("export", "Export", "export");
  MakeAction("load", "Load script", "loadscript");
  MakeAction("quit", "Quit");
  // Edit
  MakeAction("select", "Select", "select");
  MakeAction("deselect", "Deselect All", "deselect");
  MakeAction("selectall", "Select All", "selectall", QKeySequence("Ctrl+A"));
  MakeAction("selectpoints", "Points", "selectpoints")->setToolTip("Select all points");
  MakeAction("selectlines", "Lines", "selectlines")->setToolTip("Select all lines");
  MakeAction("selectpolygons", "Polygons", "selectpolygons")->setToolTip("Select all polygons");
  MakeAction("selectcircles", "Circles", "selectcircles")->setToolTip("Select all circles");
  MakeAction("selecttexts", "Texts", "selecttexts")->setToolTip("Select all texts");
  MakeAction("copy", "Copy", "copy", QKeySequence("Ctrl+C"));
  MakeAction("paste", "Paste", "paste", QKeySequence("Ctrl+V"));
  MakeAction("undo", "Undo", "undo", QKeySequence("Ctrl+Z"));
  MakeAction("delete", "Delete", "delete");
  // View
  MakeAction("layer", "Layers manager", "layers");
  MakeAction("properties", "Properties")->setCheckable(true);
  MakeAction("info", "Information", "info")->setToolTip("Show information");
  MakeAction("pan", "Pan", "pan");
  MakeAction("zoomin", "In", "zoomin")->setToolTip("Zoom in");
  MakeAction("zoomout", "Out", "zoomout")->setToolTip("Zoom out");
  MakeAction("zoomwindow", "Window", "zoomwindow")->setToolTip("Zoom by window");
  MakeAction("zoomextended", "Extended", "zoomextended")->setToolTip("Zoom extended");
  // Mode selection
  for (const char* mode : {"All", "Points", "Lines", "Polygons", "Circles", "Texts"}) {
    QAction* a = MakeAction(QString("mode-") + QString(mode).toLower(), mode);
    a->setCheckable(true);
  }
  // Draw
  MakeAction("point", "Point", "point");
  MakeAction("line", "Line", "line");
  MakeAction("polyline", "Polyline", "polyline");
  MakeAction("polygon", "Polygon", "polygon");
  MakeAction("rectangle2", "Rectangle by 2 points", "rectangle2");
  MakeAction("rectangle3", "Rectangle by 3 points", "rectangle3");
  MakeAction("circle", "Circle", "circle");
  MakeAction("text", "Text", "text");
  // Modify
  MakeAction("restor", "Restor", "restore");
  MakeAction("move", "Move", "move");
  MakeAction("scale", "Scale", "scale");
  MakeAction("rotate", "Rotate", "rotate");
  MakeAction("explode", "Explode", "explode");
  // Info
  MakeAction("position", "Position", "position");
  MakeAction("distance", "Distance", "distance");
  MakeAction("area", "Area", "area")->setToolTip("Area by points");
  // Text and labeling tabs
  MakeAction("texttab", "Text tools");
  MakeAction("labelingtab", "Labeling");
  // Help
  MakeAction("quickhelp", "Quick help", "help");
  MakeAction("about", "About");
  MakeAction("propertiesdefault", "Default properties", "propertiesdefault");
}

void MainWindow::BuildMenus() {
  auto add = [this](QMenu* menu, std::initializer_list<const char*> ids) {
    for (const char* id : ids) {
      if (QString(id) == "-") menu->addSeparator();
      else menu->addAction(Action(id));
    }
  };
  QMenuBar* bar = menuBar();
  bar->setObjectName("MainMenu1");
  add(bar->addMenu("File"), {"new", "open", "save", "saveas", "-", "print", "-", "import", "export", "-", "load",
                             "-", "quit"});
  QMenu* edit = bar->addMenu("Edit");
  add(edit, {"select", "deselect", "selectall"});
  QMenu* byKind = edit->addMenu("Select All By Entities");
  add(byKind, {"selectpoints", "selectlines", "selectpolygons", "selectcircles", "selecttexts"});
  add(edit, {"-", "copy", "paste", "undo", "delete"});
  QMenu* view = bar->addMenu("View");
  add(view, {"layer", "properties", "info"});
  add(view->addMenu("Zoom"), {"pan", "zoomin", "zoomout", "zoomwindow", "zoomextended"});
  modeMenu_ = bar->addMenu("Mode selection");
  add(modeMenu_, {"mode-all", "mode-points", "mode-lines", "mode-polygons", "mode-circles", "mode-texts"});
  add(bar->addMenu("Draw"), {"point", "line", "polyline", "polygon", "rectangle2", "rectangle3", "circle", "text"});
  add(bar->addMenu("Modify"), {"delete", "restor", "move", "scale", "rotate", "explode"});
  add(bar->addMenu("Info"), {"position", "distance", "area"});
  add(bar->addMenu("Text"), {"texttab"});
  add(bar->addMenu("Labeling"), {"labelingtab"});
  add(bar->addMenu("Help"), {"quickhelp", "about"});
}

void MainWindow::BuildToolBars() {
  auto bar = [this](const QString& name, const QString& title) {
    QToolBar* t = addToolBar(title);
    t->setObjectName(name);
    t->setIconSize(QSize(22, 22));
    t->setMovable(false);
    toolBars_.append(t);
    return t;
  };
  auto add = [this](QToolBar* t, std::initializer_list<const char*> ids) {
    for (const char* id : ids) {
      if (QString(id) == "-") t->addSeparator();
      else t->addAction(Action(id));
    }
  };
  QToolBar* standard = bar("ToolBarStandard", "Standard");
  add(standard, {"new", "open", "save", "saveas", "print", "-", "copy", "paste", "undo", "-", "import", "export",
                 "-", "info", "position", "distance", "area", "-", "pan", "zoomin", "zoomout", "zoomwindow",
                 "zoomextended", "-"});
  standard->addWidget(new QLabel(" Mode selection "));
  auto* mode = modeSelection_ = new QComboBox;
  mode->setObjectName("CBModeSelection");
  mode->addItems({"all", "points", "lines", "polygons", "circles", "texts"});
  mode->setToolTip("Mode selection");
  connect(mode, &QComboBox::currentTextChanged, this, [this](const QString& text) {
    if (!refreshing_) session_.SetSelectionFilter(S(text));
  });
  standard->addWidget(mode);
  add(standard, {"-", "load"});

  QToolBar* drawing = bar("ToolBarDrawing", "Drawing");
  add(drawing, {"point", "line", "polyline", "polygon", "rectangle2", "rectangle3", "circle", "text"});

  addToolBarBreak();
  QToolBar* tools = bar("ToolBarTools", "Tools");
  add(tools, {"select", "delete", "move", "selectall", "selectpoints", "selectlines", "selectpolygons",
              "selectcircles", "selecttexts", "scale", "rotate", "explode", "restor"});

  QToolBar* properties = bar("ToolBarProperties", "Properties");
  auto* layer = toolLayer_ = new QComboBox;
  layer->setObjectName("CBLayer");
  layer->setMinimumWidth(140);
  layer->setToolTip("Current layer");
  properties->addWidget(layer);
  add(properties, {"layer"});
  auto* thickness = toolThickness_ = new QDoubleSpinBox;
  thickness->setObjectName("FSThickness");
  thickness->setDecimals(4);
  thickness->setRange(0.0001, 0.05);
  thickness->setSingleStep(0.0001);
  thickness->setToolTip("Thickness");
  properties->addWidget(thickness);
  auto* style = toolStyle_ = new QComboBox;
  style->setObjectName("CBStyle");
  for (const char* s : kLineStyleNames) style->addItem(s);
  style->setToolTip("Style");
  properties->addWidget(style);
  auto* pen = toolPenColor_ = new ColorButton;
  pen->setObjectName("ButtonImagePenColor");
  pen->setToolTip("Pen color");
  properties->addWidget(pen);
  auto* fill = toolFill_ = new QComboBox;
  fill->setObjectName("CBFill");
  for (const char* f : kFillingNames) fill->addItem(f);
  fill->setToolTip("Fill");
  properties->addWidget(fill);
  auto* fillColor = toolFillColor_ = new ColorButton;
  fillColor->setObjectName("ButtonImageFillColor");
  fillColor->setToolTip("Fill color");
  properties->addWidget(fillColor);
  auto* dtm = toolDtm_ = new QComboBox;
  dtm->setObjectName("CBDtm");
  dtm->addItems({"Dont use Z", "Use Z"});
  dtm->setToolTip("DTM");
  properties->addWidget(dtm);
  add(properties, {"propertiesdefault"});
  // Each control sets its current drawing property at once; refreshes from the session do not echo back.
  CurrentProperties& p = session_.properties;
  connect(layer, &QComboBox::currentIndexChanged, this, [this, layer](int i) {
    if (refreshing_ || i < 0) return;
    const std::uint32_t slot = session_.drawing.LayerSlotOfName(S(layer->itemText(i)));
    if (slot) session_.drawing.CurrentLayer = slot;
  });
  connect(thickness, &QDoubleSpinBox::valueChanged, this, [this, &p](double v) {
    if (!refreshing_) p.CurrentThickness = v;
  });
  connect(style, &QComboBox::currentIndexChanged, this, [this, &p](int i) {
    if (!refreshing_ && i >= 0) p.CurrentStyle = static_cast<std::uint8_t>(i);
  });
  connect(pen, &ColorButton::ColorChanged, this, [this](Color c) { session_.SetCurrentPenColor(c); });
  connect(fill, &QComboBox::currentIndexChanged, this, [this](int i) {
    if (!refreshing_ && i >= 0) session_.SetCurrentFillStyle(i);
  });
  connect(fillColor, &ColorButton::ColorChanged, this, [this](Color c) { session_.SetCurrentFillColor(c); });
  connect(dtm, &QComboBox::currentIndexChanged, this, [this, &p](int i) {
    if (!refreshing_ && i >= 0) p.CurrentUseZ = static_cast<std::uint8_t>(i);
  });
}

void MainWindow::BuildStatusBar() {
  QStatusBar* status = statusBar();
  status->setObjectName("ToolBarStatus");
  labelX_ = new QLabel("X : 0.000");
  labelX_->setObjectName("LabelX");
  labelY_ = new QLabel("Y : 0.000");
  labelY_->setObjectName("LabelY");
  labelZ_ = new QLabel("Z : 0.000");
  labelZ_->setObjectName("LabelZ");
  labelCommand_ = new QLabel("Command: ");
  labelCommand_->setObjectName("LabelCommand");
  for (QLabel* l : {labelX_, labelY_, labelZ_}) l->setMinimumWidth(150);
  orthoButton_ = new QToolButton;
  orthoButton_->setObjectName("SBOrthoMode");
  orthoButton_->setIcon(IconFor("ortho"));
  orthoButton_->setToolTip("Ortho mode  F7");
  // The button keeps no pressed state: the comment line tells the mode.
  connect(orthoButton_, &QToolButton::clicked, this, [this] { session_.SBOrthoModeClick(); });
  status->addWidget(orthoButton_);
  status->addWidget(labelX_);
  status->addWidget(labelY_);
  status->addWidget(labelZ_);
  status->addWidget(labelCommand_, 1);
}

void MainWindow::BuildTabs() {
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("PageControlStandard");
  tabs_->setMaximumHeight(230);
  tabs_->addTab(BuildCommandTab(), "Command");
  tabs_->addTab(BuildPendingTab("Importing point lists, DXF, SDR33, FC-4, GTS-7 and GSI files"), "Import");
  tabs_->addTab(BuildPendingTab("Exporting point lists, DXF, SDR33, FC-4, GTS-7, GSI, XML, SVG, KML and images"),
                "Export");
  tabs_->addTab(BuildOptionsTab(), "Options");
  tabs_->addTab(BuildSnapTab(), "Snap");
  tabs_->addTab(positionTab_ = BuildPositionTab(), "Position");
  tabs_->addTab(BuildProjectTab(), "Project");
  tabs_->addTab(BuildPendingTab("Named views of the drawing"), "Bookmarks");
  pointTab_ = new PointTab(session_);
  tabs_->addTab(pointTab_, "Point");
  tabs_->addTab(BuildPendingTab("Creating and editing texts"), "Text");
  tabs_->addTab(BuildPendingTab("Labels generated from the entities"), "Labeling");
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
    if (tabs_->tabText(index) == "Project") projectName_->setFocus();
  });
}

QWidget* MainWindow::BuildPendingTab(const QString& what) {
  auto* w = new QWidget;
  auto* l = new QVBoxLayout(w);
  auto* label = new QLabel(what + " (not available in this version).");
  label->setEnabled(false);
  l->addWidget(label);
  l->addStretch();
  w->setEnabled(false);
  return w;
}

QWidget* MainWindow::BuildPositionTab() {
  auto* w = new QWidget;
  auto* grid = new QGridLayout(w);
  auto* point = new QGroupBox("Position");
  auto* form = new QFormLayout(point);
  auto edit = [](const char* name) {
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setMinimumWidth(160);
    return e;
  };
  positionX_ = edit("EditPositionX");
  positionY_ = edit("EditPositionY");
  positionZ_ = edit("EditPositionZ");
  form->addRow("X", positionX_);
  form->addRow("Y", positionY_);
  form->addRow("Z", positionZ_);
  grid->addWidget(point, 0, 0, 2, 1);
  positionList_ = new QPlainTextEdit;
  positionList_->setObjectName("MemoPosition");
  positionList_->setReadOnly(true);
  grid->addWidget(positionList_, 0, 1, 2, 1);
  auto* buttons = new QVBoxLayout;
  auto* saveAs = new QPushButton("Save As ..");
  saveAs->setObjectName("SBPositionSaveAs");
  auto* clear = new QPushButton("Clear");
  clear->setObjectName("SBPositionClear");
  buttons->addWidget(saveAs);
  buttons->addWidget(clear);
  buttons->addStretch();
  grid->addLayout(buttons, 0, 2, 2, 1);
  grid->setColumnStretch(1, 1);
  connect(saveAs, &QPushButton::clicked, this, [this] { session_.SBPositionSaveAsClick(); });
  connect(clear, &QPushButton::clicked, this, [this] { session_.SBPositionClearClick(); });
  return w;
}

QWidget* MainWindow::BuildCommandTab() {
  auto* w = new QWidget;
  auto* layout = new QVBoxLayout(w);
  layout->setContentsMargins(4, 4, 4, 4);
  memo_ = new QPlainTextEdit;
  memo_->setObjectName("MemoComment");
  memo_->setReadOnly(true);
  memo_->setMaximumBlockCount(20000);
  layout->addWidget(memo_, 1);
  auto* line = new QHBoxLayout;
  line->addWidget(new QLabel("Command : "));
  commandEdit_ = new QLineEdit;
  commandEdit_->setObjectName("EditCommand");
  commandEdit_->installEventFilter(this);
  line->addWidget(commandEdit_, 1);
  auto* clear = new QPushButton("Clear comments");
  connect(clear, &QPushButton::clicked, memo_, &QPlainTextEdit::clear);
  line->addWidget(clear);
  layout->addLayout(line);
  connect(commandEdit_, &QLineEdit::returnPressed, this, &MainWindow::OnCommandEnter);
  return w;
}

QWidget* MainWindow::BuildOptionsTab() {
  auto* w = new QWidget;
  auto* grid = new QGridLayout(w);

  auto* colors = new QGroupBox("Colors");
  auto* cl = new QFormLayout(colors);
  optionBackground_ = new QComboBox;
  optionBackground_->setObjectName("CBOptionColorBackground");
  optionBackground_->addItems({"Black", "White", "Gray", "Silver"});
  cl->addRow("Background", optionBackground_);
  optionSelection_ = new ColorButton;
  optionSelection_->setObjectName("OptionColorSelection");
  cl->addRow("Selection", optionSelection_);
  optionReference_ = new ColorButton;
  optionReference_->setObjectName("OptionColorReference");
  cl->addRow("Reference", optionReference_);
  grid->addWidget(colors, 0, 0, 2, 1);

  auto* languages = new QGroupBox("Languages");
  auto* ll = new QVBoxLayout(languages);
  optionLanguage_ = new QComboBox;
  optionLanguage_->setObjectName("CBOptionLanguage");
  optionLanguage_->addItem("English");
  ll->addWidget(optionLanguage_);
  grid->addWidget(languages, 0, 1);

  auto* information = new QGroupBox("Information");
  auto* il = new QVBoxLayout(information);
  optionDistance_ = new QCheckBox("Distance");
  optionDistance_->setObjectName("CBOptionShowDistance");
  optionAzimuth_ = new QCheckBox("Azimuth");
  optionAzimuth_->setObjectName("CBOptionShowAzimuth");
  il->addWidget(optionDistance_);
  il->addWidget(optionAzimuth_);
  grid->addWidget(information, 1, 1);

  auto* general = new QGroupBox("General");
  auto* gl = new QVBoxLayout(general);
  optionMoveAfterPaste_ = new QCheckBox("Move after paste");
  optionMoveAfterPaste_->setObjectName("CBOptionMoveAfterPaste");
  optionNotification_ = new QCheckBox("Show notification");
  optionNotification_->setObjectName("CBOptionShowNotification");
  gl->addWidget(optionMoveAfterPaste_);
  gl->addWidget(optionNotification_);
  grid->addWidget(general, 0, 2);

  auto* del = new QGroupBox("Delete");
  auto* dl = new QVBoxLayout(del);
  optionConfirmDelete_ = new QCheckBox("Confirm delete");
  optionConfirmDelete_->setObjectName("CBoptionConfirmDelete");
  dl->addWidget(optionConfirmDelete_);
  grid->addWidget(del, 1, 2);

  auto* save = new QGroupBox("Save");
  auto* sl = new QHBoxLayout(save);
  optionAutomaticSave_ = new QCheckBox("Automatic Save");
  optionAutomaticSave_->setObjectName("CBOptionAutomaticSave");
  optionMinutes_ = new QSpinBox;
  optionMinutes_->setObjectName("SEOptionTimeAutomaticSave");
  optionMinutes_->setRange(5, 60);
  optionMinutes_->setSingleStep(5);
  sl->addWidget(optionAutomaticSave_);
  sl->addWidget(new QLabel("Time"));
  sl->addWidget(optionMinutes_);
  sl->addWidget(new QLabel("minute"));
  grid->addWidget(save, 0, 3);

  auto* buttons = new QHBoxLayout;
  auto* apply = new QPushButton("Apply");
  apply->setObjectName("SBOptionApply");
  auto* defaults = new QPushButton("Default");
  defaults->setObjectName("SBOptionDefault");
  buttons->addWidget(apply);
  buttons->addWidget(defaults);
  grid->addLayout(buttons, 1, 3);
  grid->setColumnStretch(4, 1);

  connect(apply, &QPushButton::clicked, this, [this] { session_.SBOptionApplyClick(ReadOptionsForm()); });
  connect(defaults, &QPushButton::clicked, this, [this] {
    optionBackground_->setCurrentIndex(0);
    optionSelection_->SetValue(0xFF0000);
    optionReference_->SetValue(0x00FF00);
    for (QCheckBox* c : {optionDistance_, optionAzimuth_, optionMoveAfterPaste_, optionNotification_,
                         optionConfirmDelete_})
      c->setChecked(true);
    optionAutomaticSave_->setChecked(false);
    optionMinutes_->setValue(5);
    session_.SBOptionApplyClick(ReadOptionsForm());
  });
  // The five check boxes act at once: their users read them at the moment of use.
  auto bindCheck = [this](QCheckBox* box, bool Settings::*member) {
    connect(box, &QCheckBox::toggled, this, [this, member](bool on) {
      if (!refreshing_) session_.settings.*member = on;
    });
  };
  bindCheck(optionDistance_, &Settings::ShowDistance);
  bindCheck(optionAzimuth_, &Settings::ShowAzimuth);
  bindCheck(optionMoveAfterPaste_, &Settings::MoveAfterPaste);
  bindCheck(optionNotification_, &Settings::ShowNotification);
  bindCheck(optionConfirmDelete_, &Settings::ConfirmDelete);
  // The automatic-save check box and minutes are saved as they stand; the timer follows Apply.
  connect(optionAutomaticSave_, &QCheckBox::toggled, this, [this](bool on) {
    if (!refreshing_) session_.settings.AutomaticSave = on;
  });
  connect(optionMinutes_, &QSpinBox::valueChanged, this, [this](int m) {
    if (!refreshing_) session_.settings.AutomaticSaveMinutes = m;
  });
  return w;
}

QWidget* MainWindow::BuildSnapTab() {
  auto* w = new QWidget;
  auto* grid = new QGridLayout(w);
  auto box = [](const char* text, const char* name) {
    auto* c = new QCheckBox(text);
    c->setObjectName(name);
    return c;
  };
  snapPoint_ = box("Point", "CBSnapPoint");
  snapEndline_ = box("End line", "CBSnapEndline");
  snapMiddleline_ = box("Middle line", "CBSnapMiddleline");
  snapIntersection_ = box("Intersection", "CBSnapIntersection");
  snapCenter_ = box("Center", "CBSnapCenter");
  snapGrid_ = box("Grid", "CBSnapGrid");
  snapPerpendicular_ = box("Perpendicular", "CBSnapPerpendicular");
  auto* modes = new QGroupBox("Snap");
  auto* ml = new QGridLayout(modes);
  QCheckBox* order[] = {snapPoint_, snapEndline_, snapMiddleline_, snapIntersection_,
                        snapCenter_, snapGrid_, snapPerpendicular_};
  for (int i = 0; i < 7; ++i) ml->addWidget(order[i], i % 4, i / 4);
  grid->addWidget(modes, 0, 0, 2, 1);

  auto* values = new QGroupBox("Marker");
  auto* vl = new QFormLayout(values);
  snapTolerance_ = new QSpinBox;
  snapTolerance_->setObjectName("FSSnapTolerance");
  snapTolerance_->setRange(1, 100);
  vl->addRow("Tolerance", snapTolerance_);
  snapSize_ = new QSpinBox;
  snapSize_->setObjectName("SESnapSize");
  snapSize_->setRange(1, 1000);
  vl->addRow("Size", snapSize_);
  snapColor_ = new ColorButton;
  snapColor_->setObjectName("CBSnapColor");
  vl->addRow("Color", snapColor_);
  grid->addWidget(values, 0, 1, 2, 1);

  auto* buttons = new QVBoxLayout;
  auto* all = new QPushButton("Select All");
  auto* none = new QPushButton("Deselect All");
  auto* defaults = new QPushButton("Default");
  snapEnable_ = new QPushButton("Disable  F3");
  snapEnable_->setObjectName("SBSnapEnable");
  for (QPushButton* b : {all, none, defaults, snapEnable_}) buttons->addWidget(b);
  buttons->addStretch();
  grid->addLayout(buttons, 0, 2, 2, 1);
  grid->setColumnStretch(3, 1);

  connect(all, &QPushButton::clicked, this, [this] { session_.SBSnapSelectAllClick(); });
  connect(none, &QPushButton::clicked, this, [this] { session_.SBSnapDeselectAllClick(); });
  connect(defaults, &QPushButton::clicked, this, [this] { session_.SBSnapDefaultClick(); });
  connect(snapEnable_, &QPushButton::clicked, this, [this] { session_.SBSnapEnableClick(); });
  auto bindMode = [this](QCheckBox* c, std::string Settings::*member) {
    connect(c, &QCheckBox::toggled, this, [this, member](bool on) {
      if (!refreshing_) session_.settings.*member = on ? "on" : "off";
    });
  };
  bindMode(snapPoint_, &Settings::SnapPoint);
  bindMode(snapEndline_, &Settings::SnapEndline);
  bindMode(snapMiddleline_, &Settings::SnapMiddleline);
  bindMode(snapIntersection_, &Settings::SnapIntersection);
  bindMode(snapCenter_, &Settings::SnapCenter);
  bindMode(snapGrid_, &Settings::SnapGrid);
  // "Perpendicular" is shown and saved, and the snap search reads neither it nor Grid;
  // a hand change updates the setting too, so what is shown is what is saved.
  bindMode(snapPerpendicular_, &Settings::SnapPerpendicular);
  connect(snapTolerance_, &QSpinBox::valueChanged, this, [this](int v) {
    if (!refreshing_) session_.settings.SnapTolerance = v;
  });
  connect(snapSize_, &QSpinBox::valueChanged, this, [this](int v) {
    if (!refreshing_) session_.settings.SnapSize = v;
  });
  connect(snapColor_, &ColorButton::ColorChanged, this, [this](Color c) { session_.settings.SnapColor = c; });
  return w;
}

QWidget* MainWindow::BuildProjectTab() {
  auto* w = new QWidget;
  auto* grid = new QGridLayout(w);
  auto* project = new QGroupBox("Project");
  auto* pl = new QFormLayout(project);
  projectName_ = new QLineEdit;
  projectName_->setObjectName("EditProjectName");
  projectDate_ = new QLineEdit;
  projectDate_->setObjectName("EditProjectDate");
  projectDate_->setReadOnly(true);
  projectComment_ = new QLineEdit;
  projectComment_->setObjectName("EditProjectComment");
  for (QLineEdit* e : {projectName_, projectDate_, projectComment_}) e->setMinimumWidth(280);
  pl->addRow("Name", projectName_);
  pl->addRow("Date", projectDate_);
  pl->addRow("Comment", projectComment_);
  grid->addWidget(project, 0, 0, 2, 1);
  connect(projectName_, &QLineEdit::returnPressed, projectDate_, qOverload<>(&QWidget::setFocus));
  connect(projectDate_, &QLineEdit::returnPressed, projectComment_, qOverload<>(&QWidget::setFocus));
  connect(projectComment_, &QLineEdit::returnPressed, projectName_, qOverload<>(&QWidget::setFocus));

  auto* units = new QGroupBox("Units");
  auto* ul = new QFormLayout(units);
  auto combo = [](const char* name, QStringList items) {
    auto* c = new QComboBox;
    c->setObjectName(name);
    c->addItems(items);
    return c;
  };
  projectCoordinateUnit_ = combo("CBProjectCoordinateUnit", {"meter"});
  projectDistanceUnit_ = combo("CBProjectDistanceUnit", {"meter"});
  projectAngleUnit_ = combo("CBProjectAngleUnit", {"degre", "grade", "radian"});
  projectAreaUnit_ = combo("CBProjectAreaUnit", {"meter2"});
  projectVolumeUnit_ = combo("CBProjectVolumeUnit", {"meter3"});
  ul->addRow("Coordinate", projectCoordinateUnit_);
  ul->addRow("Distance", projectDistanceUnit_);
  ul->addRow("Angle", projectAngleUnit_);
  ul->addRow("Area", projectAreaUnit_);
  ul->addRow("Volume", projectVolumeUnit_);
  grid->addWidget(units, 0, 1, 2, 1);

  auto* other = new QGroupBox("Precision");
  auto* ol = new QFormLayout(other);
  projectAltitude_ = new QDoubleSpinBox;
  projectAltitude_->setObjectName("FSEProjectAltitude");
  projectAltitude_->setRange(-10000, 10000);
  projectAltitude_->setDecimals(3);
  projectCoordinatePrecision_ = new QSpinBox;
  projectCoordinatePrecision_->setObjectName("SEProjectCoordinatePrecision");
  projectCoordinatePrecision_->setRange(0, 16);
  projectAnglePrecision_ = new QSpinBox;
  projectAnglePrecision_->setObjectName("SEProjectAnglePrecision");
  projectAnglePrecision_->setRange(0, 16);
  ol->addRow("Altitude", projectAltitude_);
  ol->addRow("Coordinates", projectCoordinatePrecision_);
  ol->addRow("Angles", projectAnglePrecision_);
  grid->addWidget(other, 0, 2, 2, 1);

  auto* buttons = new QVBoxLayout;
  auto* apply = new QPushButton("Apply");
  apply->setObjectName("SBProjectApply");
  auto* defaults = new QPushButton("Default");
  defaults->setObjectName("SBProjectDefault");
  buttons->addWidget(apply);
  buttons->addWidget(defaults);
  buttons->addStretch();
  grid->addLayout(buttons, 0, 3, 2, 1);
  grid->setColumnStretch(4, 1);
  connect(apply, &QPushButton::clicked, this, [this] { session_.ProjectApply(ReadProjectForm()); });
  connect(defaults, &QPushButton::clicked, this, [this] {
    session_.drawing.DrawingModified = true;
    projectCoordinateUnit_->setCurrentText("meter");
    projectDistanceUnit_->setCurrentText("meter");
    projectAngleUnit_->setCurrentText("grade");
    projectAreaUnit_->setCurrentText("meter2");
    projectVolumeUnit_->setCurrentText("meter3");
    projectCoordinatePrecision_->setValue(3);
    projectAnglePrecision_->setValue(4);
    projectAltitude_->setValue(0);
    session_.ProjectApply(ReadProjectForm());
  });
  return w;
}

void MainWindow::WireActions() {
  auto on = [this](const QString& id, std::function<void()> f) {
    connect(Action(id), &QAction::triggered, this, [f = std::move(f)] { f(); });
  };
  on("new", [this] { session_.MINewClick(); });
  on("open", [this] { session_.MIOpenClick(); });
  on("save", [this] { session_.MISaveClick(); });
  on("saveas", [this] { session_.MISaveAsClick(); });
  on("quit", [this] { close(); });
  on("info", [this] { session_.InfoCommand(); });
  on("load", [this] { LoadScriptCommand(session_); });
  on("select", [this] { session_.StartCommand("select"); });
  on("zoomextended", [this] {
    session_.StartCommand("zoomextended");
    session_.StartCommand("select");
  });
  on("properties", [this] { ShowPropertiesPanel(Action("properties")->isChecked()); });
  connect(propertiesDock_, &QDockWidget::visibilityChanged, this, [this](bool visible) {
    Action("properties")->setChecked(visible);
    if (visible != session_.panel.Shown) session_.ShowPropertiesPanel(visible);
  });
  // The drawing commands; typed or pressed points then build the entity.
  for (const char* name : {"point", "line", "polyline", "polygon", "rectangle2", "rectangle3", "circle"})
    on(name, [this, command = std::string(name)] { session_.StartCommand(command); });
  on("deselect", [this] { session_.MIDeselectAllClick(); });
  on("selectall", [this] { session_.MISelectAllClick(); });
  on("selectpoints", [this] { session_.MISelectAllOfKindClick(EntityKind::Point); });
  on("selectlines", [this] { session_.MISelectAllOfKindClick(EntityKind::Line); });
  on("selectpolygons", [this] { session_.MISelectAllOfKindClick(EntityKind::Polygon); });
  on("selectcircles", [this] { session_.MISelectAllOfKindClick(EntityKind::Circle); });
  on("selecttexts", [this] { session_.MISelectAllOfKindClick(EntityKind::Text); });
  on("copy", [this] { session_.MICopyClick(); });
  on("paste", [this] {
    session_.MIPasteClick();
    commandEdit_->clear();
  });
  on("undo", [this] { session_.MIUndoClick(); });
  on("delete", [this] { session_.MIDeleteClick(); });
  on("restor", [this] { session_.MIRestorClick(); });
  on("explode", [this] { session_.MIExplodeClick(); });
  on("move", [this] { session_.MIMoveClick(); });
  on("pan", [this] { session_.MIPanClick(); });
  on("zoomin", [this] { session_.MIZoomInClick(); });
  on("zoomout", [this] { session_.MIZoomOutClick(); });
  on("zoomwindow", [this] { session_.MIZoomWindowClick(); });
  on("position", [this] { session_.MIPositionClick(); });
  on("distance", [this] { session_.MIDistanceClick(); });
  on("area", [this] { session_.MIAreaPointClick(); });
  // Mode selection: each entry sets the filter and shows it in the combo box;
  // opening the menu checks the entry of the filter in force.
  for (const char* mode : {"all", "points", "lines", "polygons", "circles", "texts"}) {
    on(QString("mode-") + mode, [this, mode] {
      session_.SetSelectionFilter(mode);
      modeSelection_->setCurrentText(mode);
    });
  }
  connect(modeMenu_, &QMenu::aboutToShow, this, [this] {
    for (QAction* a : modeMenu_->actions()) a->setChecked(false);
    if (QAction* a = Action(Q("mode-" + session_.drawing.SelectionFilter))) a->setChecked(true);
  });
  on("scale", [this] { session_.MIScaleClick(); });
  on("rotate", [this] { session_.MIRotateClick(); });
  on("propertiesdefault", [this] { session_.ToolBarPropertiesDefault(); });
  on("about", [this] {
    QMessageBox::about(this, "About Tavorin",
                       "Tavorin 0.3\nA 2D CAD program for land surveyors and civil engineers.");
  });
  // Entries whose commands come with later versions stay visible and disabled.
  const QStringList working = {"new", "open", "save", "saveas", "quit", "info", "select", "zoomextended",
                               "properties", "about", "point", "line", "polyline", "polygon", "rectangle2",
                               "rectangle3", "circle", "deselect", "selectall", "selectpoints", "selectlines",
                               "selectpolygons", "selectcircles", "selecttexts", "copy", "paste", "undo", "delete",
                               "restor", "explode", "scale", "rotate", "propertiesdefault", "load", "move",
                               "pan", "zoomin", "zoomout", "zoomwindow", "position", "distance", "area",
                               "mode-all", "mode-points", "mode-lines", "mode-polygons", "mode-circles",
                               "mode-texts"};
  for (auto it = actions_.begin(); it != actions_.end(); ++it)
    if (!working.contains(it.key())) it.value()->setEnabled(false);
}

// ---------------------------------------------------------------- events

void MainWindow::OnCommandEnter() {
  const std::string text = S(commandEdit_->text());
  commandEdit_->clear();
  session_.CommandLineEnter(text);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == commandEdit_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
      if (auto line = session_.CommandLineHistory(key->key() == Qt::Key_Up)) commandEdit_->setText(Q(*line));
      return true;
    }
  }
  // The clipboard and undo keys belong to the window, not to the command edit's own text.
  if (watched == commandEdit_ && event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() == Qt::ControlModifier &&
        (key->key() == Qt::Key_C || key->key() == Qt::Key_V || key->key() == Qt::Key_Z || key->key() == Qt::Key_A)) {
      event->ignore();
      return true;
    }
  }
  // The window sees the function keys before the focused control.
  if (event->type() == QEvent::KeyPress && isActiveWindow() && FormKeyDown(watched, static_cast<QKeyEvent*>(event)))
    return true;
  return QMainWindow::eventFilter(watched, event);
}

bool MainWindow::FormKeyDown(QObject* watched, QKeyEvent* key) {
  if (key->key() == Qt::Key_F3) {
    session_.SBSnapEnableClick();
    return true;
  }
  if (key->key() == Qt::Key_F7) {
    orthoButton_->click();
    return true;
  }
  if (key->key() == Qt::Key_Escape) {
    commandEdit_->clear();
    session_.EscapeKey();
    return true;
  }
  // The keys below act once, where the key is delivered to the focused widget.
  if (watched != QApplication::focusWidget()) return false;
  if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier &&
      (watched == commandEdit_ || watched == canvas_))
    return session_.SpaceKey();
  if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier && !propertiesDock_->isVisible() &&
      Action("delete")->isEnabled()) {
    // Delete still edits a text being typed.
    if (auto* edit = qobject_cast<QLineEdit*>(watched); edit && !edit->text().isEmpty()) return false;
    Action("delete")->trigger();
    return true;
  }
  return false;
}

void MainWindow::ShowPropertiesPanel(bool shown) {
  propertiesDock_->setVisible(shown);
  Action("properties")->setChecked(shown);
  session_.ShowPropertiesPanel(shown);
}

void MainWindow::BuildContextMenu() {
  popupMenu_ = new QMenu(this);
  popupMenu_->setObjectName("PopupMenu1");
  auto entry = [this](const char* name, const QString& text, void (Session::*handler)()) {
    QAction* a = popupMenu_->addAction(text);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, [this, handler] { (session_.*handler)(); });
    return a;
  };
  popupFinish_ = entry("PopupFinishEntity", "Finish", &Session::PopupFinishEntityClick);
  popupClose_ = entry("PopupCloseEntity", "Close", &Session::PopupCloseEntityClick);
  popupCancel_ = entry("PopupCancelEntity", "Cancel", &Session::PopupCancelEntityClick);
  popupRepeat_ = entry("PopupRepeatCommand", "Repeat command", &Session::PopupRepeatCommandClick);
  popupFinish_->setVisible(false);
  popupClose_->setVisible(false);
  popupCancel_->setVisible(false);
  popupMenu_->addSeparator();
  QMenu* draw = popupMenu_->addMenu("Draw");
  for (const char* id : {"point", "line", "polyline", "polygon", "rectangle2", "rectangle3", "circle", "text"})
    draw->addAction(Action(id));
  QMenu* zoom = popupMenu_->addMenu("Zoom");
  for (const char* id : {"pan", "zoomin", "zoomout", "zoomwindow", "zoomextended"}) zoom->addAction(Action(id));
  popupMenu_->addSeparator();
  popupMenu_->addAction(Action("select"));
  QAction* deselect = popupMenu_->addAction("Deselect All     Esc");
  deselect->setObjectName("PopupDeselectAll");
  connect(deselect, &QAction::triggered, Action("deselect"), &QAction::trigger);
  popupMenu_->addAction(Action("selectall"));
  popupMenu_->addSeparator();
  for (const char* id : {"copy", "paste", "move"}) popupMenu_->addAction(Action(id));
  popupMenu_->addSeparator();
  QAction* properties = popupMenu_->addAction("Properties");
  properties->setObjectName("PopupProperties");
  connect(properties, &QAction::triggered, this, [this] { ShowPropertiesPanel(true); });

  canvas_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(canvas_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    PrepareContextMenu();
    popupMenu_->popup(canvas_->mapToGlobal(at));
  });
}

void MainWindow::PrepareContextMenu() {
  session_.PopupMenu1Popup();
  const ContextMenuState& m = session_.contextMenu;
  popupFinish_->setVisible(m.FinishVisible);
  popupClose_->setVisible(m.CloseVisible);
  popupCancel_->setVisible(m.CancelVisible);
  popupRepeat_->setVisible(m.RepeatVisible);
  popupRepeat_->setText(Q(m.RepeatCaption));
}

void MainWindow::keyPressEvent(QKeyEvent* event) { QMainWindow::keyPressEvent(event); }

void MainWindow::closeEvent(QCloseEvent* event) {
  if (session_.FormCloseQuery()) event->accept();
  else event->ignore();
}

void MainWindow::UpdateMouseLabels(int, int) {
  labelX_->setText(Q(session_.LabelXText()));
  labelY_->setText(Q(session_.LabelYText()));
  labelZ_->setText(Q(session_.LabelZText()));
}

// ---------------------------------------------------------------- forms

Session::OptionsForm MainWindow::ReadOptionsForm() const {
  Session::OptionsForm f;
  f.BackgroundIndex = optionBackground_->currentIndex();
  f.SelectionColor = optionSelection_->Value();
  f.ReferenceColor = optionReference_->Value();
  f.Language = S(optionLanguage_->currentText());
  f.AutomaticSave = optionAutomaticSave_->isChecked();
  f.AutomaticSaveMinutes = optionMinutes_->value();
  return f;
}

Session::ProjectForm MainWindow::ReadProjectForm() const {
  Session::ProjectForm f;
  f.Name = S(projectName_->text());
  f.Comment = S(projectComment_->text());
  f.Altitude = projectAltitude_->value();
  f.CoordinateUnit = S(projectCoordinateUnit_->currentText());
  f.DistanceUnit = S(projectDistanceUnit_->currentText());
  f.AngleUnit = S(projectAngleUnit_->currentText());
  f.AreaUnit = S(projectAreaUnit_->currentText());
  f.VolumeUnit = S(projectVolumeUnit_->currentText());
  f.CoordinatePrecision = projectCoordinatePrecision_->value();
  f.AnglePrecision = projectAnglePrecision_->value();
  return f;
}

void MainWindow::FillProjectTab() {
  const TCadPlan& plan = session_.drawing.CadPlan;
  projectName_->setText(Q(plan.ProjectName));
  projectDate_->setText(Q(plan.ProjectDate));
  projectComment_->setText(Q(plan.ProjectComment));
  projectAltitude_->setValue(plan.Altitude);
  auto setUnit = [](QComboBox* c, const std::string& unit) {
    // A unit read from a file that the list does not offer is still shown.
    if (c->findText(Q(unit)) < 0) c->addItem(Q(unit));
    c->setCurrentText(Q(unit));
  };
  setUnit(projectCoordinateUnit_, plan.CoordinateUnit);
  setUnit(projectDistanceUnit_, plan.DistanceUnit);
  setUnit(projectAngleUnit_, plan.AngleUnit);
  setUnit(projectAreaUnit_, plan.AreaUnit);
  setUnit(projectVolumeUnit_, plan.VolumeUnit);
  projectCoordinatePrecision_->setValue(plan.CoordinatePrecision);
  projectAnglePrecision_->setValue(plan.AnglePrecision);
}

void MainWindow::ApplyPanelColor() {
  const QColor c = ToQColor(session_.PanelColor());
  const QString sheet = QString("background-color: %1;").arg(c.name());
  for (QToolBar* t : toolBars_) t->setStyleSheet(QString("QToolBar { %1 }").arg(sheet));
  statusBar()->setStyleSheet(QString("QStatusBar { %1 }").arg(sheet));
  tabs_->setStyleSheet(QString("QTabWidget#PageControlStandard > QWidget { %1 }").arg(sheet));
}

// ---------------------------------------------------------------- UiPort

void MainWindow::AppendComment(const std::string& line) {
  memo_->appendPlainText(Q(line));
  memo_->verticalScrollBar()->setValue(memo_->verticalScrollBar()->maximum());
}

void MainWindow::ClearComments() { memo_->clear(); }

void MainWindow::SetCommandLabel(const std::string& text) { labelCommand_->setText(Q(text)); }

void MainWindow::SetCaption(const std::string& caption) { setWindowTitle(Q(caption) + " - Tavorin"); }

void MainWindow::ShowMessage(const std::string& text, const std::string& title) {
  if (script_.Message) {
    script_.Message(text);
    return;
  }
  QString t = Q(text);
  t.replace('\r', '\n');
  QMessageBox::information(this, Q(title), t);
}

Answer MainWindow::Confirm(const std::string& text, const std::string& title, bool withCancel) {
  if (script_.Confirm) return script_.Confirm(text, title);
  QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
  if (withCancel) buttons |= QMessageBox::Cancel;
  const auto r = QMessageBox::question(this, Q(title), Q(text), buttons);
  if (r == QMessageBox::Yes) return Answer::Yes;
  if (r == QMessageBox::No) return Answer::No;
  return Answer::Cancel;
}

std::optional<std::string> MainWindow::ChooseOpenFile(const FileDialogRequest& dialog) {
  if (script_.ChooseFile) return script_.ChooseFile(dialog);
  const QString f = QFileDialog::getOpenFileName(this, Q(dialog.Title), {}, QtFilter(dialog.Filter));
  if (f.isEmpty()) return std::nullopt;
  return S(f);
}

std::optional<std::string> MainWindow::ChooseSaveFile(const FileDialogRequest& dialog) {
  if (script_.ChooseFile) return script_.ChooseFile(dialog);
  // The replace question is the program's own, asked after the dialog.
  const QString f = QFileDialog::getSaveFileName(this, Q(dialog.Title), Q(dialog.InitialName), QtFilter(dialog.Filter),
                                                 nullptr, QFileDialog::DontConfirmOverwrite);
  if (f.isEmpty()) return std::nullopt;
  return WithDefaultExtension(f, dialog.DefaultExtension);
}

std::optional<std::string> MainWindow::InputText(const std::string& title, const std::string& prompt,
                                                 const std::string& initial) {
  bool ok = false;
  const QString v = QInputDialog::getText(this, Q(title), Q(prompt), QLineEdit::Normal, Q(initial), &ok);
  if (!ok) return std::nullopt;
  return S(v);
}

void MainWindow::ShowOpenErrors(const std::string& report) {
  errorDialog_->SetReport(Q(report));
  if (script_.Message) {
    script_.Message(report);
    return;
  }
  errorDialog_->exec();
}

void MainWindow::ShowNotification(const std::string& text, int canvasX, int canvasY) {
  QToolTip::showText(canvas_->mapToGlobal(QPoint(canvasX, canvasY)), Q(text), canvas_, {}, 5000);
}

void MainWindow::ShowNotification(const std::string& title, const std::string& text, int canvasX, int canvasY) {
  ShowNotification(title + "\n\n" + text, canvasX, canvasY);
}

void MainWindow::RefreshPropertiesPanel() { propertiesPanel_->Refresh(); }

void MainWindow::SetCursor(CursorShape shape) {
  switch (shape) {
    case CursorShape::Arrow: canvas_->setCursor(Qt::ArrowCursor); break;
    case CursorShape::Cross: canvas_->setCursor(Qt::CrossCursor); break;
    case CursorShape::Hourglass: canvas_->setCursor(Qt::WaitCursor); break;
    case CursorShape::Hand: canvas_->setCursor(Qt::OpenHandCursor); break;
    case CursorShape::SizeAll: canvas_->setCursor(Qt::SizeAllCursor); break;
    case CursorShape::Text: canvas_->setCursor(Qt::IBeamCursor); break;
    case CursorShape::UpArrow: canvas_->setCursor(Qt::UpArrowCursor); break;
    case CursorShape::SizeNWSE: canvas_->setCursor(Qt::SizeFDiagCursor); break;
    case CursorShape::Drag: canvas_->setCursor(Qt::DragMoveCursor); break;
  }
}

void MainWindow::Repaint() { canvas_->update(); }

void MainWindow::RefreshDrawingWidgets() {
  refreshing_ = true;
  FillProjectTab();
  // The layer list: the layers that are not deleted, in slot order, the current one shown.
  if (auto* layers = findChild<QComboBox*>("CBLayer")) {
    const Drawing& d = session_.drawing;
    layers->clear();
    for (std::uint32_t s = 1; s <= d.LayerCount(); ++s) {
      if (IsDeleted(d.CadLayers[s])) continue;
      layers->addItem(Q(d.CadLayers[s].Name), static_cast<uint>(s));
      if (s == d.CurrentLayer) layers->setCurrentIndex(layers->count() - 1);
    }
  }
  // The current drawing properties on the tool bar and the Point tab.
  const CurrentProperties& p = session_.properties;
  toolThickness_->setValue(p.CurrentThickness);
  toolStyle_->setCurrentIndex(p.CurrentStyle);
  toolPenColor_->SetValue(p.CurrentPenColor);
  toolFill_->setCurrentIndex(p.CurrentFillStyle);
  toolFillColor_->SetValue(p.CurrentFillColor);
  toolDtm_->setCurrentIndex(p.CurrentUseZ);
  pointTab_->Refresh();
  modeSelection_->setCurrentText(Q(session_.drawing.SelectionFilter));
  refreshing_ = false;
}

void MainWindow::RefreshSettingsWidgets() {
  refreshing_ = true;
  const Settings& s = session_.settings;
  for (int i = 0; i < 4; ++i)
    if (Session::kBackgrounds[static_cast<std::size_t>(i)] == s.BackgroundColor) optionBackground_->setCurrentIndex(i);
  optionSelection_->SetValue(s.SelectionColor);
  optionReference_->SetValue(s.ReferenceColor);
  if (optionLanguage_->findText(Q(s.Language)) >= 0) optionLanguage_->setCurrentText(Q(s.Language));
  optionDistance_->setChecked(s.ShowDistance);
  optionAzimuth_->setChecked(s.ShowAzimuth);
  optionMoveAfterPaste_->setChecked(s.MoveAfterPaste);
  optionNotification_->setChecked(s.ShowNotification);
  optionConfirmDelete_->setChecked(s.ConfirmDelete);
  optionAutomaticSave_->setChecked(s.AutomaticSave);
  optionMinutes_->setValue(s.AutomaticSaveMinutes);
  snapPoint_->setChecked(Settings::IsOn(s.SnapPoint));
  snapEndline_->setChecked(Settings::IsOn(s.SnapEndline));
  snapMiddleline_->setChecked(Settings::IsOn(s.SnapMiddleline));
  snapIntersection_->setChecked(Settings::IsOn(s.SnapIntersection));
  snapCenter_->setChecked(Settings::IsOn(s.SnapCenter));
  snapGrid_->setChecked(Settings::IsOn(s.SnapGrid));
  snapPerpendicular_->setChecked(Settings::IsOn(s.SnapPerpendicular));
  snapTolerance_->setValue(static_cast<int>(s.SnapTolerance));
  snapSize_->setValue(s.SnapSize);
  snapColor_->SetValue(s.SnapColor);
  snapEnable_->setText(Q(session_.SnapEnableCaption()));
  refreshing_ = false;
  ApplyPanelColor();
}

void MainWindow::ShowCommandTab() { tabs_->setCurrentIndex(0); }

void MainWindow::ShowPositionTab() { tabs_->setCurrentWidget(positionTab_); }

void MainWindow::RefreshPositionTab() {
  const PositionTabState& p = session_.position;
  positionX_->setText(Q(p.X));
  positionY_->setText(Q(p.Y));
  positionZ_->setText(Q(p.Z));
  QStringList lines;
  for (const std::string& l : p.Lines) lines << Q(l);
  positionList_->setPlainText(lines.join('\n'));
}

void MainWindow::FocusCommandLine() {
  if (commandEdit_->isEnabled() && commandEdit_->isVisible() && !commandEdit_->hasFocus()) commandEdit_->setFocus();
}

void MainWindow::SetAutomaticSaveTimer(int minutes) {
  if (minutes > 0) autoSaveTimer_.start(minutes * 60000);
  else autoSaveTimer_.stop();
}

}  // namespace tavorin
