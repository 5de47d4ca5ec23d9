// Tavorin: start-up of the window program.
//
//   tavorin [--desktop] [--settings-dir DIR] [FILE]
//
// FILE is a drawing to open, or an exchange file to import into a new
// drawing. --desktop (the desktop entry passes it) keeps the settings, the
// copy buffer and the recent drawings in the user's configuration folder
// instead of the working folder; --settings-dir or TAVORIN_SETTINGS_DIR
// names that folder outright.

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <cstdio>
#include <cstring>

#include "engine/session/app_folders.h"
#include "ui/app/main_window.h"

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("tavorin %s\n", TAVORIN_VERSION);
      return 0;
    }
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tavorin");
  QApplication::setApplicationVersion(TAVORIN_VERSION);

  tavorin::StartPlace place;
  place.WorkingFolder = QDir::currentPath().toStdString();
  place.ChosenFolder = Env("TAVORIN_SETTINGS_DIR");
  place.ConfigHome = Env("XDG_CONFIG_HOME");
  place.Home = Env("HOME");
  QString file;
  const QStringList args = QApplication::arguments();
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == "--desktop") place.FromDesktop = true;
    else if (args[i] == "--settings-dir" && i + 1 < args.size()) place.ChosenFolder = args[++i].toStdString();
    else if (file.isEmpty()) file = args[i];
  }
  const QString folder = QString::fromStdString(tavorin::AppFolder(place));
  QDir().mkpath(folder);

  tavorin::MainWindow window(folder);
  // Maximised; without a window manager (a bare X server) take the screen's size.
  if (QScreen* screen = QGuiApplication::primaryScreen()) window.setGeometry(screen->availableGeometry());
  window.showMaximized();
  window.Start(file);
  return app.exec();
}
