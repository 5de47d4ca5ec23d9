#pragma once
// What the canvas's context menu shows above its command entries: Finish,
// Close and Cancel end the entity under construction, Repeat starts the last
// drawing command again. The session keeps their visibility; the window reads
// it each time the menu opens.

#include <string>

namespace tavorin {

struct ContextMenuState {
  bool FinishVisible = false;
  bool CloseVisible = false;
  bool CancelVisible = false;
  bool RepeatVisible = true;
  std::string RepeatCaption = "Repeat command";
  // The command the Repeat entry starts (empty until a drawing command was started).
  std::string RepeatCommand;

  void HideCompletionEntries() { FinishVisible = CloseVisible = CancelVisible = false; }
};

}  // namespace tavorin
