#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "engine/io/drawing_file.h"
#include "engine/model/measure.h"

namespace tavorin::cli {

// Prints the project information report of a drawing, one report line per
// output line, then the reader's error report if it found errors.
int RunInfo(const Args& args) {
  if (args.size() != 1) {
    std::fputs("usage: tavorin-cli info DRAWING.tvd\n", stderr);
    return 2;
  }
  Drawing drawing;
  const DrawingReadReport report = ReadDrawing(args[0], drawing);
  if (!report.Opened) {
    std::fprintf(stderr, "%s\n", report.OpenError.c_str());
    return 2;
  }
  if (!report.VersionKnown()) {
    std::fprintf(stderr, "%s :  %s  Unknown version of drawing file\n", args[0].c_str(), report.Version.c_str());
    return 2;
  }
  std::string text = ProjectInformationReport(drawing);
  for (char& c : text)
    if (c == '\r') c = '\n';
  std::printf("%s\n", text.c_str());
  if (!report.Errors.empty()) {
    std::string errors = report.Errors;
    std::string out;
    for (char c : errors)
      if (c != '\r') out += c;
    std::printf("Errors in %s\n\n%s", args[0].c_str(), out.c_str());
  }
  ExitKeepingMemory(0);
}

}  // namespace tavorin::cli
