#pragma once
// The commands of tavorin-cli. Each returns the process exit status:
// 0 done, 1 nothing imported or exported, 2 bad arguments or unreadable/unwritable files.

#include <string>
#include <vector>

namespace tavorin::cli {

using Args = std::vector<std::string>;

int RunInfo(const Args& args);
int RunConvert(const Args& args);
int RunRender(const Args& args);
int RunScript(const Args& args);

}  // namespace tavorin::cli
