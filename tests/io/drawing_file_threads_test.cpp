// The drawing file read and written by several threads gives exactly what
// the calling thread alone gives: the same drawing, the same error report
// (line numbers included) and the same bytes. Pieces are made a few dozen
// bytes long so that small files cross many piece ends.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cctype>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/io/drawing_file.h"
#include "engine/model/canvas_mapping.h"
#include "support/temp_dir.h"

namespace tavorin {
namespace {

FileThreads OneThread() {
  FileThreads t;
  t.Threads = 1;
  return t;
}

// Several threads on pieces of `pieceBytes`, whatever the size of the file.
FileThreads InPieces(std::size_t pieceBytes, unsigned threads = 2) {
  FileThreads t;
  t.Threads = threads;
  t.ReadPieceBytes = pieceBytes;
  t.ReadParallelFrom = 0;
  t.WritePieceSlots = 3;
  t.WriteParallelFrom = 0;
  // The memory of the kind the last block names is faulted in ahead, however little.
  t.FaultAheadFrom = 0;
  return t;
}

// Everything a read leaves: the report, the saved bytes, and what the file
// holds that saving does not write (selection flags, current layer, canvas caches).
struct Outcome {
  DrawingReadReport report;
  std::string saved;
  std::string extra;
};

std::string Extra(const Drawing& d) {
  std::string s = "current " + std::to_string(d.CurrentLayer) + " layers " + std::to_string(d.LayerCount()) +
                  " bookmarks " + std::to_string(d.BookmarkCount()) + "\n";
  d.CadPoints.ForEach([&](const TCadPoint& p) {
    s += "p" + std::to_string(p.Id) + " " + std::to_string(p.Selected) + " " + std::to_string(p.CanvasX) + "," +
         std::to_string(p.CanvasY) + "\n";
  });
  d.CadLines.ForEach([&](const TCadLine& l) {
    s += "l" + std::to_string(l.Id) + " " + std::to_string(l.Selected) + " " + std::to_string(l.CanvasX1) + "\n";
  });
  d.CadPolygons.ForEach([&](const TCadPolygon& p) {
    s += "g" + std::to_string(p.Id) + " " + std::to_string(p.Selected) + " " + std::to_string(p.VertexCount) + " " +
         std::to_string(p.CanvasPoints.size()) + "\n";
  });
  d.CadCircles.ForEach([&](const TCadCircle& c) {
    s += "c" + std::to_string(c.Id) + " " + std::to_string(c.Selected) + " " + std::to_string(c.CanvasRadius) + "\n";
  });
  d.CadTexts.ForEach(
      [&](const TCadText& t) { s += "t" + std::to_string(t.Id) + " " + std::to_string(t.Selected) + "\n"; });
  d.CadBookmarks.ForEach(
      [&](const TCadBookmark& b) { s += "b" + std::to_string(b.Id) + " " + std::to_string(b.Deleted) + "\n"; });
  return s;
}

std::string Saved(const Drawing& d) {
  static const test::TempDir dir;
  const std::string path = dir.File("saved.tvd");
  EXPECT_TRUE(WriteDrawing(path, d, nullptr, OneThread()).Ok);
  return test::ReadAll(path);
}

Outcome ReadWith(const std::string& text, const FileThreads& threads, const CanvasMapping* mapping = nullptr) {
  Drawing d;
  d.DefaultFillColor = 0x123456;
  // A file that is refused leaves the plan of a new drawing, dated now.
  d.CadPlan.ProjectDate = "01/01/2026 00:00:00";
  Outcome o;
  o.report = ReadDrawingText(text, d, mapping, threads);
  o.saved = Saved(d);
  o.extra = Extra(d);
  return o;
}

void ExpectSame(const Outcome& one, const Outcome& many) {
  EXPECT_EQ(many.report.Opened, one.report.Opened);
  EXPECT_EQ(many.report.OpenError, one.report.OpenError);
  EXPECT_EQ(many.report.Version, one.report.Version);
  EXPECT_EQ(many.report.Cancelled, one.report.Cancelled);
  EXPECT_EQ(many.report.Errors, one.report.Errors);
  EXPECT_EQ(many.saved, one.saved);
  EXPECT_EQ(many.extra, one.extra);
}

// Reads `text` alone and in pieces of several sizes on 2 and 3 threads; returns the single thread's outcome.
Outcome ExpectSameInPieces(const std::string& text, const CanvasMapping* mapping = nullptr) {
  const Outcome one = ReadWith(text, OneThread(), mapping);
  for (std::size_t piece : {16u, 40u, 97u, 256u, 1000u}) {
    for (unsigned threads : {2u, 3u}) {
      SCOPED_TRACE("piece " + std::to_string(piece) + " threads " + std::to_string(threads));
      ExpectSame(one, ReadWith(text, InPieces(piece, threads), mapping));
    }
  }
  return one;
}

// A drawing of every kind, with texts that look like the tags and end tags
// of blocks, so that the likeliest piece ends fall inside blocks too.
Drawing Sample(int entities) {
  Drawing d;
  d.AddFirstLayer();
  d.AddLayer("walls", "outer walls", 1, 0, 0, 0, 1);
  d.AddLayer("gone", "deleted", 0, 1, 1, 0, 1);
  d.AddBookmark("home", 2.5, -10, 20.25, 7);
  d.AddBookmark("far", 0.5, 1e6, -2e6, 0);
  d.CadPlan.ProjectName = "pieces";
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-1000, 1000);
  for (int i = 0; i < entities; ++i) {
    switch (i % 6) {
      case 0: {
        TCadPoint p = d.NewPoint();
        p.Name = "P" + std::to_string(i);
        p.X = u(rng);
        p.Y = u(rng);
        // A code and a comment that read like an end tag followed by a tag.
        if (i % 4 == 0) {
          p.Code = "@endentitypoint 3";
          p.Comment = "@entityline";
        }
        p.Selected = static_cast<std::uint8_t>(i % 3 == 0);
        d.AddPoint(std::move(p));
        break;
      }
      case 1: {
        TCadLine l = d.NewLine();
        l.X1 = u(rng);
        l.Y2 = u(rng);
        l.LayerId = 2;
        d.AddLine(std::move(l));
        break;
      }
      case 2: {
        TCadPolygon g = d.NewPolygon();
        const int n = i % 5;  // 0 and 1 vertices too
        for (int v = 0; v < n; ++v) g.AddVertex(u(rng), u(rng), v);
        g.Closed = static_cast<std::uint8_t>(i % 2);
        d.AddPolygon(std::move(g));
        break;
      }
      case 3: {
        TCadCircle c = d.NewCircle();
        c.X = u(rng);
        c.Radius = 1 + i;
        d.AddCircle(std::move(c));
        break;
      }
      case 4: {
        TCadText t = d.NewText();
        t.Text = i % 3 == 0 ? "@entitytext" : "Station " + std::to_string(i);
        t.X = u(rng);
        d.AddText(std::move(t));
        break;
      }
      default: {
        TCadPoint p = d.NewPoint();
        p.Name = "@endentitypolygon 1";
        p.Code = "@ENTITYPOINT";
        d.AddPoint(std::move(p));
        break;
      }
    }
  }
  // Deleted entities are left out of the file and out of the sequence numbers.
  for (std::uint32_t s = 3; s <= d.PointCount(); s += 5) d.CadPoints[s].Deleted = 1;
  for (std::uint32_t s = 2; s <= d.CircleCount(); s += 3) d.CadCircles[s].Deleted = 1;
  return d;
}

std::string SampleText(int entities) { return Saved(Sample(entities)); }

// Replaces the n-th line equal to `line` (1-based) by `with`.
std::string ReplaceLine(std::string text, const std::string& line, int n, const std::string& with) {
  const std::string needle = "\r\n" + line + "\r\n";
  std::size_t at = 0;
  for (int i = 0; i < n; ++i) {
    at = text.find(needle, i == 0 ? 0 : at + 1);
    if (at == std::string::npos) return text;
  }
  text.replace(at + 2, line.size(), with);
  return text;
}

// Replaces line `field` (1 = the line after the tag) of the n-th block with tag `tag`.
std::string ReplaceField(std::string text, const std::string& tag, int n, int field, const std::string& with) {
  std::size_t at = 0;
  for (int i = 0; i < n; ++i) {
    at = text.find("\r\n" + tag + "\r\n", i == 0 ? 0 : at + 1);
    if (at == std::string::npos) return text;
  }
  at += 2;
  for (int i = 0; i < field; ++i) at = text.find("\r\n", at) + 2;
  text.replace(at, text.find("\r\n", at) - at, with);
  return text;
}

TEST(DrawingFileThreads, TheTestCorpusReadsTheSameInPieces) {
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(TAVORIN_TEST_DATA)) {
    if (entry.path().extension() != ".tvd") continue;
    SCOPED_TRACE(entry.path().string());
    ++files;
    const std::string text = test::ReadAll(entry.path().string());
    ExpectSameInPieces(text);
    // And from the file itself, with the progress reported.
    Drawing one, many;
    const DrawingReadReport a = ReadDrawing(entry.path().string(), one, nullptr, nullptr, OneThread());
    const DrawingReadReport b = ReadDrawing(entry.path().string(), many, nullptr, nullptr, InPieces(64));
    EXPECT_EQ(a.Errors, b.Errors);
    EXPECT_EQ(a.OpenError, b.OpenError);
    EXPECT_EQ(Saved(one), Saved(many));
  }
  EXPECT_GE(files, 3);
}

