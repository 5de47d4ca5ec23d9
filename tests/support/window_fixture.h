/*
 * Builds a main window over a fresh folder for each test and replaces its dialogs with lambdas
 * that take their answers from queues. The script is installed before Start, so a question asked
 * while starting is answered as well. The lambdas read the queues only when a dialog comes up, so
 * a test may add answers at any time before the action that needs them.
 */
#pragma once
// The real main window for widget tests: a fresh folder, the window shown
// offscreen, its dialogs answered from queues the test fills, and the typed
// command line.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "ui/app/main_window.h"

namespace tavorin::test {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<MainWindow>(QString::fromStdString(dir.Path().string()));
    window->resize(1200, 800);
    window->show();
    MainWindow::DialogScript script;
    script.Confirm = [this](const std::string& text, const std::string& title) {
      questions.push_back(title + "|" + text);
      if (answers.empty()) return Answer::No;
      const Answer a = answers.front();
      answers.pop_front();
      return a;
    };
    script.ChooseFile = [this](const FileDialogRequest&) -> std::optional<std::string> {
      if (files.empty()) return std::nullopt;
      auto f = files.front();
      files.pop_front();
      return f;
    };
    script.Message = [this](const std::string& text) { messages.push_back(text); };
    // The ChooseFile lambda ignores its request; titles and filters reach the test through this
    // one.
    script.SawDialog = [this](const FileDialogRequest& d) { dialogs.push_back(d); };
    script.Progress = [this](std::uint64_t done, std::uint64_t total) {
      return progressAnswer ? progressAnswer(done, total) : true;
    };
    window->SetDialogScript(script);
    window->Start();
  }
  void TearDown() override {
    // Answers a question that closing may ask. It goes to the back, so answers the test left
    // unused are taken first.
    answers.push_back(Answer::No);
    window->close();
  }

  Session& S() { return window->GetSession(); }
  QString Memo() const { return window->findChild<QPlainTextEdit*>("MemoComment")->toPlainText(); }
  QStringList MemoLines() const { return Memo().split('\n'); }
  QString LastMemoLine() const { return MemoLines().last(); }
  // Sends real key events and ends with Return. The line isn't cleared first, so text left in it
  // would mix with the new text.
  void Type(const QString& text) {
    QLineEdit* edit = window->CommandEdit();
    edit->setFocus();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  }
  template <class T>
  T* Find(const char* name) {
    return window->findChild<T*>(name);
  }

  // Declared before window and therefore destroyed after it: the window is gone by the time its
  // folder is removed.
  TempDir dir;
  std::unique_ptr<MainWindow> window;
  std::deque<Answer> answers;
  std::deque<std::optional<std::string>> files;
  std::vector<std::string> questions, messages;
  std::vector<FileDialogRequest> dialogs;
  // Answers every progress report of long work; empty goes on.
  std::function<bool(std::uint64_t, std::uint64_t)> progressAnswer;
};

}  // namespace tavorin::test
