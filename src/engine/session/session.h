#pragma once
// Session: the running program without widgets. It owns the one open drawing,
// the settings, the command and mouse state, the current drawing properties and
// the entities under construction, and carries the drawing through New, Open,
// Save, Save As, automatic save and Quit. It talks to the person only through
// UiPort, and draws only on the Canvas the window attaches.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/crs/coordinate_system.h"
#include "engine/io/settings_file.h"
#include "engine/model/drawing.h"
#include "engine/session/app_folders.h"
#include "engine/session/edit/history.h"
#include "engine/session/edit/labeling.h"
#include "engine/session/edit/layers.h"
#include "engine/session/edit/properties_panel.h"
#include "engine/session/edit/text_tools.h"
#include "engine/session/interaction/context_menu.h"
#include "engine/session/interaction/mouse_tools.h"
#include "engine/session/interaction/spatial_index.h"
#include "engine/session/pages/exchange_page.h"
#include "engine/session/pages/print_page.h"
#include "engine/session/ui_port.h"
#include "engine/view/canvas.h"
#include "engine/view/recorded_canvas.h"
#include "engine/view/renderer.h"
#include "engine/view/view_transform.h"

namespace tavorin {

inline constexpr int kCommandHistorySize = 32000;

// The command line's state.
struct CommandState {
  std::string CurrentCommand;
  bool CommandBusy = false;
  std::string CommandPrompt;
  std::string LastDrawingCommand;
  double InputX = 0, InputY = 0, InputZ = 0;
  double TypedValue = 0;
  // Lines entered, indexed 1..kCommandHistorySize (index 0 unused).
  std::vector<std::string> CommandHistory = std::vector<std::string>(kCommandHistorySize + 1);
  int HistoryIndex = 1;
  // Segments of the current line chain (the line command's counter).
  int LineChainCount = 1;
  double LineChainStartX = 0, LineChainStartY = 0, LineChainStartZ = 0;
};

// The mouse over the canvas.
struct MouseState {
  std::int32_t MouseCanvasX = 0, MouseCanvasY = 0;
  double MouseWorldX = 0, MouseWorldY = 0, MouseWorldZ = 0;
  bool Panning = false;
  double PanAnchorX = 0, PanAnchorY = 0;
  bool OrthoMode = false;
  // The position the status bar shows: after ortho, before snap.
  double LabelWorldX = 0, LabelWorldY = 0, LabelWorldZ = 0;
};

// The properties new entities receive.
struct CurrentProperties {
  double CurrentThickness = kDefaultThickness;
  std::uint8_t CurrentStyle = StyleSolid;
  Color CurrentPenColor = kWhite;
  std::uint8_t CurrentFillStyle = FillClear;
  Color CurrentFillColor = kWhite;
  std::uint8_t CurrentUseZ = 0;
  std::string CurrentPointName;
  std::string CurrentPointCode;
  std::string CurrentPointComment;
  double CurrentPointSize = 1.0;
  std::uint8_t CurrentPointNature = NatureCad;
  std::int32_t CurrentPointSymbol = SymbolDot;
};

// Entities under construction; each absent or one record outside the stores.
struct UnderConstruction {
  std::optional<TCadLine> TempLine;
  std::optional<TCadPolygon> TempPolyline;
  std::optional<TCadPolygon> TempPolygon;
  std::optional<TCadPolygon> TempRectangle2;
  std::optional<TCadPolygon> TempRectangle3;
  std::optional<TCadCircle> TempCircle;
  std::optional<TCadText> TempText;
  std::optional<TCadPolygon> TempArea;
  std::optional<TCadPoint> ReferencePoint;
  void Clear() { *this = UnderConstruction{}; }
};

// Where an input point of a drawing command comes from. The steps are the same
// for both; the differences are small and named where they occur (a typed
// number is a distance or a radius, a press re-arms the prompt, the second
// input of a rectangle by two points is a width,height when typed and the
// opposite corner when pressed).
enum class InputSource { Typed, Pressed };

// The kinds Select All By Entities offers.
enum class EntityKind { Point, Line, Polygon, Circle, Text };

class Session {
 public:
  // `folder` holds the settings file and the copy buffer (the working directory).
  explicit Session(UiPort& ui, std::string folder = ".");

