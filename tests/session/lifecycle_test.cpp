/*
 * Drives a session through start, new, open, save, automatic save, settings and close in a
 * temporary folder, with a scripted user interface standing in for the windows. A test queues the
 * replies in ui.Answers and ui.Files before the call that will ask for them, then checks the texts
 * recorded in ui and the files on disk. The session's Caption doubles as the path the drawing is
 * saved to, so some tests set it by hand to choose the file. Whether the session may overwrite a
 * file without asking depends on its having written or opened that file before.
 */
#include <gtest/gtest.h>

#include "engine/io/drawing_file.h"
#include "engine/session/session.h"
#include "support/scripted_ui.h"
#include "support/temp_dir.h"

namespace tavorin {
namespace {

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    session.FormCreate();
  }
  std::string InDir(const std::string& name) { return dir.File(name); }
  // Adds one point and raises the flag that the save, close and timer paths act on. Each call
  // leaves one more point, so the point counts below tell which changes were kept.
  void Modify() {
    session.drawing.AddPoint(session.drawing.NewPoint());
    session.drawing.DrawingModified = true;
  }

  // The session is built from ui and the path of dir, so both must stay declared above it: members
  // are built in this order and destroyed in reverse.
  test::TempDir dir;
  test::ScriptedUi ui;
  Session session{ui, dir.Path().string()};
};

TEST_F(Lifecycle, StartUpGivesAnUntitledDrawingWithOneLayer) {
  EXPECT_EQ(ui.Caption, "drawing1.tvd");
  EXPECT_EQ(session.drawing.LayerCount(), 1u);
  EXPECT_EQ(session.drawing.CadLayers[session.drawing.CurrentLayer].Name, "layer 0");
  EXPECT_EQ(session.command.CurrentCommand, "select");
  EXPECT_EQ(ui.CommandLabel, "Command: select");
  EXPECT_EQ(ui.TimerMinutes, 0);
  // FormCreate has already used drawing1, so two New clicks go through drawing2 to drawing3.
  session.MINewClick();
  session.MINewClick();
  EXPECT_EQ(ui.Caption, "drawing3.tvd");
  EXPECT_TRUE(ui.MemoHas("new : new drawing was created"));
}

TEST_F(Lifecycle, SaveAsThenSaveAndTheReplaceQuestion) {
  const std::string path = InDir("site.tvd");
  test::WriteAll(path, "yesterday");
  Modify();
  // Save As onto an existing file answered "no": nothing written, no message.
  ui.Files.push_back(path);
  ui.Answers.push_back(Answer::No);
  EXPECT_FALSE(session.MISaveAsClick());
  EXPECT_EQ(test::ReadAll(path), "yesterday");
  EXPECT_FALSE(ui.MemoHas("saveas : the drawing is saved in tvd format"));
  // Answered "yes": written, caption changes, later saves do not ask.
  ui.Files.push_back(path);
  ui.Answers.push_back(Answer::Yes);
  EXPECT_TRUE(session.MISaveAsClick());
  EXPECT_EQ(ui.Caption, path);
  EXPECT_FALSE(session.drawing.DrawingModified);
  EXPECT_TRUE(ui.MemoHas("saveas : the drawing is saved in tvd format"));
  // Counted after the replace question, so an equal count after the next save shows that it asked
  // nothing.
  const std::size_t asked = ui.Questions.size();
  Modify();
  session.MISaveClick();
  EXPECT_EQ(ui.Questions.size(), asked);
  EXPECT_TRUE(ui.MemoHas("save : the drawing is saved in tvd format"));
  // Reads the file into a separate drawing. It holds one point from each of the two Modify calls,
  // so the second save did reach the disk.
  Drawing back;
  ReadDrawing(path, back);
  EXPECT_EQ(back.PointCount(), 2u);
}

