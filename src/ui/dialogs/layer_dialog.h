#pragma once
// The layers manager: the painted list of the live layers with their four
// switches, the name field and the buttons. It only shows the session's
// LayerManager model and forwards clicks to it.

#include <QDialog>
#include <QWidget>
#include <array>

class QLineEdit;
class QPushButton;
class QScrollArea;
class QSvgRenderer;

namespace tavorin {

class Session;

// The list itself ("ImageLayer1"): rows painted at the model's positions, in
// logical pixels, so a click lands where the model's hit test expects it and
// the picture stays sharp at any screen resolution.
class LayerListWidget : public QWidget {
  Q_OBJECT

 public:
  explicit LayerListWidget(Session& session, QWidget* parent = nullptr);
  // Sizes the list to its rows (at least `minimumHeight`) and repaints it.
  void Refresh(int minimumHeight);

 signals:
  void Pressed();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  Session& session_;
  std::array<QSvgRenderer*, 8> icons_{};
};

class LayerDialog : public QDialog {
  Q_OBJECT

 public:
  explicit LayerDialog(Session& session, QWidget* parent = nullptr);

  // Opens the manager modally; once it is closed the first live layer is
  // current and the drawing is redrawn.
  void Run();
  // Shows the model again: the list, the name field.
  void Refresh();

  LayerListWidget* List() const { return list_; }
  QScrollArea* ScrollBox() const { return scroll_; }
  QLineEdit* NameEdit() const { return edit_; }

 private:
  Session& session_;
  QScrollArea* scroll_ = nullptr;
  LayerListWidget* list_ = nullptr;
  QLineEdit* edit_ = nullptr;
};

}  // namespace tavorin
