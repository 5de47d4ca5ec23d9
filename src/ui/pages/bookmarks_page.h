#pragma once
// The Bookmarks tab: the named views of the drawing. It shows the session's
// BookmarksTabState: the list, the name field, Add, Delete and Go to (also a
// double click on an entry).

#include <QWidget>

class QLineEdit;
class QListWidget;

namespace tavorin {

class Session;

class BookmarksPage : public QWidget {
  Q_OBJECT

 public:
  explicit BookmarksPage(Session& session, QWidget* parent = nullptr);
  // Refills the list from the drawing, keeping the selected entry.
  void Refresh();

  QListWidget* List() const { return list_; }
  QLineEdit* NameEdit() const { return edit_; }

 protected:
  // Showing the tab puts the cursor in the name field.
  void showEvent(QShowEvent* event) override;

 private:
  void Add();

  Session& session_;
  QListWidget* list_ = nullptr;
  QLineEdit* edit_ = nullptr;
};

}  // namespace tavorin