TEST_F(Lifecycle, SaveOfAnUntitledDrawingOverAnExistingFileAsksOnce) {
  Modify();
  const std::string caption = session.Caption;
  // The untitled name is relative to the working directory; make it absolute for the test.
  session.Caption = InDir(caption);
  test::WriteAll(session.Caption, "old");
  ui.Answers.push_back(Answer::Yes);
  session.MISaveClick();
  EXPECT_EQ(ui.Questions.size(), 1u);
  EXPECT_EQ(ui.Questions[0], "Save|" + session.Caption + "  already exists,Do you want to replace it ?");
  // The confirmed save made the file the session's own, so this one overwrites it without a second
  // question.
  Modify();
  session.MISaveClick();
  EXPECT_EQ(ui.Questions.size(), 1u);
}

TEST_F(Lifecycle, CloseQuestionAnswers) {
  // Unmodified: closes without a question, settings written.
  EXPECT_TRUE(session.FormCloseQuery());
  EXPECT_TRUE(ui.Questions.empty());
  // The close query itself writes the settings, even when there is no drawing to save.
  EXPECT_FALSE(test::ReadAll(session.SettingsPath()).empty());

  Modify();
  ui.Answers.push_back(Answer::Cancel);
  EXPECT_FALSE(session.FormCloseQuery());
  EXPECT_EQ(ui.Questions.back(), "Quit|Save Changes to drawing1.tvd ?");
  EXPECT_TRUE(ui.MemoHas("quit : canceled"));
  // Cancel goes back to select, whose prompt comes after the cancel message. That is why the
  // message is looked up with MemoHas and the prompt with LastMemo.
  EXPECT_EQ(ui.LastMemo(), "select : select an entity");
  EXPECT_EQ(session.command.CurrentCommand, "select");

  // "Yes" and then the Save As dialog cancelled: stay open, the drawing is kept.
  ui.Answers.push_back(Answer::Yes);
  // No name is queued in ui.Files, so the dialog counts as cancelled. Closing after that would
  // lose the point.
  EXPECT_FALSE(session.FormCloseQuery());
  EXPECT_EQ(session.drawing.PointCount(), 1u);

  ui.Answers.push_back(Answer::No);
  EXPECT_TRUE(session.FormCloseQuery());
}

TEST_F(Lifecycle, NewAfterYesAndCancelledSaveKeepsTheDrawing) {
  Modify();
  ui.Answers.push_back(Answer::Yes);  // save changes? yes -> Save As cancelled
  // New has to stop when the save it started is cancelled, before it clears the drawing or moves
  // on to the name drawing2.
  session.MINewClick();
  EXPECT_EQ(session.drawing.PointCount(), 1u);
  EXPECT_EQ(ui.Caption, "drawing1.tvd");
  ui.Answers.push_back(Answer::No);  // no: the changes go
  session.MINewClick();
  EXPECT_EQ(session.drawing.PointCount(), 0u);
}

TEST_F(Lifecycle, AutomaticSaveNeverReplacesAForeignFile) {
  // Setting Caption by hand gives the session a path it has neither opened nor written, which is
  // what makes the file there foreign.
  session.Caption = InDir("drawing1.tvd");
  test::WriteAll(session.Caption, "yesterday's drawing");
  const std::size_t before = ui.Memo.size();
  session.TimerAutomaticSaveTimer();  // no changes: nothing
  EXPECT_EQ(ui.Memo.size(), before);
  Modify();
  session.TimerAutomaticSaveTimer();
  EXPECT_EQ(test::ReadAll(session.Caption), "yesterday's drawing");
  // The flag stays set after the refusal, so the changes still count as unsaved.
  EXPECT_TRUE(session.drawing.DrawingModified);
  ASSERT_FALSE(ui.Memo.empty());
  EXPECT_NE(ui.LastMemo().find("Automatic save : "), std::string::npos);
  // A file the program wrote itself is saved again.
  ui.Answers.push_back(Answer::Yes);
  // The Yes given to this manual save makes the file the session's own, and from then on the timer
  // may overwrite it.
  session.MISaveClick();
  Modify();
  session.TimerAutomaticSaveTimer();
  EXPECT_EQ(ui.LastMemo(), "Automatic save : the drawing is saved in tvd format");
  EXPECT_FALSE(session.drawing.DrawingModified);
  // A file that does not exist yet is written.
  session.Caption = InDir("fresh.tvd");
  Modify();
  session.TimerAutomaticSaveTimer();
  EXPECT_FALSE(test::ReadAll(session.Caption).empty());
}

