// Tavorin: start-up of the window program.

#include <QApplication>
#include <QDir>

#include "ui/app/main_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tavorin");
  tavorin::MainWindow window(QDir::currentPath());
  window.resize(1280, 860);
  window.showMaximized();
  const QStringList args = QApplication::arguments();
  window.Start(args.size() > 1 ? args.at(1) : QString());
  return app.exec();
}
