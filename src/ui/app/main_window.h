#pragma once
// The main window: menus, tool bars, the canvas, the properties panel, the
// status bar and the tabbed option area. It owns one Session, turns widget
// events into session calls and implements UiPort with Qt dialogs; it holds
// no drawing state of its own.

#include <QHash>
#include <QMainWindow>
#include <QTimer>

#include "engine/session/session.h"
#include "engine/session/ui_port.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDockWidget;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolBar;
class QToolButton;

namespace tavorin {

class CanvasWidget;
class ColorButton;
class ErrorDialog;
class PointTab;
class PropertiesPanel;

class MainWindow : public QMainWindow, public UiPort {
  Q_OBJECT

 public:
  // `folder` holds the settings file and the copy buffer.
  explicit MainWindow(const QString& folder, QWidget* parent = nullptr);
  ~MainWindow() override;

  Session& GetSession() { return session_; }
  // The action behind a menu entry or tool button, by its id ("new", "line", ...).
  QAction* Action(const QString& id) const { return actions_.value(id); }
  QTabWidget* Tabs() const { return tabs_; }
  QLineEdit* CommandEdit() const { return commandEdit_; }
  CanvasWidget* Canvas() const { return canvas_; }
  PropertiesPanel* Properties() const { return propertiesPanel_; }
  // The canvas's context menu; PrepareContextMenu runs its popup rules and
  // shows or hides Finish, Close, Cancel and Repeat.
  QMenu* ContextMenu() const { return popupMenu_; }
  void PrepareContextMenu();
  // Start-up once the window has its size: settings, the first drawing.
  void Start(const QString& fileToOpen = {});

  // ---- UiPort ----
  void AppendComment(const std::string& line) override;
  void ClearComments() override;
  void SetCommandLabel(const std::string& text) override;
  void SetCaption(const std::string& caption) override;
  void ShowMessage(const std::string& text, const std::string& title) override;
  Answer Confirm(const std::string& text, const std::string& title, bool withCancel) override;
  std::optional<std::string> ChooseOpenFile(const FileDialogRequest& dialog) override;
  std::optional<std::string> ChooseSaveFile(const FileDialogRequest& dialog) override;
  std::optional<std::string> InputText(const std::string& title, const std::string& prompt,
                                       const std::string& initial) override;
  void ShowOpenErrors(const std::string& report) override;
  void ShowNotification(const std::string& text, int canvasX, int canvasY) override;
  void ShowNotification(const std::string& title, const std::string& text, int canvasX, int canvasY) override;
  void RefreshPropertiesPanel() override;
  void SetCursor(CursorShape shape) override;
  void Repaint() override;
  void RefreshDrawingWidgets() override;
  void RefreshSettingsWidgets() override;
  void ShowCommandTab() override;
  void ShowPositionTab() override;
  void RefreshPositionTab() override;
  void FocusCommandLine() override;
  void SetAutomaticSaveTimer(int minutes) override;

