/*
 * Builds the main window around a Session and links the two in both directions. Actions, tool-bar
 * controls, keys and dropped files become session calls; the session answers through the UiPort
 * methods, which change labels, pages, dialogs and the cursor. Actions sit in one map by id,
 * filled first because menus, tool bars, the context menu and the wiring look them up there.
 * Refresh methods copy session state into controls while refreshing_ is set, so that this is not
 * taken for user input. Hooks in script_ can answer in place of dialogs. Start runs once
 * construction is complete.
 */
#include "ui/app/main_window.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QMimeData>
#include <QUrl>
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
#include <QScrollArea>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include "engine/session/script_command.h"
#include "ui/app/canvas_widget.h"
#include "ui/app/icons.h"
#include "ui/dialogs/error_dialog.h"
#include "ui/dialogs/layer_dialog.h"
#include "ui/dialogs/help_dialog.h"
#include "ui/pages/bookmarks_page.h"
#include "ui/dialogs/print_dialog.h"
#include "ui/panels/color_button.h"
#include "ui/panels/properties_panel.h"
#include "ui/app/qt_text.h"
#include "ui/canvas/image_export.h"
#include "ui/pages/command_page.h"
#include "ui/pages/exchange_pages.h"
#include "ui/pages/info_pages.h"
#include "ui/pages/point_tab.h"
#include "ui/pages/settings_pages.h"
#include "ui/pages/text_pages.h"

namespace tavorin {

namespace {

// "Drawing Tavorin|*.tvd|CSV file|*.csv" -> "Drawing Tavorin (*.tvd);;CSV file (*.csv)"
QString QtFilter(const std::string& filter) {
  // The text alternates label and patterns, so the example above splits into four parts and the
  // loop runs for indexes 0 and 2, giving two filters.
  const QStringList parts = Q(filter).split('|');
  // A text without a bar has no label and pattern pair and is passed on as it stands.
  if (parts.size() < 2) return Q(filter);
  QStringList filters;
  // Testing i + 1 drops a trailing label that has no patterns: three parts give one filter.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    // Qt separates the patterns inside the brackets with blanks, so "*.txt;*.csv" becomes "*.txt
    // *.csv".
    patterns.replace(';', ' ');
    filters << parts[i] + " (" + patterns + ")";
  }
  return filters.join(";;");
}

// The extension brings its own dot because it is appended as is: "plan" with ".txt" becomes
// "plan.txt". Any suffix the user typed is respected, so "plan.v2" stays unchanged.
std::string WithDefaultExtension(QString path, const std::string& extension) {
  if (!extension.empty() && QFileInfo(path).suffix().isEmpty()) path += Q(extension);
  return S(path);
}

}  // namespace

// The session receives this window as its port before the widgets below exist. Its start-up call,
// FormCreate, is therefore left to Start, when the controls it may report to have been built.
MainWindow::MainWindow(const QString& folder, QWidget* parent) : QMainWindow(parent), session_(*this, S(folder)) {
  setObjectName("Tmainform");
  setWindowTitle("Tavorin");
  // Must come before the menus and tool bars, which fetch their entries by id from the map filled
  // here.
  BuildActions();
  BuildMenus();
  BuildToolBars();

  // The canvas attaches its bitmap to the session in its own constructor, so the session has a
  // surface to draw on from here on.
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
  // Hidden before WireActions connects visibilityChanged, so this initial hiding is not reported
  // to the session as a choice of the user.
  propertiesDock_->hide();
  connect(propertiesPanel_->CloseButton(), &QToolButton::clicked, this, [this] { ShowPropertiesPanel(false); });

  // Creates tabs_ and the pages, which the layout below and later calls such as CommandEdit depend
  // on.
  BuildTabs();
  // The in-place text editor: a small panel over the canvas.
  changeTextPanel_ = new QFrame(canvas_);
  changeTextPanel_->setObjectName("PanelChangeText");
  changeTextPanel_->setFrameShape(QFrame::Box);
  changeTextPanel_->setAutoFillBackground(true);
  auto* changeLayout = new QHBoxLayout(changeTextPanel_);
  changeLayout->setContentsMargins(2, 2, 2, 2);
  changeTextEdit_ = new QLineEdit;
  changeTextEdit_->setObjectName("EditChangeText");
  changeTextEdit_->setAccessibleName("Change text");
  changeTextEdit_->setMinimumWidth(220);
  changeLayout->addWidget(changeTextEdit_);
  changeTextPanel_->hide();
  // Enter hands the text to the session and does nothing else here; whether the panel is shown
  // follows session_.changeText through RefreshChangeText.
  connect(changeTextEdit_, &QLineEdit::returnPressed, this,
          [this] { session_.ChangeTextEnter(S(changeTextEdit_->text())); });
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Stretch 1 against 0 for the tabs: extra height goes to the canvas.
  layout->addWidget(canvas_, 1);
  layout->addWidget(tabs_, 0);
  setCentralWidget(central);
  BuildStatusBar();

  // The dialogs are children of the window, so they are created once, reused, and destroyed with
  // it.
  errorDialog_ = new ErrorDialog(this);
  layerDialog_ = new LayerDialog(session_, this);
  printDialog_ = new PrintDialog(session_, this);
  // The error dialog gets its questions answered through callbacks to this window, so saving a
  // report uses the same file dialog, default extension and script hooks as the rest of the
  // program.
  errorDialog_->ChooseFile = [this]() {
    return ChooseSaveFile(FileDialogRequest{"Save As ..", "Text File|*.txt", ".txt", ""});
  };
  // The question is asked without a Cancel button, and only Yes counts as consent to replace the
  // file.
  errorDialog_->ConfirmReplace = [this](const std::string& q) {
    return Confirm(q, "Save As ..", false) == Answer::Yes;
  };
  errorDialog_->ShowError = [this](const std::string& m) { ShowMessage(m, "Save Report"); };

  // The timer repeats until it is stopped. Its interval is set in SetAutomaticSaveTimer; it is not
  // started here.
  autoSaveTimer_.setSingleShot(false);
  connect(&autoSaveTimer_, &QTimer::timeout, this, [this] { session_.TimerAutomaticSaveTimer(); });
  // Commands arrive as action ids. "quit" calls close() directly, which still passes through
  // closeEvent; other ids trigger their action, and an id without an action, or with a disabled
  // one, does nothing.
  session_.RunWindowAction = [this](const std::string& command) {
    if (command == "quit") close();
    else if (QAction* a = Action(Q(command)); a && a->isEnabled()) a->trigger();
  };
  // The picture export draws the drawing at the canvas's own size.
  SetImageExporters(
      session_.formats, [this] { return QSize(session_.CanvasWidth(), session_.CanvasHeight()); },
      [this] { return session_.settings.SelectionColor; });
  setAcceptDrops(true);
  // Placed late because it connects to the dock, the mode menu and the dialogs, which must exist
  // by then. The context menu follows because it reuses the same actions.
  WireActions();
  BuildContextMenu();
  // The filter sits on the application, not on this window, so that FormKeyDown sees keys
  // whichever control has the focus.
  qApp->installEventFilter(this);
}

