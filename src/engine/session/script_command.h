#pragma once
// File -> Load script, the "Load script" tool button and the `load` command:
// choose a script file, run it against the drawing, draw what it adds.

#include <optional>
#include <string>

namespace tavorin {

class Session;

// With a path the open dialog is skipped. A compile error, or a run-time
// error that stopped the script, is shown with its position; entities the
// script made before stopping stay in the drawing.
void LoadScriptCommand(Session& session, std::optional<std::string> path = std::nullopt);

}  // namespace tavorin
