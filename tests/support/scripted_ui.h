/*
 * Stands in for the user interface so that session code can run without a window. A test fills the
 * answer queues first, then drives the session. A question takes the front entry of its queue,
 * while calls that only show something append to a list, overwrite the last value or raise a
 * counter for the test to check afterwards. Nothing here waits: an empty queue answers No or an
 * empty optional, so a question the test didn't foresee can't block it.
 */
#pragma once
// A UiPort for tests: answers come from queues the test fills, and everything
// shown is recorded.

#include <deque>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/session/ui_port.h"

namespace tavorin::test {

class ScriptedUi : public UiPort {
 public:
  std::vector<std::string> Memo;
  std::string CommandLabel, Caption;
  std::vector<std::string> Messages;      // message boxes: "title|text"
  std::vector<std::string> Questions;     // confirmations: "title|text"
  std::vector<std::string> OpenErrors;
  std::vector<std::string> Notifications;  // "title|text" (or the text alone)
  std::deque<Answer> Answers;             // answers to Confirm, in order (default No)
  std::deque<std::optional<std::string>> Files;  // answers to the file dialogs (default cancel)
  std::deque<std::optional<std::string>> Inputs;
  // Stays at -1 until SetAutomaticSaveTimer is called, which tells a timer that was never set from
  // one set to 0.
  int TimerMinutes = -1;
  int Repaints = 0;
  int PanelRefreshes = 0;
  CursorShape Cursor = CursorShape::Arrow;
  std::vector<FileDialogRequest> Dialogs;  // every file dialog asked for, in order
  // What long work reports to (empty: nobody watches), and how often the progress was closed.
  ProgressCallback ProgressAnswer;
  std::vector<std::string> ProgressBegun;  // "what|file"
  int ProgressEnds = 0;
  int PrintDialogsShown = 0;

  void AppendComment(const std::string& line) override { Memo.push_back(line); }
  // Drops the record as well, so MemoHas and LastMemo see only what was written since the last
  // clear.
  void ClearComments() override { Memo.clear(); }
  void SetCommandLabel(const std::string& text) override { CommandLabel = text; }
  void SetCaption(const std::string& caption) override { Caption = caption; }
  void ShowMessage(const std::string& text, const std::string& title) override {
    Messages.push_back(title + "|" + text);
  }
  // The question is recorded before the queue is looked at, so Questions also holds those that got
  // the default No.
  Answer Confirm(const std::string& text, const std::string& title, bool) override {
    Questions.push_back(title + "|" + text);
    if (Answers.empty()) return Answer::No;
    const Answer a = Answers.front();
    Answers.pop_front();
    return a;
  }
  std::optional<std::string> ChooseOpenFile(const FileDialogRequest& d) override {
    Dialogs.push_back(d);
    return NextFile();
  }
  std::optional<std::string> ChooseSaveFile(const FileDialogRequest& d) override {
    Dialogs.push_back(d);
    return NextFile();
  }
  // The callback is handed out by value, so a test has to set ProgressAnswer before the work
  // begins.
  ProgressCallback BeginProgress(const std::string& what, const std::string& file) override {
    ProgressBegun.push_back(what + "|" + file);
    return ProgressAnswer;
  }
  void EndProgress() override { ++ProgressEnds; }
  void ShowPrintDialog() override { ++PrintDialogsShown; }
  // Unlike Confirm and the file dialogs, this keeps no record of what was asked; it only uses up
  // an entry of Inputs.
  std::optional<std::string> InputText(const std::string&, const std::string&, const std::string&) override {
    if (Inputs.empty()) return std::nullopt;
    auto v = Inputs.front();
    Inputs.pop_front();
    return v;
  }
  void ShowOpenErrors(const std::string& report) override { OpenErrors.push_back(report); }
  void ShowNotification(const std::string& text, int, int) override { Notifications.push_back(text); }
  void ShowNotification(const std::string& title, const std::string& text, int, int) override {
    Notifications.push_back(title + "|" + text);
  }
  void RefreshPropertiesPanel() override { ++PanelRefreshes; }
  void SetCursor(CursorShape shape) override { Cursor = shape; }
  void Repaint() override { ++Repaints; }
  void RefreshDrawingWidgets() override { ++DrawingRefreshes; }
  void RefreshSettingsWidgets() override { ++SettingsRefreshes; }
  void RefreshSnapWidgets() override { ++SnapRefreshes; }
  void RefreshCurrentProperties() override { ++CurrentPropertiesRefreshes; }
  void ShowCommandTab() override {}
  bool CommandEnabled(const std::string& name) override { return !DisabledCommands.contains(name); }
  void SetAutomaticSaveTimer(int minutes) override { TimerMinutes = minutes; }

  std::set<std::string> DisabledCommands;  // menu entries shown disabled
  // What the session asked to refresh.
  int DrawingRefreshes = 0, SettingsRefreshes = 0, SnapRefreshes = 0, CurrentPropertiesRefreshes = 0;

  std::string LastMemo() const { return Memo.empty() ? std::string() : Memo.back(); }
  // Compares whole lines; a part of a line doesn't count as found.
  bool MemoHas(const std::string& line) const {
    for (const std::string& m : Memo)
      if (m == line) return true;
    return false;
  }

 private:
  // Open and save dialogs draw from this one queue, so a test pushes its paths in the order the
  // dialogs will come. A queued nullopt is a cancel too, which allows a cancel ahead of a later
  // path.
  std::optional<std::string> NextFile() {
    if (Files.empty()) return std::nullopt;
    auto v = Files.front();
    Files.pop_front();
    return v;
  }
};

}  // namespace tavorin::test