TEST_F(Lifecycle, OpenWithErrorsUnknownVersionAndUnreadableFile) {
  Drawing d;
  d.AddFirstLayer();
  d.AddPoint(d.NewPoint());
  const std::string good = InDir("good.tvd");
  ASSERT_TRUE(WriteDrawing(good, d).Ok);
  session.MIOpenClick(good);
  EXPECT_EQ(ui.Caption, good);
  EXPECT_TRUE(ui.MemoHas("open : the file is opened without errors"));
  EXPECT_EQ(session.drawing.PointCount(), 1u);
  EXPECT_FALSE(session.drawing.DrawingModified);

  std::string text = test::ReadAll(good);
  // Finds the first zero number after the point mark. The searched text is 18 characters long, the
  // same 18 that the second substr skips, so just this number turns into "oops".
  const std::size_t x = text.find("0.0000000000000000", text.find("@entitypoint"));
  const std::string bad = InDir("bad.tvd");
  test::WriteAll(bad, text.substr(0, x) + "oops" + text.substr(x + 18));
  session.MIOpenClick(bad);
  EXPECT_TRUE(ui.MemoHas("open : the file was opened with errors"));
  ASSERT_EQ(ui.OpenErrors.size(), 1u);
  // rfind starting at 0 can match only at the front, so this is a prefix test and the line number
  // that follows stays open.
  EXPECT_EQ(ui.OpenErrors[0].rfind("Errors in " + bad + "\r\n\r\n error 303 in line ", 0), 0u);

  const std::string future = InDir("future.tvd");
  std::string v = text;
  // Changes the first "0.3" in the text, which the reader then reports as version 0.4.
  v.replace(v.find("0.3"), 3, "0.4");
  test::WriteAll(future, v);
  session.MIOpenClick(future);
  EXPECT_TRUE(ui.MemoHas("new : new drawing was created"));
  EXPECT_EQ(ui.Messages.back(), "Open|" + future + " :  0.4  Unknown version of drawing file");
  EXPECT_NE(ui.Caption, future);
  // A file of unknown version leaves an empty drawing under another caption, not a half-read one.
  EXPECT_EQ(session.drawing.PointCount(), 0u);

  // A file that cannot be read is named in the message, and the session stays usable with one
  // layer and the select command.
  session.MIOpenClick(InDir("missing.tvd"));
  EXPECT_NE(ui.Messages.back().find("missing.tvd"), std::string::npos);
  EXPECT_EQ(session.drawing.LayerCount(), 1u);
  EXPECT_EQ(session.command.CurrentCommand, "select");
}

TEST_F(Lifecycle, SettingsSurviveARestartAndSnapButton) {
  session.SBSnapDeselectAllClick();
  // The button is a toggle. Snap starts enabled, so the first click disables it and the caption
  // then offers Enable.
  session.SBSnapEnableClick();
  EXPECT_EQ(ui.LastMemo(), "snap : disabled");
  EXPECT_EQ(session.SnapEnableCaption(), "Enable  F3");
  Session::OptionsForm form;
  form.BackgroundIndex = 2;
  form.AutomaticSave = true;
  form.AutomaticSaveMinutes = 10;
  session.SBOptionApplyClick(form);
  EXPECT_EQ(session.settings.BackgroundColor, 0x808080);
  // The panel colour follows the background, with each channel raised here from 0x80 by 0x13 to
  // 0x93.
  EXPECT_EQ(session.PanelColor(), 0x939393);
  EXPECT_EQ(ui.TimerMinutes, 10);
  // This writes the settings, so it must come before the second session starts on the same folder.
  EXPECT_TRUE(session.FormCloseQuery());

  test::ScriptedUi ui2;
  Session again(ui2, dir.Path().string());
  again.FormCreate();
  EXPECT_EQ(again.settings.SnapPoint, "off");
  EXPECT_EQ(again.settings.SnapEnabled, "no");
  EXPECT_EQ(again.settings.BackgroundColor, 0x808080);
  EXPECT_EQ(ui2.TimerMinutes, 10);
  again.SBSnapEnableClick();
  EXPECT_EQ(ui2.LastMemo(), "snap : enabled");
}

