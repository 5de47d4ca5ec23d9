#pragma once
// The small conversions every widget of the window needs: engine texts to Qt
// and back, and naming a control for tests and screen readers at once.

#include <QString>
#include <QWidget>
#include <string>

namespace tavorin {

inline QString Q(const std::string& s) { return QString::fromStdString(s); }
inline std::string S(const QString& s) { return s.toStdString(); }

// Gives a control its object name (the name the program's code and tests use)
// and its accessible name (what a screen reader says: its caption or label).
template <class W>
W* Named(W* widget, const char* objectName, const QString& accessibleName) {
  widget->setObjectName(objectName);
  widget->setAccessibleName(accessibleName);
  return widget;
}

}  // namespace tavorin
