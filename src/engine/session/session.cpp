/*
 * Carries out the window's commands on the one open drawing, from typed commands and file handling
 * to view, settings and print. A command becomes current through SwitchCommand, mostly by way of
 * StartCommand, which also writes its prompt. New and opened drawings each pass through their own
 * initializer, which resets the state around the drawing. Caption names the file to save to, while
 * ownedPath_ and OverwriteConfirmed decide whether an existing file may be replaced without
 * asking. Reading and writing run inside a long-work scope, during which resizing and automatic
 * save hold back.
 */
#include "engine/session/session.h"

#include <sys/stat.h>

#include <algorithm>

#include "engine/io/copy_buffer.h"
#include "engine/io/drawing_file.h"
#include "engine/model/measure.h"
#include "engine/model/numbers.h"
#include "engine/session/command_table.h"

namespace tavorin {

namespace {
// Shared by every Save As, which copies it and fills in the name.
const FileDialogRequest kSaveDialog{"Save As ..", "Drawing Tavorin|*.tvd", ".tvd", ""};
constexpr const char* kSupportAddress = "support@tavorin.example";
}  // namespace

Session::Session(UiPort& ui, std::string folder) : ui_(ui), folder_(std::move(folder)) {}

// The folder is joined with a slash, so it is expected without one at its end. An empty folder
// would put these files at the root.
std::string Session::SettingsPath() const { return folder_ + "/" + kSettingsFileName; }
std::string Session::CopyBufferPath() const { return folder_ + "/" + kCopyBufferFileName; }
std::string Session::RecentPath() const { return folder_ + "/" + kRecentFileName; }
std::string Session::OptionsPath() const { return folder_ + "/" + kOptionsFileName; }

// The list is written at once, so it does not depend on a clean exit.
void Session::RememberRecent(const std::string& file) {
  recent.Add(file);
  recent.Save(RecentPath());
}

void Session::ClearRecentDrawings() {
  recent.Clear();
  recent.Save(RecentPath());
}

RenderOptions Session::Rendering() const { return RenderOptions{settings.BackgroundColor, settings.SelectionColor}; }

// The result points into the optionals of temp, so it is good only until one of them is reset or
// replaced. It is built anew for each redraw and should not be kept.
TemporaryEntities Session::Temporaries() {
  TemporaryEntities t;
  if (temp.ReferencePoint) t.ReferencePoint = &*temp.ReferencePoint;
  if (temp.TempPolyline) t.TempPolyline = &*temp.TempPolyline;
  if (temp.TempPolygon) t.TempPolygon = &*temp.TempPolygon;
  if (temp.TempRectangle2) t.TempRectangle2 = &*temp.TempRectangle2;
  if (temp.TempRectangle3) t.TempRectangle3 = &*temp.TempRectangle3;
  if (temp.TempCircle) t.TempCircle = &*temp.TempCircle;
  if (temp.TempArea) t.TempArea = &*temp.TempArea;
  return t;
}

// Draws the whole drawing again. Pass true when the view or the canvas size has changed. Without a
// canvas the stamp still advances and the window is still told to repaint.
void Session::RedrawDrawing(bool viewChanged) {
  ++redrawStamp_;
  feedback.Clear();
  // The fill colour follows the settings here, so a new background takes effect with the next
  // redraw.
  drawing.DefaultFillColor = settings.BackgroundColor;
  if (canvas_) {
    if (viewChanged) RedrawWithViewChange(drawing, *canvas_, Rendering(), Temporaries(), redrawMemory_);
    else tavorin::RedrawDrawing(drawing, *canvas_, Rendering(), Temporaries(), redrawMemory_);
  }
  drawing.CadPlan.ViewChanged = 0;
  ui_.Repaint();
}

// Takes away the feedback and shows the existing picture again, without drawing the entities anew.
void Session::Repaint() {
  feedback.Clear();
  ui_.Repaint();
}

// True for a folder as well, and false when the path cannot be reached.
bool Session::FileExists(const std::string& path) const {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

// The number is used before it is raised: with the counter at 1 the name is "drawing1.tvd" and the
// next one "drawing2.tvd".
std::string Session::UntitledName() { return "drawing" + std::to_string(UntitledCounter++) + ".tvd"; }

// ---------------------------------------------------------------- commands

std::string Session::SwitchCommand(const std::string& name) {
  // A busy command keeps its place, and the prompt stays as it is. StartCommand clears the flag
  // first when it has to interrupt.
  if (command.CommandBusy) return {};
  std::string prompt;
  if (const CommandRow* row = FindCommand(name)) {
    // The name comes from the table row, not from the caller, so later comparisons use one
    // spelling.
    command.CurrentCommand = row->Name;
    prompt = row->Prompt;
    if (row->Busy == BusyEffect::SetYes) command.CommandBusy = true;
    else if (row->Busy == BusyEffect::SetNo) command.CommandBusy = false;
    if (row->Repeat) command.LastDrawingCommand = row->Name;
    const std::string canonical = row->Name;
    if (canonical == "copy") {
      // Copying happens as part of the switch, because its prompt reports the outcome. Switching
      // twice would write the buffer twice, which the typed-command mark in StartCommand prevents.
      const std::uint32_t n = drawing.CountSelected().Total();
      if (n == 0) {
        prompt = "copy : no selected entities";
      } else {
        const CopyBufferWriteResult written = WriteCopyBuffer(CopyBufferPath(), drawing);
        prompt =
            written.Written ? "copy : copy " + std::to_string(n) + " selected entities" : "copy : " + written.Error;
      }
    } else if (canonical == "deselect") {
      // Deselect All also takes away the reference point a move or a vertex drag left.
      temp.ReferencePoint.reset();
      drawing.ForEachEntityKind([](auto& store) { store.ForEachDisplay([](auto& e) { Deselect(e); }); });
      RedrawDrawing();
    } else if (canonical == "zoomextended") {
      ZoomExtended();
    }
  } else {
    // An empty current command is how CommandLineEnter learns that the text was not a command.
    prompt = name + " : unknown command.";
    command.CurrentCommand.clear();
    command.CommandBusy = false;
  }
  command.CommandPrompt = prompt;
  return prompt;
}

// Makes a command current even when another one is busy, then writes its prompt and label.
void Session::StartCommand(const std::string& name) {
  EnsureCanvasCaches();
  // CommandLineEnter has already switched to a typed command before it runs the action, so the
  // action's first start of that same command is skipped. The mark is used up here: after a typed
  // "zoomextended" the zoom is not repeated, but the action's following start of "select" goes
  // through.
  if (!startedByTyping_.empty() && startedByTyping_ == name) {
    startedByTyping_.clear();
    return;
  }
  command.CommandBusy = false;
  SwitchCommand(name);
  ui_.AppendComment(command.CommandPrompt);
  ui_.SetCommandLabel("Command: " + command.CurrentCommand);
}

void Session::InfoCommand() {
  StartCommand("info");
  ui_.ShowMessage(ProjectInformationReport(drawing), "Information");
  StartCommand("select");
}

void Session::CommandLineEnter(const std::string& text) {
  EnsureCanvasCaches();
  // While a command is busy, the text is its input first. As long as it stays busy, SwitchCommand
  // below changes nothing.
  if (command.CommandBusy) {
    drawing.DrawingModified = true;
    HandleTypedInput(text);
  }
  // An empty line can serve as input to a busy command, but it is neither remembered nor looked up
  // as a command.
  if (text.empty()) return;
  // The history uses slots 1 to kCommandHistorySize, and slot 0 stands for an empty line. Once the
  // index reaches the last slot it stays there, and each new entry overwrites that slot.
  if (command.HistoryIndex > 0 && command.HistoryIndex <= kCommandHistorySize) {
    command.CommandHistory[static_cast<std::size_t>(command.HistoryIndex)] = text;
    if (command.HistoryIndex < kCommandHistorySize) ++command.HistoryIndex;
  }
  SwitchCommand(text);
  ui_.AppendComment(command.CommandPrompt);
  ui_.SetCommandLabel("Command: " + command.CurrentCommand);
  // A copy, because the actions below change the current command while the name is still being
  // compared.
  const std::string c = command.CurrentCommand;
  if (c.empty()) {
    command.CurrentCommand = "select";
    Say("select : select an entity");
    ui_.SetCommandLabel("Command: select");
    return;
  }
  if (!ui_.CommandEnabled(c)) {
    // Its menu entry is disabled: say so instead of leaving a command current that does nothing.
    Say(c + " : not available now");
    StartCommand("select");
    return;
  }
  // The command's menu entry, as if it had been chosen. Commands whose entry
  // is a dialog or a tab of the window go to the window; the others (move,
  // select, the drawing commands...) wait for the mouse or typed input.
  using Action = void (*)(Session&);
  // The lambdas capture nothing, so they convert to plain function pointers and the table can be
  // static. A command found in neither list simply stays current.
  static const std::pair<const char*, Action> kEnterActions[] = {
      {"new", [](Session& s) { s.MINewClick(); }},
      {"open", [](Session& s) { s.MIOpenClick(); }},
      {"save", [](Session& s) { s.MISaveClick(); }},
      {"saveas", [](Session& s) { s.MISaveAsClick(); }},
      {"info", [](Session& s) { s.InfoCommand(); }},
      {"print", [](Session& s) { s.OpenPrintDialog(true); }},
      // Typed, `text` is Draw -> Text: the Text tab in front and its Create (the command already started).
      {"text",
       [](Session& s) {
         s.Ui().ShowTextTab();
         s.BuildTempText();
       }},
      {"zoomextended",
       [](Session& s) {
         s.StartCommand("zoomextended");
         s.StartCommand("select");
       }},
      {"delete", [](Session& s) { s.MIDeleteClick(); }},
      {"copy", [](Session& s) { s.MICopyClick(); }},
      {"paste", [](Session& s) { s.MIPasteClick(); }},
      {"restor", [](Session& s) { s.MIRestorClick(); }},
      {"undo", [](Session& s) { s.MIUndoClick(); }},
      {"redo", [](Session& s) { s.MIRedoClick(); }},
      {"selectall", [](Session& s) { s.MISelectAllClick(); }},
      {"deselect", [](Session& s) { s.MIDeselectAllClick(); }},
      {"explode", [](Session& s) { s.MIExplodeClick(); }},
      {"pan", [](Session& s) { s.MIPanClick(); }},
      {"position", [](Session& s) { s.MIPositionClick(); }},
      {"distance", [](Session& s) { s.MIDistanceClick(); }},
      {"area", [](Session& s) { s.MIAreaPointClick(); }},
  };
  for (const auto& [name, action] : kEnterActions) {
    if (c == name) {
      // Tells StartCommand that this command has been started already.
      startedByTyping_ = c;
      action(*this);
      // Cleared again in case the action never started the command, otherwise a later start of the
      // same name would be swallowed.
      startedByTyping_.clear();
      return;
    }
  }
  static const char* const kWindowActions[] = {"import", "export", "quit", "layer", "load"};
  for (const char* name : kWindowActions)
    if (c == name && RunWindowAction) RunWindowAction(c);
}

std::optional<std::string> Session::CommandLineHistory(bool up) {
  int& i = command.HistoryIndex;
  // Up adds one and down takes one away. With the index at 1, the first typed command goes into
  // slot 1 and moves the index to 2, so down brings that command back.
  i = std::clamp(i + (up ? 1 : -1), 0, kCommandHistorySize);
  if (i > 0) return command.CommandHistory[static_cast<std::size_t>(i)];
  // Slot 0 holds no text, so there is nothing to recall.
  return std::nullopt;
}

// Keeps the pointer's place in canvas and world coordinates for the labels and the commands.
void Session::MouseMoved(std::int32_t canvasX, std::int32_t canvasY) {
  const CanvasMapping m = Mapping();
  mouse.MouseCanvasX = canvasX;
  mouse.MouseCanvasY = canvasY;
  mouse.MouseWorldX = m.CanvasToWorldX(canvasX);
  mouse.MouseWorldY = m.CanvasToWorldY(canvasY);
  // The pointer has no height of its own, so it takes the altitude of the plan.
  mouse.MouseWorldZ = drawing.CadPlan.Altitude;
  mouse.LabelWorldX = mouse.MouseWorldX;
  mouse.LabelWorldY = mouse.MouseWorldY;
  mouse.LabelWorldZ = mouse.MouseWorldZ;
}

std::string Session::LabelXText() const { return "X: " + FormatCoordinate(drawing.CadPlan, mouse.LabelWorldX); }
std::string Session::LabelYText() const { return "Y: " + FormatCoordinate(drawing.CadPlan, mouse.LabelWorldY); }
std::string Session::LabelZText() const { return "Z: " + FormatCoordinate(drawing.CadPlan, mouse.LabelWorldZ); }

// ---------------------------------------------------------------- lifecycle

void Session::FormCreate() {
  // Read before the first drawing is set up, which takes its background colour from the settings.
  settings = ReadSettingsFile(SettingsPath());
  ShowLatitudeLongitude = ReadOptionsFile(OptionsPath()).ShowLatitudeLongitude;
  recent.Load(RecentPath());
  // Zero minutes stands for no automatic save.
  ui_.SetAutomaticSaveTimer(settings.AutomaticSave ? settings.AutomaticSaveMinutes : 0);
  ui_.RefreshSettingsWidgets();
  PasteHintShown = SelectHintShown = MoveHintShown = false;
  // Set before InitializeBeforeNew, which takes the first untitled name from it.
  UntitledCounter = 1;
  drawing.ClearDrawing();
  InitializeBeforeNew();
  RedrawDrawing(true);
}

// Resets everything around the drawing for a new one. It does not remove entities, so both callers
// clear the drawing first.
void Session::InitializeBeforeNew() {
  command = CommandState{};
  drawing.DrawingModified = false;
  history.Clear();
  ui_.RefreshUndoRedo();
  OverwriteConfirmed = false;
  mouse.Panning = false;
  mouse.OrthoMode = false;
  drawing.ResetProject();
  drawing.DefaultFillColor = settings.BackgroundColor;
  // Added after the project is reset, so that the new drawing starts with a layer to draw on.
  drawing.AddFirstLayer();
  properties = CurrentProperties{};
  // Read after ResetProject, so that typed points start at the new project's altitude and not the
  // old one.
  command.InputZ = drawing.CadPlan.Altitude;
  temp.Clear();
  contextMenu.HideCompletionEntries();
  // A new drawing owns no file, so automatic save will not replace an existing one that happens to
  // have its name.
  ownedPath_.clear();
  SetDrawingCoordinateSystem(std::nullopt);
  Caption = UntitledName();
  ui_.SetCaption(Caption);
  ResetTextPages();
  print = PrintSettings{};
  SBPositionClearClick();
  importPage.Default();
  exportPage.Default();
  ui_.RefreshExchangePages();
  ui_.ShowCommandTab();
  // Empties the comments, so a message about the new drawing has to be written after this call, as
  // MINewClick does.
  ui_.ClearComments();
  ui_.RefreshDrawingWidgets();
  UpdateProperties();
  StartCommand("select");
}

// Resets the state around a drawing that has just been read, without touching its entities or its
// project. The caption and the owned path are left to OpenDrawingFile.
void Session::InitializeAfterOpen() {
  // One slot more than the size, because slot 0 is not used for text.
  command.CommandHistory.assign(kCommandHistorySize + 1, std::string());
  command.HistoryIndex = 1;
  // What is in memory now matches the file, so there is nothing to save yet.
  drawing.DrawingModified = false;
  history.Clear();
  ui_.RefreshUndoRedo();
  drawing.SelectionFilter = "all";
  mouse.OrthoMode = false;
  // The first layer in the list becomes the current one.
  drawing.CurrentLayer = 0;
  drawing.EnsureLayer();
  // An opened drawing keeps the tool bar's current properties; the Point tab returns to its defaults.
  PointPropertiesDefault();
  ResetTextPages();
  print = PrintSettings{};
  SBPositionClearClick();
  importPage.Default();
  exportPage.Default();
  ui_.RefreshExchangePages();
  UpdateProperties();
}

// Gives up a shape that is still being drawn. The work lives in temp and not in the drawing, so
// nothing finished is lost.
void Session::DropUnderConstruction() {
  temp.Clear();
  command.LineChainCount = 1;
  contextMenu.HideCompletionEntries();
}

// The order matters: the old entities go first, then the state is reset, and the redraw shows the
// result.
void Session::StartNewDrawing() {
  drawing.ClearDrawing();
  InitializeBeforeNew();
  RedrawDrawing(true);
}

// Returns true when the caller may go on and replace the drawing. Any answer but yes counts as
// agreement to lose the changes.
bool Session::SaveChangesBefore(const std::string& title) {
  if (!drawing.DrawingModified) return true;
  const Answer a = ui_.Confirm("Save Changes to " + Caption + " ?", title, false);
  if (a != Answer::Yes) return true;
  // Having said yes, the person has not agreed to lose the changes: a cancelled
  // or failed save stops what asked.
  return MISaveAsClick();
}

void Session::MINewClick() {
  DropUnderConstruction();
  if (!SaveChangesBefore("Save")) return;
  StartNewDrawing();
  Say("new : new drawing was created");
  StartCommand("select");
}

void Session::MIOpenClick(std::optional<std::string> path) {
  DropUnderConstruction();
  if (!SaveChangesBefore("Save")) return;
  // A dropped drawing arrives with its path, so no dialog is shown for it.
  if (!path) path = ui_.ChooseOpenFile(OpenDialog(formats));
  if (path) OpenPath(*path);
  StartCommand("select");
}

// The content decides before the name does, so a drawing file opens whatever its extension is.
void Session::OpenPath(const std::string& path) {
  if (LooksLikeDrawingFile(path)) {
    OpenDrawingFile(path);
    return;
  }
  const std::string extension = LowerExtension(path);
  // A ".tvd" file that does not look like a drawing is not offered to the importers. If it exists,
  // it ends in the refusal below.
  const FormatRow* row = extension == ".tvd" ? nullptr : formats.FindByExtension(extension, true);
  if (row && row->Import) {
    ImportIntoNewDrawing(*row, path);
  } else if (!FileExists(path)) {
    OpenDrawingFile(path);  // says why it cannot be read
  } else {
    // Neither a drawing nor a file any reader takes: the open drawing stays.
    Say("open : " + path + " is not a drawing file");
    ui_.ShowMessage(NotOpenableMessage(path, formats), "Open");
  }
}

void Session::OpenDrawingFile(const std::string& path) {
  // The file is read beside the open drawing, which is replaced only when the
  // read was not cancelled and the file could be opened.
  Drawing read;
  // Set before reading, since the fresh drawing does not know the background of the settings.
  read.DefaultFillColor = settings.BackgroundColor;
  DrawingReadReport report;
  {
    LongWorkScope work(*this, "Open", path);
    report = ReadDrawing(path, read, nullptr, work.Progress());
  }
  if (report.Cancelled) {
    Say("open : canceled, the drawing is unchanged");
    return;
  }
  if (!report.Opened) {
    Say("open : can not open the file " + path);
    ui_.ShowMessage(report.OpenError, "Open");
    return;
  }
  // From here on the old drawing is gone, and every step below works on the one just read.
  drawing = std::move(read);
  Caption = path;
  ui_.SetCaption(Caption);
  ui_.SetCursor(CursorShape::Hourglass);
  // The size of texts depends on the canvas, so it is worked out before they are drawn.
  if (canvas_) UpdateAllTextGeometry(drawing, *canvas_);
  RedrawDrawing(true);
  ui_.SetCursor(CursorShape::Arrow);
  // Cleared before the lines about errors are written, so that those stay visible.
  ui_.ClearComments();
  ui_.ShowCommandTab();
  if (!report.Errors.empty()) {
    Say("open : the file was opened with errors");
    std::string text = "Errors in " + Caption + "\r\n\r\n" + report.Errors + "\r\n" +
                       "Please,If you can not open or use the drawing file\r\n"
                       "Send the drawing file to the technical support to resolve this problem\r\n" +
                       kSupportAddress;
    ui_.ShowOpenErrors(text);
  }
  if (!report.VersionKnown()) {
    Say("open : can not open unknown version of drawing file");
    ui_.ShowMessage(path + " :  " + report.Version + "  Unknown version of drawing file", "Open");
    // The drawing has already been replaced and cannot be used. Unmarking it keeps MINewClick from
    // asking to save it before it puts an empty drawing in its place.
    drawing.DrawingModified = false;
    MINewClick();
  } else {
    if (report.Errors.empty()) Say("open : the file is opened without errors");
    InitializeAfterOpen();
    ReadCoordinateSystemBeside(path);
    // The drawing came from this file: automatic save may write it back.
    ownedPath_ = path;
    RememberRecent(path);
  }
}

// Writes the drawing and, only when that succeeds, takes over the path and marks the drawing as
// saved. A cancelled or failed write leaves the owned path, the modified mark and the recent list
// as they were.
bool Session::WriteTo(const std::string& path) {
  WriteResult r;
  {
    LongWorkScope work(*this, "Save", path);
    r = WriteDrawing(path, drawing, work.Progress());
  }
  // Tested before Ok, so that a cancelled write gets its own line and no error box.
  if (r.Cancelled) {
    Say(command.CurrentCommand + " : canceled, the drawing is not saved");
    return false;
  }
  if (!r.Ok) {
    Say(command.CurrentCommand + " : the drawing is not saved");
    ui_.ShowMessage(r.Error, "Save");
    return false;
  }
  ownedPath_ = path;
  drawing.DrawingModified = false;
  // Lets the history know which state is the one on disk.
  history.MarkSaved();
  WriteCoordinateSystemBeside(path, command.CurrentCommand);
  RememberRecent(path);
  return true;
}

void Session::MISaveClick() {
  DropUnderConstruction();
  StartCommand("save");
  // The question comes until it has been answered with yes and the write has succeeded. A new
  // "drawing1.tvd" is first written without asking, the second save finds the file and asks, and
  // after a yes the third is silent.
  if (FileExists(Caption) && !OverwriteConfirmed) {
    if (ui_.Confirm(Caption + "  already exists,Do you want to replace it ?", "Save", false) == Answer::Yes) {
      if (WriteTo(Caption)) {
        OverwriteConfirmed = true;
        Say(command.CurrentCommand + " : the drawing is saved in tvd format");
      }
    }
  } else if (WriteTo(Caption)) {
    Say(command.CurrentCommand + " : the drawing is saved in tvd format");
  }
  StartCommand("select");
}

// Returns true only when a file was written. SaveChangesBefore and FormCloseQuery rely on this to
// keep changes that could not be saved.
bool Session::MISaveAsClick() {
  DropUnderConstruction();
  StartCommand("saveas");
  bool written = false;
  FileDialogRequest dialog = kSaveDialog;
  dialog.InitialName = Caption;
  const std::optional<std::string> chosen = ui_.ChooseSaveFile(dialog);
  if (!chosen) {
    Say(command.CurrentCommand + " : canceled");
  } else if (!FileExists(*chosen) || ui_.Confirm(*chosen + "  already exists,Do you want to replace it ?", "Save As ..",
                                                 false) == Answer::Yes) {
    if (WriteTo(*chosen)) {
      written = true;
      Say(command.CurrentCommand + " : the drawing is saved in tvd format");
      // The name changes after the write, so a failed save leaves the drawing under its old name.
      Caption = *chosen;
      ui_.SetCaption(Caption);
      // The person has just chosen this file, so the next plain save does not ask about it.
      OverwriteConfirmed = true;
    }
  }
  StartCommand("select");
  return written;
}

// Returns whether the window may close. With no changes there is no question, no answer discards
// them, and yes closes only if the save went through.
bool Session::FormCloseQuery() {
  bool close = true;
  if (drawing.DrawingModified) {
    // A typed quit has already said so.
    if (command.CurrentCommand != "quit") Say("quit : close tavorin");
    command.CurrentCommand = "quit";
    ui_.SetCommandLabel("Command: quit");
    const Answer a = ui_.Confirm("Save Changes to " + Caption + " ?", "Quit", true);
    if (a == Answer::Yes) {
      // A cancelled or failed save keeps the window open: nobody agreed to lose the changes.
      close = MISaveAsClick();
      // The save has already returned to select, but the lines here say that quitting was given
      // up.
      if (!close) {
        Say("quit : canceled");
        StartCommand("select");
      }
    } else if (a == Answer::Cancel) {
      close = false;
      Say("quit : canceled");
      command.CurrentCommand = "select";
      Say("select : select an entity");
      ui_.SetCommandLabel("Command: select");
    }
    if (close) {
      // The timer stops before the drawing is emptied, so no tick can write an empty drawing over
      // the file.
      ui_.SetAutomaticSaveTimer(0);
      DropUnderConstruction();
      drawing.ClearDrawing();
    }
  }
  // The settings are saved even when quitting is cancelled, and a failure here shows a box but
  // does not keep the window open.
  SaveFileConfiguration();
  return close;
}

void Session::TimerAutomaticSaveTimer() {
  // A tick while a file is read or written waits for the next one.
  if (!drawing.DrawingModified || longWork_) return;
  // Never replace a file this program did not write for this drawing.
  if (FileExists(Caption) && ownedPath_ != Caption) {
    Say("Automatic save : " + Caption +
        " already exists and was not written from this drawing; save it once to allow automatic save");
    return;
  }
  // Written without a progress display, since the person did not ask for this save.
  const WriteResult r = WriteDrawing(Caption, drawing);
  if (!r.Ok) {
    Say("Automatic save : " + r.Error);
    return;
  }
  // From now on the file counts as this drawing's own. For a new "drawing1.tvd" the first tick
  // creates the file, and later ticks pass the check above although it now exists.
  ownedPath_ = Caption;
  drawing.DrawingModified = false;
  history.MarkSaved();
  WriteCoordinateSystemBeside(Caption, "Automatic save");
  Say("Automatic save : the drawing is saved in tvd format");
}

// The size is stored at once, even during long work. The redraw then waits for EndLongWork, and
// several resizes in between lead to a single one.
void Session::FormResize(std::int32_t width, std::int32_t height) {
  canvasWidth_ = width;
  canvasHeight_ = height;
  if (longWork_) {
    redrawAfterLongWork_ = true;
    return;
  }
  RedrawDrawing(true);
}

// ---------------------------------------------------------------- view

void Session::WheelZoom(bool up, std::int32_t canvasX, std::int32_t canvasY) {
  // The world point under the pointer is taken before the zoom, because zooming changes the
  // mapping it comes from.
  const CanvasMapping m = Mapping();
  const double wx = m.CanvasToWorldX(canvasX), wy = m.CanvasToWorldY(canvasY);
  drawing.DrawingModified = true;
  ui_.SetCursor(CursorShape::Hourglass);
  if (ZoomAtCursor(drawing.CadPlan, kWheelZoomFactor, up, wx, wy, canvasWidth_, canvasHeight_, Limits()))
    RedrawDrawing(true);
  // Runs even when the zoom was refused at a limit, so the feedback is cleared either way.
  Repaint();
}

void Session::ZoomExtended() {
  // Drawn again only when the view was really changed.
  if (tavorin::ZoomExtended(drawing.CadPlan, drawing, canvasWidth_, canvasHeight_, Limits())) RedrawDrawing(true);
}

// ---------------------------------------------------------------- options and snap

void Session::SBOptionApplyClick(const OptionsForm& form) {
  // An index outside 0 to 3, such as -1 for no choice, keeps the present background.
  if (form.BackgroundIndex >= 0 && form.BackgroundIndex < 4)
    settings.BackgroundColor = kBackgrounds[static_cast<std::size_t>(form.BackgroundIndex)];
  settings.SelectionColor = form.SelectionColor;
  settings.ReferenceColor = form.ReferenceColor;
  settings.Language = form.Language;
  settings.AutomaticSave = form.AutomaticSave;
  settings.AutomaticSaveMinutes = form.AutomaticSaveMinutes;
  // Passed on right away, so a new interval or a switched-off automatic save takes effect without
  // a restart.
  ui_.SetAutomaticSaveTimer(settings.AutomaticSave ? settings.AutomaticSaveMinutes : 0);
  ui_.RefreshSettingsWidgets();
  RedrawDrawing();
}

// The switch is kept as the text "yes" or "no", while the single snap modes use "on" and "off".
void Session::SBSnapEnableClick() {
  if (settings.SnapOn()) {
    settings.SnapEnabled = "no";
    Say("snap : disabled");
  } else {
    settings.SnapEnabled = "yes";
    Say("snap : enabled");
  }
  ui_.RefreshSnapWidgets();
}

namespace {
// Every one of the seven snap-mode switches to the same text.
void SetAllSnapModes(Settings& s, const char* value) {
  // A new snap mode has to be added here and in SBSnapDefaultClick, or these buttons will pass it
  // by.
  for (std::string* mode : {&s.SnapPoint, &s.SnapEndline, &s.SnapMiddleline, &s.SnapIntersection, &s.SnapCenter,
                            &s.SnapPerpendicular, &s.SnapGrid})
    *mode = value;
}
}  // namespace

void Session::SBSnapSelectAllClick() {
  SetAllSnapModes(settings, "on");
  ui_.RefreshSnapWidgets();
}

void Session::SBSnapDeselectAllClick() {
  SetAllSnapModes(settings, "off");
  ui_.RefreshSnapWidgets();
}

void Session::SBSnapDefaultClick() {
  // The values are copied one by one, so that settings outside snapping, such as colours and
  // automatic save, keep theirs.
  const Settings defaults;
  settings.SnapEnabled = defaults.SnapEnabled;
  settings.SnapPoint = defaults.SnapPoint;
  settings.SnapEndline = defaults.SnapEndline;
  settings.SnapMiddleline = defaults.SnapMiddleline;
  settings.SnapIntersection = defaults.SnapIntersection;
  settings.SnapCenter = defaults.SnapCenter;
  settings.SnapPerpendicular = defaults.SnapPerpendicular;
  settings.SnapGrid = defaults.SnapGrid;
  settings.SnapTolerance = defaults.SnapTolerance;
  settings.SnapColor = defaults.SnapColor;
  settings.SnapSize = defaults.SnapSize;
  ui_.RefreshSnapWidgets();
}

bool Session::SaveFileConfiguration() {
  WriteResult r = WriteSettingsFile(SettingsPath(), settings);
  // The second file is written only after the first succeeded, so the box below reports the first
  // failure.
  if (r.Ok) r = WriteOptionsFile(OptionsPath(), MoreOptions{ShowLatitudeLongitude});
  if (!r.Ok) ui_.ShowMessage("The settings could not be saved. " + r.Error, "Settings");
  return r.Ok;
}

// ---------------------------------------------------------------- project tab

void Session::ProjectApply(const ProjectForm& form) {
  EditStep step(*this, "project properties");
  // The plan is recorded before any field changes, so that the step holds the old values.
  step.RecordPlan().Changed(true);
  drawing.DrawingModified = true;
  TCadPlan& plan = drawing.CadPlan;
  plan.ProjectName = form.Name;
  plan.ProjectComment = form.Comment;
  plan.Altitude = form.Altitude;
  plan.CoordinateUnit = form.CoordinateUnit;
  plan.DistanceUnit = form.DistanceUnit;
  plan.AngleUnit = form.AngleUnit;
  plan.AreaUnit = form.AreaUnit;
  plan.VolumeUnit = form.VolumeUnit;
  // Limited before the cast to eight bits: 300 becomes 16, where the cast alone would give 44.
  plan.CoordinatePrecision = static_cast<std::uint8_t>(std::clamp(form.CoordinatePrecision, 0, 16));
  plan.AnglePrecision = static_cast<std::uint8_t>(std::clamp(form.AnglePrecision, 0, 16));
  ui_.RefreshDrawingWidgets();
  // The panel's geometry rows are written in the project's units and precision.
  if (panel.Shown) {
    // The rows are filled before the panel is refreshed, or it would show the old units.
    FillGeometryRows();
    ui_.RefreshPropertiesPanel();
  }
}

// ---------------------------------------------------------------- printing

void Session::OpenPrintDialog(bool started) {
  // A typed print command has been started by the command line already, so it passes true.
  if (!started) StartCommand("print");
  // Scale and offsets go back to their defaults each time, while the plot area keeps its last
  // values.
  printDialog.Scale = "1000";
  printDialog.OffsetX = printDialog.OffsetY = 0;
  print.PrintOffsetX = print.PrintOffsetY = 0;
  const int decimals = drawing.CadPlan.CoordinatePrecision;
  // The fields hold rounded text, and Print reads that text back. With two decimals, 12.3456 is
  // shown as 12.35 and then used as 12.35.
  printDialog.FromX = FormatFixed(print.PlotFromX, decimals);
  printDialog.FromY = FormatFixed(print.PlotFromY, decimals);
  printDialog.ToX = FormatFixed(print.PlotToX, decimals);
  printDialog.ToY = FormatFixed(print.PlotToY, decimals);
  ui_.ShowPrintDialog();
}

void Session::PrintWindowClick() {
  // Set directly and not through SwitchCommand, so no prompt is written and the busy flag stays as
  // it is.
  command.CurrentCommand = "print:window";
  ui_.SetCommandLabel("Command: print:window");
  ui_.SetCursor(CommandCursor());
}

// True when every field was good. When it is false, the good fields have been taken over all the
// same.
bool Session::SBPrintClick() {
  const std::vector<std::string> messages = ApplyPrintDialog(printDialog, print);
  for (const std::string& m : messages) ui_.ShowMessage(m, "Print");
  return messages.empty();
}

void Session::PrintDone(const std::string& target, const std::string& error) {
  // An empty error text means that printing succeeded.
  if (error.empty()) Say("print : the drawing is printed on  " + target);
  else {
    Say("print : the drawing is not printed");
    ui_.ShowMessage(error, "Print");
  }
  StartCommand("select");
}

}  // namespace tavorin