  UiPort& Ui() { return ui_; }
  const std::string& Folder() const { return folder_; }
  std::string SettingsPath() const;
  std::string CopyBufferPath() const;
  std::string RecentPath() const;
  std::string OptionsPath() const;

  // File -> Recent drawings: read at start-up, a drawing put first by every
  // open and save, written at once.
  RecentDrawings recent;
  void RememberRecent(const std::string& file);
  void ClearRecentDrawings();

  Drawing drawing;
  Settings settings;
  CommandState command;
  MouseState mouse;
  CurrentProperties properties;
  UnderConstruction temp;
  ContextMenuState contextMenu;
  PropertiesPanelModel panel;
  InteractionState interaction;
  PositionTabState position;
  // The exchange formats the pages offer (the window adds the picture writers)
  // and what the Import and Export pages hold.
  FormatTable formats = FormatTable::Standard();
  ExchangePage importPage{formats, ExchangePage::Side::Import};
  ExchangePage exportPage{formats, ExchangePage::Side::Export};
  // The Text and Labeling tabs, and the in-place text editor over the canvas.
  // The map sheet of the next print and what the Print dialog shows.
  PrintSettings print;
  PrintDialogState printDialog;
  TextTabState textTab;
  LabelingTabState labelingTab;
  struct ChangeTextState {
    bool Shown = false;
    std::string Text;
    std::int32_t Left = 0, Top = 0;  // canvas pixels, below and right of the mouse
  } changeText;
  // The layers manager and the Bookmarks tab.
  LayerManager layerManager{*this};
  // The edits that Undo takes back and Redo does again (see EditStep).
  History history;
  BookmarksTabState bookmarks{*this};
  // The transient picture over the bitmap (rubber bands, read-outs, windows,
  // hover highlight); the canvas widget draws it after the bitmap.
  RecordedCanvas feedback;

  // ---- Application state ----------------------------------------------------
  std::string Caption;
  int UntitledCounter = 1;
  bool OverwriteConfirmed = false;
  // The one-time notifications after a paste, a vertex change (select) and a move.
  bool PasteHintShown = false, SelectHintShown = false, MoveHintShown = false;

  // ---- The drawing canvas (the bitmap the window shows) ----------------------
  // The window attaches the bitmap canvas and tells its size; without one the
  // session still works (tests, batch use) and only skips drawing.
  void AttachCanvas(Canvas* canvas) {
    canvas_ = canvas;
    feedback.SetMeasuringCanvas(canvas);
    pointerIndex_.Invalidate();
  }
  Canvas* DrawingCanvas() { return canvas_; }
  std::int32_t CanvasWidth() const { return canvasWidth_; }
  std::int32_t CanvasHeight() const { return canvasHeight_; }
  CanvasMapping Mapping() const { return CanvasMapping::Of(drawing.CadPlan, canvasHeight_); }
  RenderOptions Rendering() const;
  ZoomLimits Limits() const { return ZoomLimits{settings.ZoomMinimum, settings.ZoomMaximum}; }
  // Full redraw of the bitmap (recomputing every cache when `viewChanged`), then repaint.
  void RedrawDrawing(bool viewChanged = false);
  // The drawing's canvas caches made current: a redraw of a zoomed view maps
  // only the entities near the canvas, and this maps the others. Everything
  // that reads caches (hit tests, snap, grips, selection marks) runs it first;
  // it costs nothing when nothing was left behind.
  void EnsureCanvasCaches() {
    if (canvas_) CatchUpCaches(drawing, *canvas_, redrawMemory_);
  }
  // Repaint: the canvas shows the bitmap again, without the transient feedback.
  void Repaint();
  TemporaryEntities Temporaries();