// Taken off before the members are destroyed. Qt would drop the filter itself, but not until the
// QObject base is torn down, and an event in between could reach a half-destroyed window.
MainWindow::~MainWindow() { qApp->removeEventFilter(this); }

QLineEdit* MainWindow::CommandEdit() const { return commandPage_->Edit(); }

// The second half of construction, to be called once when the window is ready. The session starts
// first, because the project page and the panel colour are read from its state, and the file is
// opened in the running session.
void MainWindow::Start(const QString& fileToOpen) {
  session_.FormCreate();
  projectPage_->Refresh();
  ApplyPanelColor();
  // An empty name skips the opening, so the drawing FormCreate left in place stays.
  if (!fileToOpen.isEmpty()) session_.MIOpenClick(S(fileToOpen));
  // Typing starts on the command line from the first key.
  commandPage_->Edit()->setFocus();
}

// ---------------------------------------------------------------- actions, menus, tool bars

QAction* MainWindow::MakeAction(const QString& id, const QString& text, const QString& icon,
                                const QKeySequence& shortcut) {
  // Creates an action, enters it in the map under its id and returns it for further settings. The
  // id doubles as the object name. The action does nothing until WireActions connects it.
  auto* a = new QAction(text, this);
  a->setObjectName(id);
  if (!icon.isEmpty()) a->setIcon(IconFor(icon));
  if (!shortcut.isEmpty()) a->setShortcut(shortcut);
  QString tip = text;
  // The tool tip is the caption without trailing dots and mnemonic marks: "Save As .." becomes
  // "Save As " and, once trimmed, "Save As".
  tip.remove("..").remove('&');
  a->setToolTip(tip.trimmed());
  // Inserting an id a second time would replace the map entry, while menus built earlier would
  // keep the old action, so ids must be unique.
  actions_.insert(id, a);
  return a;
}

