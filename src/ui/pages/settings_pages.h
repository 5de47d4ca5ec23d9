#pragma once
// The Options and Snap tabs: the settings the person can change. Check boxes
// act at once; colours, background, language and automatic save wait for
// Apply. Both show the session's settings again on Refresh.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QPushButton;
class QSpinBox;

namespace tavorin {

class ColorButton;
class Session;

class OptionsPage : public QWidget {
  Q_OBJECT

 public:
  explicit OptionsPage(Session& session, QWidget* parent = nullptr);
  void Refresh();

 private:
  void Apply();

  Session& session_;
  bool refreshing_ = false;
  QComboBox* background_ = nullptr;
  ColorButton* selection_ = nullptr;
  ColorButton* reference_ = nullptr;
  QComboBox* language_ = nullptr;
  QCheckBox* distance_ = nullptr;
  QCheckBox* azimuth_ = nullptr;
  QCheckBox* latitudeLongitude_ = nullptr;
  QCheckBox* moveAfterPaste_ = nullptr;
  QCheckBox* notification_ = nullptr;
  QCheckBox* confirmDelete_ = nullptr;
  QCheckBox* automaticSave_ = nullptr;
  QSpinBox* minutes_ = nullptr;
};

class SnapPage : public QWidget {
  Q_OBJECT

 public:
  explicit SnapPage(Session& session, QWidget* parent = nullptr);
  void Refresh();

 private:
  Session& session_;
  bool refreshing_ = false;
  QCheckBox* point_ = nullptr;
  QCheckBox* endline_ = nullptr;
  QCheckBox* middleline_ = nullptr;
  QCheckBox* intersection_ = nullptr;
  QCheckBox* center_ = nullptr;
  QCheckBox* grid_ = nullptr;
  QCheckBox* perpendicular_ = nullptr;
  QSpinBox* tolerance_ = nullptr;
  QSpinBox* size_ = nullptr;
  ColorButton* color_ = nullptr;
  QPushButton* enable_ = nullptr;
};

}  // namespace tavorin
