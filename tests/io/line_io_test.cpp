/*
 * Drives a line reader and a text writer through files, a pipe and text in memory, and compares
 * what comes out with the exact lines or bytes. A reader is opened, asked for lines until Next
 * answers false, and can then be rewound. A writer is opened on a target and fed lines, and the
 * target changes on Commit, not on Abandon. The reader's block size is set on the class, not on
 * one reader, so a test that changes it has to put it back.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/io/line_io.h"
#include "support/temp_dir.h"

namespace tavorin {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  LineReader in;
  in.OpenText(text);
  std::vector<std::string> out;
  std::string_view line;
  while (in.Next(line)) out.emplace_back(line);
  return out;
}

TEST(LineReader, AcceptsEveryLineEnd) {
  using V = std::vector<std::string>;
  EXPECT_EQ(Lines("a\r\nb\r\n"), (V{"a", "b"}));
  EXPECT_EQ(Lines("a\nb\n"), (V{"a", "b"}));
  EXPECT_EQ(Lines("a\rb\r"), (V{"a", "b"}));
  EXPECT_EQ(Lines("a\r\nlast"), (V{"a", "last"}));
  EXPECT_EQ(Lines("a\n\nb"), (V{"a", "", "b"}));
  // No text gives no lines at all, not one empty line. In the same way the line end after "b"
  // above adds no empty line.
  EXPECT_EQ(Lines(""), V{});
}

TEST(LineReader, ReadsLinesAcrossBlockBoundariesFromFile) {
  test::TempDir dir;
  // Lines longer than the reader's block and a CR LF straddling a block end.
  std::string big(5 << 20, 'x');
  std::string text = "first\r\n" + big + "\r\nnext\r\n";
  std::string pad(4 * 1024 * 1024 - 1 - 7, 'y');
  text += pad + "\r\nend";
  test::WriteAll(dir.File("f.txt"), text);
  LineReader in;
  ASSERT_TRUE(in.Open(dir.File("f.txt")));
  std::string_view line;
  ASSERT_TRUE(in.Next(line));
  EXPECT_EQ(line, "first");
  ASSERT_TRUE(in.Next(line));
  EXPECT_EQ(line.size(), big.size());
  ASSERT_TRUE(in.Next(line));
  EXPECT_EQ(line, "next");
  ASSERT_TRUE(in.Next(line));
  EXPECT_EQ(line.size(), pad.size());
  ASSERT_TRUE(in.Next(line));
  EXPECT_EQ(line, "end");
  EXPECT_FALSE(in.Next(line));
  // The Next that failed at the end is not counted: five lines were handed out, so the number
  // stays 5.
  EXPECT_EQ(in.LineNumber(), 5u);
  ASSERT_TRUE(in.Rewind());
  ASSERT_TRUE(in.Next(line));
  EXPECT_EQ(line, "first");
}

// The block fits the file it reads: a pipe (no size known) starts small and
// grows, a file that grew after it was opened is read to its new end.
TEST(LineReader, ReadsStreamsOfUnknownSizeAndFilesThatGrow) {
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "line " + std::to_string(i) + (i % 3 ? "\n" : "\r\n");
  // The number n moves on only while the order holds, because && skips the comparison after the
  // first mismatch. One wrong line therefore fails the count as well.
  const auto expectAll = [](LineReader& in, int count, const char* what) {
    std::string_view line;
    int n = 0;
    bool inOrder = true;
    while (in.Next(line)) inOrder = inOrder && line == "line " + std::to_string(n++);
    EXPECT_TRUE(inOrder) << what;
    EXPECT_EQ(n, count) << what;
    EXPECT_TRUE(in.Error().empty()) << what << ": " << in.Error();
  };

  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  // A pipe holds a limited amount, so writing the whole text from the reading thread would block
  // with nobody emptying it. Chunks of at most 7000 bytes also cut lines in two.
  std::thread writer([&] {
    for (std::size_t done = 0; done < text.size();) {
      const ::ssize_t n = ::write(ends[1], text.data() + done, std::min<std::size_t>(text.size() - done, 7000));
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::close(ends[1]);
  });
  {
    LineReader in;
    ASSERT_TRUE(in.Open("/dev/fd/" + std::to_string(ends[0])));
    expectAll(in, 100000, "pipe");
  }
  // Joined before the read end is closed, since writing to a pipe without a reader raises SIGPIPE.
  writer.join();
  ::close(ends[0]);

  test::TempDir dir;
  const std::size_t firstPart = text.find("line 10\n") ;
  test::WriteAll(dir.File("grows.txt"), text.substr(0, firstPart));
  LineReader in;
  ASSERT_TRUE(in.Open(dir.File("grows.txt")));
  {
    std::ofstream more(dir.File("grows.txt"), std::ios::binary | std::ios::app);
    more << text.substr(firstPart);
  }
  expectAll(in, 100000, "a file that grew");
}

TEST(AtomicTextWriter, FailureKeepsThePreviousFile) {
  test::TempDir dir;
  const std::string target = dir.File("keep.txt");
  test::WriteAll(target, "old contents");
  AtomicTextWriter out;
  ASSERT_TRUE(out.Open(target));
  out.Line("new");
  out.Abandon();
  EXPECT_EQ(test::ReadAll(target), "old contents");

  // A folder that cannot be written: the error names the file and the reason.
  const std::string locked = dir.File("locked");
  ::mkdir(locked.c_str(), 0500);
  AtomicTextWriter denied;
  // Root is not held back by the folder's 0500 mode, so the refusal can be expected of other users
  // only.
  if (::geteuid() != 0) {
    EXPECT_FALSE(denied.Open(locked + "/x.txt"));
    EXPECT_NE(denied.Error().find(locked + "/x.txt"), std::string::npos);
  }
  EXPECT_FALSE(denied.Open(dir.File("missing/x.txt")));
  EXPECT_NE(denied.Error().find("missing/x.txt"), std::string::npos);
  EXPECT_NE(denied.Error().find("No such file"), std::string::npos);

  ASSERT_TRUE(out.Open(target));
  out.Line("new");
  ASSERT_TRUE(out.Commit());
  EXPECT_EQ(test::ReadAll(target), "new\r\n");
}

}  // namespace
}  // namespace tavorin

namespace tavorin {
namespace {

// Lone CRs, CR LF and LF mixed across many small blocks: every line comes out
// whole (the LF search is kept between lines, so lone-CR files read in linear time).
TEST(LineReader, MixedLineEndsAcrossBlocks) {
  test::TempDir dir;
  std::string text;
  std::vector<std::string> expected;
  // Entries 3, 4 and 0 put three lone CRs in a row. Every line starts with "line", so a lone CR is
  // never followed by an LF.
  const char* ends[] = {"\r", "\r\n", "\n", "\r", "\r"};
  for (int i = 0; i < 400; ++i) {
    expected.push_back("line " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 37), 'x'));
    text += expected.back() + ends[i % 5];
  }
  test::WriteAll(dir.File("mixed.txt"), text);
  const std::size_t before = LineReader::SetBlockSize(16);
  LineReader in;
  ASSERT_TRUE(in.Open(dir.File("mixed.txt")));
  std::vector<std::string> got;
  std::string_view line;
  while (in.Next(line)) got.emplace_back(line);
  LineReader::SetBlockSize(before);
  EXPECT_EQ(got, expected);
}

TEST(LineReader, AFolderIsNoFileAndAReadOnlyTargetIsNotReplaced) {
  test::TempDir dir;
  LineReader in;
  EXPECT_FALSE(in.Open(dir.Path().string()));
  EXPECT_NE(in.Error().find("Is a directory"), std::string::npos) << in.Error();

  const std::string target = dir.File("kept.txt");
  test::WriteAll(target, "old");
  // A rename over this file would need write permission on the folder alone, so Open itself has to
  // notice the read-only target.
  ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
  AtomicTextWriter out;
  EXPECT_FALSE(out.Open(target));
  EXPECT_NE(out.Error().find("kept.txt"), std::string::npos) << out.Error();
  EXPECT_EQ(test::ReadAll(target), "old");
}

}  // namespace
}  // namespace tavorin