TEST_F(Lifecycle, SettingsThatCannotBeWrittenDoNotKeepTheWindowOpen) {
  test::ScriptedUi ui2;
  // The folder does not exist, so writing the settings fails. The close query reports that and
  // still returns true.
  Session nowhere(ui2, dir.File("no/such/folder"));
  nowhere.FormCreate();
  EXPECT_TRUE(nowhere.FormCloseQuery());
  ASSERT_FALSE(ui2.Messages.empty());
  EXPECT_NE(ui2.Messages.back().find("tavorin.cfg"), std::string::npos);
}

TEST(Commands, SwitchCommandTable) {
  test::ScriptedUi ui;
  test::TempDir dir;
  Session s(ui, dir.Path().string());
  s.FormCreate();
  for (const char* name : {"L", "l", "line"}) {
    // A started line command sets CommandBusy, and a busy session turns the next name away, so the
    // flag is cleared by hand before each pass.
    s.command.CommandBusy = false;
    EXPECT_EQ(s.SwitchCommand(name), "line : specify a point or a distance");
    EXPECT_EQ(s.command.CurrentCommand, "line");
    EXPECT_TRUE(s.command.CommandBusy);
  }
  // Busy: nothing changes and the prompt is empty.
  EXPECT_EQ(s.SwitchCommand("zin"), "");
  EXPECT_EQ(s.command.CurrentCommand, "line");
  s.command.CommandBusy = false;
  // Case matters: "L", "l" and "line" are known but "Line" is not, and an unknown name empties the
  // current command.
  EXPECT_EQ(s.SwitchCommand("Line"), "Line : unknown command.");
  EXPECT_EQ(s.command.CurrentCommand, "");
  EXPECT_EQ(s.SwitchCommand("pan"), "pan :");
  // Gets its prompt without CommandBusy being cleared, so pan did not leave the session busy.
  EXPECT_EQ(s.SwitchCommand("copy"), "copy : no selected entities");
  EXPECT_EQ(s.SwitchCommand("q"), "quit : close tavorin");
  // The unknown name, pan, copy and q leave the last drawing command as it was.
  EXPECT_EQ(s.command.LastDrawingCommand, "line");
}

}  // namespace
}  // namespace tavorin

namespace tavorin {
namespace {

// A drawing opened from a file is saved back to it by the automatic save,
// and New and Open start with an empty Position tab.
TEST_F(Lifecycle, OpenedDrawingsAreSavedAutomaticallyAndPositionsCleared) {
  // WriteDrawing goes past the session, so only opening the file can give the session the right to
  // overwrite it.
  Drawing d;
  d.AddFirstLayer();
  d.AddPoint(d.NewPoint());
  const std::string path = InDir("site.tvd");
  ASSERT_TRUE(WriteDrawing(path, d).Ok);
  session.position.Lines = {"1.000 2.000 0.000"};
  session.MIOpenClick(path);
  EXPECT_TRUE(session.position.Lines.empty());
  session.drawing.AddPoint(session.drawing.NewPoint());
  session.drawing.DrawingModified = true;
  session.TimerAutomaticSaveTimer();
  EXPECT_EQ(ui.LastMemo(), "Automatic save : the drawing is saved in tvd format");
  Drawing back;
  ASSERT_TRUE(ReadDrawing(path, back).Opened);
  // One point came from the file and one was added after opening.
  EXPECT_EQ(back.PointCount(), 2u);
  // Filled again because Open has emptied it and New must be seen to do the same.
  session.position.Lines = {"3.000 4.000 0.000"};
  session.MINewClick();
  EXPECT_TRUE(session.position.Lines.empty());
}

}  // namespace
}  // namespace tavorin
