// The palette dialog's chooser (grid geometry, preview, index label, the
// chosen colour on pick and cancel) and the quick-help topics, whose syntax
// lines come from the command table.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/model/palette.h"
#include "engine/session/command_table.h"
#include "engine/session/dialogs/help_topics.h"
#include "engine/session/dialogs/palette_chooser.h"

namespace tavorin {
namespace {

// Red goes in the lowest byte: Rgb(255, 0, 0) is 0x0000FF and Rgb(0, 0, 255) is 0xFF0000. Nothing
// is masked, so each part must lie in 0 to 255 or it spills into its neighbour.
Color Rgb(int r, int g, int b) { return r | (g << 8) | (b << 16); }

// Swatches are 16 pixels wide and high, start at 8,8 and run row by row: Left is 8 + 16 * (n % 16)
// and Top is 8 + 16 * (n / 16). Entry 17 is thus at 24,24 and entry 255 at 248,248.
TEST(PaletteGrid, SwatchesFormASixteenBySixteenGridWithoutGaps) {
  struct Case {
    int Index, Left, Top;
  };
  for (const Case& c : {Case{0, 8, 8}, Case{1, 24, 8}, Case{15, 248, 8}, Case{16, 8, 24}, Case{17, 24, 24},
                        Case{255, 248, 248}}) {
    const palette_grid::Box b = palette_grid::SwatchBox(c.Index);
    EXPECT_EQ(b.Left, c.Left) << c.Index;
    EXPECT_EQ(b.Top, c.Top) << c.Index;
    EXPECT_EQ(b.Width, 16);
    EXPECT_EQ(b.Height, 16);
  }
  // Every pixel of a swatch, its corners included, belongs to that swatch.
  for (int n = 0; n < kPaletteSize; ++n) {
    const palette_grid::Box b = palette_grid::SwatchBox(n);
    EXPECT_EQ(palette_grid::SwatchAt(b.Left, b.Top), n);
    // The last pixel is at +15; +16 already belongs to the next swatch or lies outside the grid.
    EXPECT_EQ(palette_grid::SwatchAt(b.Left + 15, b.Top + 15), n);
  }
  struct Outside {
    int X, Y;
  };
  // The grid covers 8 to 263 on both axes, so 7 and 264 are the nearest misses. The low side needs
  // its own check: (7 - 8) / 16 truncates to 0 in C++, which would pass for the first column or
  // row.
  for (const Outside& o : {Outside{7, 8}, Outside{8, 7}, Outside{264, 100}, Outside{100, 264}, Outside{-20, -20},
                           Outside{100, 280}}) {
    EXPECT_EQ(palette_grid::SwatchAt(o.X, o.Y), -1) << o.X << "," << o.Y;
  }
  // The strip and the label lie below the grid, inside the client area.
  EXPECT_GE(palette_grid::kPreview.Top, 8 + 16 * 16);
  EXPECT_LE(palette_grid::kPreview.Top + palette_grid::kPreview.Height, palette_grid::kClientHeight);
}

// The previewed entry and the chosen colour are separate state with different starting values, so
// a dialog closed without a pick leaves black, not the white on show.
TEST(PaletteChooser, StartsWhiteOnEntry255WithBlackChosen) {
  const PaletteChooser chooser;
  EXPECT_EQ(chooser.PreviewColor(), 0xFFFFFF);
  EXPECT_EQ(chooser.IndexLabel(), "255");
  EXPECT_EQ(chooser.Hovered(), 255);
  EXPECT_EQ(chooser.ChosenColor(), 0);
  EXPECT_FALSE(chooser.Picked());
}

TEST(PaletteChooser, HoverShowsTheEntryAndItsThreeDigitIndex) {
  struct Case {
    int Index;
    Color Preview;
    const char* Label;
  };
  // Labels are padded with zeros to three digits. Entry 42 takes its expected colour from
  // ColorFromIndex, which ties the preview to the palette itself; the others are written out.
  for (const Case& c : {Case{5, Rgb(0, 0, 255), "005"}, Case{214, Rgb(153, 0, 253), "214"}, Case{0, 0, "000"},
                        Case{8, Rgb(128, 128, 128), "008"}, Case{42, ColorFromIndex(42), "042"}}) {
    PaletteChooser chooser;
    chooser.Hover(c.Index);
    EXPECT_EQ(chooser.PreviewColor(), c.Preview) << c.Index;
    EXPECT_EQ(chooser.IndexLabel(), c.Label);
    EXPECT_EQ(chooser.Hovered(), c.Index);
    EXPECT_EQ(chooser.ChosenColor(), 0) << "hovering chooses nothing";
  }
  PaletteChooser chooser;
  // Indices outside 0 to 255 are ignored, so the label stays at the initial entry. -1 is also what
  // SwatchAt gives for a position off the grid.
  chooser.Hover(256);
  chooser.Hover(-1);
  EXPECT_EQ(chooser.IndexLabel(), "255");
}

TEST(PaletteChooser, PickChoosesThePaletteValueAndCancelKeepsIt) {
  PaletteChooser chooser;
  chooser.Open();
  chooser.Hover(10);
  chooser.Pick(10);
  EXPECT_TRUE(chooser.Picked());
  // Entry 10 is the same red as entry 1, so DXF carries it as colour 1.
  EXPECT_EQ(chooser.ChosenColor(), Rgb(255, 0, 0));
  // The colour is stored by value, not by entry, so the way back to an index gives 1 although 10
  // was picked.
  EXPECT_EQ(ColorIndexOf(chooser.ChosenColor()), 1);

  // The next opening ends with Esc or the frame: nothing is picked and the
  // chosen colour stays; the preview still shows the entry hovered last.
  chooser.Open();
  // Open clears the picked flag left by the previous round, so Picked() speaks for the current
  // opening only.
  EXPECT_FALSE(chooser.Picked());
  chooser.Hover(5);
  chooser.Cancel();
  EXPECT_FALSE(chooser.Picked());
  EXPECT_EQ(chooser.ChosenColor(), Rgb(255, 0, 0));
  chooser.Open();
  EXPECT_EQ(chooser.IndexLabel(), "005");
  EXPECT_EQ(chooser.PreviewColor(), Rgb(0, 0, 255));

  // An index past the palette does not count as a pick. The valid pick after it still works, and
  // without a Hover first.
  chooser.Pick(300);
  EXPECT_FALSE(chooser.Picked());
  chooser.Pick(7);
  EXPECT_EQ(chooser.ChosenColor(), 0xFFFFFF);
}

// ---------------------------------------------------------------- quick help

int NodeNamed(const std::string& text) {
  // The search is linear and gives the position of the first node with exactly this text, or -1.
  // Positions matter because Parent refers to nodes by them.
  const auto& tree = HelpTree();
  for (std::size_t i = 0; i < tree.size(); ++i)
    if (tree[i].Text == text) return static_cast<int>(i);
  return -1;
}

std::vector<std::string> Syntax(const HelpNode& node) {
  // Returns the lines strictly between the two headings, so for "Zoom extended" the four spellings
  // of the command. Without a "Syntax :" line, or with the headings in reverse order, the result
  // is empty; without "Shortcut :" it runs to the end of the topic.
  const auto from = std::find(node.Lines.begin(), node.Lines.end(), "Syntax :");
  const auto to = std::find(node.Lines.begin(), node.Lines.end(), "Shortcut :");
  if (from == node.Lines.end() || to < from) return {};
  return {from + 1, to};
}

TEST(HelpTree, ThreeRootsAndParentsBeforeChildren) {
  const auto& tree = HelpTree();
  std::vector<std::string> roots;
  for (std::size_t i = 0; i < tree.size(); ++i) {
    if (tree[i].Parent < 0) roots.push_back(tree[i].Text);
    // A parent's position must be lower than its child's, so a tree view can be filled in one
    // pass. Roots have a negative parent and meet this even at position 0.
    EXPECT_LT(tree[i].Parent, static_cast<int>(i)) << tree[i].Text;
  }
  EXPECT_EQ(roots, (std::vector<std::string>{"Introduction", "Features", "Commands"}));
  const auto& intro = tree[static_cast<std::size_t>(NodeNamed("Introduction"))].Lines;
  ASSERT_EQ(intro.size(), 10u);
  EXPECT_EQ(intro[3], "Tavorin supports many standard formats like : ");
  EXPECT_EQ(tree[static_cast<std::size_t>(NodeNamed("Features"))].Lines.size(), 11u);
  // The groups carry no text of their own.
  for (const char* group : {"Commands", "Edit", "Drawing", "Modify", "Information", "Zoom"}) {
    const int i = NodeNamed(group);
    ASSERT_GE(i, 0) << group;
    EXPECT_TRUE(tree[static_cast<std::size_t>(i)].Lines.empty()) << group;
  }
}

TEST(HelpTree, OneTopicPerCommandWithTheTableNamesAsSyntax) {
  const auto& tree = HelpTree();
  for (const CommandRow& row : AllCommands()) {
    // Exactly one match is asserted before the find_if below is dereferenced, since with no match
    // it would return end().
    const auto count = std::count_if(tree.begin(), tree.end(), [&](const HelpNode& n) { return n.Command == row.Name; });
    ASSERT_EQ(count, 1) << row.Name;
    const HelpNode& node = *std::find_if(tree.begin(), tree.end(), [&](const HelpNode& n) { return n.Command == row.Name; });
    std::vector<std::string> expected;
    // An alias slot can be null and is skipped. The rest must appear in table order, each indented
    // by 16 spaces.
    for (const char* alias : row.Aliases)
      if (alias) expected.push_back(std::string(16, ' ') + alias);
    EXPECT_EQ(Syntax(node), expected) << row.Name;
  }
  // No topic names a command the command line would refuse.
  for (const HelpNode& node : tree) {
    // Nodes with an empty Command, such as the groups, run nothing and are passed over. With the
    // loop above this checks both directions: each command has a topic and each named command
    // exists.
    if (!node.Command.empty()) {
      EXPECT_NE(FindCommand(node.Command), nullptr) << node.Command;
    }
  }
}

TEST(HelpTree, CommandTopicTexts) {
  const auto& tree = HelpTree();
  const std::string pad(16, ' ');
  // One topic is compared whole to fix the layout: heading, description, syntax lines, shortcut.
  // The cases below then check just the first and last lines.
  EXPECT_EQ(tree[static_cast<std::size_t>(NodeNamed("Zoom extended"))].Lines,
            (std::vector<std::string>{"Commands / Zomm / Zoom extended :", "Description :", "Zoom extended.",
                                      "Syntax :", pad + "zoomextended", pad + "ZOOMEXTENDED", pad + "zext",
                                      pad + "ZEXT", "Shortcut :", pad + "No"}));
  struct Case {
    const char* Topic;
    const char* Heading;
    const char* Shortcut;
  };
  for (const Case& c : {Case{"Import", "Commands / Import :", "No"},
                        Case{"Rectangle by 2 points", "Commands / Drawing / Rectangle by 2 points :", "No"},
                        Case{"Undo", "Commands / Edit / Undo :", "Ctrl+Z"},
                        Case{"Restor", "Commands / Modify / Restor :", "Ctrl+Z"},
                        Case{"Deselect all", "Commands / Edit / Deselect all :", "Escape"},
                        Case{"Print", "Commands / Print :", "Ctrl+P"}}) {
    const int i = NodeNamed(c.Topic);
    ASSERT_GE(i, 0) << c.Topic;
    const auto& lines = tree[static_cast<std::size_t>(i)].Lines;
    EXPECT_EQ(lines.front(), c.Heading);
    EXPECT_EQ(lines.back(), pad + c.Shortcut) << c.Topic;
  }
}

// Clicking a node with lines shows them. A group has none, so it leaves the shown text alone,
// whether that is still empty or already a topic.
TEST(QuickHelp, ATopicReplacesTheTextAndAGroupKeepsIt) {
  QuickHelp help;
  EXPECT_TRUE(help.Shown().empty());
  help.Click(NodeNamed("Commands"));
  EXPECT_TRUE(help.Shown().empty());
  help.Click(NodeNamed("Line"));
  ASSERT_FALSE(help.Shown().empty());
  EXPECT_EQ(help.Shown().front(), "Commands / Drawing / Line :");
  for (const char* keeps : {"Zoom", "Commands"}) {
    help.Click(NodeNamed(keeps));
    EXPECT_EQ(help.Shown().front(), "Commands / Drawing / Line :") << keeps;
  }
  // -1 stands for no node and must be turned away before it is used as an index.
  help.Click(-1);
  EXPECT_EQ(help.Shown().front(), "Commands / Drawing / Line :");
  help.Click(NodeNamed("Features"));
  EXPECT_EQ(help.Shown().front(), "Features:");
}

}  // namespace
}  // namespace tavorin