  // ---- Lifecycle ---------------------------------------------------------------
  // Start-up: settings, the first untitled drawing.
  void FormCreate();
  void InitializeBeforeNew();
  void InitializeAfterOpen();
  void MINewClick();
  // Open; with a path the file dialog is skipped (a file named on the command line).
  void MIOpenClick(std::optional<std::string> path = std::nullopt);
  void MISaveClick();
  // True when the drawing was written.
  bool MISaveAsClick();
  // True when the window may close.
  bool FormCloseQuery();
  void TimerAutomaticSaveTimer();
  // The canvas got a new size: redraw with the view unchanged, so the drawing
  // stays anchored at the lower-left corner.
  void FormResize(std::int32_t width, std::int32_t height);
  // Drops the entities under construction (and so ends a line chain).
  void DropUnderConstruction();

  // ---- Commands --------------------------------------------------------------------
  // Makes `name` current (unless a command is busy) and returns its prompt.
  std::string SwitchCommand(const std::string& name);
  // The start sequence of every menu entry, tool button and context-menu entry.
  void StartCommand(const std::string& name);
  // The info command: the project report in a message box, then select.
  void InfoCommand();
  // Enter on the command line with the edit's text: busy commands take it as
  // input, otherwise it is a command name; then the command's action runs.
  void CommandLineEnter(const std::string& text);
  // A line typed while a drawing, scale or rotate command is busy: parsed, then
  // handed to the command (or refused with the command's error message).
  void HandleTypedInput(const std::string& text);
  // Reads a typed line into TypedValue (a number, for the eight commands that
  // take one) or the input point InputX/Y/Z ("x,y" or "x,y,z"). False when the
  // line is not an input the current command accepts.
  bool ParseTypedInput(const std::string& text);
  // Up and Down on the command line: the history line to show, if any.
  std::optional<std::string> CommandLineHistory(bool up);
  // The mouse moved over the canvas: the drawing position under it.
  void MouseMoved(std::int32_t canvasX, std::int32_t canvasY);
  // The status-bar texts for the mouse position.
  std::string LabelXText() const;
  std::string LabelYText() const;
  std::string LabelZText() const;
  // Actions a command starts that the window carries out (a dialog, a tab):
  // set by the window, empty in tests.
  std::function<void(const std::string& command)> RunWindowAction;
  // Message line "command : text".
  void Say(const std::string& text) { ui_.AppendComment(text); }
  // Re-arm: SwitchCommand(name) (no effect while busy), its prompt in the memo,
  // the command label.
  void ReArm(const std::string& name);

  // ---- Drawing commands (point, line, polyline, polygon, rectangle2, rectangle3, circle)
  // The one step function of the drawing commands, for typed and pressed points
  // alike. DrawingCommandPoint takes (x, y, z) as the input point and advances
  // the current command by one input, with its echo lines; a press handler
  // calls it with the mouse point (after ortho and snap) and InputSource::Pressed.
  // DrawingCommandInput advances with the input point already in InputX/Y/Z
  // (and, when typed, TypedValue): the typed flow calls it after ParseTypedInput.
  // Commands other than the seven drawing commands are left alone.
  void DrawingCommandPoint(double x, double y, double z, InputSource source = InputSource::Pressed);
  void DrawingCommandInput(InputSource source);
  // A press of the scale or rotate command: the reference point, then the
  // factor or angle is asked for ("scale : specify the scale").
  void ScaleRotateBasePoint(double x, double y, double z);
  // Copies the entity under construction of `kind` (or, for "point", a new
  // point at the input point) into its store and draws it. False when nothing
  // was added (store full, zero-length line, fewer than two vertices).
  bool AddEntityFromCommand(const std::string& kind);
  // Draws the entities under construction on the bitmap and repaints.
  void DrawUnderConstruction();

