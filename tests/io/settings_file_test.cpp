/*
 * Checks the round trip between a Settings value and its text file, in which a key line and a
 * value line alternate. One expected text serves both directions: the writer must produce it from
 * the defaults, and the second test edits a copy of it before reading. Reading from a missing
 * file, an unreadable number or a file that ends early gives defaults for whatever is lacking, so
 * the tests compare fields instead of a read status.
 */
#include <gtest/gtest.h>

#include "engine/io/settings_file.h"
#include "support/temp_dir.h"

namespace tavorin {
namespace {

const char* const kDefaultFile =
    "@languagetavorin\r\nEnglish\r\n@colorbackground\r\n0\r\n@colorselection\r\n16711680\r\n"
    "@colorreference\r\n65280\r\n@minscale\r\n0.0000001000000000\r\n@maxscale\r\n263000.0000000000000000\r\n"
    "@snapenabled\r\nyes\r\n@snappoint\r\non\r\n@snapendline\r\non\r\n@snapmiddleline\r\non\r\n"
    "@snapintersection\r\non\r\n@snapcenter\r\non\r\n@snapperpendicular\r\noff\r\n@snapgrid\r\noff\r\n"
    "@snaptolerance\r\n10.0000000000000000\r\n@snapcolor\r\n65535\r\n@snapsize\r\n6\r\n"
    "@showhelpnotifier\r\nyes\r\n@showdistance\r\nyes\r\n@showazimuth\r\nyes\r\n@optionmoveafterpaste\r\nyes\r\n"
    "@optionconfirmdelete\r\nyes\r\n@optionautomaticsave\r\nno\r\n@optiontimeautomaticsave\r\n5\r\n";

TEST(SettingsFile, DefaultsWrittenExactly) {
  test::TempDir dir;
  const Settings defaults = ReadSettingsFile(dir.File("missing.cfg"));
  ASSERT_TRUE(WriteSettingsFile(dir.File("tavorin.cfg"), defaults).Ok);
  EXPECT_EQ(test::ReadAll(dir.File("tavorin.cfg")), kDefaultFile);
}

TEST(SettingsFile, PositionalPairsSwitchTextsAndBadNumbers) {
  test::TempDir dir;
  std::string text = kDefaultFile;
  auto set = [&](const std::string& key, const std::string& value) {
    // Lands on the first character of the value by skipping the key and its two-character line
    // end. The key must occur in the text, as the result of find is used unchecked.
    const std::size_t at = text.find(key + "\r\n") + key.size() + 2;
    text.replace(at, text.find("\r\n", at) - at, value);
  };
  set("@colorbackground", "255");
  set("@snapenabled", "No");
  set("@snapgrid", "on");
  set("@snaptolerance", "1,5");  // unreadable: default
  set("@optionconfirmdelete", "no");
  set("@optiontimeautomaticsave", "15");
  text.replace(text.find("@maxscale"), 9, "anything else");  // key lines are not read
  test::WriteAll(dir.File("tavorin.cfg"), text);
  const Settings s = ReadSettingsFile(dir.File("tavorin.cfg"));
  EXPECT_EQ(s.BackgroundColor, 255);
  // The maximum still arrives although its key line was overwritten: position in the file picks
  // the field.
  EXPECT_EQ(s.ZoomMaximum, 263000);
  EXPECT_EQ(s.SnapEnabled, "No");
  EXPECT_FALSE(s.SnapOn());
  EXPECT_TRUE(Settings::IsOn(s.SnapGrid));
  EXPECT_EQ(s.SnapTolerance, 10);
  EXPECT_FALSE(s.ConfirmDelete);
  EXPECT_EQ(s.AutomaticSaveMinutes, 15);
  // Switch texts are written back as read.
  ASSERT_TRUE(WriteSettingsFile(dir.File("again.cfg"), s).Ok);
  EXPECT_NE(test::ReadAll(dir.File("again.cfg")).find("@snapenabled\r\nNo\r\n"), std::string::npos);
}

TEST(SettingsFile, ShortFileKeepsDefaultsForMissingPairs) {
  test::TempDir dir;
  // Bare LF line ends must be accepted too. The text stops after the third key, so the selection
  // colour has no value line and keeps 0xFF0000.
  test::WriteAll(dir.File("tavorin.cfg"), "@languagetavorin\nEnglish\n@colorbackground\n8421504\n@colorselection\n");
  const Settings s = ReadSettingsFile(dir.File("tavorin.cfg"));
  EXPECT_EQ(s.BackgroundColor, 0x808080);
  EXPECT_EQ(s.SelectionColor, 0xFF0000);
  EXPECT_EQ(s.SnapTolerance, 10);
  EXPECT_TRUE(s.ConfirmDelete);
  EXPECT_EQ(s.SnapEnabled, "yes");
}

}  // namespace
}  // namespace tavorin
