// The Print dialog's model: the fields at opening, the plot area picked on the
// canvas, and the checks of Print with their messages.

#include <gtest/gtest.h>

#include "session/mouse_fixture.h"

namespace tavorin {
namespace {

using Printing = test::MouseTest;

// Checks how the texts of the Print dialog become print settings, first through the conversion
// function alone and then through the session. Opening the dialog fills its fields from the
// settings, picking a window overwrites the plot area from a mouse drag, and Print either reports
// the bad fields or stores the values. The scale is typed as a denominator and stored as its
// reciprocal. The session tests also follow the current command from print to print:window and
// back, and on to select once printing is done.
TEST(PrintDialogModel, ChecksEachFieldInOrder) {
  struct Case {
    PrintDialogState dialog;
    std::vector<std::string> messages;
  };
  const auto with = [](std::string scale, std::string fx, std::string fy, std::string tx, std::string ty) {
    PrintDialogState d;
    d.Scale = std::move(scale);
    d.FromX = std::move(fx);
    d.FromY = std::move(fy);
    d.ToX = std::move(tx);
    d.ToY = std::move(ty);
    return d;
  };
  // Messages are collected in the order of the fields rather than stopping at the first bad one. A
  // scale must be a number above zero; blanks around it are accepted, as " 250 " shows by giving
  // no scale message.
  const Case cases[] = {
      {with("500", "10", "200", "110", "100"), {}},
      {with("abc", "10", "200", "110", "100"), {"Check value of scale"}},
      {with("0", "10", "200", "110", "100"), {"Check value of scale"}},
      {with("-500", "10", "200", "110", "100"), {"Check value of scale"}},
      {with(" 250 ", "x", "200", "110", ""), {"Check value of plot area from x", "Check value of plot area to y"}},
      {with("", "", "", "", ""),
       {"Check value of scale", "Check value of plot area from x", "Check value of plot area from y",
        "Check value of plot area to x", "Check value of plot area to y"}},
  };
  for (const Case& c : cases) {
    // New settings for each case, so no value is carried over from the one before.
    PrintSettings s;
    EXPECT_EQ(ApplyPrintDialog(c.dialog, s), c.messages) << c.dialog.Scale << "|" << c.dialog.FromX;
  }
  PrintSettings s;
  ASSERT_TRUE(ApplyPrintDialog(with("500", "10", "200", "110", "100"), s).empty());
  // 1 / 500 = 0.002.
  EXPECT_DOUBLE_EQ(s.PrintScale, 0.002);
  EXPECT_EQ(s.PlotFromX, 10);
  EXPECT_EQ(s.PlotFromY, 200);
  EXPECT_EQ(s.PlotToX, 110);
  EXPECT_EQ(s.PlotToY, 100);
  EXPECT_EQ(kPrintScales.size(), 42u);
  EXPECT_STREQ(kPrintScales[11], "45");
}

TEST_F(Printing, OpenWindowPickAndPrint) {
  // Changed from its default so that the opening dialog must show the session's own value,
  // 250.000.
  session.print.PlotToX = 250;
  session.OpenPrintDialog();
  EXPECT_EQ(session.command.CurrentCommand, "print");
  EXPECT_EQ(ui.PrintDialogsShown, 1);
  // A reference to the session's model: the checks after the window pick see the new values
  // through it.
  const PrintDialogState& d = session.printDialog;
  EXPECT_EQ(d.Scale, "1000");
  EXPECT_EQ(d.FromX, "0.000");
  EXPECT_EQ(d.ToX, "250.000");
  EXPECT_EQ(d.ToY, "1000.000");

  // Window: the dialog goes, the plot area is dragged from its top-left to its bottom-right.
  session.PrintWindowClick();
  EXPECT_EQ(session.command.CurrentCommand, "print:window");
  Drag(100, 500, 400, 200);
  EXPECT_EQ(session.command.CurrentCommand, "print");
  // The end of the drag brings the dialog back, which counts as a second showing.
  EXPECT_EQ(ui.PrintDialogsShown, 2);
  EXPECT_EQ(d.FromX, "100.000");
  EXPECT_EQ(d.FromY, "500.000");
  EXPECT_EQ(d.ToX, "400.000");
  EXPECT_EQ(d.ToY, "200.000");

  session.printDialog.Scale = "0";
  // A refused Print keeps the dialog's values, so correcting the scale alone is enough for the
  // next try.
  EXPECT_FALSE(session.SBPrintClick());
  EXPECT_EQ(ui.Messages.back(), "Print|Check value of scale");
  session.printDialog.Scale = "500";
  ASSERT_TRUE(session.SBPrintClick());
  EXPECT_DOUBLE_EQ(session.print.PrintScale, 0.002);
  EXPECT_EQ(session.print.PlotFromY, 500);
  session.PrintDone("/tmp/sheet.pdf", "");
  EXPECT_TRUE(ui.MemoHas("print : the drawing is printed on  /tmp/sheet.pdf"));
  EXPECT_EQ(session.command.CurrentCommand, "select");

  // New puts the sheet back to its defaults.
  session.MINewClick();
  EXPECT_EQ(session.print.PlotToX, 1000);
  // The default scale 1:1000, after the 0.002 stored by the print above.
  EXPECT_DOUBLE_EQ(session.print.PrintScale, 0.001);
}

TEST_F(Printing, TypedPrintOpensTheDialogOnce) {
  Type({"print"});
  EXPECT_EQ(ui.PrintDialogsShown, 1);
  // The command's echo must appear once, too: opening the dialog may not write it again.
  EXPECT_EQ(std::count(ui.Memo.begin(), ui.Memo.end(), "print : "), 1);
  EXPECT_EQ(session.command.CurrentCommand, "print");
}

}  // namespace
}  // namespace tavorin