  // ---- Context menu (Finish, Close, Cancel, Repeat) ---------------------------------
  // Before the menu opens: recomputes which of the four entries are shown.
  void PopupMenu1Popup();
  // Stores the polyline, polygon or rectangle under construction, or ends a line chain.
  void PopupFinishEntityClick();
  // Closes a line chain (segment back to its first point) or a polyline.
  void PopupCloseEntityClick();
  // Discards whatever is under construction and returns to select.
  void PopupCancelEntityClick();
  // Starts the remembered drawing command again.
  void PopupRepeatCommandClick();
  // UpdateProperties when new entities are born selected (the current layer is selected).
  void RefreshIfLayerSelected();
  // Esc: Cancel, then Deselect All. Space: Repeat when the menu would show it
  // (true when it ran).
  void EscapeKey();
  bool SpaceKey();

  // ---- Selection commands --------------------------------------------------------------
  void MISelectClick();
  void MIDeselectAllClick();
  void MISelectAllClick();
  void MISelectAllOfKindClick(EntityKind kind);

  // ---- Modify and clipboard commands ----------------------------------------------------
  void MIDeleteClick();
  void MIRestorClick();
  void MIExplodeClick();
  void MICopyClick();
  void MIPasteClick();
  // Undo: while an entity is under construction its last vertex goes first;
  // then the newest step of the history is taken back ("undo : " + its
  // name), or with no step left the newest deletion is restored.
  void MIUndoClick();
  // Redo: the newest step taken back is done again ("redo : " + its name).
  void MIRedoClick();
  void MIMoveClick();
  void MIScaleClick();
  void MIRotateClick();
  // The end of a move drag: moves the selection from the base point to the
  // destination and leaves the reference point at the base.
  void MoveSelectionDone(double baseX, double baseY, double baseZ, double destinationX, double destinationY);
  // The end of a grip drag: ChangeVertex with the press pixel, the grip's old
  // position and the release point. True when a grip was changed (the command
  // is then select again).
  bool VertexChangeDone(std::int32_t pressCanvasX, std::int32_t pressCanvasY, double gripX, double gripY, double gripZ,
                        double newX, double newY);

  // ---- Properties panel and current drawing properties -----------------------------------
  // Rebuilds the panel from the selection (only while it is shown) and tells the window.
  void UpdateProperties();
  // The panel was shown (View -> Properties, the context menu) or hidden (its close button).
  void ShowPropertiesPanel(bool shown);
  // The selector's entry changed.
  void PropertiesSelectorChanged(const std::string& entry);
  // Enter in geometry edit `row` (1..6) with its text; refusals show
  // "Check the value of " + the row's label.
  void PropertiesGeometryEnter(int row, const std::string& text);
  // Apply operations: the attribute goes to every selected entity of the kinds that have it.
  void ApplyLayer(const std::string& layerName);
  void ApplyThickness(double thickness);
  void ApplyStyle(int style);
  void ApplyPenColor(Color color);
  void ApplyFilling(int filling);
  void ApplyFillColor(Color color);
  void ApplyUseZ(int useZ);
  void ApplyPointNature(int nature);
  void ApplyPointSymbol(int symbol);
  void ApplyPointSize(double size);
  void ApplyPointName(const std::string& name);
  void ApplyPointCode(const std::string& code);
  void ApplyPointComment(const std::string& comment);
  // Current properties whose change also shows on a text being placed.
  void SetCurrentPenColor(Color color);
  void SetCurrentFillColor(Color color);
  void SetCurrentFillStyle(int filling);
  // The properties tool bar's default button and the Point tab's Default button.
  void ToolBarPropertiesDefault();
  void PointPropertiesDefault();

