/*
 * Every call returns at once and keeps no state: notices and refresh requests are dropped, and
 * questions get a fixed refusal that depends on neither the arguments nor earlier calls, so a
 * timed run never waits for input.
 */
#pragma once
// NullUi: a UiPort that answers every question with No or nothing and shows
// nothing, for timing what the session does without a window.

#include <optional>
#include <string>

#include "engine/session/ui_port.h"

namespace tavorin::bench {

class NullUi : public UiPort {
 public:
  void AppendComment(const std::string&) override {}
  void ClearComments() override {}
  void SetCommandLabel(const std::string&) override {}
  void SetCaption(const std::string&) override {}
  void ShowMessage(const std::string&, const std::string&) override {}
  // The bool is ignored too, so a path that needs another answer cannot be timed through this
  // class as it stands.
  Answer Confirm(const std::string&, const std::string&, bool) override { return Answer::No; }
  // An empty optional is not an empty path: callers must test it before reading a name.
  std::optional<std::string> ChooseOpenFile(const FileDialogRequest&) override { return std::nullopt; }
  std::optional<std::string> ChooseSaveFile(const FileDialogRequest&) override { return std::nullopt; }
  std::optional<std::string> InputText(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  void ShowOpenErrors(const std::string&) override {}
  void ShowNotification(const std::string&, int, int) override {}
  void SetCursor(CursorShape) override {}
  void Repaint() override {}
  void RefreshDrawingWidgets() override {}
  void RefreshSettingsWidgets() override {}
  void RefreshSnapWidgets() override {}
  void RefreshCurrentProperties() override {}
  void ShowCommandTab() override {}
  // No timer is started for any value, so none set through this port can fire during a
  // measurement.
  void SetAutomaticSaveTimer(int) override {}
};

}  // namespace tavorin::bench