// Creates actions without giving them behaviour. A new command needs an entry here, a handler in
// WireActions and its id in the list of working commands there, or it stays disabled.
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
  // setShortcuts replaces the single shortcut MakeAction has just set, which is why Ctrl+Y is
  // named again in the list.
  MakeAction("redo", "Redo", "redo", QKeySequence("Ctrl+Y"))
      ->setShortcuts({QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")});
  MakeAction("delete", "Delete", "delete");
  // View
  MakeAction("layer", "Layers manager", "layers");
  // Checkable because its mark mirrors whether the properties dock is visible; ShowPropertiesPanel
  // and the dock's own signal keep it up to date.
  MakeAction("properties", "Properties")->setCheckable(true);
  MakeAction("info", "Information", "info")->setToolTip("Show information");
  MakeAction("pan", "Pan", "pan");
  MakeAction("zoomin", "In", "zoomin")->setToolTip("Zoom in");
  MakeAction("zoomout", "Out", "zoomout")->setToolTip("Zoom out");
  MakeAction("zoomwindow", "Window", "zoomwindow")->setToolTip("Zoom by window");
  MakeAction("zoomextended", "Extended", "zoomextended")->setToolTip("Zoom extended");
  // Mode selection
  for (const char* mode : {"All", "Points", "Lines", "Polygons", "Circles", "Texts"}) {
    // The id is built from the lower-case mode, "Circles" giving "mode-circles". The same spelling
    // is used for the session's selection filter, so the menu can find the entry for the filter in
    // force.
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
  // Text tools, on the selected texts
  MakeAction("textleft", "Left");
  MakeAction("textright", "Right");
  MakeAction("textminsize", "Minimum Size");
  MakeAction("textmaxsize", "Maximum Size");
  MakeAction("textyspacing", "Y spacing");
  MakeAction("textcopyproperties", "Copy Properties");
  // Help
  MakeAction("quickhelp", "Quick help", "help");
  MakeAction("about", "About");
  MakeAction("propertiesdefault", "Default properties", "propertiesdefault");
}

void MainWindow::BuildMenus() {
  // Fills a menu from ids, "-" standing for a separator. Menus and tool bars share the same
  // QAction objects, so a change of text or enabled state shows in both.
  auto add = [this](QMenu* menu, std::initializer_list<const char*> ids) {
    for (const char* id : ids) {
      if (QString(id) == "-") menu->addSeparator();
      else menu->addAction(Action(id));
    }
  };
  QMenuBar* bar = menuBar();
  bar->setObjectName("MainMenu1");
  QMenu* file = bar->addMenu("File");
  add(file, {"new", "open"});
  // The last drawings opened or saved, newest first; a file that is gone is shown disabled.
  QMenu* recent = file->addMenu("Recent drawings");
  recent->setObjectName("MIRecent");
  // The list is rebuilt each time the menu opens, so it follows the session's list and tests the
  // files at that moment. Clearing deletes the menu's old entries together with their connections.
  connect(recent, &QMenu::aboutToShow, this, [this, recent] {
    recent->clear();
    for (const std::string& path : session_.recent.Items()) {
      QAction* a = recent->addAction(Q(path));
      a->setEnabled(QFileInfo::exists(Q(path)));
      // The path is captured by value: the handler runs long after the loop, and opening a drawing
      // may change the list the path came from.
      connect(a, &QAction::triggered, this, [this, path] { session_.MIOpenClick(path); });
    }
    // A disabled placeholder keeps the submenu from showing nothing but the clear entry.
    if (session_.recent.Items().empty()) recent->addAction("(none)")->setEnabled(false);
    recent->addSeparator();
    QAction* clear = recent->addAction("Clear list");
    clear->setObjectName("MIRecentClear");
    connect(clear, &QAction::triggered, this, [this] { session_.ClearRecentDrawings(); });
  });
  add(file, {"save", "saveas", "-", "print", "-", "import", "export", "-", "load", "-", "quit"});
  QMenu* edit = bar->addMenu("Edit");
  add(edit, {"select", "deselect", "selectall"});
  QMenu* byKind = edit->addMenu("Select All By Entities");
  add(byKind, {"selectpoints", "selectlines", "selectpolygons", "selectcircles", "selecttexts"});
  add(edit, {"-", "copy", "paste", "undo", "redo", "delete"});
  QMenu* view = bar->addMenu("View");
  add(view, {"layer", "properties", "info"});
  add(view->addMenu("Zoom"), {"pan", "zoomin", "zoomout", "zoomwindow", "zoomextended"});
  // Kept in a member because WireActions updates its check marks whenever it opens.
  modeMenu_ = bar->addMenu("Mode selection");
  add(modeMenu_, {"mode-all", "mode-points", "mode-lines", "mode-polygons", "mode-circles", "mode-texts"});
  add(bar->addMenu("Draw"), {"point", "line", "polyline", "polygon", "rectangle2", "rectangle3", "circle", "text"});
  add(bar->addMenu("Modify"), {"delete", "restor", "move", "scale", "rotate", "explode"});
  add(bar->addMenu("Info"), {"position", "distance", "area"});
  add(bar->addMenu("Text"),
      {"textleft", "textright", "textminsize", "textmaxsize", "textyspacing", "textcopyproperties"});
  // One submenu per kind, its entries the kind's label types.
  QMenu* labeling = bar->addMenu("Labeling");
  labeling->setObjectName("MenuLabeling");
  for (const char* kind : kLabelKinds) {
    QMenu* sub = labeling->addMenu(kind);
    for (const std::string& type : LabelTypes(kind)) {
      QAction* a = sub->addAction(Q(type));
      a->setObjectName(QString("label-%1-%2").arg(QString(kind).toLower(), Q(type)));
      // Kind and type are captured by value for use after the loops have ended. The Labeling page
      // comes forward before the session starts the command, so its fields are in view.
      connect(a, &QAction::triggered, this, [this, kind, type] {
        ShowPage(labelingPage_);
        session_.LabelingMenuClick(kind, type);
      });
    }
  }
  add(bar->addMenu("Help"), {"quickhelp", "about"});
}

void MainWindow::BuildToolBars() {
  // Creates a fixed tool bar and records it in toolBars_, the list ApplyPanelColor goes through; a
  // bar made elsewhere would miss the panel colour.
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
  add(standard, {"new",     "open",       "save",         "saveas", "print",  "-",      "copy",
                 "paste",   "undo",       "redo",         "-",      "import", "export", "-",
                 "info",    "position",   "distance",     "area",   "-",      "pan",    "zoomin",
                 "zoomout", "zoomwindow", "zoomextended", "-"});
  standard->addWidget(new QLabel(" Mode selection "));
  auto* mode = modeSelection_ = new QComboBox;
  mode->setObjectName("CBModeSelection");
  mode->addItems({"all", "points", "lines", "polygons", "circles", "texts"});
  mode->setToolTip("Mode selection");
  // Fires for changes made by code as well as by the user. The flag filters out those made while
  // RefreshDrawingWidgets copies the filter from the session.
  connect(mode, &QComboBox::currentTextChanged, this, [this](const QString& text) {
    if (!refreshing_) session_.SetSelectionFilter(S(text));
  });
  standard->addWidget(mode);
  add(standard, {"-", "load"});

  QToolBar* drawing = bar("ToolBarDrawing", "Drawing");
  add(drawing, {"point", "line", "polyline", "polygon", "rectangle2", "rectangle3", "circle", "text"});

  // Starts a second row for the bars that follow.
  addToolBarBreak();
  QToolBar* tools = bar("ToolBarTools", "Tools");
  add(tools, {"select", "delete", "move", "selectall", "selectpoints", "selectlines", "selectpolygons", "selectcircles",
              "selecttexts", "scale", "rotate", "explode", "restor"});

  QToolBar* properties = bar("ToolBarProperties", "Properties");
  auto* layer = toolLayer_ = new QComboBox;
  layer->setObjectName("CBLayer");
  layer->setMinimumWidth(140);
  layer->setToolTip("Current layer");
  properties->addWidget(layer);
  add(properties, {"layer"});
  auto* thickness = toolThickness_ = new QDoubleSpinBox;
  Named(thickness, "FSThickness", "Thickness");
  // The decimals must be set before the range. Qt rounds the limits to the current number of
  // decimals, so with the default of two the lower limit 0.0001 would become 0.
  thickness->setDecimals(4);
  thickness->setRange(0.0001, 0.05);
  thickness->setSingleStep(0.0001);
  thickness->setToolTip("Thickness");
  properties->addWidget(thickness);
  auto* style = toolStyle_ = new QComboBox;
  style->setObjectName("CBStyle");
  // The position in this list is stored as the style number, so the entries must keep the order of
  // kLineStyleNames. The fill list below works the same way.
  for (const char* s : kLineStyleNames) style->addItem(s);
  style->setToolTip("Style");
  properties->addWidget(style);
  auto* pen = toolPenColor_ = new ColorButton;
  Named(pen, "ButtonImagePenColor", "Pen color");
  pen->setToolTip("Pen color");
  properties->addWidget(pen);
  auto* fill = toolFill_ = new QComboBox;
  fill->setObjectName("CBFill");
  for (const char* f : kFillingNames) fill->addItem(f);
  fill->setToolTip("Fill");
  properties->addWidget(fill);
  auto* fillColor = toolFillColor_ = new ColorButton;
  Named(fillColor, "ButtonImageFillColor", "Fill color");
  fillColor->setToolTip("Fill color");
  properties->addWidget(fillColor);
  auto* dtm = toolDtm_ = new QComboBox;
  dtm->setObjectName("CBDtm");
  // Index 0 or 1 is written straight to CurrentUseZ, so the order of these two entries carries the
  // meaning.
  dtm->addItems({"Dont use Z", "Use Z"});
  dtm->setToolTip("DTM");
  properties->addWidget(dtm);
  add(properties, {"propertiesdefault"});
  // Each control sets its current drawing property at once; refreshes from the session do not echo back.
  CurrentProperties& p = session_.properties;
  // Index -1, which the box reports when it is emptied, is ignored.
  connect(layer, &QComboBox::currentIndexChanged, this, [this, layer](int i) {
    if (refreshing_ || i < 0) return;
    // The row cannot serve as the slot number, because RefreshDrawingWidgets leaves out deleted
    // layers. The slot is looked up by name, and 0, meaning no such layer, leaves the current
    // layer alone.
    const std::uint32_t slot = LiveLayerSlotOfName(session_.drawing, S(layer->itemText(i)));
    if (slot) session_.drawing.CurrentLayer = slot;
  });
  // Writes directly into the session's properties. The captured reference points to a member of
  // session_, not to a local copy, so the change takes effect at once.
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
  // Latitude and longitude of the mouse, when the Options tab asks for them.
  labelLatLon_ = new QLabel;
  labelLatLon_->setObjectName("LabelLatLon");
  labelLatLon_->setAccessibleName("Latitude and longitude");
  // Stays hidden until UpdateMouseLabels receives a text that is not empty.
  labelLatLon_->setVisible(false);
  labelCommand_ = new QLabel("Command: ");
  labelCommand_->setObjectName("LabelCommand");
  // A minimum width keeps the fields from shifting as the coordinates gain and lose digits.
  for (QLabel* l : {labelX_, labelY_, labelZ_}) l->setMinimumWidth(150);
  orthoButton_ = new QToolButton;
  orthoButton_->setObjectName("SBOrthoMode");
  orthoButton_->setIcon(IconFor("ortho"));
  orthoButton_->setToolTip("Ortho mode  F7");
  orthoButton_->setAccessibleName("Ortho mode");
  // The button keeps no pressed state: the comment line tells the mode.
  connect(orthoButton_, &QToolButton::clicked, this, [this] { session_.SBOrthoModeClick(); });
  status->addWidget(orthoButton_);
  status->addWidget(labelX_);
  status->addWidget(labelY_);
  status->addWidget(labelZ_);
  status->addWidget(labelLatLon_);
  // Stretch 1 gives the command prompt the width the fixed fields leave over.
  status->addWidget(labelCommand_, 1);
}

// The Command page must be added first, since ShowCommandTab selects index 0. It sits in the tabs
// directly and the other pages inside scroll areas, which is why ShowPage also searches by
// ancestry.
void MainWindow::BuildTabs() {
  tabs_ = new QTabWidget(this);
  tabs_->setObjectName("PageControlStandard");
  tabs_->setAccessibleName("Pages");
  // Caps the height of the pages so that they cannot squeeze the canvas when one of them asks for
  // more.
  tabs_->setMaximumHeight(230);
  commandPage_ = new CommandPage(session_);
  importPage_ = new ImportPage(session_);
  exportPage_ = new ExportPage(session_);
  optionsPage_ = new OptionsPage(session_);
  snapPage_ = new SnapPage(session_);
  positionPage_ = new PositionPage(session_);
  projectPage_ = new ProjectPage(session_);
  pointTab_ = new PointTab(session_);
  bookmarksPage_ = new BookmarksPage(session_);
  textPage_ = new TextPage(session_);
  labelingPage_ = new LabelingPage(session_);
  // The command page fills its tab; the others scroll when the window is
  // narrower or lower than they are, so that no page holds the window wider
  // than the screen (with the properties panel shown beside the canvas).
  tabs_->addTab(commandPage_, "Command");
  const std::pair<QWidget*, const char*> pages[] = {{importPage_, "Import"},       {exportPage_, "Export"},
                                                    {optionsPage_, "Options"},     {snapPage_, "Snap"},
                                                    {positionPage_, "Position"},   {projectPage_, "Project"},
                                                    {bookmarksPage_, "Bookmarks"}, {pointTab_, "Point"},
                                                    {textPage_, "Text"},           {labelingPage_, "Labeling"}};
  for (const auto& [page, title] : pages) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(page->objectName() + "Scroll");
    scroll->setAccessibleName(QString("%1 page").arg(title));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the page grow with the scroll area; scroll bars appear when the area is smaller than
    // the page's minimum size.
    scroll->setWidgetResizable(true);
    scroll->setWidget(page);
    tabs_->addTab(scroll, title);
  }
}

// Selects the tab that is the page itself or contains it, as the scroll areas do. A page found in
// no tab leaves the current one in front.
void MainWindow::ShowPage(QWidget* page) {
  for (int i = 0; i < tabs_->count(); ++i)
    if (tabs_->widget(i) == page || tabs_->widget(i)->isAncestorOf(page)) tabs_->setCurrentIndex(i);
}

void MainWindow::WireActions() {
  // Connects an action to a function without arguments, dropping the checked flag that triggered
  // delivers. The id has to be one made in BuildActions.
  auto on = [this](const QString& id, std::function<void()> f) {
    connect(Action(id), &QAction::triggered, this, [f = std::move(f)] { f(); });
  };
  on("new", [this] { session_.MINewClick(); });
  on("open", [this] { session_.MIOpenClick(); });
  on("save", [this] { session_.MISaveClick(); });
  on("saveas", [this] { session_.MISaveAsClick(); });
  // Goes through closeEvent, so the session can still refuse.
  on("quit", [this] { close(); });
  on("import", [this] { ShowImportTab(); });
  on("layer", [this] { layerDialog_->Run(); });
  on("print", [this] { session_.OpenPrintDialog(); });
  // The page comes forward first, so that its fields are in view when the text command starts.
  on("text", [this] {
    ShowTextTab();
    session_.SBTextCreateClick();
  });
  using Tool = Session::TextTool;
  on("textleft", [this] { session_.TextToolClick(Tool::Left); });
  on("textright", [this] { session_.TextToolClick(Tool::Right); });
  on("textminsize", [this] { session_.TextToolClick(Tool::MinimumSize); });
  on("textmaxsize", [this] { session_.TextToolClick(Tool::MaximumSize); });
  on("textyspacing", [this] { session_.TextToolClick(Tool::YSpacing); });
  on("textcopyproperties", [this] { session_.SBTextCopyPropertiesClick(); });
  on("export", [this] { ShowExportTab(); });
  on("info", [this] { session_.InfoCommand(); });
  on("load", [this] { LoadScriptCommand(session_); });
  on("select", [this] { session_.StartCommand("select"); });
  // Fits the view and then starts "select" as the next command, so the user goes on selecting
  // after the zoom.
  on("zoomextended", [this] {
    session_.StartCommand("zoomextended");
    session_.StartCommand("select");
  });
  // A checkable action flips its mark before it reports the click, so isChecked already holds the
  // wanted state.
  on("properties", [this] { ShowPropertiesPanel(Action("properties")->isChecked()); });
  // Catches visibility changes that do not come from ShowPropertiesPanel, such as closing the dock
  // by its title bar. The session is told only if its own flag differs. Setting the mark does not
  // emit triggered, so this cannot loop.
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
  // Whatever was being typed on the command line is dropped after the paste.
  on("paste", [this] {
    session_.MIPasteClick();
    commandPage_->Edit()->clear();
  });
  on("undo", [this] { session_.MIUndoClick(); });
  on("redo", [this] { session_.MIRedoClick(); });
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
    // Sets the filter and then the combo box. If the box showed another entry, its own handler
    // sets the same filter once more, since refreshing_ is not set here.
    on(QString("mode-") + mode, [this, mode] {
      session_.SetSelectionFilter(mode);
      modeSelection_->setCurrentText(mode);
    });
  }
  // Clicking a checkable entry toggles its mark, so the marks cannot be relied on between
  // openings. They are cleared and set again from the session's filter.
  connect(modeMenu_, &QMenu::aboutToShow, this, [this] {
    for (QAction* a : modeMenu_->actions()) a->setChecked(false);
    if (QAction* a = Action(Q("mode-" + session_.drawing.SelectionFilter))) a->setChecked(true);
  });
  on("scale", [this] { session_.MIScaleClick(); });
  on("rotate", [this] { session_.MIRotateClick(); });
  on("propertiesdefault", [this] { session_.ToolBarPropertiesDefault(); });
  // One help dialog, created here as a child of the window and reused for each request.
  auto* quickHelp = new HelpDialog(this);
  on("quickhelp", [quickHelp] { quickHelp->Run(); });
  on("about", [this] { ShowMessage(AboutText(), "About Tavorin"); });
  // Entries whose commands come with later versions stay visible and disabled.
  const QStringList working = {"new",           "open",         "save",         "saveas",
                               "quit",          "info",         "import",       "export",
                               "text",          "print",        "textleft",     "textright",
                               "textminsize",   "textmaxsize",  "textyspacing", "textcopyproperties",
                               "select",        "zoomextended", "properties",   "about",
                               "point",         "line",         "polyline",     "polygon",
                               "rectangle2",    "rectangle3",   "circle",       "deselect",
                               "selectall",     "selectpoints", "selectlines",  "selectpolygons",
                               "selectcircles", "selecttexts",  "copy",         "paste",
                               "undo",          "redo",         "delete",       "restor",
                               "explode",       "scale",        "rotate",       "propertiesdefault",
                               "load",          "move",         "pan",          "zoomin",
                               "zoomout",       "zoomwindow",   "position",     "distance",
                               "area",          "mode-all",     "mode-points",  "mode-lines",
                               "mode-polygons", "mode-circles", "mode-texts",   "layer",
                               "quickhelp"};
  // Goes by the list above, not by whether a handler exists: an action with a handler stays
  // disabled until its id is listed.
  for (auto it = actions_.begin(); it != actions_.end(); ++it)
    if (!working.contains(it.key())) it.value()->setEnabled(false);
}