  // Dialog answers for tests: when set, questions and file dialogs take their
  // answers from here instead of showing a dialog.
  struct DialogScript {
    std::function<Answer(const std::string& text, const std::string& title)> Confirm;
    std::function<std::optional<std::string>(const FileDialogRequest&)> ChooseFile;
    std::function<void(const std::string& text)> Message;
  };
  void SetDialogScript(DialogScript script) { script_ = std::move(script); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QAction* MakeAction(const QString& id, const QString& text, const QString& icon = {},
                      const QKeySequence& shortcut = {});
  void BuildActions();
  void BuildMenus();
  void BuildToolBars();
  void BuildStatusBar();
  void BuildTabs();
  QWidget* BuildCommandTab();
  QWidget* BuildOptionsTab();
  QWidget* BuildSnapTab();
  QWidget* BuildProjectTab();
  QWidget* BuildPositionTab();
  QWidget* BuildPendingTab(const QString& what);
  void WireActions();
  void BuildContextMenu();
  void ShowPropertiesPanel(bool shown);
  // Keys the window sees before the focused control; true when taken.
  bool FormKeyDown(QObject* watched, QKeyEvent* key);
  void ApplyPanelColor();
  void UpdateMouseLabels(int x, int y);
  void OnCommandEnter();
  Session::OptionsForm ReadOptionsForm() const;
  Session::ProjectForm ReadProjectForm() const;
  void FillProjectTab();

  Session session_;
  QHash<QString, QAction*> actions_;
  CanvasWidget* canvas_ = nullptr;
  QDockWidget* propertiesDock_ = nullptr;
  PropertiesPanel* propertiesPanel_ = nullptr;
  PointTab* pointTab_ = nullptr;
  QMenu* popupMenu_ = nullptr;
  QAction* popupFinish_ = nullptr;
  QAction* popupClose_ = nullptr;
  QAction* popupCancel_ = nullptr;
  QAction* popupRepeat_ = nullptr;

  // Properties tool bar: the current drawing properties
  QComboBox* toolLayer_ = nullptr;
  QDoubleSpinBox* toolThickness_ = nullptr;
  QComboBox* toolStyle_ = nullptr;
  ColorButton* toolPenColor_ = nullptr;
  QComboBox* toolFill_ = nullptr;
  ColorButton* toolFillColor_ = nullptr;
  QComboBox* toolDtm_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
  QLineEdit* commandEdit_ = nullptr;
  QLabel* labelX_ = nullptr;
  QLabel* labelY_ = nullptr;
  QLabel* labelZ_ = nullptr;
  QLabel* labelCommand_ = nullptr;
  QToolButton* orthoButton_ = nullptr;
  QComboBox* modeSelection_ = nullptr;
  QMenu* modeMenu_ = nullptr;
  QWidget* positionTab_ = nullptr;
  QLineEdit* positionX_ = nullptr;
  QLineEdit* positionY_ = nullptr;
  QLineEdit* positionZ_ = nullptr;
  QPlainTextEdit* positionList_ = nullptr;
  QList<QToolBar*> toolBars_;
  QTimer autoSaveTimer_;
  ErrorDialog* errorDialog_ = nullptr;
  DialogScript script_;

  // Options tab
  QComboBox* optionBackground_ = nullptr;
  ColorButton* optionSelection_ = nullptr;
  ColorButton* optionReference_ = nullptr;
  QComboBox* optionLanguage_ = nullptr;
  QCheckBox* optionDistance_ = nullptr;
  QCheckBox* optionAzimuth_ = nullptr;
  QCheckBox* optionMoveAfterPaste_ = nullptr;
  QCheckBox* optionNotification_ = nullptr;
  QCheckBox* optionConfirmDelete_ = nullptr;
  QCheckBox* optionAutomaticSave_ = nullptr;
  QSpinBox* optionMinutes_ = nullptr;

  // Snap tab
  QCheckBox* snapPoint_ = nullptr;
  QCheckBox* snapEndline_ = nullptr;
  QCheckBox* snapMiddleline_ = nullptr;
  QCheckBox* snapIntersection_ = nullptr;
  QCheckBox* snapCenter_ = nullptr;
  QCheckBox* snapGrid_ = nullptr;
  QCheckBox* snapPerpendicular_ = nullptr;
  QSpinBox* snapTolerance_ = nullptr;
  QSpinBox* snapSize_ = nullptr;
  ColorButton* snapColor_ = nullptr;
  QPushButton* snapEnable_ = nullptr;

  // Project tab
  QLineEdit* projectName_ = nullptr;
  QLineEdit* projectDate_ = nullptr;
  QLineEdit* projectComment_ = nullptr;
  QDoubleSpinBox* projectAltitude_ = nullptr;
  QComboBox* projectCoordinateUnit_ = nullptr;
  QComboBox* projectDistanceUnit_ = nullptr;
  QComboBox* projectAngleUnit_ = nullptr;
  QComboBox* projectAreaUnit_ = nullptr;
  QComboBox* projectVolumeUnit_ = nullptr;
  QSpinBox* projectCoordinatePrecision_ = nullptr;
  QSpinBox* projectAnglePrecision_ = nullptr;

  bool refreshing_ = false;  // widgets being filled from the session: no change handlers
};

}  // namespace tavorin
