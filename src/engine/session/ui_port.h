#pragma once
// UiPort: everything the running program asks of the person in front of it.
// The window implements it with Qt dialogs and widgets; the tests implement it
// with scripted answers and record what was shown. The engine never shows
// anything by itself.

#include <optional>
#include <string>

#include "engine/io/progress.h"

namespace tavorin {

enum class Answer { Yes, No, Cancel };

// The cursor roles of the canvas: the arrow, the cross for picking points,
// the hourglass during long operations, the hand while panning, size-all and
// the diagonal size cursor over grips, the I-beam for placing texts, the up
// arrow after a snap, and the drag cursor of the zoom and selection windows.
enum class CursorShape { Arrow, Cross, Hourglass, Hand, SizeAll, Text, UpArrow, SizeNWSE, Drag };

struct FileDialogRequest {
  std::string Title;            // "Open", "Save As .."
  std::string Filter;           // "Drawing Tavorin|*.tvd"
  std::string DefaultExtension; // ".tvd"
  std::string InitialName;
};

class UiPort {
 public:
  virtual ~UiPort() = default;

  // The comment memo above the command line.
  virtual void AppendComment(const std::string& line) = 0;
  virtual void ClearComments() = 0;
  // The status-bar label "Command: " + name.
  virtual void SetCommandLabel(const std::string& text) = 0;
  // The window caption (the drawing's file name).
  virtual void SetCaption(const std::string& caption) = 0;

  virtual void ShowMessage(const std::string& text, const std::string& title) = 0;
  // Yes/No, or Yes/No/Cancel with `withCancel`.
  virtual Answer Confirm(const std::string& text, const std::string& title, bool withCancel) = 0;
  virtual std::optional<std::string> ChooseOpenFile(const FileDialogRequest& dialog) = 0;
  virtual std::optional<std::string> ChooseSaveFile(const FileDialogRequest& dialog) = 0;
  virtual std::optional<std::string> InputText(const std::string& title, const std::string& prompt,
                                               const std::string& initial) = 0;
  // The errors-in-drawing-file dialog with its report text (lines separated by CR LF).
  virtual void ShowOpenErrors(const std::string& report) = 0;
  // A small one-time balloon near a canvas position.
  virtual void ShowNotification(const std::string& text, int canvasX, int canvasY) = 0;
  // The same with a title.
  virtual void ShowNotification(const std::string& title, const std::string& text, int canvasX, int canvasY) {
    ShowNotification(title + "\n" + text, canvasX, canvasY);
  }

  virtual void SetCursor(CursorShape shape) = 0;
  // The drawing bitmap changed: copy it to the screen.
  virtual void Repaint() = 0;
  // The drawing was replaced or its layers, bookmarks, project data or current
  // properties changed: refresh every widget that shows them.
  virtual void RefreshDrawingWidgets() = 0;
  // The settings changed (options, snap): refresh the widgets that show them.
  virtual void RefreshSettingsWidgets() = 0;
  // Only the snap settings changed: refresh the Snap tab and nothing else, so
  // choices not yet applied on the Options tab stay as the person left them.
  virtual void RefreshSnapWidgets() = 0;
  // Only the current drawing properties changed (tool bar, Point tab): the
  // Project tab keeps text typed without Apply.
  virtual void RefreshCurrentProperties() = 0;
  // The properties panel's model (Session::panel) changed: copy it into the panel.
  virtual void RefreshPropertiesPanel() {}
  // Whether the command's menu entry can be chosen now; a typed command whose
  // entry is disabled does not run.
  virtual bool CommandEnabled(const std::string& /*name*/) { return true; }
  // Bring the "Command" tab to the front.
  virtual void ShowCommandTab() = 0;
  // Bring the "Position" tab to the front.
  virtual void ShowPositionTab() {}
  // The Position tab's fields or list changed (Session::position): show them.
  virtual void RefreshPositionTab() {}
  // The mouse is over the canvas: typing goes to the command line.
  virtual void FocusCommandLine() {}
  // Start (minutes > 0) or stop (0) the automatic-save timer.
  virtual void SetAutomaticSaveTimer(int minutes) = 0;
  // Long work on a file begins ("Import", "Open", "Save", "Export"): the
  // returned callback gets the work's progress and answers false once the
  // person asked to cancel. The window shows a progress bar with the file
  // name and Cancel when the work lasts more than about half a second; an
  // empty callback means nobody watches. EndProgress closes what it showed.
  virtual ProgressCallback BeginProgress(const std::string& /*what*/, const std::string& /*file*/) { return {}; }
  virtual void EndProgress() {}
  // Bring the "Import" or "Export" tab to the front.
  virtual void ShowImportTab() {}
  virtual void ShowExportTab() {}
  // The Import or Export page's model changed: show it.
  virtual void RefreshExchangePages() {}
  // The Text or Labeling tab's model (Session::textTab, labelingTab) changed: show it.
  virtual void RefreshTextPages() {}
  // Bring the "Text" tab to the front.
  virtual void ShowTextTab() {}
  // Show the Print dialog with Session::printDialog (again, after a Window pick).
  virtual void ShowPrintDialog() {}
  // The in-place text editor (Session::changeText) opened or closed.
  virtual void RefreshChangeText() {}
  // The history of edits changed: the Undo and Redo entries name their steps.
  virtual void RefreshUndoRedo() {}
};

}  // namespace tavorin
