/*
 * Ties a list, a name field and three buttons to the session's bookmark state. Typing and
 * selecting are written to that state at once, so the buttons can call its methods without
 * arguments. Add and Delete end in Refresh, which rebuilds the list from the state; Go to leaves
 * the list alone. The page holds only a reference to the session, which must outlive it.
 */
#include "ui/pages/bookmarks_page.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>

#include "engine/session/session.h"
#include "ui/app/qt_text.h"

namespace tavorin {

BookmarksPage::BookmarksPage(Session& session, QWidget* parent) : QWidget(parent), session_(session) {
  setObjectName("TabSheetBookmarks");
  list_ = Named(new QListWidget, "ListBoxBookmarks", "Bookmarks");
  auto* nameLabel = new QLabel("Name");
  edit_ = Named(new QLineEdit, "EditNameBookmark", "Name");
  nameLabel->setBuddy(edit_);
  auto* add = Named(new QPushButton("Add"), "SBAddBookmark", "Add");
  auto* remove = Named(new QPushButton("Delete"), "SBDeleteBookmark", "Delete");
  auto* goTo = Named(new QPushButton("Go to"), "SBGoToBookmark", "Go to");
  for (QPushButton* b : {add, remove, goTo}) b->setAutoDefault(false);

  auto* layout = new QGridLayout(this);
  layout->addWidget(list_, 0, 0, 4, 1);
  layout->addWidget(nameLabel, 0, 1);
  layout->addWidget(edit_, 0, 2);
  layout->addWidget(add, 1, 1);
  layout->addWidget(remove, 1, 2);
  layout->addWidget(goTo, 2, 1);
  list_->setMaximumWidth(360);
  edit_->setMinimumWidth(220);
  layout->setRowStretch(3, 1);
  layout->setColumnStretch(3, 1);

  BookmarksTabState& state = session_.bookmarks;
  connect(edit_, &QLineEdit::textChanged, this, [&state](const QString& text) { state.Name = S(text); });
  connect(list_, &QListWidget::currentTextChanged, this,
          [&state](const QString& text) { state.SelectedEntry = S(text); });
  connect(add, &QPushButton::clicked, this, &BookmarksPage::Add);
  connect(edit_, &QLineEdit::returnPressed, this, &BookmarksPage::Add);
  connect(remove, &QPushButton::clicked, this, [this] {
    session_.bookmarks.SBDeleteBookmarkClick();
    Refresh();
  });
  auto goToSelected = [this] { session_.bookmarks.GoToBookmark(); };
  connect(goTo, &QPushButton::clicked, this, goToSelected);
  connect(list_, &QListWidget::itemDoubleClicked, this, goToSelected);
}

void BookmarksPage::Add() {
  session_.bookmarks.Name = S(edit_->text());
  // On a false result the typed name stays in the field, so it can be changed and tried again.
  if (session_.bookmarks.SBAddBookmarkClick()) {
    edit_->clear();
    edit_->setFocus();
  }
  Refresh();
}

void BookmarksPage::Refresh() {
  BookmarksTabState& state = session_.bookmarks;
  // Copied before the list is cleared, and the list's signals are blocked: otherwise
  // currentTextChanged would overwrite SelectedEntry while the rows are removed and added again.
  const std::string selected = state.SelectedEntry;
  const QSignalBlocker block(list_);
  list_->clear();
  for (const std::string& name : state.List()) {
    list_->addItem(Q(name));
    if (name == selected) list_->setCurrentRow(list_->count() - 1);
  }
  // The blocked signal cannot bring the state up to date, so it is done here. If no name matched,
  // no row is current and the entry becomes empty.
  state.SelectedEntry = list_->currentItem() ? S(list_->currentItem()->text()) : std::string();
}

void BookmarksPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  edit_->setFocus();
}

}  // namespace tavorin
