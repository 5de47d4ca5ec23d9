// Tavorin: start-up of the window program.

#include <QApplication>
#include <QDir>
#include <QScreen>

#include "ui/app/main_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tavorin");
  tavorin::MainWindow window(QDir::currentPath());
  // Maximised; without a window manager (a bare X server) take the screen's size.
  if (QScreen* screen = QGuiApplication::primaryScreen()) window.setGeometry(screen->availableGeometry());
  window.showMaximized();
  const QStringList args = QApplication::arguments();
  window.Start(args.size() > 1 ? args.at(1) : QString());
  return app.exec();
}
