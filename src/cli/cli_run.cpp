#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "engine/io/drawing_file.h"
#include "engine/script/script_host.h"

namespace tavorin::cli {

// Runs a script headless: showtext prints to standard output, the input
// functions read one line each from standard input. With --open the script
// draws into that drawing, with --save the result is written.
int RunScript(const Args& args) {
  std::optional<std::string> script, open, save;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--open" && i + 1 < args.size()) open = args[++i];
    else if (args[i] == "--save" && i + 1 < args.size()) save = args[++i];
    else if (!script && args[i].rfind("--", 0) != 0) script = args[i];
    else {
      std::fputs("usage: tavorin-cli run SCRIPT.tvs [--open IN.tvd] [--save OUT.tvd]\n", stderr);
      return 2;
    }
  }
  if (!script) {
    std::fputs("usage: tavorin-cli run SCRIPT.tvs [--open IN.tvd] [--save OUT.tvd]\n", stderr);
    return 2;
  }
  Drawing drawing;
  if (open) {
    const DrawingReadReport report = ReadDrawing(*open, drawing);
    if (!report.Opened) {
      std::fprintf(stderr, "%s\n", report.OpenError.c_str());
      return 2;
    }
    if (!report.VersionKnown()) {
      std::fprintf(stderr, "%s :  %s  Unknown version of drawing file\n", open->c_str(), report.Version.c_str());
      return 2;
    }
  } else {
    drawing.AddFirstLayer();
  }
  StreamScriptIo io(std::cin, std::cout, &std::cerr);
  const ScriptRunResult result = LoadAndRunScript(*script, drawing, io);
  std::cout.flush();
  if (!result.ok) std::fprintf(stderr, "%s\n", result.FirstMessage().c_str());
  if (save) {
    const WriteResult written = WriteDrawing(*save, drawing);
    if (!written.Ok) {
      std::fprintf(stderr, "%s\n", written.Error.c_str());
      return 2;
    }
  }
  if (!result.compiled) return 2;
  return result.ok ? 0 : 1;
}

}  // namespace tavorin::cli