// ---------------------------------------------------------------- events

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // The window sees the function keys before the focused control.
  if (event->type() == QEvent::KeyPress && isActiveWindow() && FormKeyDown(watched, static_cast<QKeyEvent*>(event)))
    return true;
  // Keys that FormKeyDown declined, and events of other types, continue on their normal way.
  return QMainWindow::eventFilter(watched, event);
}

// Returning true swallows the key, false lets it travel on. The application filter can see one key
// press several times, for the native window, the focused widget and its parents, so the order of
// the checks below matters.
bool MainWindow::FormKeyDown(QObject* watched, QKeyEvent* key) {
  if (key->key() == Qt::Key_F3) {
    session_.SBSnapEnableClick();
    return true;
  }
  if (key->key() == Qt::Key_F7) {
    // Clicks the button instead of calling the session, so key and button share one path and a
    // disabled button would also disable the key.
    orthoButton_->click();
    return true;
  }
  // Esc in an open drop-down list or menu closes that list and nothing else:
  // a polyline being drawn must survive it.
  if (key->key() == Qt::Key_Escape && QApplication::activePopupWidget()) return false;
  if (key->key() == Qt::Key_Escape && watched == changeTextEdit_) {
    session_.HideChangeText();
    return true;
  }
  if (key->key() == Qt::Key_Escape) {
    // The typed text goes before the session handles Esc, so no half-entered value remains on the
    // line.
    commandPage_->Edit()->clear();
    session_.EscapeKey();
    return true;
  }
  // The keys below act once, where the key is delivered to the focused widget
  // (the window itself while no control has the focus).
  if (watched != QApplication::focusWidget() && !(watched == this && !QApplication::focusWidget())) return false;
  // Comes before the Space and Delete rules; it turns down blanks and unprintable keys, so those
  // still reach the checks below.
  if (TypedIntoCommandLine(watched, key)) return true;
  // The session decides through its return value: true consumes the blank, false lets it be typed
  // into the line or passed to the canvas.
  if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier &&
      (watched == commandPage_->Edit() || watched == canvas_))
    return session_.SpaceKey();
  if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier && Action("delete")->isEnabled()) {
    // Delete still edits a text being typed, and every field of the properties panel.
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // With "10,5" on the command line Delete removes a character; with the line empty it goes on
    // to delete the selected entities.
    if (edit && !edit->text().isEmpty()) return false;
    // Spin boxes and multi-line fields keep the key whatever they contain.
    if (qobject_cast<QAbstractSpinBox*>(watched) || qobject_cast<QPlainTextEdit*>(watched)) return false;
    // In the properties panel even an empty field keeps the key, so entities are not deleted by an
    // edit there.
    if (edit && propertiesDock_->isAncestorOf(edit)) return false;
    Action("delete")->trigger();
    return true;
  }
  return false;
}

