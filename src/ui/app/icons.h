#pragma once

#include <QByteArray>
#include <QIcon>
#include <QString>
#include <QStringList>

namespace tavorin {

// The icon of a tool-bar button or menu entry; a null QIcon for an unknown name.
// The icons are drawn from the program's own SVG sources into pixmaps of 16, 24, 32
// and 48 px (each also at twice the resolution for high-DPI screens) and kept for
// the life of the application object; a QGuiApplication must exist.
QIcon IconFor(const QString& name);

// The SVG drawing behind an icon (empty for an unknown name), for pictures
// drawn at any size and resolution, such as the rows of the layers manager.
QByteArray IconSvg(const QString& name);

// Every name IconFor knows, in a stable order.
QStringList IconNames();

}  // namespace tavorin
