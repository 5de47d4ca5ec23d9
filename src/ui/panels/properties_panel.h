#pragma once
// The properties panel beside the canvas: the entity-kind selector, the
// general and point attributes applied to every selected entity, and the
// geometry of a single selected entity. It shows the session's panel model
// and hands every change to the session.

#include <QWidget>
#include <array>

class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace tavorin {

class ColorButton;
class Session;

class PropertiesPanel : public QWidget {
  Q_OBJECT

 public:
  explicit PropertiesPanel(Session& session, QWidget* parent = nullptr);

  // Copies Session::panel into the widgets.
  void Refresh();

  // The close button ("X").
  QToolButton* CloseButton() const { return close_; }

 private:
  void ShowSharedAttributes();

  Session& session_;
  bool refreshing_ = false;
  int generation_ = -1;  // the model rebuild last shown
  int attributesGeneration_ = -1;  // the shared attributes last shown
  QToolButton* close_ = nullptr;
  QComboBox* entities_ = nullptr;
  QGroupBox* general_ = nullptr;
  QGroupBox* point_ = nullptr;
  QGroupBox* geometry_ = nullptr;
  QComboBox* layer_ = nullptr;
  QDoubleSpinBox* thickness_ = nullptr;
  QComboBox* style_ = nullptr;
  ColorButton* penColor_ = nullptr;
  QComboBox* filling_ = nullptr;
  ColorButton* fillColor_ = nullptr;
  QComboBox* dtm_ = nullptr;
  QComboBox* nature_ = nullptr;
  QComboBox* symbol_ = nullptr;
  QDoubleSpinBox* pointSize_ = nullptr;
  QLineEdit* pointName_ = nullptr;
  QLineEdit* pointCode_ = nullptr;
  QLineEdit* pointComment_ = nullptr;
  std::array<QLabel*, 6> geometryLabels_{};
  std::array<QLineEdit*, 6> geometryEdits_{};
};

}  // namespace tavorin
