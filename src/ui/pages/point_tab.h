#pragma once
// The Point tab: the name, code, comment, nature, symbol and size that new
// points receive, and its Default button.

#include <QWidget>

class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;

namespace tavorin {

class Session;

class PointTab : public QWidget {
  Q_OBJECT

 public:
  explicit PointTab(Session& session, QWidget* parent = nullptr);

  // Shows the session's current point properties.
  void Refresh();
  QLineEdit* NameEdit() const { return name_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  Session& session_;
  bool refreshing_ = false;
  QComboBox* nature_ = nullptr;
  QComboBox* symbol_ = nullptr;
  QDoubleSpinBox* size_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* code_ = nullptr;
  QLineEdit* comment_ = nullptr;
  QPushButton* default_ = nullptr;
};

}  // namespace tavorin