// Text typed while the canvas or a tool bar has focus starts the command
// line, whichever tab is in front: the Command tab comes forward and the
// key becomes the line's first character.
bool MainWindow::TypedIntoCommandLine(QObject* watched, QKeyEvent* key) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget) return false;
  // The window itself counts as the canvas, because it receives the keys while no control has the
  // focus.
  const bool fromCanvas = widget == canvas_ || widget == this;
  // Buttons only (tool buttons, colour swatches): the spin boxes and lists of
  // the tool bars take their own typing.
  const bool fromToolBar = qobject_cast<QToolBar*>(widget) ||
                           (qobject_cast<QAbstractButton*>(widget) && qobject_cast<QToolBar*>(widget->parentWidget()));
  if (!fromCanvas && !fromToolBar) return false;
  // Combinations with these modifiers are left to the shortcuts. Shift is not among them, so
  // capitals and shifted signs can start a command.
  if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  // Empty for modifier and cursor keys, and a control character for keys such as Return or
  // Backspace; the next check turns both away.
  const QString text = key->text();
  // A blank repeats the last command on the canvas and presses a focused button.
  if (text.isEmpty() || !text.at(0).isPrint() || text == " ") return false;
  // While the in-place editor is open, typing is not diverted away from it.
  if (changeTextPanel_->isVisible()) return false;
  QLineEdit* edit = commandPage_->Edit();
  if (!edit->isEnabled()) return false;
  // The tab must come forward first, since a widget on a hidden page does not take the focus at
  // once.
  ShowCommandTab();
  edit->setFocus();
  // The key event is consumed by the return below and does not reach the line by itself, so its
  // text is inserted by hand.
  edit->insert(text);
  return true;
}

