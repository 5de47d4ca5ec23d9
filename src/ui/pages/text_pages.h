#pragma once
// The Text and Labeling tabs. Text prepares the text that clicks on the
// canvas place (content with its font preview, font, size, angle, styles)
// and holds the tools for selected texts; Labeling writes values of the
// selected entities as texts. Both only show the session's models.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QToolButton;

namespace tavorin {

class Session;

class TextPage : public QWidget {
  Q_OBJECT

 public:
  explicit TextPage(Session& session, QWidget* parent = nullptr);
  void Refresh();
  QLineEdit* ContentEdit() const { return content_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void UpdatePreview();

  Session& session_;
  bool refreshing_ = false;
  QLineEdit* content_ = nullptr;
  QComboBox* font_ = nullptr;
  QComboBox* size_ = nullptr;
  QCheckBox* fixed_ = nullptr;
  QDoubleSpinBox* angle_ = nullptr;
  QToolButton* bold_ = nullptr;
  QToolButton* italic_ = nullptr;
  QToolButton* underline_ = nullptr;
  QToolButton* strikeOut_ = nullptr;
  QDoubleSpinBox* spacing_ = nullptr;
  QCheckBox* autoNumbering_ = nullptr;
  QCheckBox* copy_[5] = {};
};

class LabelingPage : public QWidget {
  Q_OBJECT

 public:
  explicit LabelingPage(Session& session, QWidget* parent = nullptr);
  void Refresh();

 private:
  Session& session_;
  bool refreshing_ = false;
  QComboBox* kind_ = nullptr;
  QComboBox* type_ = nullptr;
  QCheckBox* selectTexts_ = nullptr;
  QCheckBox* deselectEntities_ = nullptr;
};

}  // namespace tavorin