TEST(DrawingFileThreads, EveryKindWithTagLikeTextsReadsTheSameWithCanvasCaches) {
  const std::string text = SampleText(60);
  const CanvasMapping mapping{0.5, -1000, 1000, 800};
  const Outcome one = ExpectSameInPieces(text, &mapping);
  EXPECT_TRUE(one.report.Opened);
  EXPECT_EQ(one.report.Errors, "");
  EXPECT_GT(one.saved.size(), 5000u);
}

// Damaged files: each case changes the sample, and the error report of the
// single thread must be met line for line.
TEST(DrawingFileThreads, DamagedFilesGiveTheSameDrawingAndErrors) {
  const std::string text = SampleText(48);
  struct Case {
    const char* name;
    bool errors;  // the file gives errors
    std::string text;
  };
  std::string lf = text, cr = text;
  for (std::size_t at = lf.find("\r\n"); at != std::string::npos; at = lf.find("\r\n", at)) lf.erase(at, 1);
  for (std::size_t at = cr.find("\r\n"); at != std::string::npos; at = cr.find("\r\n", at)) cr.erase(at + 1, 1);
  std::string upper = text;
  for (const char* tag : {"@entityplan", "@entitylayer", "@entitybookmark", "@entitypoint", "@entityline",
                          "@entitypolygon", "@entitycircle", "@entitytext"}) {
    const std::string line = std::string("\n") + tag + "\r";
    std::string upperLine = line;
    for (char& c : upperLine) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (std::size_t at = upper.find(line); at != std::string::npos; at = upper.find(line, at + 1))
      upper.replace(at, line.size(), upperLine);
  }
  upper.replace(0, 11, "@ENTITYPLAN");
  std::string badEverywhere = text;
  for (int n : {1, 5, 9, 14}) badEverywhere = ReplaceLine(badEverywhere, "@entitypoint", n, "@entitypoint\r\nx");
  const std::vector<Case> cases = {
      {"bad reals in blocks far apart", true,
       ReplaceField(ReplaceField(text, "@entitypoint", 2, 4, "abc"), "@entitytext", 7, 4, "1e999999x")},
      {"a shifted field in several points", true, badEverywhere},
      {"a vertex count far above the vertices", true, ReplaceField(text, "@entitypolygon", 3, 4, "400")},
      {"a vertex count below the vertices", false, ReplaceField(text, "@entitypolygon", 3, 4, "1")},
      {"a vertex count that is no number", true, ReplaceField(text, "@entitypolygon", 4, 4, "four")},
      {"a bad vertex", true, ReplaceField(text, "@entitypolygon", 3, 16, "-")},
      {"a missing end tag", false, ReplaceLine(text, "@endentitycircle 2", 1, "")},
      {"a tag without its block", true, ReplaceLine(text, "@entityline", 3, "@entityline\r\n@entityline")},
      {"a layer without its id", true, ReplaceField(text, "@entitylayer", 2, 1, "none")},
      {"a bookmark with a bad scale", true, ReplaceField(text, "@entitybookmark", 1, 3, "-")},
      {"a text cut short by the end of the file", true, text.substr(0, text.rfind("Arial"))},
      {"LF line ends", false, lf},
      {"lone CR line ends", false, cr},
      {"upper-case tags", false, upper},
      {"a byte-order mark", false, "\xEF\xBB\xBF" + text},
      {"no line end after the last line", false, text.substr(0, text.size() - 2)},
      {"an unknown version", false, ReplaceLine(text, "0.3", 1, "0.9")},
      {"not a drawing", false, "0\r\nSECTION\r\n" + text},
      {"empty lines between blocks", false, ReplaceLine(text, "@entitycircle", 1, "\r\n\r\n\r\n@entitycircle")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.text, text);
    const Outcome one = ExpectSameInPieces(c.text);
    EXPECT_EQ(!one.report.Errors.empty(), c.errors) << one.report.Errors;
  }
}