// Brings the dock, the check mark of the menu entry and the session's own record to the same
// state. Use it rather than the dock's show and hide.
void MainWindow::ShowPropertiesPanel(bool shown) {
  propertiesDock_->setVisible(shown);
  Action("properties")->setChecked(shown);
  session_.ShowPropertiesPanel(shown);
}

// The first four entries belong to this menu and change with the running command; most others are
// the shared actions of the main menus, so their state carries over.
void MainWindow::BuildContextMenu() {
  popupMenu_ = new QMenu(this);
  popupMenu_->setObjectName("PopupMenu1");
  // Adds an entry bound to a session method given as a member pointer; the call is made on
  // session_ when the entry is chosen.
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
  // Esc is part of the caption and not a registered shortcut, so the key itself still goes through
  // FormKeyDown.
  QAction* deselect = popupMenu_->addAction("Deselect All     Esc");
  deselect->setObjectName("PopupDeselectAll");
  connect(deselect, &QAction::triggered, Action("deselect"), &QAction::trigger);
  popupMenu_->addAction(Action("selectall"));
  popupMenu_->addSeparator();
  for (const char* id : {"copy", "paste", "move"}) popupMenu_->addAction(Action(id));
  popupMenu_->addSeparator();
  // A separate entry, because this one opens the panel and does not toggle it as the checkable
  // action does.
  QAction* properties = popupMenu_->addAction("Properties");
  properties->setObjectName("PopupProperties");
  connect(properties, &QAction::triggered, this, [this] { ShowPropertiesPanel(true); });

  canvas_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The entries are brought up to date before the menu is shown, so it is laid out with the right
  // ones. The position arrives in canvas coordinates and popup expects screen coordinates.
  connect(canvas_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    PrepareContextMenu();
    popupMenu_->popup(canvas_->mapToGlobal(at));
  });
}

// The session works out its menu state first; its flags and the repeat caption are then copied to
// the four changing entries.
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

// Local files dragged over the window may be dropped; the session decides what each one becomes.
void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
  // Returning without accepting tells Qt to refuse the drag here.
  if (!event->mimeData()->hasUrls()) return;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) {
      // One local file is enough to accept; dropEvent later leaves out addresses that are not
      // local.
      event->acceptProposedAction();
      return;
    }
}

// Collects the local paths first and accepts the drop only if there is at least one.
void MainWindow::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  if (paths.isEmpty()) return;
  event->acceptProposedAction();
  DropFiles(paths);
}

// The window comes to the front first, since a drag often starts in another program and the
// session may need to ask something. The files are handed over one by one in the order dropped.
void MainWindow::DropFiles(const QStringList& paths) {
  activateWindow();
  for (const QString& path : paths) session_.DropFile(S(path));
}

// The title bar button, the Quit entry and the scripted "quit" all arrive here. A false answer
// from the session keeps the window open.
void MainWindow::closeEvent(QCloseEvent* event) {
  if (session_.FormCloseQuery()) event->accept();
  else event->ignore();
}

// The coordinates passed in are not used: the canvas calls this after the session has handled the
// move, so the finished texts are read from there. An empty latitude and longitude text hides its
// label.
void MainWindow::UpdateMouseLabels(int, int) {
  labelX_->setText(Q(session_.LabelXText()));
  labelY_->setText(Q(session_.LabelYText()));
  labelZ_->setText(Q(session_.LabelZText()));
  const std::string latLon = session_.LabelLatLonText();
  labelLatLon_->setText(Q(latLon));
  labelLatLon_->setVisible(!latLon.empty());
}

