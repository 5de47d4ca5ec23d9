#pragma once
// The Position and Project tabs. Position shows the last measured point and
// the list of measured positions; Project edits the drawing's name, comment,
// altitude, units and precisions, applied with its Apply button.

#include <QWidget>

#include "engine/session/session.h"

class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace tavorin {

class Session;

class PositionPage : public QWidget {
  Q_OBJECT

 public:
  explicit PositionPage(Session& session, QWidget* parent = nullptr);
  // Shows the session's position fields and list.
  void Refresh();

 private:
  Session& session_;
  QLineEdit* x_ = nullptr;
  QLineEdit* y_ = nullptr;
  QLineEdit* z_ = nullptr;
  QPlainTextEdit* list_ = nullptr;
};

class ProjectPage : public QWidget {
  Q_OBJECT

 public:
  explicit ProjectPage(Session& session, QWidget* parent = nullptr);
  // Shows the drawing's project record.
  void Refresh();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  Session::ProjectForm Read() const;

  Session& session_;
  QLineEdit* name_ = nullptr;
  QLineEdit* date_ = nullptr;
  QLineEdit* comment_ = nullptr;
  QDoubleSpinBox* altitude_ = nullptr;
  QComboBox* coordinateUnit_ = nullptr;
  QComboBox* distanceUnit_ = nullptr;
  QComboBox* angleUnit_ = nullptr;
  QComboBox* areaUnit_ = nullptr;
  QComboBox* volumeUnit_ = nullptr;
  QSpinBox* coordinatePrecision_ = nullptr;
  QSpinBox* anglePrecision_ = nullptr;
  // The drawing's coordinate system: what it is, the search or definition
  // typed, and the register's entries found.
  QLabel* system_ = nullptr;
  QLineEdit* systemQuery_ = nullptr;
  QComboBox* systemsFound_ = nullptr;
};

}  // namespace tavorin
