#pragma once
// The commands of tavorin-cli. Each returns the process exit status:
// 0 done, 1 nothing imported or exported, 2 bad arguments or unreadable/unwritable files.

#include <string>
#include <vector>

namespace tavorin {
class Drawing;
}

namespace tavorin::cli {

using Args = std::vector<std::string>;

int RunInfo(const Args& args);
int RunConvert(const Args& args);
int RunRender(const Args& args);
int RunScript(const Args& args);
int RunPrint(const Args& args);

// Opens a drawing file for a command: false (with the reason on standard
// error) when it cannot be read or is of another version; read errors are
// listed and the drawing is used.
bool ReadDrawingForCommand(const std::string& path, Drawing& drawing);

// Ends the process with `code` once a command has written and closed all it
// writes: the drawing's memory goes back to the system in one piece instead
// of entity by entity, which for a million entities takes a tenth of a second.
[[noreturn]] void ExitKeepingMemory(int code);

}  // namespace tavorin::cli
