// Progress and cancellation of the line reader and the drawing file, and the
// recognition of drawing files by their first lines.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/io/drawing_file.h"
#include "engine/io/line_io.h"
#include "engine/io/progress.h"
#include "support/temp_dir.h"

namespace tavorin {
namespace {

// Small blocks for the length of a test, so that small files span many of them.
class SmallBlocks {
 public:
  // SetBlockSize returns the size it replaces. The destructor puts that back even when a failed
  // ASSERT leaves the test early, so later tests do not inherit the small blocks.
  explicit SmallBlocks(std::size_t bytes) : previous_(LineReader::SetBlockSize(bytes)) {}
  ~SmallBlocks() { LineReader::SetBlockSize(previous_); }

 private:
  std::size_t previous_;
};

// Records every call and answers false at call number `stopAt` (1-based; 0 never).
struct Recorder {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
  std::size_t stopAt = 0;
  // The lambda keeps a pointer to this Recorder, which must stay in place for as long as the
  // callback is used. The call is recorded before the comparison, so stopAt 1 refuses the very
  // first call, and 0 never matches because the size is then at least 1.
  ProgressCallback Callback() {
    return [this](std::uint64_t done, std::uint64_t total) {
      calls.emplace_back(done, total);
      return calls.size() != stopAt;
    };
  }
};

// Checks that each call names the same total, never passes it and never goes back; equal
// neighbours are allowed. A failed ASSERT here returns from this helper, not from the test that
// called it.
void ExpectRising(const Recorder& r, std::uint64_t total) {
  ASSERT_FALSE(r.calls.empty());
  for (std::size_t i = 0; i < r.calls.size(); ++i) {
    EXPECT_EQ(r.calls[i].second, total) << "call " << i;
    EXPECT_LE(r.calls[i].first, total) << "call " << i;
    if (i > 0) {
      EXPECT_GE(r.calls[i].first, r.calls[i - 1].first) << "call " << i;
    }
  }
}

std::string NumberedLines(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

TEST(LineReaderProgress, ReportsBytesUpToTheFileSize) {
  test::TempDir dir;
  SmallBlocks blocks(256);
  const std::string text = NumberedLines(1000);
  test::WriteAll(dir.File("f.txt"), text);
  Recorder r;
  // The reader is given the address of the callback, so it is a named variable that outlives the
  // reading and not a temporary.
  const ProgressCallback callback = r.Callback();
  LineReader in;
  ASSERT_TRUE(in.Open(dir.File("f.txt")));
  in.SetProgress(&callback);
  std::string_view line;
  int lines = 0;
  while (in.Next(line)) ++lines;
  EXPECT_EQ(lines, 1000);
  EXPECT_FALSE(in.Cancelled());
  ExpectRising(r, text.size());
  // The first report comes before any byte is counted, which is what lets a caller stop before the
  // first line.
  EXPECT_EQ(r.calls.front().first, 0u);
  EXPECT_EQ(r.calls.back().first, text.size());
  // One call per block read and one at the end.
  EXPECT_GE(r.calls.size(), text.size() / 256);
  // The 1000 lines take 9,893 bytes, so between 38 and 79 calls are accepted. The room above
  // allows for blocks that are not filled to the end.
  EXPECT_LE(r.calls.size(), 2 * text.size() / 256 + 2);
}

TEST(LineReaderProgress, AFalseAnswerEndsTheReadingAsAtTheEndOfTheFile) {
  test::TempDir dir;
  SmallBlocks blocks(256);
  const std::string text = NumberedLines(1000);
  test::WriteAll(dir.File("f.txt"), text);
  for (std::size_t stopAt : {1u, 5u}) {
    SCOPED_TRACE(stopAt);
    Recorder r;
    r.stopAt = stopAt;
    const ProgressCallback callback = r.Callback();
    LineReader in;
    ASSERT_TRUE(in.Open(dir.File("f.txt")));
    in.SetProgress(&callback);
    std::string_view line;
    int lines = 0;
    // Every line handed out is whole, in order.
    while (in.Next(line)) EXPECT_EQ(line, "line " + std::to_string(++lines));
    EXPECT_TRUE(in.Cancelled());
    EXPECT_EQ(r.calls.size(), stopAt);  // nothing is asked after the stop
    // The stop lasts: a further Next gives no line, and the call count checked above shows that
    // reading on did not ask the callback again.
    EXPECT_FALSE(in.Next(line));
    // Stopping at the first call, made with 0 bytes done, yields no line. By the fifth call some
    // blocks have been read, so part of the lines came out.
    if (stopAt == 1) {
      EXPECT_EQ(lines, 0);
    } else {
      EXPECT_GT(lines, 0);
      EXPECT_LT(lines, 1000);
    }
  }
}

TEST(LineReaderProgress, AnEmptyCallbackReportsNothingAndReadsEverything) {
  test::TempDir dir;
  SmallBlocks blocks(64);
  test::WriteAll(dir.File("f.txt"), NumberedLines(100));
  // The pointer passed on is not null but the callback holds no function, so a null check on the
  // pointer alone would not cover this case.
  const ProgressCallback empty;
  LineReader in;
  ASSERT_TRUE(in.Open(dir.File("f.txt")));
  in.SetProgress(&empty);
  std::string_view line;
  int lines = 0;
  while (in.Next(line)) ++lines;
  EXPECT_EQ(lines, 100);
  EXPECT_FALSE(in.Cancelled());
}

TEST(ProgressTicker, CallsEveryFewThousandStepsAndStopsWhenAsked) {
  Recorder r;
  const ProgressCallback callback = r.Callback();
  // The 10 steps past the third multiple of kEvery bring no call of their own; Finish reports
  // them.
  const std::uint64_t total = 3 * ProgressTicker::kEvery + 10;
  ProgressTicker ticker(&callback, total);
  EXPECT_TRUE(ticker.Start());
  for (std::uint64_t i = 0; i < total; ++i) ASSERT_TRUE(ticker.Step());
  EXPECT_TRUE(ticker.Finish());
  ExpectRising(r, total);
  EXPECT_EQ(r.calls.size(), 5u);  // the start, three in between, the end
  EXPECT_EQ(r.calls.back().first, total);

  Recorder stop;
  stop.stopAt = 2;
  const ProgressCallback stopping = stop.Callback();
  ProgressTicker halted(&stopping, total);
  EXPECT_TRUE(halted.Start());
  std::uint64_t steps = 0;
  while (steps < total && halted.Step()) ++steps;
  // Start makes call 1, and the step numbered kEvery makes call 2, which is refused. That step
  // returns false and is not counted, which leaves kEvery - 1.
  EXPECT_EQ(steps, ProgressTicker::kEvery - 1);
  EXPECT_TRUE(halted.Cancelled());
  EXPECT_FALSE(halted.Step());
  EXPECT_FALSE(halted.Finish());
  // The Step and the Finish after the stop answered false without calling back, so the count is
  // still 2.
  EXPECT_EQ(stop.calls.size(), 2u);
}

// ---- Drawing file -----------------------------------------------------------

Drawing DrawingWith(std::uint32_t points) {
  // Every point gets its own name and place, for example P5 at 500005, 4999995. The text comes
  // after the points, so the drawing has one entity more than `points`.
  Drawing d;
  d.AddFirstLayer();
  d.AddLayer("second", "");
  for (std::uint32_t i = 0; i < points; ++i) {
    TCadPoint p = d.NewPoint();
    p.Name = "P";
    p.Name += std::to_string(i);
    p.X = 500000.0 + i;
    p.Y = 5000000.0 - i;
    d.AddPoint(std::move(p));
  }
  TCadText t = d.NewText();
  t.Text = "label";
  d.AddText(std::move(t));
  return d;
}

TEST(DrawingFileProgress, ReadReportsBytesAndStopsWhenAsked) {
  test::TempDir dir;
  // Reading a drawing goes through LineReader, so the smaller block gives enough calls for a stop
  // half way.
  SmallBlocks blocks(4096);
  const std::string path = dir.File("d.tvd");
  ASSERT_TRUE(WriteDrawing(path, DrawingWith(2000)).Ok);
  const std::uint64_t size = std::filesystem::file_size(path);

  Recorder all;
  const ProgressCallback callback = all.Callback();
  Drawing read;
  const DrawingReadReport report = ReadDrawing(path, read, nullptr, &callback);
  EXPECT_FALSE(report.Cancelled);
  EXPECT_EQ(report.Errors, "");
  EXPECT_EQ(read.PointCount(), 2000u);
  ExpectRising(all, size);
  EXPECT_EQ(all.calls.back().first, size);

  for (std::size_t stopAt : {std::size_t{1}, all.calls.size() / 2}) {
    SCOPED_TRACE(stopAt);
    Recorder r;
    r.stopAt = stopAt;
    const ProgressCallback stopping = r.Callback();
    Drawing part;
    const DrawingReadReport cut = ReadDrawing(path, part, nullptr, &stopping);
    EXPECT_TRUE(cut.Cancelled);
    EXPECT_EQ(r.calls.size(), stopAt);
    // A block cut by the stop is not taken, so no error comes from it either.
    EXPECT_EQ(cut.Errors, "");
    if (stopAt == 1) {
      EXPECT_EQ(part.PointCount(), 0u);
    } else {
      // Without a FileThreads argument, the points read before the stop stay in the drawing. The
      // tests that read in pieces expect a cancelled read to leave no entities at all.
      EXPECT_GT(part.PointCount(), 0u);
      EXPECT_LT(part.PointCount(), 2000u);
    }
    EXPECT_GE(part.LayerCount(), 1u);  // still a usable drawing
  }
}

TEST(DrawingFileProgress, CancelledWriteLeavesThePreviousFileAsItWas) {
  test::TempDir dir;
  const std::string path = dir.File("d.tvd");
  test::WriteAll(path, "previous contents\r\n");
  const Drawing d = DrawingWith(3 * ProgressTicker::kEvery);

  Recorder all;
  const ProgressCallback callback = all.Callback();
  const std::string other = dir.File("other.tvd");
  ASSERT_TRUE(WriteDrawing(other, d, &callback).Ok);
  // Saving counts entity slots, whereas reading counts bytes of the file.
  ExpectRising(all, d.SlotCounts().Total());
  EXPECT_EQ(all.calls.back().first, d.SlotCounts().Total());
  ASSERT_GE(all.calls.size(), 4u);

  // The last value refuses the final call, when every slot has been counted. The previous file
  // must survive even then, so the target may not be replaced before that call is answered.
  for (std::size_t stopAt : {std::size_t{1}, std::size_t{2}, all.calls.size()}) {
    SCOPED_TRACE(stopAt);
    Recorder r;
    r.stopAt = stopAt;
    const ProgressCallback stopping = r.Callback();
    const WriteResult result = WriteDrawing(path, d, &stopping);
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.Cancelled);
    // A cancelled save is told by Cancelled alone; the error text stays empty because nothing
    // failed.
    EXPECT_EQ(result.Error, "");
    EXPECT_EQ(test::ReadAll(path), "previous contents\r\n");
    // Nothing is left beside it either.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) files += entry.is_regular_file();
    // These are d.tvd and other.tvd; a temporary file left by the cancelled save would make three.
    EXPECT_EQ(files, 2u);
  }
}

TEST(DrawingFile, LooksLikeDrawingFileByItsFirstLines) {
  test::TempDir dir;
  const std::string plan = "@entityplan\r\n0.3\r\nproject\r\n";
  const struct {
    const char* name;
    // The two binary cases contain NUL bytes, so they pass their lengths, 16 and 19; without a
    // length the string would end at the first NUL. Change the length together with the bytes.
    std::string bytes;
    // The expected answer. The tag must fill its line, all in lower or all in upper case, and a
    // readable version must follow. Its value is not compared, so 0.4 passes, and it needs no line
    // end.
    bool drawing;
  } cases[] = {
      {"as written", plan, true},
      {"lf", "@entityplan\n0.3\nproject\n", true},
      {"upper case", "@ENTITYPLAN\r\n0.3\r\n", true},
      {"byte order mark", "\xEF\xBB\xBF" + plan, true},
      {"other version", "@entityplan\r\n0.4\r\nproject\r\n", true},
      {"version at the end", "@entityplan\r\n0.3", true},
      {"mixed case tag", "@EntityPlan\r\n0.3\r\n", false},
      {"tag only", "@entityplan\r\n", false},
      {"empty version", "@entityplan\r\n\r\nproject\r\n", false},
      {"tag with more", "@entityplan x\r\n0.3\r\n", false},
      {"empty", "", false},
      {"dxf", "  0\r\nSECTION\r\n  2\r\nHEADER\r\n", false},
      {"gsi", "*110001+0000000000000P01 81..00+0000000000500000\r\n", false},
      {"csv", "P1,500000.0,5000000.0,100.0,TREE\r\n", false},
      {"binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), false},
      {"binary after the tag", std::string("@entityplan\r\n\x01\x02\0\x03\r\n", 19), false},
  };
  for (const auto& c : cases) {
    // The case name becomes the file name, so it must be valid as one. Each file gets the .tvd
    // ending, so the ending cannot decide the answer.
    const std::string path = dir.File(std::string(c.name) + ".tvd");
    test::WriteAll(path, c.bytes);
    EXPECT_EQ(LooksLikeDrawingFile(path), c.drawing) << c.name;
  }
  EXPECT_FALSE(LooksLikeDrawingFile(dir.File("missing.tvd")));
  EXPECT_FALSE(LooksLikeDrawingFile(dir.Path().string()));  // a folder
  // What the writer writes is recognised.
  Drawing d;
  d.AddFirstLayer();
  ASSERT_TRUE(WriteDrawing(dir.File("new.tvd"), d).Ok);
  EXPECT_TRUE(LooksLikeDrawingFile(dir.File("new.tvd")));
}

}  // namespace
}  // namespace tavorin