  // ---- Mouse on the canvas ----------------------------------------------------------------
  // The canvas's events. A click is a left press released over the canvas and
  // comes before that release; the second press of a double click comes
  // before the double click (the window assembles this order).
  void PaintboxMouseDown(MouseButton button, std::int32_t x, std::int32_t y);
  void PaintboxMouseMove(std::int32_t x, std::int32_t y);
  void PaintboxMouseUp(MouseButton button, std::int32_t x, std::int32_t y);
  void PaintboxClick();
  void PaintboxDblClick();
  // The ortho button (and F7).
  void SBOrthoModeClick();
  // The "Mode selection" combo box and menu.
  void SetSelectionFilter(const std::string& filter);
  // The view and measuring commands that wait for the mouse.
  void MIPanClick();
  void MIZoomInClick();
  void MIZoomOutClick();
  void MIZoomWindowClick();
  void MIPositionClick();
  void MIDistanceClick();
  void MIAreaPointClick();
  // The Position tab's Clear button; its "Save As .." button (true when written).
  void SBPositionClearClick();
  bool SBPositionSaveAsClick();
  // Snap, hover and grip searches over the drawing as the canvas shows it now.
  PointerContext Pointer(bool useIndex = true);
  // The grid that narrows those searches; rebuilt after every redraw.
  const SpatialIndex& PointerIndex();

  // ---- View ---------------------------------------------------------------------------
  // One wheel notch at a canvas pixel: zoom in (up) or out by 1.5 about the mouse.
  void WheelZoom(bool up, std::int32_t canvasX, std::int32_t canvasY);
  void ZoomExtended();

  // ---- Options and Snap tabs ----------------------------------------------------------
  // Apply of the Options tab with the values its controls hold.
  struct OptionsForm {
    int BackgroundIndex = 0;  // Black, White, Gray, Silver
    Color SelectionColor = 0xFF0000;
    Color ReferenceColor = 0x00FF00;
    std::string Language = "English";
    bool AutomaticSave = false;
    int AutomaticSaveMinutes = 5;
  };
  void SBOptionApplyClick(const OptionsForm& form);
  // The colour of the tool bars and the lower panel for the current background.
  Color PanelColor() const { return settings.BackgroundColor == 0x808080 ? 0x939393 : 0x808080; }
  void SBSnapEnableClick();
  void SBSnapSelectAllClick();
  void SBSnapDeselectAllClick();
  void SBSnapDefaultClick();
  // Caption of the snap enable button.
  std::string SnapEnableCaption() const { return settings.SnapOn() ? "Disable  F3" : "Enable  F3"; }
  // Writes the settings file; false (with the reason shown) when it cannot.
  bool SaveFileConfiguration();

  // ---- Import and Export pages, dropped files ---------------------------------------
  // The pages' "Import" and "Export" buttons: the file dialog of the page's
  // choice, then the read or the write with its messages.
  void SBImportEntitiesClick();
  void SBExportEntitiesClick();
  // The pages' "Default" buttons (New and Open press them too).
  void SBImportDefaultClick();
  void SBExportDefaultClick();
  // Reads a file into the drawing as the Import page does: deselect, read with
  // progress, then zoom extended, the layer list, the panel and the messages.
  // A cancelled read leaves the drawing as it was. True when anything was imported.
  bool ImportFile(const FormatRow& row, const std::string& file, const ExchangeOptions& options);
  // A file dropped on the window: a drawing is opened as Open does, a file of
  // an exchange format is imported as the Import page would, anything else is
  // refused with a message.
  void DropFile(const std::string& path);
  // The reader options of a file imported by its extension: the Import page's
  // layout and separator for point lists when it shows one, else the defaults.
  ExchangeOptions OptionsForExtension(const FormatRow& row) const;
  // True while a file is read or written with progress shown: the window then
  // keeps repainting, but nothing may redraw or save the drawing.
  bool InLongWork() const { return longWork_; }
  ProgressCallback BeginLongWork(const std::string& what, const std::string& file);
  void EndLongWork();

