// The Text tab's model and tools, copy properties, the in-place editor and
// labeling, on a session drawing on a recording canvas.

#include <gtest/gtest.h>

#include "session/mouse_fixture.h"

namespace tavorin {
namespace {

using Texts = test::MouseTest;

// The sixteen rows are the full set of flag combinations: 0 for plain text, 1 to 4 for a single
// style, 5 to 10 for the pairs, and no code for the five rows with three or four styles.
TEST(TextTab, StyleCodesOfEveryCombination) {
  // bold, italic, underline, strike-out -> code (-1: three or more keep the previous code)
  const struct {
    bool b, i, u, s;
    int code;
  } cases[] = {{0, 0, 0, 0, 0},  {1, 0, 0, 0, 1},  {0, 1, 0, 0, 2},  {0, 0, 1, 0, 3},  {0, 0, 0, 1, 4},  {1, 1, 0, 0, 5},
               {1, 0, 1, 0, 6},  {1, 0, 0, 1, 7},  {0, 1, 1, 0, 8},  {0, 1, 0, 1, 9},  {0, 0, 1, 1, 10}, {1, 1, 1, 0, -1},
               {1, 1, 0, 1, -1}, {1, 0, 1, 1, -1}, {0, 1, 1, 1, -1}, {1, 1, 1, 1, -1}};
  for (const auto& c : cases) {
    const std::optional<std::uint8_t> code = TextStyleCodeOf(c.b, c.i, c.u, c.s);
    // The code is compared as an optional, so a missing one fails its row instead of being
    // dereferenced.
    if (c.code < 0) EXPECT_FALSE(code.has_value());
    else EXPECT_EQ(code, std::optional<std::uint8_t>(static_cast<std::uint8_t>(c.code)));
  }
}

TEST(TextTab, SizeListItems) {
  const std::vector<std::string> items = TextSizeItems();
  // Each integer digit short of three is padded with two spaces: four before 0.001 and 1.000, two
  // before 10.000, none before 500.000. A lookup by text has to use the same padding.
  EXPECT_EQ(items.front(), "    0.001");
  EXPECT_EQ(items[6], "    1.000");
  EXPECT_EQ(items[14], "    9.000");
  EXPECT_EQ(items[15], "  10.000");
  EXPECT_EQ(items[items.size() - 2], "500.000");
  EXPECT_EQ(items.back(), "");
  // The list is a selection and not a run of whole numbers: 44 is in it and 13 is not.
  EXPECT_NE(std::find(items.begin(), items.end(), "  44.000"), items.end());
  EXPECT_EQ(std::find(items.begin(), items.end(), "  13.000"), items.end());
  EXPECT_EQ(TextSizeItem(120), "120.000");
}

TEST_F(Texts, CreateStylesSizeAndAutoNumberingFromTheTab) {
  TextTabState& tab = session.textTab;
  tab.Content = "007";
  // Text that is no number makes Create fall back to size 1 and write that back to the tab. A 0,
  // tried further down, is a number, so it is kept and no text is made.
  tab.SizeText = "abc";
  tab.AutoNumbering = true;
  session.TextStyleButton('S');  // "S" underlines
  session.SBTextCreateClick();
  ASSERT_TRUE(session.temp.TempText.has_value());
  EXPECT_EQ(tab.SizeText, "  1.000");
  EXPECT_EQ(session.temp.TempText->Size, 1.0);
  EXPECT_EQ(session.temp.TempText->FontStyle, 3);
  EXPECT_EQ(session.command.CurrentCommand, "text");
  // Each click stores the text under construction and then counts Content on. The first text keeps
  // its zeros as typed, "007"; counting gives plain numbers, so 8 is stored next and 9 is left
  // waiting.
  ClickAt(100, 100);
  ClickAt(200, 100);
  ASSERT_EQ(D().TextCount(), 2u);
  EXPECT_EQ(D().CadTexts[1].Text, "007");
  EXPECT_EQ(D().CadTexts[2].Text, "8");
  EXPECT_EQ(tab.Content, "9");  // Create goes on counting

  // Three styles at once keep the previous code; a size of 0 makes no new text.
  session.TextStyleButton('B');
  // With bold and italic added to underline, three flags are on. That combination has no code, so
  // the 3 from underline alone stays in force.
  session.TextStyleButton('i');
  // Dropping the text under construction makes Create build a new one, so the 3 below must come
  // from style state kept outside that text.
  session.temp.TempText.reset();
  session.SBTextCreateClick();
  EXPECT_EQ(session.temp.TempText->FontStyle, 3);
  session.temp.TempText.reset();
  tab.SizeText = "0";
  session.SBTextCreateClick();
  EXPECT_FALSE(session.temp.TempText.has_value());
  EXPECT_EQ(session.command.CurrentCommand, "text");

  // Controls change the text under construction at once; "n" clears the style.
  tab.SizeText = "2";
  session.SBTextCreateClick();
  session.TextAngleChanged(45);
  // An angle of 400 is ignored and not wrapped: wrapping would give 40, but the text keeps 45.
  session.TextAngleChanged(400);
  session.TextFontChanged("Liberation Serif");
  // Here an unreadable size leaves the text at 2, while Create answers the same kind of input with
  // size 1.
  session.TextSizeChanged("nothing");
  session.TextStyleButton('n');
  EXPECT_EQ(session.temp.TempText->Angle, 45);
  EXPECT_EQ(session.temp.TempText->FontName, "Liberation Serif");
  EXPECT_EQ(session.temp.TempText->Size, 2);
  EXPECT_EQ(session.temp.TempText->FontStyle, 0);

  // Default keeps the content; a new drawing empties it.
  session.SBTextDefaultClick();
  EXPECT_EQ(tab.Content, "9");
  EXPECT_EQ(tab.SizeText, "  1.000");
  EXPECT_FALSE(tab.AutoNumbering);
  session.MINewClick();
  EXPECT_EQ(session.textTab.Content, "");
}

TEST_F(Texts, TypedTextIsDrawText) {
  session.textTab.Content = "A";
  // The typed alias also builds the text from the tab, so Content has to be set before the command
  // starts.
  Type({"t"});
  EXPECT_EQ(session.command.CurrentCommand, "text");
  ASSERT_TRUE(session.temp.TempText.has_value());
  EXPECT_EQ(session.temp.TempText->Text, "A");
}

TEST_F(Texts, SelectionTools) {
  // Entities are stored from index 1 in the order they are added, so the three selected texts are
  // 1 to 3 and the unselected one is 4.
  AddText(10, 10).Size = 2;
  AddText(30, 20).Size = 5;
  AddText(20, 15).Size = 3;
  AddText(99, 99, false).Size = 9;  // not selected: untouched
  session.textTab.Spacing = 1.5;
  // The column starts at the highest Y among the selected texts, 20, and goes down by Spacing in
  // index order: 20, 18.5, 17. Text 1 therefore moves up from 10, and the sizes play no part.
  session.TextToolClick(Session::TextTool::YSpacing);
  EXPECT_EQ(D().CadTexts[1].Y, 20);
  EXPECT_EQ(D().CadTexts[2].Y, 18.5);
  EXPECT_EQ(D().CadTexts[3].Y, 17);
  // Left takes the smallest selected X: of 10, 30 and 20 that is 10.
  session.TextToolClick(Session::TextTool::Left);
  EXPECT_EQ(D().CadTexts[2].X, 10);
  session.TextToolClick(Session::TextTool::Right);
  EXPECT_EQ(D().CadTexts[1].X, 10);  // all stand at 10 now
  // The largest selected size is 5, from text 2. The 9 of text 4 does not count, as that text is
  // not selected.
  session.TextToolClick(Session::TextTool::MaximumSize);
  EXPECT_EQ(D().CadTexts[1].Size, 5);
  // All three sizes are 5 by now, so one is lowered to give the minimum something to find.
  D().CadTexts[3].Size = 1;
  session.TextToolClick(Session::TextTool::MinimumSize);
  EXPECT_EQ(D().CadTexts[2].Size, 1);
  EXPECT_EQ(D().CadTexts[4].X, 99);
  EXPECT_EQ(D().CadTexts[4].Size, 9);
  // One selected text: nothing.
  D().DeselectAll();
  D().CadTexts[4].Selected = 1;
  // Aligning needs at least two selected texts; with one the function changes nothing and returns
  // false.
  EXPECT_FALSE(AlignTextsLeft(D()));
  EXPECT_EQ(D().CadTexts[4].X, 99);
}

TEST_F(Texts, CopyPropertiesRestylesWhatTheWindowSelects) {
  TCadText& source = AddText(100, 100);
  source.FontName = "Liberation Mono";
  source.Size = 7;
  source.Angle = 30;
  source.PenColor = 0x00FF00;
  AddText(300, 300);
  // Both texts are selected at this point, so there is no single source: the user gets a message
  // and copy mode stays off.
  session.SBTextCopyPropertiesClick();
  EXPECT_EQ(ui.Messages.back(), "Copy properties|Select one (01) text entity");
  EXPECT_FALSE(session.textTab.TextCopyMode);

  D().CadTexts[2].Selected = 0;
  // Only the groups switched on here are copied, so the source's size and colour must not reach
  // the target.
  session.textTab.CopyGroups[static_cast<int>(TextGroup::Font)] = true;
  session.textTab.CopyGroups[static_cast<int>(TextGroup::Angle)] = true;
  session.SBTextCopyPropertiesClick();
  ASSERT_TRUE(session.textTab.TextCopyMode);
  Redraw();
  // The window encloses the target at 300,300 and leaves out the source at 100,100.
  Drag(250, 250, 350, 350);
  const TCadText& target = D().CadTexts[2];
  EXPECT_TRUE(IsSelected(target));
  EXPECT_EQ(target.FontName, "Liberation Mono");
  EXPECT_EQ(target.Angle, 30);
  EXPECT_NE(target.Size, 7);          // Size was not asked for
  EXPECT_NE(target.PenColor, 0x00FF00u);
  session.MIDeselectAllClick();
  EXPECT_FALSE(session.textTab.TextCopyMode);
}

TEST_F(Texts, InPlaceEditorChangesOnlyTheHoveredText) {
  AddText(100, 100, false).Text = "old";
  Redraw();
  session.StartCommand("select");
  session.interaction.Hover.HoverKind = "text";
  session.interaction.Hover.HoverIndex = 1;
  // With the mouse at 100,500 and 24 passed in, the editor stands 20 to the right, at 120, and 24
  // + 20 below, at 544.
  MouseAtPixel(100, 500);
  session.OpenChangeText(24);
  ASSERT_TRUE(session.changeText.Shown);
  EXPECT_EQ(session.changeText.Text, "old");
  EXPECT_EQ(session.changeText.Left, 120);
  EXPECT_EQ(session.changeText.Top, 544);
  // Cleared first, so that the true below can only come from the Enter.
  D().DrawingModified = false;
  session.ChangeTextEnter("new");
  EXPECT_EQ(D().CadTexts[1].Text, "new");
  EXPECT_TRUE(D().DrawingModified);
  EXPECT_FALSE(session.changeText.Shown);

  // Moved off the text before Enter: nothing changes, the editor closes.
  session.OpenChangeText(24);
  // Enter looks at the hover state of that moment, not at the text the editor was opened on, so
  // clearing it leaves no text to change.
  session.interaction.Hover.HoverKind.clear();
  session.interaction.Hover.HoverIndex = 0;
  session.ChangeTextEnter("other");
  EXPECT_EQ(D().CadTexts[1].Text, "new");
  EXPECT_FALSE(session.changeText.Shown);
  // Esc closes it without a change.
  session.interaction.Hover = HoverState{"text", 1, {}};
  session.OpenChangeText(24);
  session.EscapeKey();
  EXPECT_FALSE(session.changeText.Shown);
}

TEST_F(Texts, PointLabelsStackDownBySpacing) {
  D().CadPlan.CoordinatePrecision = 3;
  for (int i = 0; i < 3; ++i) AddPoint(10 + i, 20).Name = "P" + std::to_string(i + 1);
  session.textTab.Spacing = 1.5;
  session.LabelingMenuClick("Point", "Name X Y");
  // Three points with three parts each give nine texts, stored point by point: texts 1 to 3 belong
  // to P1.
  ASSERT_EQ(D().TextCount(), 9u);
  EXPECT_EQ(ui.Messages.back(), "Labeling|Add labels to 3 points");
  const TCadText* t = &D().CadTexts[1];
  EXPECT_EQ(t[0].Text, "P1");
  EXPECT_EQ(D().CadTexts[2].Text, "10.000");
  EXPECT_EQ(D().CadTexts[3].Text, "20.000");
  EXPECT_EQ(D().CadTexts[1].Y, 20);
  EXPECT_EQ(D().CadTexts[2].Y, 18.5);
  EXPECT_EQ(D().CadTexts[3].Y, 17);
  EXPECT_EQ(D().CadTexts[3].X, 10);
  // Both options on: the points are deselected, the texts selected.
  EXPECT_FALSE(IsSelected(D().CadPoints[1]));
  EXPECT_TRUE(IsSelected(D().CadTexts[9]));
  // Nothing of the chosen kind selected.
  session.LabelingMenuClick("Line", "Length 2D");
  EXPECT_EQ(ui.Messages.back(), "Labeling|No selected lines");
}

TEST_F(Texts, LengthLabelsRunAlongTheLineAndNeverUpsideDown) {
  // The argument is an azimuth, clockwise from north, and the result a text angle,
  // counterclockwise from east: 90 minus the azimuth, turned by 180 where the text would stand on
  // its head. So 270 gives 180 and then 0, while 135 gives -45, which is 315 and still readable.
  EXPECT_EQ(LengthLabelAngle(90), 0);
  EXPECT_EQ(LengthLabelAngle(0), 90);
  EXPECT_EQ(LengthLabelAngle(180), 90);
  EXPECT_EQ(LengthLabelAngle(270), 0);
  EXPECT_EQ(LengthLabelAngle(45), 45);
  EXPECT_EQ(LengthLabelAngle(135), 315);

  D().CadPlan.CoordinatePrecision = 3;
  AddLine(0, 0, 0, 10);
  // This line runs west, azimuth 270, so it shows the half turn: its label lies at 0 and not at
  // 180.
  AddLine(0, 0, -10, 0);
  session.LabelingMenuClick("Line", "Length 2D");
  ASSERT_EQ(D().TextCount(), 2u);
  EXPECT_EQ(D().CadTexts[1].Text, "10.000");
  EXPECT_EQ(D().CadTexts[1].X, 0);
  EXPECT_EQ(D().CadTexts[1].Y, 5);
  EXPECT_EQ(D().CadTexts[1].Angle, 90);
  EXPECT_EQ(D().CadTexts[2].Angle, 0);

  // An azimuth due east in grades.
  D().CadPlan.AngleUnit = "grade";
  D().CadPlan.AnglePrecision = 4;
  // A full turn has 400 grades, so east is 100. The new label is text 3 because the two earlier
  // lines were deselected when they were labeled.
  AddLine(0, 0, 10, 0);
  session.LabelingMenuClick("Line", "Azimuth");
  EXPECT_EQ(D().CadTexts[3].Text, "100.0000");
}

TEST_F(Texts, PolygonAndCircleLabels) {
  D().CadPlan.CoordinatePrecision = 2;
  const std::vector<std::pair<double, double>> v = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  AddPolygon(v, false);
  session.LabelingMenuClick("Polygon", "Length 2D");
  // An open square has three segments and a closed one four. Labeling deselects what it labeled,
  // so the count goes from 3 to 7 and the first polygon is not labeled again.
  EXPECT_EQ(D().TextCount(), 3u);
  AddPolygon(v, true);
  session.LabelingMenuClick("Polygon", "Length 2D");
  ASSERT_EQ(D().TextCount(), 7u);
  EXPECT_EQ(D().CadTexts[7].X, 0);  // the closing segment's midpoint
  EXPECT_EQ(D().CadTexts[7].Y, 5);
  AddPolygon(v, false);
  session.LabelingMenuClick("Polygon", "Angle");
  EXPECT_EQ(D().TextCount(), 10u);
  AddPolygon(v, true);
  session.LabelingMenuClick("Polygon", "Area");
  EXPECT_EQ(D().CadTexts[11].Text, "100.00");
  EXPECT_EQ(D().CadTexts[11].X, 5);
  AddCircle(1, 2, 2);
  session.LabelingMenuClick("Circle", "Area Radius");
  ASSERT_EQ(D().TextCount(), 13u);
  // The area is pi * 2 * 2 = 12.566, shown as 12.57 with two decimals.
  EXPECT_EQ(D().CadTexts[12].Text, "12.57");
  EXPECT_EQ(D().CadTexts[13].Text, "2.00");
  // The second part stands one spacing below the centre's Y of 2. This test sets no spacing, so
  // 1.5 is the value already in force.
  EXPECT_EQ(D().CadTexts[13].Y, 2 - 1.5);
  // The kind list refills its types and chooses its default.
  session.LabelingKindChanged("Circle");
  EXPECT_EQ(session.labelingTab.Type, "Area");
  EXPECT_EQ(LabelTypes("Line").size(), 6u);
}

}  // namespace
}  // namespace tavorin