// A value with blanks or tabs about it, or words after it, reads as its first
// token, in pieces as in one piece (a tab is a control character the line
// scan passes over).
TEST(DrawingFileThreads, ValuesAmongBlanksTabsAndWordsReadAsTheirFirstToken) {
  const std::string text = SampleText(48);
  const std::string changed =
      ReplaceField(ReplaceField(text, "@entitypoint", 2, 4, " \t12.5\t "), "@entitypoint", 3, 5, "7 metres");
  const Outcome one = ExpectSameInPieces(changed);
  EXPECT_TRUE(one.report.Errors.empty()) << one.report.Errors;
  EXPECT_NE(one.saved.find("\r\n12.5000000000000000\r\n"), std::string::npos);
  EXPECT_NE(one.saved.find("\r\n7.0000000000000000\r\n"), std::string::npos);
}

TEST(DrawingFileThreads, ErrorLineNumbersCountTheEarlierPieces) {
  const std::string text = SampleText(48);
  const std::string damaged = ReplaceLine(text, "@entitycircle", 5, "@entitycircle\r\n1\r\n1\r\nbad");
  // The line number of "bad" as the file holds it.
  int line = 1;
  for (std::size_t at = 0; at < damaged.find("\r\nbad\r\n") + 2; ++at)
    if (damaged[at] == '\n') ++line;
  ASSERT_NE(damaged, text);
  const Outcome one = ExpectSameInPieces(damaged);
  EXPECT_NE(one.report.Errors.find(" error 603 in line " + std::to_string(line) + "\r\n"), std::string::npos)
      << one.report.Errors;
}