  // ---- Text tab, text tools and the in-place editor ------------------------------------
  // Create: starts `text` and builds the text under construction from the tab.
  void SBTextCreateClick();
  // Create's second half: the text under construction from the tab (when its
  // content, size and angle allow one), without starting the command.
  void BuildTempText();
  void SBTextDefaultClick();
  void SBTextClearClick() { textTab.Content.clear(); }
  // Controls that also change the text under construction at once.
  void TextFontChanged(const std::string& fontName);
  void TextSizeChanged(const std::string& sizeText);
  void TextAngleChanged(double angle);
  void TextFixedSizeChanged(bool fixed);
  // The style buttons: 'n' clears, 'B' bold, 'i' italic, 'S' underline, 'U' strike-out.
  void TextStyleButton(char button);
  enum class TextTool { Left, Right, MinimumSize, MaximumSize, YSpacing };
  // A selection tool of the Text menu or tab; redraws when it changed anything.
  void TextToolClick(TextTool tool);
  void SBTextCopyPropertiesClick();
  // Copy mode: the texts a pick or a window selects take the copied properties.
  void ApplyTextCopyToSelection(bool onlyHovered);
  // The in-place editor: opened by a double click on a hovered text in select,
  // Enter applies its text to the hovered text, Esc (or anything else) closes it.
  void OpenChangeText(std::int32_t editHeight = kChangeTextEditHeight);
  static constexpr std::int32_t kChangeTextEditHeight = 24;
  void ChangeTextEnter(const std::string& text);
  void HideChangeText();

  // ---- Printing ------------------------------------------------------------------------
  // File -> Print, its tool button, Ctrl+P and the typed print: the dialog with
  // the scale 1000, no offsets and the plot area of the last print.
  // `started`: the typed command already switched to print.
  void OpenPrintDialog(bool started = false);
  // The dialog's Window: the plot area is dragged on the canvas, then the dialog returns.
  void PrintWindowClick();
  // The dialog's Print: checks the fields (a message for each bad one) and
  // takes them into `print`. True when the sheet may be printed.
  bool SBPrintClick();
  // The sheet was printed (or could not be): the memo line, back to select.
  void PrintDone(const std::string& target, const std::string& error);

  // ---- Labeling tab --------------------------------------------------------------------
  void LabelingKindChanged(const std::string& kind);
  void SBLabelingDefaultClick();
  // Labels the selected entities of the tab's kind with its type, with the
  // Text tab's font, size, style, angle and spacing.
  void SBLabelingAddClick();
  // A Labeling menu entry: its kind and type, then Add.
  void LabelingMenuClick(const std::string& kind, const std::string& type);
  // New and Open: the Text tab's Default with an empty content, the editor
  // hidden, the Labeling tab's Default.
  void ResetTextPages();

  // ---- Project tab ------------------------------------------------------------------
  struct ProjectForm {
    std::string Name, Comment;
    double Altitude = 0;
    std::string CoordinateUnit = "meter", DistanceUnit = "meter", AngleUnit = "grade", AreaUnit = "meter2",
                VolumeUnit = "meter3";
    int CoordinatePrecision = 3, AnglePrecision = 4;
  };
  void ProjectApply(const ProjectForm& form);
  ProjectForm ProjectDefaults() const {
    return ProjectForm{drawing.CadPlan.ProjectName, drawing.CadPlan.ProjectComment};
  }

  // ---- Coordinate system (Project tab, Options tab, status bar) ----------------
  // The drawing's coordinate system: none for a new drawing, read from the
  // .prj beside a drawing file when it is opened, written beside it with
  // every save. KML, GeoJSON and GPX go through it.
  const std::optional<CoordinateSystem>& DrawingCoordinateSystem() const { return coordinateSystem_; }
  // The Project tab's search: register entries for a code or the words of a name.
  std::vector<CoordinateSystemEntry> SearchCoordinateSystems(const std::string& query) const;
  // The Project tab's Set: an EPSG code, a PROJ string or WKT. False, with
  // PROJ's reason in a message, when it is no coordinate system.
  bool ChooseCoordinateSystem(const std::string& definition);
  // The Project tab's None.
  void ClearCoordinateSystem();
  // The Options tab's "Latitude and longitude in the status bar".
  bool ShowLatitudeLongitude = false;
  // The status bar's WGS 84 position of the mouse; empty while the option is off.
  std::string LabelLatLonText() const;

