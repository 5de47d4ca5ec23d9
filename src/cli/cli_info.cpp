#include <cstdio>

#include "cli/commands.h"

namespace tavorin::cli {

int RunInfo(const Args&) {
  std::fputs("tavorin-cli: this command is not built yet\n", stderr);
  return 2;
}

}  // namespace tavorin::cli