// The rules name the widget type they apply to. A bare background-color would also be inherited by
// the buttons and fields inside the bars.
void MainWindow::ApplyPanelColor() {
  const QColor c = ToQColor(session_.PanelColor());
  const QString sheet = QString("background-color: %1;").arg(c.name());
  for (QToolBar* t : toolBars_) t->setStyleSheet(QString("QToolBar { %1 }").arg(sheet));
  statusBar()->setStyleSheet(QString("QStatusBar { %1 }").arg(sheet));
  tabs_->setStyleSheet(QString("QTabWidget#PageControlStandard > QWidget { %1 }").arg(sheet));
}

// ---------------------------------------------------------------- UiPort

void MainWindow::AppendComment(const std::string& line) { commandPage_->AppendComment(Q(line)); }

void MainWindow::ClearComments() { commandPage_->Memo()->clear(); }

void MainWindow::SetCommandLabel(const std::string& text) { labelCommand_->setText(Q(text)); }

void MainWindow::SetCaption(const std::string& caption) { setWindowTitle(Q(caption) + " - Tavorin"); }

// With a script hook set, the text goes to it without the title and no box opens, so a script is
// not held up waiting for a click.
void MainWindow::ShowMessage(const std::string& text, const std::string& title) {
  if (script_.Message) {
    script_.Message(text);
    return;
  }
  QString t = Q(text);
  // A carriage return in a message stands for a line break, which Qt shows for a newline
  // character.
  t.replace('\r', '\n');
  QMessageBox::information(this, Q(title), t);
}

// A script hook answers without being told whether Cancel was offered. In the real box anything
// other than Yes or No is reported as Cancel, so callers that offer it must handle three answers.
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
  // The observer hook sees the request even when the next hook supplies the file, so a script can
  // check what would have been asked.
  if (script_.SawDialog) script_.SawDialog(dialog);
  if (script_.ChooseFile) return script_.ChooseFile(dialog);
  const QString f = QFileDialog::getOpenFileName(this, Q(dialog.Title), {}, QtFilter(dialog.Filter));
  // Qt reports a cancelled dialog as an empty name, which becomes nullopt for the caller.
  if (f.isEmpty()) return std::nullopt;
  return S(f);
}

std::optional<std::string> MainWindow::ChooseSaveFile(const FileDialogRequest& dialog) {
  if (script_.SawDialog) script_.SawDialog(dialog);
  if (script_.ChooseFile) return script_.ChooseFile(dialog);
  // The replace question is the program's own, asked after the dialog.
  const QString f = QFileDialog::getSaveFileName(this, Q(dialog.Title), Q(dialog.InitialName), QtFilter(dialog.Filter),
                                                 nullptr, QFileDialog::DontConfirmOverwrite);
  if (f.isEmpty()) return std::nullopt;
  // The extension is added after the dialog closes, so a check for an existing file inside the
  // dialog could have tested "plan" while "plan.txt" gets written. A path supplied by a script is
  // returned without this step.
  return WithDefaultExtension(f, dialog.DefaultExtension);
}

std::optional<std::string> MainWindow::InputText(const std::string& title, const std::string& prompt,
                                                 const std::string& initial) {
  bool ok = false;
  const QString v = QInputDialog::getText(this, Q(title), Q(prompt), QLineEdit::Normal, Q(initial), &ok);
  // The flag, not the text, tells a cancel apart: confirming an empty field returns an empty
  // string, cancelling returns nullopt.
  if (!ok) return std::nullopt;
  return S(v);
}

void MainWindow::ShowOpenErrors(const std::string& report) {
  // Set before the hook is tested, so the dialog holds the latest report in the scripted case too.
  errorDialog_->SetReport(Q(report));
  if (script_.Message) {
    script_.Message(report);
    return;
  }
  errorDialog_->exec();
}

void MainWindow::ShowNotification(const std::string& text, int canvasX, int canvasY) {
  // Converts the canvas position to screen coordinates and shows the tip for 5000 milliseconds.
  // Tying it to the canvas lets Qt remove it when the mouse leaves.
  QToolTip::showText(canvas_->mapToGlobal(QPoint(canvasX, canvasY)), Q(text), canvas_, {}, 5000);
}

void MainWindow::ShowNotification(const std::string& title, const std::string& text, int canvasX, int canvasY) {
  // Joins both parts with a blank line and uses the version above, so title and text appear in one
  // tip.
  ShowNotification(title + "\n\n" + text, canvasX, canvasY);
}

void MainWindow::RefreshPropertiesPanel() { propertiesPanel_->Refresh(); }

// Affects the canvas alone; tool bars and pages keep their own cursors. A shape without a case
// here would leave the cursor as it is.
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

// Schedules a paint event instead of painting at once; several calls before the event loop runs
// are merged into one.
void MainWindow::Repaint() { canvas_->update(); }

void MainWindow::RefreshDrawingWidgets() {
  // Filling the controls emits the same signals as user input, and the handlers return early while
  // this is set. Without it, the first layer added below would be selected by the box and written
  // back as the current layer.
  refreshing_ = true;
  projectPage_->Refresh();
  // The layer list: the layers that are not deleted, in slot order, the current one shown.
  if (auto* layers = findChild<QComboBox*>("CBLayer")) {
    const Drawing& d = session_.drawing;
    layers->clear();
    // Layer slots count from 1 up to and including LayerCount; 0 is used elsewhere for no layer.
    for (std::uint32_t s = 1; s <= d.LayerCount(); ++s) {
      if (IsDeleted(d.CadLayers[s])) continue;
      layers->addItem(Q(d.CadLayers[s].Name), static_cast<uint>(s));
      // Selects the row just added. Row and slot differ: with slots 1 to 3 and slot 2 deleted,
      // slot 3 is in row 1.
      if (s == d.CurrentLayer) layers->setCurrentIndex(layers->count() - 1);
    }
  }
  bookmarksPage_->Refresh();
  ShowCurrentProperties();
  // Still under the flag, so showing the filter does not set it again.
  modeSelection_->setCurrentText(Q(session_.drawing.SelectionFilter));
  refreshing_ = false;
}