TEST(DrawingFileThreads, CutFilesReadTheSameAtEveryLength) {
  const std::string text = SampleText(7);
  const FileThreads many[] = {InPieces(16), InPieces(53, 3)};
  // Every length through the plan and the first blocks, then every few bytes,
  // so that the file ends on each kind of line of each kind of block.
  for (std::size_t length = 0; length <= text.size(); length += length < 700 ? 1 : 5) {
    const std::string cut = text.substr(0, length);
    const Outcome one = ReadWith(cut, OneThread());
    for (const FileThreads& threads : many) {
      const Outcome other = ReadWith(cut, threads);
      if (other.report.Errors != one.report.Errors || other.saved != one.saved || other.extra != one.extra) {
        ADD_FAILURE() << "cut at " << length << " of " << text.size() << " pieces of " << threads.ReadPieceBytes;
        ExpectSame(one, other);
        return;
      }
    }
  }
}

TEST(DrawingFileThreads, SaveInPiecesWritesTheSameBytes) {
  test::TempDir dir;
  for (int entities : {0, 1, 7, 200, 3000}) {
    SCOPED_TRACE(entities);
    const Drawing d = Sample(entities);
    ASSERT_TRUE(WriteDrawing(dir.File("one.tvd"), d, nullptr, OneThread()).Ok);
    const std::string one = test::ReadAll(dir.File("one.tvd"));
    // Pieces of one slot, of a few, and larger than a whole kind; more threads
    // than cores; no formatted piece waiting for its turn (each thread waits
    // for the file), one, and more than there are pieces.
    for (std::uint32_t slots : {1u, 3u, 2048u})
      for (unsigned threads : {2u, 4u})
        for (unsigned ahead : {0u, 1u, 4u, 5000u}) {
          SCOPED_TRACE(testing::Message() << slots << " slots, " << threads << " threads, " << ahead << " ahead");
          FileThreads t = InPieces(64, threads);
          t.WritePieceSlots = slots;
          t.WriteAheadPieces = ahead;
          ASSERT_TRUE(WriteDrawing(dir.File("many.tvd"), d, nullptr, t).Ok);
          EXPECT_EQ(test::ReadAll(dir.File("many.tvd")), one);
        }
  }
}

TEST(DrawingFileThreads, SaveInPiecesOverLongerFilesEndsAtItsOwnSize) {
  // The target and a temporary file left by an interrupted save are both
  // longer than the new file: nothing of them may remain.
  test::TempDir dir;
  const std::string path = dir.File("d.tvd");
  const Drawing d = Sample(60);
  ASSERT_TRUE(WriteDrawing(path, d, nullptr, OneThread()).Ok);
  const std::string expected = test::ReadAll(path);
  const std::string longer(3 * expected.size(), 'x');
  test::WriteAll(path, longer);
  test::WriteAll(path + ".tmp~", longer);
  ASSERT_TRUE(WriteDrawing(path, d, nullptr, InPieces(64)).Ok);
  EXPECT_EQ(test::ReadAll(path), expected);
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp~"));
}

