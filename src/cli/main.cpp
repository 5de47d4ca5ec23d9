// tavorin-cli: info, convert, render and run without a window.

#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/commands.h"

namespace {

void PrintUsage() {
  std::fputs(
      "usage:\n"
      "  tavorin-cli info DRAWING.tvd\n"
      "  tavorin-cli convert IN OUT [--from FMT] [--to FMT] [--layout \"Name X Y Z Code\"]\n"
      "                             [--separator C] [--selected-only] [--polygons-from-codes]\n"
      "  tavorin-cli render DRAWING OUT.png [--size WxH] [--zoom-extended] [--background NAME]\n"
      "  tavorin-cli run SCRIPT.tvs [--open IN.tvd] [--save OUT.tvd]\n"
      "  tavorin-cli print DRAWING OUT.pdf [--scale N] [--paper A4|A3|A2|A1|A0] [--landscape]\n"
      "                                    [--offset X,Y] [--window X1,Y1,X2,Y2] [--copies N]\n"
      "  tavorin-cli --version\n",
      stderr);
}

// Batch output is the program's own: Qt's notes about the session it runs in
// (no runtime folder on a server, say) are not the user's business.
void QuietQtNotes(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtDebugMsg || type == QtInfoMsg) return;
  if (type == QtWarningMsg && message.startsWith("QStandardPaths:")) return;
  std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
}

}  // namespace

namespace tavorin::cli {

void ExitKeepingMemory(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}

}  // namespace tavorin::cli

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("tavorin-cli %s\n", TAVORIN_VERSION);
    return 0;
  }
  qInstallMessageHandler(QuietQtNotes);
  // Text measuring needs a GUI application; without a display it runs off screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  if (argc < 2) {
    PrintUsage();
    return 2;
  }
  const std::string command = argv[1];
  tavorin::cli::Args args(argv + 2, argv + argc);
  if (command == "info") return tavorin::cli::RunInfo(args);
  if (command == "convert") return tavorin::cli::RunConvert(args);
  if (command == "render") return tavorin::cli::RunRender(args);
  if (command == "run") return tavorin::cli::RunScript(args);
  if (command == "print") return tavorin::cli::RunPrint(args);
  PrintUsage();
  return 2;
}
