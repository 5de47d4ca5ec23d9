// Where the program keeps its files, and the list of recent drawings.

#include <gtest/gtest.h>

#include "engine/session/app_folders.h"
#include "session_fixture.h"

namespace tavorin {
namespace {

TEST(AppFolder, OneRuleForEveryStart) {
  const struct {
    StartPlace place;
    const char* folder;
  } cases[] = {
      {{"/home/ann/jobs", "", "", "/home/ann", false}, "/home/ann/jobs"},              // a shell in a folder
      {{"/home/ann/jobs", "", "", "/home/ann", true}, "/home/ann/.config/tavorin"},    // the desktop entry
      {{"/home/ann/jobs", "", "/home/ann/cfg", "/home/ann", true}, "/home/ann/cfg/tavorin"},
      {{"/home/ann/jobs", "", "relative", "/home/ann", true}, "/home/ann/.config/tavorin"},  // not absolute: ignored
      {{"/", "", "", "/home/ann", false}, "/home/ann/.config/tavorin"},                // started from the root folder
      {{"/home/ann/jobs", "/srv/tavorin", "", "/home/ann", true}, "/srv/tavorin"},     // chosen outright
  };
  for (const auto& c : cases) EXPECT_EQ(AppFolder(c.place), c.folder) << c.place.WorkingFolder;
}

TEST(RecentDrawings, NewestFirstTenAtMostKeptInAFile) {
  test::TempDir dir;
  RecentDrawings r;
  for (int i = 0; i < 12; ++i) r.Add("/jobs/d" + std::to_string(i) + ".tvd");
  r.Add("/jobs/d5.tvd");
  ASSERT_EQ(r.Items().size(), RecentDrawings::kMax);
  EXPECT_EQ(r.Items()[0], "/jobs/d5.tvd");
  EXPECT_EQ(r.Items()[1], "/jobs/d11.tvd");
  EXPECT_EQ(r.Items().back(), "/jobs/d2.tvd");  // d0 and d1 dropped; d5 moved, not repeated
  ASSERT_TRUE(r.Save(dir.File("recent.txt")));
  RecentDrawings again;
  again.Load(dir.File("recent.txt"));
  EXPECT_EQ(again.Items(), r.Items());
  again.Load(dir.File("missing.txt"));
  EXPECT_TRUE(again.Items().empty());
}

using Recent = test::SessionTest;

TEST_F(Recent, OpenAndSaveRememberTheDrawing) {
  const std::string path = dir.File("site.tvd");
  ui.Files.push_back(path);
  ASSERT_TRUE(session.MISaveAsClick());
  EXPECT_EQ(session.recent.Items(), std::vector<std::string>{path});
  session.MINewClick();
  session.MIOpenClick(path);
  EXPECT_EQ(session.recent.Items().front(), path);
  // Kept in the program's folder and read at the next start.
  test::ScriptedUi other;
  Session next(other, dir.Path().string());
  next.FormCreate();
  EXPECT_EQ(next.recent.Items(), std::vector<std::string>{path});
  next.ClearRecentDrawings();
  Session third(other, dir.Path().string());
  third.FormCreate();
  EXPECT_TRUE(third.recent.Items().empty());
}

}  // namespace
}  // namespace tavorin