// Files written by this process may not grow past `bytes` while it lives; a
// write beyond fails as on a full disk instead of stopping the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    ok_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  bool Ok() const { return ok_; }

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
  bool ok_ = false;
};

TEST(DrawingFileThreads, FailedSaveKeepsThePreviousFileAndSaysWhyAlikeOnEveryThreadCount) {
  // The same failures through the calling thread alone and through pieces written side by side.
  const Drawing d = Sample(3000);
  // Many formatted pieces waiting for their turn when the write fails, and none.
  FileThreads queued = InPieces(64, 4), unqueued = InPieces(64, 2);
  queued.WriteAheadPieces = 5000;
  unqueued.WriteAheadPieces = 0;
  for (const FileThreads& threads : {OneThread(), InPieces(64, 2), InPieces(64, 4), queued, unqueued}) {
    SCOPED_TRACE(testing::Message() << threads.Threads << " threads, " << threads.WriteAheadPieces << " ahead");
    test::TempDir dir;
    const std::string path = dir.File("d.tvd");

    const WriteResult noFolder = WriteDrawing(dir.File("no/such/folder/x.tvd"), d, nullptr, threads);
    EXPECT_FALSE(noFolder.Ok);
    EXPECT_FALSE(noFolder.Cancelled);
    EXPECT_EQ(noFolder.Error,
              "Can not write the file " + dir.File("no/such/folder/x.tvd") + " : No such file or directory");

    test::WriteAll(path, "previous\r\n");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const WriteResult readOnly = WriteDrawing(path, d, nullptr, threads);
    EXPECT_FALSE(readOnly.Ok);
    EXPECT_EQ(readOnly.Error, "Can not write the file " + path + " : Permission denied");
    EXPECT_EQ(test::ReadAll(path), "previous\r\n");
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);

    // The disk fills up part way through the entities.
    WriteResult full;
    {
      FileSizeLimit limit(64 * 1024);
      ASSERT_TRUE(limit.Ok());
      full = WriteDrawing(path, d, nullptr, threads);
    }
    EXPECT_FALSE(full.Ok);
    EXPECT_FALSE(full.Cancelled);
    EXPECT_EQ(full.Error, "Can not write the file " + path + " : File too large");
    EXPECT_EQ(test::ReadAll(path), "previous\r\n");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp~"));

    ASSERT_TRUE(WriteDrawing(path, d, nullptr, threads).Ok);
    EXPECT_GT(std::filesystem::file_size(path), 64u * 1024);
  }
}

struct Calls {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
  std::size_t stopAt = 0;  // answer false on this call (1-based); 0: never
  bool otherThread = false;
  std::thread::id caller = std::this_thread::get_id();
  ProgressCallback Callback() {
    return [this](std::uint64_t done, std::uint64_t total) {
      if (std::this_thread::get_id() != caller) otherThread = true;
      calls.emplace_back(done, total);
      return calls.size() != stopAt;
    };
  }
};