  // Background colours of the Options tab's list.
  static constexpr std::array<Color, 4> kBackgrounds = {0x000000, 0xFFFFFF, 0x808080, 0xC0C0C0};

 private:
  std::string UntitledName();
  // The drawing's coordinate system changed: the pages and the status bar follow it.
  void SetDrawingCoordinateSystem(std::optional<CoordinateSystem> system);
  // The .prj beside a drawing file: read after an open, written after a save.
  void ReadCoordinateSystemBeside(const std::string& drawingPath);
  void WriteCoordinateSystemBeside(const std::string& drawingPath, const std::string& command);
  // Writes the drawing to `path`; on failure tells the person why. True when written.
  bool WriteTo(const std::string& path);
  bool FileExists(const std::string& path) const;
  // Asks "Save Changes to ... ?" when the drawing is modified. False when the
  // person wanted to save and the save did not happen (or cancelled): stop.
  bool SaveChangesBefore(const std::string& title);
  // Open of a chosen path: a drawing file is read, a file of an exchange
  // format becomes a new untitled drawing, anything else is refused.
  void OpenPath(const std::string& path);
  void OpenDrawingFile(const std::string& path);
  void ImportIntoNewDrawing(const FormatRow& row, const std::string& path);
  // The steps after a read that imported something: zoom extended, texts
  // measured, the layer list, the panel.
  void AfterImport(const FormatRow& row, const ImportReport& report);
  // The last line of an import on the Import page.
  void ShowImportResult(const ImportReport& report);
  void StartNewDrawing();
  // The steps of the drawing commands (see DrawingCommandInput).
  void PointStep(InputSource source);
  void LineStep(InputSource source);
  void PolyStep(std::optional<TCadPolygon>& entity, InputSource source);
  void Rectangle2Step(InputSource source);
  void Rectangle3Step(InputSource source);
  void CircleStep(InputSource source);
  void ScaleRotateStep();
  // A typed positive distance replaces the input point by the point at that
  // distance from (lastX, lastY) toward the mouse.
  void ApplyDistanceRule(double lastX, double lastY);
  std::string InputPointText() const;
  template <class T>
  void DrawNew(T& entity);
  // After Undo or Redo: the modified flag from the history, the layer list, a redraw, the panel.
  // `shape`: positions or sizes changed, so the canvas caches are computed again.
  void AfterHistoryStep(bool shape);
  // Apply operations end alike: modified, redraw, repaint.
  void AfterApply();
  // Fills the geometry rows from the first selected entity of the selector's kind.
  void FillGeometryRows();
  void ReadSharedAttributes();
  // Mouse tools (mouse_tools.cpp).
  CursorShape CommandCursor() const;
  void ApplyOrtho();
  void DrawMoveFeedback(std::int32_t eventX, std::int32_t eventY, CursorShape& cursor);
  void SayDistance(const Corner& a, const Corner& b);
  void AreaPress();
  void TextPress();
  void DrawTextPreview(std::int32_t x, std::int32_t y);
  Corner MouseCorner(std::int32_t x, std::int32_t y) const;

