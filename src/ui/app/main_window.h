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
#include "ui/dialogs/progress_reporter.h"

class QAction;
class QCheckBox;
class QComboBox;
class QDockWidget;
class QDoubleSpinBox;
class QFrame;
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
class BookmarksPage;
class CommandPage;
class ErrorDialog;
class PrintDialog;
class ExportPage;
class ImportPage;
class OptionsPage;
class PointTab;
class PositionPage;
class ProjectPage;
class PropertiesPanel;
class SnapPage;
class TextPage;
class LabelingPage;
class LayerDialog;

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
  QLineEdit* CommandEdit() const;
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
  void RefreshSnapWidgets() override;
  bool CommandEnabled(const std::string& name) override;
  void RefreshCurrentProperties() override;
  void ShowCommandTab() override;
  void ShowPositionTab() override;
  void RefreshPositionTab() override;
  void FocusCommandLine() override;
  void SetAutomaticSaveTimer(int minutes) override;
  ProgressCallback BeginProgress(const std::string& what, const std::string& file) override;
  void EndProgress() override;
  void ShowImportTab() override;
  void ShowExportTab() override;
  void RefreshExchangePages() override;
  void RefreshTextPages() override;
  void ShowTextTab() override;
  void RefreshChangeText() override;
  void RefreshUndoRedo() override;
  void ShowPrintDialog() override;
  PrintDialog* Print() const { return printDialog_; }
  ProgressReporter& Progress() { return progress_; }

  // Files dropped on the window, in order (what a drop event hands over).
  void DropFiles(const QStringList& paths);

  // Dialog answers for tests: when set, questions and file dialogs take their
  // answers from here instead of showing a dialog.
  struct DialogScript {
    std::function<Answer(const std::string& text, const std::string& title)> Confirm;
    std::function<std::optional<std::string>(const FileDialogRequest&)> ChooseFile;
    std::function<void(const std::string& text)> Message;
    // Every progress report of long work (done, total); false cancels it.
    std::function<bool(std::uint64_t done, std::uint64_t total)> Progress;
    // The file dialogs' requests, in order.
    std::function<void(const FileDialogRequest&)> SawDialog;
  };
  void SetDialogScript(DialogScript script) { script_ = std::move(script); }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QAction* MakeAction(const QString& id, const QString& text, const QString& icon = {},
                      const QKeySequence& shortcut = {});
  void BuildActions();
  void BuildMenus();
  void BuildToolBars();
  void BuildStatusBar();
  void BuildTabs();
  // Brings the tab holding `page` to the front.
  void ShowPage(QWidget* page);
  void WireActions();
  void BuildContextMenu();
  void ShowPropertiesPanel(bool shown);
  // Keys the window sees before the focused control; true when taken.
  void ShowCurrentProperties();
  bool FormKeyDown(QObject* watched, QKeyEvent* key);
  bool TypedIntoCommandLine(QObject* watched, QKeyEvent* key);
  void ApplyPanelColor();
  void UpdateMouseLabels(int x, int y);

  Session session_;
  QHash<QString, QAction*> actions_;
  CanvasWidget* canvas_ = nullptr;
  QDockWidget* propertiesDock_ = nullptr;
  PropertiesPanel* propertiesPanel_ = nullptr;
  CommandPage* commandPage_ = nullptr;
  ImportPage* importPage_ = nullptr;
  ExportPage* exportPage_ = nullptr;
  OptionsPage* optionsPage_ = nullptr;
  SnapPage* snapPage_ = nullptr;
  PositionPage* positionPage_ = nullptr;
  ProjectPage* projectPage_ = nullptr;
  PointTab* pointTab_ = nullptr;
  TextPage* textPage_ = nullptr;
  LabelingPage* labelingPage_ = nullptr;
  QFrame* changeTextPanel_ = nullptr;
  QLineEdit* changeTextEdit_ = nullptr;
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
  QLabel* labelX_ = nullptr;
  QLabel* labelLatLon_ = nullptr;
  QLabel* labelY_ = nullptr;
  QLabel* labelZ_ = nullptr;
  QLabel* labelCommand_ = nullptr;
  QToolButton* orthoButton_ = nullptr;
  QComboBox* modeSelection_ = nullptr;
  QMenu* modeMenu_ = nullptr;
  QList<QToolBar*> toolBars_;
  QTimer autoSaveTimer_;
  ErrorDialog* errorDialog_ = nullptr;
  LayerDialog* layerDialog_ = nullptr;
  BookmarksPage* bookmarksPage_ = nullptr;
  PrintDialog* printDialog_ = nullptr;
  DialogScript script_;
  ProgressReporter progress_{this};

  bool refreshing_ = false;  // widgets being filled from the session: no change handlers
};

}  // namespace tavorin
