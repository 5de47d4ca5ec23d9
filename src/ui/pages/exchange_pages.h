#pragma once
// The Import and Export tabs: the source or target, its format, the
// separator of point lists, the page's option, and the buttons. The widgets
// only show the session's page model and forward what the person does.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace tavorin {

class ExchangePage;
class Session;

class ExchangePageWidget : public QWidget {
  Q_OBJECT

 public:
  // Shows the page model's lists and choices.
  void Refresh();

 protected:
  struct Names {
    const char* Family;
    QString FamilyLabel;
    const char* Format;
    const char* Separator;
    const char* Option;
    QString OptionText;
    const char* Run;
    QString RunText;
    const char* Default;
    const char* Result;
  };
  ExchangePageWidget(Session& session, ExchangePage& page, const Names& names, QWidget* parent);
  virtual void Run() = 0;
  virtual void Default() = 0;
  Session& session_;

 private:
  ExchangePage& page_;
  bool refreshing_ = false;
  QComboBox* family_ = nullptr;
  QComboBox* format_ = nullptr;
  QComboBox* separator_ = nullptr;
  QCheckBox* option_ = nullptr;
  QLabel* result_ = nullptr;
  // What the choice does with coordinates (KML, GeoJSON, GPX), and GeoJSON's circle segments.
  QLabel* coordinates_ = nullptr;
  QSpinBox* segments_ = nullptr;
};

class ImportPage : public ExchangePageWidget {
  Q_OBJECT

 public:
  explicit ImportPage(Session& session, QWidget* parent = nullptr);

 protected:
  void Run() override;
  void Default() override;
};

class ExportPage : public ExchangePageWidget {
  Q_OBJECT

 public:
  explicit ExportPage(Session& session, QWidget* parent = nullptr);

 protected:
  void Run() override;
  void Default() override;
};

}  // namespace tavorin