  UiPort& ui_;
  std::string folder_;
  std::optional<CoordinateSystem> coordinateSystem_;
  // Every system the drawing had in this session, so that Undo and Redo give
  // back the very one chosen (names and code as well as the definition).
  std::vector<CoordinateSystem> systemsSeen_;
  // Chosen or cleared by the person: one step of the history.
  void ChangeCoordinateSystem(std::optional<CoordinateSystem> system);
  // Undo or Redo changed the drawing's system: the session takes it up.
  void FollowPlanCoordinateSystem();
  // Turns the mouse position into latitude and longitude for the status bar.
  std::unique_ptr<GeoTransform> cursorTransform_;
  Canvas* canvas_ = nullptr;
  std::int32_t canvasWidth_ = 800, canvasHeight_ = 600;
  // The file this drawing was last written to or opened from by this program:
  // automatic save replaces only that file (or a file that does not exist).
  std::string ownedPath_;
  // Counts the redraws: the pointer index is rebuilt when it changed.
  std::uint64_t redrawStamp_ = 1;
  SpatialIndex pointerIndex_;
  SelectionWatch selectionWatch_;  // what grip searches learnt, kept across mouse moves
  // The command a typed line has just started and echoed: its menu action's
  // own start is then skipped, so the prompt shows (and zoomextended zooms) once.
  std::string startedByTyping_;
  // The view index and what the last redraws left behind (see RedrawDrawing).
  RedrawMemory redrawMemory_;
  // A read or write with progress is running (see InLongWork); a resize met
  // meanwhile redraws when it ends.
  bool longWork_ = false;
  bool redrawAfterLongWork_ = false;
};

// One edit of the drawing as one step of the history, for the length of a
// scope: opened before the edit (with what it will change recorded through
// Record...), closed when the scope ends. The step is kept when the edit
// appended entities, or changed what was recorded and marked the drawing
// modified (or when Changed says so); a kept step leaves the drawing
// modified. Inside another step's scope it does nothing: the outer step
// holds the whole edit (a script run, an import, a labeling run).
class EditStep {
 public:
  EditStep(Session& session, std::string name);
  ~EditStep();
  EditStep(const EditStep&) = delete;
  EditStep& operator=(const EditStep&) = delete;
  // Before-images of the records the edit may change; kinds is a mask of
  // kPoints, kLines... (all kinds when left out).
  static constexpr unsigned kPoints = 1, kLines = 2, kPolygons = 4, kCircles = 8, kTexts = 16, kAllKinds = 31;
  EditStep& Record(Aspect aspect, Among among = Among::Selected, unsigned kinds = kAllKinds, std::int32_t layerId = 0);
  // Applies f to each record of the kinds in the mask that `among` chooses,
  // taking its before-image in the same walk (the store is read once for
  // both); f takes a record of any kind. Returns the number of records changed.
  template <class F>
  std::uint32_t Change(Aspect aspect, Among among, unsigned kinds, F&& f) {
    return ChangeRecords(aspect, among, kinds, RecordChange(f));
  }
  std::uint32_t ChangeRecords(Aspect aspect, Among among, unsigned kinds, const RecordChange& change);
  // Moves the records of the kinds in the mask that `among` chooses by
  // (dx, dy, dz), keeping their positions before and the offset: Undo writes
  // the positions back and Redo adds the offset again (see History::Move).
  std::uint32_t Move(Among among, unsigned kinds, double dx, double dy, double dz);
  EditStep& RecordText(std::uint32_t slot);
  EditStep& RecordLayers();
  EditStep& RecordPlan();
  // Entities recorded and appended so far.
  std::uint32_t Recorded() const;
  std::uint32_t Appended() const;
  void Rename(std::string name);
  // Whether the edit changed the drawing, when the edit knows better than the default.
  void Changed(bool changed) { changed_ = changed; }

 private:
  Session& session_;
  bool owner_ = false;
  bool modifiedBefore_ = false;
  std::optional<bool> changed_;
};

// "1 entity", "12 entities": the counts in step names.
std::string EntitiesText(std::uint32_t n);

// Long work with progress for the length of a scope (see Session::BeginLongWork).
class LongWorkScope {
 public:
  LongWorkScope(Session& session, const std::string& what, const std::string& file)
      : session_(session), progress_(session.BeginLongWork(what, file)) {}
  ~LongWorkScope() { session_.EndLongWork(); }
  LongWorkScope(const LongWorkScope&) = delete;
  LongWorkScope& operator=(const LongWorkScope&) = delete;
  // What the reader or writer takes: nullptr when nobody watches.
  const ProgressCallback* Progress() const { return progress_ ? &progress_ : nullptr; }

 private:
  Session& session_;
  ProgressCallback progress_;
};

}  // namespace tavorin