// The current drawing properties on the tool bar and the Point tab.
void MainWindow::ShowCurrentProperties() {
  // Does not set refreshing_ itself; both callers do so first.
  const CurrentProperties& p = session_.properties;
  // The box rounds to four decimals, so 0.00123 is shown as 0.0012. Under the flag the session
  // keeps its exact value and the rounded one is not written back.
  toolThickness_->setValue(p.CurrentThickness);
  toolStyle_->setCurrentIndex(p.CurrentStyle);
  toolPenColor_->SetValue(p.CurrentPenColor);
  toolFill_->setCurrentIndex(p.CurrentFillStyle);
  toolFillColor_->SetValue(p.CurrentFillColor);
  toolDtm_->setCurrentIndex(p.CurrentUseZ);
  pointTab_->Refresh();
}

// Wraps the shared part in the flag for use on its own. RefreshDrawingWidgets calls
// ShowCurrentProperties instead, because this method clears the flag on return and would end the
// caller's protection early.
void MainWindow::RefreshCurrentProperties() {
  refreshing_ = true;
  ShowCurrentProperties();
  refreshing_ = false;
}

// A name without an action counts as enabled, so commands that exist only on the command line are
// not blocked.
bool MainWindow::CommandEnabled(const std::string& name) {
  const auto it = actions_.find(Q(name));
  return it == actions_.end() || it.value()->isEnabled();
}

void MainWindow::RefreshSnapWidgets() { snapPage_->Refresh(); }

void MainWindow::RefreshSettingsWidgets() {
  optionsPage_->Refresh();
  snapPage_->Refresh();
  // The panel colour is among the settings, so the style sheets are built again as well.
  ApplyPanelColor();
}

// Relies on BuildTabs adding the Command page first.
void MainWindow::ShowCommandTab() { tabs_->setCurrentIndex(0); }

void MainWindow::ShowPositionTab() { ShowPage(positionPage_); }

void MainWindow::RefreshPositionTab() { positionPage_->Refresh(); }

void MainWindow::ShowImportTab() { ShowPage(importPage_); }

void MainWindow::ShowExportTab() { ShowPage(exportPage_); }

void MainWindow::ShowPrintDialog() { printDialog_->Open(); }

void MainWindow::ShowTextTab() { ShowPage(textPage_); }

void MainWindow::RefreshTextPages() {
  textPage_->Refresh();
  labelingPage_->Refresh();
}

// The in-place editor floats over the canvas where the session placed it.
void MainWindow::RefreshUndoRedo() {
  // The entries name the step they would take back or do again.
  const auto name = [](const QString& verb, const std::string& step) {
    // A step called "Move" gives "Undo Move"; with nothing to take back the plain verb remains.
    return step.empty() ? verb : verb + " " + Q(step);
  };
  QAction* undo = Action("undo");
  QAction* redo = Action("redo");
  undo->setText(name("Undo", session_.history.UndoName()));
  // MakeAction gave the action a fixed tool tip, which does not follow setText, so it has to be
  // updated separately.
  undo->setToolTip(undo->text());
  redo->setText(name("Redo", session_.history.RedoName()));
  redo->setToolTip(redo->text());
}

// Brings the in-place editor in line with session_.changeText. Called with the state not shown, it
// empties and hides the editor, so old text does not reappear.
void MainWindow::RefreshChangeText() {
  const Session::ChangeTextState& c = session_.changeText;
  if (!c.Shown) {
    changeTextEdit_->clear();
    changeTextPanel_->hide();
    return;
  }
  changeTextEdit_->setText(Q(c.Text));
  // The panel needs its final size before the limits below are computed from it.
  changeTextPanel_->adjustSize();
  // Keeps the panel inside the canvas: width 800, panel 240 and a wanted left edge of 700 give
  // 560. The inner max keeps the upper limit from going below 0, which std::clamp requires, so on
  // a narrow canvas the panel starts at 0.
  const int x = std::clamp(c.Left, 0, std::max(0, canvas_->width() - changeTextPanel_->width()));
  const int y = std::clamp(c.Top, 0, std::max(0, canvas_->height() - changeTextPanel_->height()));
  changeTextPanel_->move(x, y);
  // Shown before it asks for the focus, since a hidden field cannot take it yet; raise puts it
  // above any sibling on the canvas.
  changeTextPanel_->show();
  changeTextPanel_->raise();
  changeTextEdit_->setFocus();
  // Selecting the whole text lets the first key typed replace it.
  changeTextEdit_->selectAll();
}

void MainWindow::RefreshExchangePages() {
  importPage_->Refresh();
  exportPage_->Refresh();
}

ProgressCallback MainWindow::BeginProgress(const std::string& what, const std::string& file) {
  // A scripted callback takes the place of the progress display, so none is opened in that case.
  if (script_.Progress) return script_.Progress;
  return progress_.Begin(Q(what), Q(file));
}

void MainWindow::EndProgress() { progress_.End(); }

void MainWindow::FocusCommandLine() {
  // An open in-place editor has priority over the command line, so a request to focus the line
  // does not interrupt editing a text.
  if (changeTextPanel_->isVisible()) {
    if (!changeTextEdit_->hasFocus()) changeTextEdit_->setFocus();
    return;
  }
  QLineEdit* edit = commandPage_->Edit();
  // The visibility test leaves the focus where it is while another page is in front; this method
  // does not switch tabs.
  if (edit->isEnabled() && edit->isVisible() && !edit->hasFocus()) edit->setFocus();
}

void MainWindow::SetAutomaticSaveTimer(int minutes) {
  // Converts minutes to milliseconds, 5 becoming 300000. Starting a running timer restarts its
  // interval from now; zero or a negative number turns automatic saving off.
  if (minutes > 0) autoSaveTimer_.start(minutes * 60000);
  else autoSaveTimer_.stop();
}

}  // namespace tavorin