// The memory a reading in pieces faults in ahead is that of the records the
// file's last end tag counts, never more than the file's size can hold, and
// none when the file does not end with an end tag; the drawing is the same.
TEST(DrawingFileThreads, MemoryAheadIsWhatTheLastBlockCounts) {
  Drawing points;
  points.AddFirstLayer();
  for (int i = 0; i < 500; ++i) points.AddPoint(points.NewPoint());
  const std::string plain = Saved(points);
  const std::string mixed = SampleText(300);
  const std::size_t lastTag = plain.rfind("@endentitypoint 500");
  ASSERT_NE(lastTag, std::string::npos);
  const auto withLastTag = [&](const std::string& tag) { return plain.substr(0, lastTag) + tag + "\r\n"; };
  const std::uint64_t texts = Sample(300).TextCount();
  struct Case {
    const char* name;
    std::string text;
    std::uint64_t handed;
  };
  const Case cases[] = {
      {"points", plain, 500},
      {"upper case and blank lines after it", withLastTag("@ENDENTITYPOINT 500\r\n\r\n"), 500},
      {"texts last", mixed, texts},
      {"a count beyond the file", withLastTag("@endentitypoint 9999999"), plain.size() / 64},
      {"cut inside the last block", plain.substr(0, lastTag - 3), 0},
      {"no number", withLastTag("@endentitypoint"), 0},
      {"no kind", withLastTag("@endentitybox 500"), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome one = ReadWith(c.text, OneThread());
    const std::uint64_t before = RecordsHandedAhead();
    ExpectSame(one, ReadWith(c.text, InPieces(4096)));
    EXPECT_EQ(RecordsHandedAhead() - before, c.handed);
  }
  // The same from the file, whose end is read apart from the reading.
  test::TempDir dir;
  const std::string path = dir.File("points.tvd");
  ASSERT_TRUE(WriteDrawing(path, points, nullptr, OneThread()).Ok);
  const std::uint64_t before = RecordsHandedAhead();
  Drawing read;
  EXPECT_TRUE(ReadDrawing(path, read, nullptr, nullptr, InPieces(4096)).Opened);
  EXPECT_EQ(RecordsHandedAhead() - before, 500u);
  EXPECT_EQ(Saved(read), plain);
}

TEST(DrawingFileThreads, ProgressComesFromTheCallingThreadAndCancelLeavesTheDrawingUntouched) {
  test::TempDir dir;
  const std::string path = dir.File("d.tvd");
  ASSERT_TRUE(WriteDrawing(path, Sample(300), nullptr, OneThread()).Ok);
  const std::uint64_t size = std::filesystem::file_size(path);

  Calls all;
  const ProgressCallback callback = all.Callback();
  Drawing whole;
  const DrawingReadReport report = ReadDrawing(path, whole, nullptr, &callback, InPieces(256));
  EXPECT_FALSE(report.Cancelled);
  EXPECT_FALSE(all.otherThread);
  ASSERT_GT(all.calls.size(), 5u);
  for (std::size_t i = 1; i < all.calls.size(); ++i) EXPECT_GE(all.calls[i].first, all.calls[i - 1].first);
  EXPECT_EQ(all.calls.back(), std::make_pair(size, size));
  Drawing alone;
  ReadDrawing(path, alone, nullptr, nullptr, OneThread());
  EXPECT_EQ(Saved(whole), Saved(alone));

  for (std::size_t stopAt : {std::size_t{1}, std::size_t{2}, all.calls.size() / 2, all.calls.size()}) {
    SCOPED_TRACE(stopAt);
    Calls r;
    r.stopAt = stopAt;
    const ProgressCallback stopping = r.Callback();
    Drawing d;
    d.CadPlan.ProjectName = "before";
    const DrawingReadReport cut = ReadDrawing(path, d, nullptr, &stopping, InPieces(256));
    EXPECT_TRUE(cut.Cancelled);
    EXPECT_EQ(cut.Errors, "");
    EXPECT_EQ(r.calls.size(), stopAt);
    EXPECT_FALSE(r.otherThread);
    EXPECT_EQ(d.SlotCounts().Total(), 0u);
    EXPECT_EQ(d.LayerCount(), 0u);
    EXPECT_EQ(d.BookmarkCount(), 0u);
    EXPECT_EQ(d.CadPlan.ProjectName, "before");
  }
}

TEST(DrawingFileThreads, SaveProgressComesFromTheCallingThreadAndCancelKeepsThePreviousFile) {
  test::TempDir dir;
  const std::string path = dir.File("d.tvd");
  test::WriteAll(path, "previous\r\n");
  const Drawing d = Sample(3 * static_cast<int>(ProgressTicker::kEvery));
  Calls all;
  const ProgressCallback callback = all.Callback();
  ASSERT_TRUE(WriteDrawing(dir.File("other.tvd"), d, &callback, InPieces(64)).Ok);
  EXPECT_FALSE(all.otherThread);
  ASSERT_GE(all.calls.size(), 3u);
  for (std::size_t i = 1; i < all.calls.size(); ++i) EXPECT_GE(all.calls[i].first, all.calls[i - 1].first);
  EXPECT_EQ(all.calls.back().first, all.calls.back().second);

  Calls r;
  r.stopAt = 2;
  const ProgressCallback stopping = r.Callback();
  const WriteResult result = WriteDrawing(path, d, &stopping, InPieces(64));
  EXPECT_TRUE(result.Cancelled);
  EXPECT_FALSE(r.otherThread);
  EXPECT_EQ(test::ReadAll(path), "previous\r\n");
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp~"));
}

}  // namespace
}  // namespace tavorin
