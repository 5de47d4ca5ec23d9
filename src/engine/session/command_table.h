#pragma once
// The table of commands of the command line: every accepted name, the prompt,
// what the command does to the busy flag, and whether the context menu offers
// to repeat it.

#include <span>
#include <string>
#include <string_view>

namespace tavorin {

enum class BusyEffect { SetNo, SetYes, Unchanged };

struct CommandRow {
  const char* Name;             // canonical name
  const char* Aliases[4];       // every accepted spelling, exact case; nullptr ends the list
  const char* Prompt;
  BusyEffect Busy;
  bool Repeat;                  // remembered as LastDrawingCommand
};

// The row that accepts `typed` exactly, or nullptr.
const CommandRow* FindCommand(std::string_view typed);
// Every row, in table order.
std::span<const CommandRow> AllCommands();

}  // namespace tavorin
