// Progress and cancellation through the Import and Export page sequences:
// a cancelled import leaves the drawing exactly as it was, a cancelled export
// leaves the target file exactly as it was.

#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/exchange/format_table.h"
#include "engine/io/line_io.h"
#include "engine/model/numbers.h"
#include "test_files.h"

namespace tavorin {
namespace {

class SmallBlocks {
 public:
  explicit SmallBlocks(std::size_t bytes) : previous_(LineReader::SetBlockSize(bytes)) {}
  ~SmallBlocks() { LineReader::SetBlockSize(previous_); }

 private:
  std::size_t previous_;
};

// Records every call and answers false at call number `stopAt` (1-based; 0 never).
struct Recorder {
  std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
  std::size_t stopAt = 0;
  ProgressCallback Callback() {
    return [this](std::uint64_t done, std::uint64_t total) {
      calls.emplace_back(done, total);
      return calls.size() != stopAt;
    };
  }
};

// Everything a cancelled import must give back, compared as a whole.
struct DrawingState {
  EntityCounts slots;
  std::vector<std::pair<std::int32_t, std::string>> layers;
  std::uint32_t bookmarks = 0;
  std::vector<int> selected;  // each entity's Selected flag, kind after kind
  std::uint32_t currentLayer = 0;
  std::int32_t lastDeleteGeneration = 0;
  bool modified = false;
  std::string projectName;
  bool operator==(const DrawingState&) const = default;
};

DrawingState StateOf(const Drawing& d) {
  DrawingState s;
  s.slots = d.SlotCounts();
  for (std::uint32_t i = 1; i <= d.LayerCount(); ++i) s.layers.emplace_back(d.CadLayers[i].Id, d.CadLayers[i].Name);
  s.bookmarks = d.BookmarkCount();
  d.ForEachEntityKind([&](const auto& store) { store.ForEach([&](const auto& e) { s.selected.push_back(e.Selected); }); });
  s.currentLayer = d.CurrentLayer;
  s.lastDeleteGeneration = d.LastDeleteGeneration;
  s.modified = d.DrawingModified;
  s.projectName = d.CadPlan.ProjectName;
  return s;
}

// A drawing in the middle of work: two layers, the second current, some
// entities selected, one deleted, no unsaved change.
Drawing DrawingAtWork() {
  Drawing d = test::NewDrawing();
  d.CurrentLayer = d.AddLayer("walls", "");
  for (int i = 0; i < 5; ++i) {
    TCadPoint p = d.NewPoint();
    p.X = i;
    p.Code = "C1";
    p.Selected = i % 2;
    d.AddPoint(std::move(p));
  }
  TCadLine l = d.NewLine();
  l.Stage = 2;
  l.Selected = 1;
  d.AddLine(l);
  d.CadPoints[3].Selected = 1;
  d.DeleteSelection();  // points 2 and 4 and the line, in generation 1
  d.CadPoints[5].Selected = 1;
  d.CadPlan.ProjectName = "survey";
  d.DrawingModified = false;
  return d;
}

std::string PointListFile(int points) {
  std::string text;
  for (int i = 1; i <= points; ++i) {
    text += "P" + std::to_string(i) + ",";
    AppendFixed(text, 500000.0 + i * 0.25, 3);
    text += ",";
    AppendFixed(text, 5000000.0 - i * 0.5, 3);
    text += ",100.000,C" + std::to_string(i % 4) + "\r\n";
  }
  return text;
}

// Entities on five layers the drawing does not have, from the first record on, texts among them.
std::string DxfFile(int records) {
  std::string text = "  0\nSECTION\n  2\nENTITIES\n";
  for (int i = 1; i <= records; ++i) {
    const std::string layer = "LAYER" + std::to_string(i % 5);
    const std::string x = std::to_string(1000 + i), y = std::to_string(2000 + i);
    switch (i % 3) {
      case 0: text += "  0\nPOINT\n  8\n" + layer + "\n 10\n" + x + "\n 20\n" + y + "\n 30\n0.0\n"; break;
      case 1:
        text += "  0\nTEXT\n  8\n" + layer + "\n 10\n" + x + "\n 20\n" + y + "\n 30\n0.0\n 40\n2.5\n  1\nlabel " +
                std::to_string(i) + "\n";
        break;
      default:
        text += "  0\nLINE\n  8\n" + layer + "\n 10\n" + x + "\n 20\n" + y + "\n 30\n0.0\n 11\n" + y + "\n 21\n" + x +
                "\n 31\n0.0\n";
    }
  }
  return text + "  0\nENDSEC\n  0\nEOF\n";
}

struct ImportCase {
  const char* id;
  const char* file;
  std::string (*content)(int);
  int records;
  std::uint32_t layersCreated;
};
// Test listings and failures name the case instead of dumping its bytes.
void PrintTo(const ImportCase& c, std::ostream* os) { *os << c.id; }

class CancelledImport : public ::testing::TestWithParam<ImportCase> {};

TEST_P(CancelledImport, LeavesTheDrawingAsItWas) {
  const ImportCase& c = GetParam();
  test::ScratchDir dir;
  SmallBlocks blocks(4096);
  const std::string file = dir.File(c.file);
  const std::string bytes = c.content(c.records);
  test::WriteBytes(file, bytes);
  const FormatTable table = FormatTable::Standard();
  const FormatRow* row = table.FindById(c.id);
  ASSERT_NE(row, nullptr);
  ExchangeOptions options;
  options.Separator = ',';
  options.PolygonsFromCodes = true;

  // A read to its end reports the file's bytes up to its size.
  Recorder all;
  options.Progress = all.Callback();
  Drawing complete = DrawingAtWork();
  const ImportReport done = ImportForPage(complete, *row, file, options);
  EXPECT_FALSE(done.Cancelled);
  EXPECT_EQ(done.Count, static_cast<std::uint32_t>(c.records));
  EXPECT_EQ(done.LayersCreated, c.layersCreated);
  ASSERT_GE(all.calls.size(), 4u) << "the file should span several blocks";
  for (std::size_t i = 0; i < all.calls.size(); ++i) {
    EXPECT_EQ(all.calls[i].second, bytes.size());
    if (i > 0) {
      EXPECT_GE(all.calls[i].first, all.calls[i - 1].first);
    }
  }
  EXPECT_EQ(all.calls.back().first, bytes.size());

  for (std::size_t stopAt : {std::size_t{1}, all.calls.size() / 2}) {
    SCOPED_TRACE("stopped at call " + std::to_string(stopAt));
    Recorder r;
    r.stopAt = stopAt;
    options.Progress = r.Callback();
    Drawing d = DrawingAtWork();
    const DrawingState before = StateOf(d);
    const ImportReport report = ImportForPage(d, *row, file, options);
    EXPECT_TRUE(report.Cancelled);
    EXPECT_EQ(report.Count, 0u);
    EXPECT_EQ(report.Messages, std::vector<std::string>{ImportCanceledMessage(file)});
    EXPECT_EQ(r.calls.size(), stopAt);
    EXPECT_EQ(StateOf(d), before);
    // The drawing goes on from where it was: the next entity takes the next old slot.
    EXPECT_EQ(d.AddPoint(d.NewPoint()), before.slots.Points + 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, CancelledImport,
                         ::testing::Values(ImportCase{"csv", "points.csv", PointListFile, 3000, 0},
                                           ImportCase{"dxf", "drawing.dxf", DxfFile, 900, 5}),
                         [](const auto& info) { return std::string(info.param.id); });

TEST(ImportForPage, CanceledMessage) {
  EXPECT_EQ(ImportCanceledMessage("/data/job.csv"), "Import canceled, nothing was imported from  /data/job.csv");
  EXPECT_EQ(ExportCanceledMessage("/data/job.dxf"), "Export canceled, nothing was written to  /data/job.dxf");
}

TEST(ExportForPage, CancelledExportLeavesTheTargetAsItWas) {
  test::ScratchDir dir;
  Drawing d = test::NewDrawing();
  for (std::uint32_t i = 0; i < 3 * ProgressTicker::kEvery; ++i) {
    TCadPoint p = d.NewPoint();
    p.Name = "P";
    p.Name += std::to_string(i);
    p.X = 500000.0 + i;
    p.Y = 5000000.0 + i;
    d.AddPoint(std::move(p));
  }
  TCadText t = d.NewText();
  t.Text = "label";
  d.AddText(std::move(t));
  const std::string previous = "previous contents\r\n";
  const FormatTable table = FormatTable::Standard();
  int rows = 0;
  for (const FormatRow& row : table.Rows()) {
    if (!row.Export) continue;  // the raster rows get their writers from the rendering side
    ++rows;
    SCOPED_TRACE(row.Id);
    ExchangeOptions options;
    // GeoJSON is written only from a drawing with a coordinate system.
    if (row.NeedsCoordinateSystem) options.System = CoordinateSystemFrom("EPSG:32633");
    const std::string target = dir.File("target" + row.Extension);

    Recorder all;
    options.Progress = all.Callback();
    const PageExport written = ExportForPage(d, row, dir.File("complete" + row.Extension), options);
    EXPECT_TRUE(written.Report.Written);
    EXPECT_FALSE(written.Report.Cancelled);
    ASSERT_GE(all.calls.size(), 4u);
    EXPECT_EQ(all.calls.front().first, 0u);
    EXPECT_EQ(all.calls.back().first, all.calls.back().second);
    EXPECT_GE(all.calls.back().second, d.PointCount());

    for (std::size_t stopAt : {std::size_t{1}, std::size_t{2}, all.calls.size()}) {
      SCOPED_TRACE("stopped at call " + std::to_string(stopAt));
      test::WriteBytes(target, previous);
      Recorder r;
      r.stopAt = stopAt;
      options.Progress = r.Callback();
      const PageExport result = ExportForPage(d, row, target, options);
      EXPECT_TRUE(result.Report.Cancelled);
      EXPECT_FALSE(result.Report.Written);
      EXPECT_EQ(result.Report.Count, 0u);
      EXPECT_EQ(result.Message, ExportCanceledMessage(target));
      EXPECT_EQ(test::ReadBytes(target), previous);
      EXPECT_EQ(r.calls.size(), stopAt);
    }
    std::filesystem::remove(dir.File("complete" + row.Extension));
    // Nothing but the target is left in the folder: no temporary file stays behind.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
      ++files;
      EXPECT_EQ(entry.path().string(), target);
    }
    EXPECT_EQ(files, 1u);
    std::filesystem::remove(target);
  }
  EXPECT_EQ(rows, 13);  // every text writer, GeoJSON included
}

}  // namespace
}  // namespace tavorin
