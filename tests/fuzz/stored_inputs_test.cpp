// Every stored hostile input (tests/data/fuzz: the reproducers of faults the
// fuzz targets found, damaged files made by hand) goes to every reader: the
// drawing file, the copy buffer, the settings file, each import format of the
// format table and the script runner. Each must end cleanly with a result
// bounded by its input; where the right answer for a file is known, the table
// below holds it. The sanitizer build runs the same cases.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/exchange/format_table.h"
#include "engine/io/copy_buffer.h"
#include "engine/io/drawing_file.h"
#include "engine/io/settings_file.h"
#include "engine/script/script_host.h"
#include "support/temp_dir.h"

namespace tavorin {
namespace {

namespace fs = std::filesystem;

fs::path StoredInputs() { return fs::path(TAVORIN_TEST_DATA) / "fuzz"; }

std::vector<fs::path> StoredFiles() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(StoredInputs()))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::uint64_t LinesOf(const std::string& bytes) {
  std::uint64_t lines = 1;
  for (char c : bytes) lines += (c == '\n' || c == '\r');
  return lines;
}

// Layer ids stay positive and unique, also for a layer added after the read.
void ExpectLayerIdsUsable(Drawing& d, const std::string& what) {
  ASSERT_NE(d.AddLayer("after the read", ""), 0u) << what;
  std::set<std::int32_t> ids;
  d.CadLayers.ForEach([&](const TCadLayer& layer) {
    EXPECT_GT(layer.Id, 0) << what;
    ids.insert(layer.Id);
  });
  EXPECT_EQ(ids.size(), d.LayerCount()) << what << ": two layers share an id";
}

// What one reader made of one file, for the known answers below.
struct Outcome {
  DrawingReadReport drawing;
  ImportReport import;
  Drawing* read = nullptr;
};

// Known answers: the reader's right result for a stored file.
struct Known {
  const char* file;
  const char* reader;
  std::function<void(const Outcome&)> check;
};

const std::vector<Known>& KnownAnswers() {
  static const std::vector<Known> known = {
      // One byte "x" is no drawing: refused with the reader's error, not opened empty.
      {"drawing_one_line_accepted.tvd", "drawing",
       [](const Outcome& o) {
         EXPECT_FALSE(o.drawing.Opened);
         EXPECT_NE(o.drawing.OpenError.find("not a drawing file"), std::string::npos) << o.drawing.OpenError;
       }},
      // A layer id at the top of the range is read as it is, and the next
      // layer still gets an id of its own (checked for every file below).
      {"drawing_layer_id_overflow.tvd", "drawing",
       [](const Outcome& o) {
         EXPECT_TRUE(o.drawing.Opened) << o.drawing.OpenError;
         EXPECT_EQ(o.drawing.Errors, "");
         ASSERT_GE(o.read->LayerCount(), 1u);
         EXPECT_EQ(o.read->CadLayers[1].Id, 2147483647);
         EXPECT_EQ(o.read->CadLayers[1].Name, "L");
       }},
      // Lone CR line ends: every point comes out, the last one whole.
      {"cr_only_line_ends.dxf", "dxf",
       [](const Outcome& o) {
         EXPECT_EQ(o.import.Count, 120u);
         ASSERT_EQ(o.read->PointCount(), 120u);
         EXPECT_DOUBLE_EQ(o.read->CadPoints[120].X, 119.5);
         EXPECT_DOUBLE_EQ(o.read->CadPoints[120].Y, 238.25);
       }},
      // The same file is no drawing either.
      {"cr_only_line_ends.dxf", "drawing", [](const Outcome& o) { EXPECT_FALSE(o.drawing.Opened); }},
  };
  return known;
}

void CheckKnown(const std::string& file, const std::string& reader, const Outcome& outcome) {
  for (const Known& k : KnownAnswers()) {
    if (file != k.file || reader != k.reader) continue;
    SCOPED_TRACE(file + " read as " + reader);
    k.check(outcome);
  }
}

TEST(StoredInputs, EveryKnownAnswerHasItsFile) {
  for (const Known& k : KnownAnswers()) EXPECT_TRUE(fs::is_regular_file(StoredInputs() / k.file)) << k.file;
}

TEST(StoredInputs, TheDrawingReader) {
  for (const fs::path& path : StoredFiles()) {
    const std::string file = path.string(), name = path.filename().string();
    Drawing d;
    Outcome o;
    o.read = &d;
    o.drawing = ReadDrawing(file, d);
    // A file that does not start as a drawing is refused, never opened empty.
    if (!LooksLikeDrawingFile(file)) {
      EXPECT_FALSE(o.drawing.Opened) << name;
      EXPECT_FALSE(o.drawing.OpenError.empty()) << name;
    }
    EXPECT_LE(std::uint64_t{d.SlotCounts().Total()}, LinesOf(test::ReadAll(file))) << name;
    CheckKnown(name, "drawing", o);
    ExpectLayerIdsUsable(d, name);
  }
}

TEST(StoredInputs, TheCopyBuffer) {
  for (const fs::path& path : StoredFiles()) {
    const std::string name = path.filename().string();
    Drawing d;
    d.AddFirstLayer();
    const CopyBufferReadResult r = ReadCopyBuffer(path.string(), d, d.CurrentLayerId());
    EXPECT_TRUE(r.Existed) << name;
    EXPECT_LE(r.Added, r.Announced) << name;
    EXPECT_EQ(d.SlotCounts().Total(), r.Added) << name;
    // A paste that stopped short says why.
    if (r.Added < r.Announced) {
      EXPECT_FALSE(r.Problem.empty()) << name;
    }
  }
}

// The lines of a file as the line reader hands them out (CR LF, LF and lone CR ends).
std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' || bytes[i] == '\r') {
      lines.push_back(line);
      line.clear();
      if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      line += bytes[i];
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

TEST(StoredInputs, TheSettingsFile) {
  for (const fs::path& path : StoredFiles()) {
    const Settings s = ReadSettingsFile(path.string());
    // The first pair's value is the language, whatever the file is; a file of
    // fewer lines leaves the default.
    const std::vector<std::string> lines = SplitLines(test::ReadAll(path.string()));
    EXPECT_EQ(s.Language, lines.size() >= 2 ? lines[1] : std::string("English")) << path.filename();
  }
}

TEST(StoredInputs, EveryImportFormat) {
  const FormatTable table = FormatTable::Standard();
  int formats = 0;
  for (const FormatRow& row : table.Rows()) {
    if (!row.Import) continue;
    ++formats;
    for (const fs::path& path : StoredFiles()) {
      const std::string file = path.string(), name = path.filename().string();
      Drawing d;
      d.AddFirstLayer();
      Outcome o;
      o.read = &d;
      ExchangeOptions options;
      if (row.UsesLayout) options.Separator = ',';
      o.import = ImportForPage(d, row, file, options);
      // Every file is readable: a reader that takes nothing from it says why.
      EXPECT_FALSE(o.import.Messages.empty()) << row.Id << " " << name;
      if (!o.import.Opened) {
        EXPECT_EQ(o.import.Count, 0u) << row.Id << " " << name;
      }
      EXPECT_EQ(d.SlotCounts().Total(), o.import.Count) << row.Id << " " << name;
      EXPECT_LE(std::uint64_t{o.import.Count}, LinesOf(test::ReadAll(file))) << row.Id << " " << name;
      CheckKnown(name, row.Id, o);
      ExpectLayerIdsUsable(d, row.Id + " " + name);
    }
  }
  EXPECT_GE(formats, 8);
}

// Each import format has its fuzz target: the list in fuzz/CMakeLists.txt
// names every row of the format table that reads.
TEST(StoredInputs, EveryImportFormatHasAFuzzTarget) {
  const std::string list = test::ReadAll((fs::path(TAVORIN_SOURCE_DIR) / "fuzz" / "CMakeLists.txt").string());
  const std::size_t from = list.find("foreach(format ");
  ASSERT_NE(from, std::string::npos);
  std::istringstream names(list.substr(from + 15, list.find(')', from) - from - 15));
  std::set<std::string> fuzzed;
  for (std::string name; names >> name;) fuzzed.insert(name);
  const FormatTable table = FormatTable::Standard();
  for (const FormatRow& row : table.Rows()) {
    if (!row.Import) continue;
    EXPECT_TRUE(fuzzed.count(row.Id)) << "the import format " << row.Id << " has no fuzz target";
  }
}

TEST(StoredInputs, TheScriptRunner) {
  for (const fs::path& path : StoredFiles()) {
    Drawing d;
    d.AddFirstLayer();
    std::istringstream answers;
    std::ostringstream shown;
    StreamScriptIo io(answers, shown);
    ScriptRunOptions options;
    options.limits.operationBudget = 100'000;
    const ScriptRunResult r = RunScriptText(test::ReadAll(path.string()), d, io, options);
    // A script that did not run to its end says why: a compile error when it
    // did not compile, a run-time error when it stopped.
    if (!r.ok) {
      ASSERT_FALSE(r.messages.empty()) << path.filename();
      EXPECT_EQ(r.messages.front().kind,
                r.compiled ? ScriptMessage::Kind::RuntimeError : ScriptMessage::Kind::CompileError)
          << path.filename();
    }
    EXPECT_EQ(d.SlotCounts().Total(), r.EntitiesAdded()) << path.filename();
  }
}

}  // namespace
}  // namespace tavorin
