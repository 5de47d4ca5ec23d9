/*
 * Checks how points travel between delimited text and a drawing: splitting a line into fields,
 * finding them by a layout name, making points of them, writing them out again and joining points
 * of like code into polylines. The import and export fixtures hold a drawing and a scratch folder
 * per test, and real files carry the text in both directions. Slots in the drawing's stores count
 * from 1, so the first point read is CadPoints[1]. The tests of the second thread change static
 * settings of PointsAhead and LineReader, which have to be put back before another test runs.
 */
#include "engine/exchange/point_list/point_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "engine/exchange/format_table.h"
#include "engine/io/line_io.h"
#include "engine/model/numbers.h"
#include "exchange/test_files.h"

namespace tavorin {
namespace {

using test::CrLfLines;
using test::NewDrawing;
using test::ReadBytes;
using test::ScratchDir;
using test::WriteBytes;

// One line with the separator it is split by and the fields expected. An empty field list differs
// from a list with one empty string: a line of blanks gives the first, while a missing value
// between two commas gives an empty string.
struct SplitCase {
  char separator;
  std::string line;
  std::vector<std::string> fields;
};

// With the blank as separator, a run of blanks and tabs counts as one, so an empty field needs a
// pair of quotes. With the other separators two in a row enclose an empty field, and one at the
// end adds an empty last field. Doubled quotes inside a quoted field stand for one quote, and a
// quote left open takes the rest of the line, separators included: "open,1 gives the single field
// open,1.
TEST(SplitFields, Cases) {
  const SplitCase cases[] = {
      {',', "P1, 10.5 ,20", {"P1", "10.5", "20"}},
      // Blanks inside a field belong to it when the separator is not the blank.
      {',', "P 1,10,20", {"P 1", "10", "20"}},
      {';', " a b ; c;d\t", {"a b", "c", "d"}},
      {' ', "P 1 10 20", {"P", "1", "10", "20"}},
      {' ', "P1\t10   20 ", {"P1", "10", "20"}},
      {' ', "\"P 1\" 10 20", {"P 1", "10", "20"}},
      {',', "\"P \"\"1\"\"\",10", {"P \"1\"", "10"}},
      {',', "\"A,B\" ,1", {"A,B", "1"}},
      {',', "\"open,1", {"open,1"}},
      {',', "P1,,10", {"P1", "", "10"}},
      {',', "P1,10,", {"P1", "10", ""}},
      {',', ",10", {"", "10"}},
      {' ', "1 2 3 4 0 \"\" \"\" \"\"", {"1", "2", "3", "4", "0", "", "", ""}},
      {' ', "", {}},
      {' ', "   \t ", {}},
      {',', "  ", {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitFields(c.line, c.separator), c.fields)
        << "line [" << c.line << "] separator [" << c.separator << "]";
  }
}

TEST(PointLayout, TheFourteenLayoutsAndNothingElse) {
  for (std::string_view name : kPointLayoutNames) {
    const auto layout = PointLayoutOf(name);
    // Stops the test at an unknown name, since the next line dereferences the optional.
    ASSERT_TRUE(layout) << name;
    EXPECT_TRUE(layout->Has(PointField::X) && layout->Has(PointField::Y));
  }
  // Positions count from 0 in the order the layout names its fields: Name 0, Y 1, X 2.
  const auto yx = PointLayoutOf("Name Y X Z Code");
  EXPECT_EQ(yx->IndexOf(PointField::Y), 1);
  EXPECT_EQ(yx->IndexOf(PointField::X), 2);
  // A layout without both coordinates is refused, and names match by exact case.
  EXPECT_FALSE(PointLayoutOf("Name X"));
  EXPECT_FALSE(PointLayoutOf("name x y"));
  EXPECT_EQ(SeparatorOf("space"), ' ');
  EXPECT_EQ(SeparatorOf(";"), ';');
}

class PointListImport : public ::testing::Test {
 protected:
  // Writes the text byte for byte, so each test chooses its own line ends, then imports it into
  // the fixture's drawing. The layout must be a known name, because the optional is dereferenced
  // unchecked.
  ImportReport Import(const std::string& layout, char separator, const std::string& text) {
    WriteBytes(dir_.File("in.txt"), text);
    return ImportPointList(drawing_, *PointLayoutOf(layout), separator, dir_.File("in.txt"));
  }
  ScratchDir dir_;
  Drawing drawing_ = NewDrawing();
};

TEST_F(PointListImport, ReadsGoodLinesAndSkipsTheOthers) {
  const auto report = Import("Name X Y Z Code", ',',
                             "Name,X,Y,Z,Code\r\n"
                             "P1, 10.5 ,20,3,B1\r\n"
                             "\r\n"
                             "P 2,1e3,-2.5,0,TREE OAK\n"
                             "P3,10,twenty,0,X\n"
                             "P4,1,2\n"
                             "P5,7,8,9,");
  EXPECT_EQ(report.Count, 3u);
  EXPECT_EQ(report.Skipped, 3u);
  EXPECT_EQ(report.FirstSkippedLine, 1u);
  ASSERT_EQ(drawing_.PointCount(), 3u);
  const TCadPoint& p1 = drawing_.CadPoints[1];
  EXPECT_EQ(p1.Name, "P1");
  EXPECT_EQ(p1.X, 10.5);
  EXPECT_EQ(p1.Y, 20);
  EXPECT_EQ(p1.Z, 3);
  EXPECT_EQ(p1.Code, "B1");
  EXPECT_EQ(drawing_.CadPoints[2].Name, "P 2");
  EXPECT_EQ(drawing_.CadPoints[2].X, 1000);
  EXPECT_EQ(drawing_.CadPoints[2].Code, "TREE OAK");
  EXPECT_EQ(drawing_.CadPoints[3].Code, "");
  EXPECT_EQ(drawing_.CadPoints[3].Z, 9);
}

TEST_F(PointListImport, PointsAreMadeAsImportedOnTheCurrentLayer) {
  // Set before the import because new points take UseZ and Printable from the current layer when
  // they are made; the checks below look for these two values on the point.
  drawing_.CadLayers[1].UseZ = 1;
  drawing_.CadLayers[1].Printable = 0;
  Import("X Y", ' ', "1 2\n");
  ASSERT_EQ(drawing_.PointCount(), 1u);
  const TCadPoint& p = drawing_.CadPoints[1];
  EXPECT_EQ(p.LayerId, drawing_.CadLayers[1].Id);
  EXPECT_EQ(p.Nature, NatureImported);
  EXPECT_EQ(p.Symbol, SymbolDiaCross);
  EXPECT_EQ(p.Size, 1.0);
  EXPECT_EQ(p.PenColor, kWhite);
  EXPECT_EQ(p.Thickness, 0.0001);
  EXPECT_EQ(p.UseZ, 1);
  EXPECT_EQ(p.Printable, 0);
  EXPECT_EQ(p.Visible, 1);
  // Imported points come in selected, unlike points from NewPoint, which the export tests below
  // rely on being unselected.
  EXPECT_EQ(p.Selected, 1);
  EXPECT_EQ(p.Z, 0);
  EXPECT_EQ(p.Name, "");
}

// With count 0 the line must be skipped and x and y are not looked at.
struct LayoutCase {
  std::string layout;
  std::string line;
  int count;
  double x, y;
};

// Position in the layout decides which value a field gets: under Name Y X the line P1 10 20 gives
// Y 10 and X 20. Fields beyond the layout's last are ignored, so the last case still makes a
// point.
TEST_F(PointListImport, LayoutsTakeTheirFieldsByPosition) {
  const LayoutCase cases[] = {
      {"Name X Y", "P1 10", 0, 0, 0},  // Y missing
      {"X Y", "P1 10", 0, 0, 0},       // P1 is no real
      {"Name Y X", "P1 10 20", 1, 20, 10},
      {"Y X Z Code", "10 20 30 C", 1, 20, 10},
      {"Name X Y Code", "P1 1 2 C extra fields", 1, 1, 2},
  };
  for (const auto& c : cases) {
    // A fresh drawing per case keeps the expected point in slot 1.
    Drawing d = NewDrawing();
    WriteBytes(dir_.File("case.txt"), c.line + "\r\n");
    const auto report = ImportPointList(d, *PointLayoutOf(c.layout), ' ', dir_.File("case.txt"));
    ASSERT_EQ(static_cast<int>(report.Count), c.count) << c.layout << " / " << c.line;
    if (c.count) {
      EXPECT_EQ(d.CadPoints[1].X, c.x) << c.layout;
      EXPECT_EQ(d.CadPoints[1].Y, c.y) << c.layout;
    }
  }
}

TEST_F(PointListImport, QuotedNameKeepsItsBlank) {
  Import("Name X Y", ' ', "\"P 1\" 10 20\n");
  ASSERT_EQ(drawing_.PointCount(), 1u);
  EXPECT_EQ(drawing_.CadPoints[1].Name, "P 1");
}

TEST_F(PointListImport, UnreadableFileSaysSo) {
  const std::string missing = dir_.File("missing.csv");
  const auto report = ImportPointList(drawing_, *PointLayoutOf("X Y"), ',', missing);
  EXPECT_FALSE(report.Opened);
  EXPECT_EQ(report.Count, 0u);
  ASSERT_EQ(report.Messages.size(), 1u);
  // The two blanks before the path are part of the message.
  EXPECT_EQ(report.Messages[0], "Can not open the file  " + missing);
}

TEST_F(PointListImport, StopsWhenTheStoreIsFull) {
  // Room for two points against three good lines: the import keeps the first two and reports the
  // full store instead of failing as a whole.
  drawing_.CadPoints.SetCapacity(2);
  const auto report = Import("X Y", ' ', "1 1\n2 2\n3 3\n");
  EXPECT_EQ(report.Count, 2u);
  EXPECT_TRUE(report.StoreFull);
}

// The memory of the next points prepared on a second thread (PointsAhead),
// made to start on small files: what the Import page gets must not change
// with it, whether the reading runs to the end, meets bad lines, a cut last
// line, a full store or a cancel.
class PointsAheadSettings {
 public:
  // Set installs the new settings and returns the old ones, which the destructor puts back. Tests
  // can therefore leave early through an ASSERT without passing their settings on.
  explicit PointsAheadSettings(const PointsAhead::Settings& s) : previous_(PointsAhead::Set(s)) {}
  ~PointsAheadSettings() { PointsAhead::Set(previous_); }

 private:
  PointsAhead::Settings previous_;
};

// The first number is the threshold below which the helper stays out, the second its window in
// bytes. Zero lets it start on a small file with a window of 64 points; the other set asks for a
// size that no test file reaches.
const PointsAhead::Settings kAheadAtOnce{0, 64 * sizeof(TCadPoint), 1};
const PointsAhead::Settings kAheadNever{std::uint64_t{1} << 62, 0, 1};

// A point list of `n` lines of the same length.
std::string EvenPointList(int n) {
  // Each line is 42 bytes for the values of n used here: 8 for the name, 12 each for X and Y, 7
  // for Z, 2 for the code and 1 for the line end, commas included. The cuts in the tests below
  // count on this, so a change of the format must change them too.
  std::string text;
  char line[64];
  for (int i = 0; i < n; ++i) {
    std::snprintf(line, sizeof line, "P%06d,%07d.125,%07d.500,%03d.25,C%d\n", i, 500000 + i, 4500000 + 2 * i, i % 997,
                  i % 8);
    text += line;
  }
  return text;
}

struct AheadCase {
  const char* what;
  std::string text;
  std::uint32_t capacity = kEntityCapacity;
  std::size_t cancelAt = 0;  // progress call that answers false (0: none)
};

// What one import left behind, in a form two runs can be compared by. Points are kept as strings
// so that a mismatch prints readably.
struct PageImport {
  ImportReport report;
  std::vector<std::string> points;  // each point as name, code, coordinates, id and flags
};

// Runs one case through the page's import with the given helper settings, which go back to the
// earlier ones on return. The drawing is new each time, so two runs of a case start alike.
PageImport ImportWithAhead(const AheadCase& c, const std::string& file, const PointsAhead::Settings& ahead) {
  PointsAheadSettings use(ahead);
  static const FormatTable table = FormatTable::Standard();
  Drawing d = NewDrawing();
  d.CadPoints.SetCapacity(c.capacity);
  ExchangeOptions options;
  options.Separator = ',';
  std::size_t calls = 0;
  // The count is raised before the comparison, so the first call is number 1 and a cancelAt of 0
  // matches none.
  options.Progress = [&](std::uint64_t, std::uint64_t) { return ++calls != c.cancelAt; };
  PageImport out;
  out.report = ImportForPage(d, *table.FindById("csv"), file, options);
  for (std::uint32_t s = 1; s <= d.PointCount(); ++s) {
    const TCadPoint& p = d.CadPoints[s];
    char numbers[128];
    // Seventeen significant digits tell any two different doubles apart, so equal strings mean
    // equal coordinates, not merely close ones.
    std::snprintf(numbers, sizeof numbers, "|%.17g|%.17g|%.17g|%u|%d|%d", p.X, p.Y, p.Z, p.Id, p.Selected, p.Nature);
    out.points.push_back(p.Name + "|" + p.Code + numbers);
  }
  return out;
}

TEST(PointsAhead, TheImportIsTheSameWithTheHelper) {
  const std::string even = EvenPointList(6000);
  const std::string bad = even.substr(0, 3000 * 42) + "P003000,12x.5,7,1,C\n\n" + even.substr(3000 * 42);
  const AheadCase cases[] = {
      {"whole file", "Name,X,Y,Z,Code\r\n" + even},
      {"bad line in the middle", bad},
      {"cut inside the last line", even.substr(0, even.size() - 20)},
      {"store full", even, 4500},
      {"cancelled", bad, kEntityCapacity, 40},
  };
  ScratchDir dir;
  // Small blocks: the progress is told often and the file crosses many block ends.
  const std::size_t block = LineReader::SetBlockSize(4096);
  for (const AheadCase& c : cases) {
    const std::string file = dir.File("ahead.csv");
    WriteBytes(file, c.text);
    const PageImport alone = ImportWithAhead(c, file, kAheadNever);
    // Read after the run without the helper, so only points handed over in the next run can raise
    // the total. Without this check the comparison would also pass if the helper had stayed idle.
    const std::uint64_t handed = PointsAhead::HandedTotal();
    const PageImport helped = ImportWithAhead(c, file, kAheadAtOnce);
    EXPECT_GT(PointsAhead::HandedTotal(), handed) << c.what << ": the helper was not used";
    EXPECT_EQ(helped.report.Count, alone.report.Count) << c.what;
    EXPECT_EQ(helped.report.Skipped, alone.report.Skipped) << c.what;
    EXPECT_EQ(helped.report.FirstSkippedLine, alone.report.FirstSkippedLine) << c.what;
    EXPECT_EQ(helped.report.StoreFull, alone.report.StoreFull) << c.what;
    EXPECT_EQ(helped.report.Cancelled, alone.report.Cancelled) << c.what;
    EXPECT_EQ(helped.report.Messages, alone.report.Messages) << c.what;
    EXPECT_EQ(helped.points, alone.points) << c.what;
  }
  // The cases reach what they are named for.
  WriteBytes(dir.File("ahead.csv"), cases[1].text);
  const PageImport badLine = ImportWithAhead(cases[1], dir.File("ahead.csv"), kAheadAtOnce);
  EXPECT_EQ(badLine.report.Count, 6000u);
  EXPECT_EQ(badLine.report.Skipped, 1u);
  EXPECT_EQ(badLine.report.FirstSkippedLine, 3001u);
  WriteBytes(dir.File("ahead.csv"), cases[2].text);
  // Taking 20 bytes off leaves 22 of the last line, P005999,0505999.125,45, which has no Z and is
  // skipped.
  EXPECT_EQ(ImportWithAhead(cases[2], dir.File("ahead.csv"), kAheadAtOnce).report.Skipped, 1u);
  WriteBytes(dir.File("ahead.csv"), cases[3].text);
  EXPECT_TRUE(ImportWithAhead(cases[3], dir.File("ahead.csv"), kAheadAtOnce).report.StoreFull);
  WriteBytes(dir.File("ahead.csv"), cases[4].text);
  const PageImport cancelled = ImportWithAhead(cases[4], dir.File("ahead.csv"), kAheadAtOnce);
  EXPECT_TRUE(cancelled.report.Cancelled);
  // A cancel takes back the points already added, not only the rest of the reading.
  EXPECT_TRUE(cancelled.points.empty());
  // The block size is a static setting, so later tests in this process would go on with 4096 bytes
  // if it were not restored. The lines above use only EXPECT, so a failed check does not return
  // before this one.
  LineReader::SetBlockSize(block);
}

// The helper works ahead of the reading, but never past the points the rest
// of the file holds (its lines are all alike here, so the rate read so far
// tells it exactly) nor further than its window.
TEST(PointsAhead, WorksAheadNoFurtherThanTheFileHoldsAndTheWindow) {
  constexpr int kLines = 20000;
  // Not zero, so that slot numbers and counts of lines read differ: HandedTo is a slot number in
  // the drawing and may reach 20005 here, not 20000.
  constexpr std::uint32_t kBefore = 5;  // points in the drawing before the import
  constexpr std::uint32_t kWindow = 1000;
  ScratchDir dir;
  WriteBytes(dir.File("even.csv"), EvenPointList(kLines));
  for (const bool helped : {true, false}) {
    PointsAheadSettings use(helped ? PointsAhead::Settings{0, kWindow * sizeof(TCadPoint), 16}
                                   : PointsAhead::Settings{});
    Drawing d = NewDrawing();
    for (std::uint32_t i = 0; i < kBefore; ++i) d.AddPoint(d.NewPoint());
    LineReader reader;
    ASSERT_TRUE(reader.Open(dir.File("even.csv")));
    std::uint32_t over = 0, pastFile = 0, furthestAhead = 0;
    {
      // Lives in its own block so that it is destroyed before the drawing is checked below.
      PointsAhead ahead(d, reader);
      std::string_view line;
      while (reader.Next(line)) {
        TCadPoint p = d.NewPoint();
        p.Name = std::string(line.substr(0, 7));
        d.AddPoint(std::move(p));
        // Called after each point is in the store; the checks that follow compare HandedTo with
        // the count including this point.
        ahead.Appended();
        const std::uint32_t count = d.PointCount();
        if (ahead.HandedTo() > count + kWindow) ++over;
        if (ahead.HandedTo() > kBefore + kLines) ++pastFile;
        // The values are unsigned, so the difference is taken only when HandedTo is larger;
        // otherwise it would wrap to a huge number.
        if (ahead.HandedTo() > count) furthestAhead = std::max(furthestAhead, ahead.HandedTo() - count);
      }
    }
    EXPECT_EQ(d.PointCount(), kBefore + kLines);
    EXPECT_EQ(d.CadPoints[kBefore + kLines].Name, "P019999");
    EXPECT_EQ(over, 0u);
    EXPECT_EQ(pastFile, 0u);
    // The limits above would also hold for a helper that did nothing, so at some moment it must
    // have been more than 500 points ahead.
    if (helped) EXPECT_GT(furthestAhead, kWindow / 2);
    // With the usual settings a file of a few megabytes of points goes without.
    else EXPECT_EQ(furthestAhead, 0u);
  }
}

class PointListExport : public ::testing::Test {
 protected:
  // Returns the point in the store, not the local one, so a test can still set flags such as
  // Visible or Deleted after adding it.
  TCadPoint& Add(const std::string& name, double x, double y, double z, const std::string& code) {
    TCadPoint p = drawing_.NewPoint();
    p.Name = name;
    p.X = x;
    p.Y = y;
    p.Z = z;
    p.Code = code;
    return drawing_.CadPoints[drawing_.AddPoint(p)];
  }
  // Writes over the same out.csv on each call and returns its lines. Written must be true even
  // when no point qualifies.
  std::vector<std::string> Export(const std::string& layout, char separator, bool selectedOnly = false,
                                  std::uint32_t* count = nullptr) {
    const auto report =
        ExportPointList(drawing_, selectedOnly, *PointLayoutOf(layout), dir_.File("out.csv"), separator);
    EXPECT_TRUE(report.Written) << report.Error;
    if (count) *count = report.Count;
    return CrLfLines(ReadBytes(dir_.File("out.csv")));
  }
  ScratchDir dir_;
  Drawing drawing_ = NewDrawing();
};

TEST_F(PointListExport, WritesTheLayoutWithTenDecimals) {
  Add("P12", 1000.5, 2000.25, 100, "B1");
  EXPECT_EQ(Export("Name X Y Z Code", ','),
            std::vector<std::string>{"P12,1000.5000000000,2000.2500000000,100.0000000000,B1"});
  EXPECT_EQ(Export("Y X", ';'), std::vector<std::string>{"2000.2500000000;1000.5000000000"});
}

// Runs of blanks count as one separator on reading, so an empty first field would vanish and X
// would be taken for the name. The underscore holds its place; it is not needed with a comma or
// when the layout has no name.
TEST_F(PointListExport, AnEmptyNameBetweenBlanksIsWrittenAsUnderscore) {
  Add("", 1, 2, 0, "");
  EXPECT_EQ(Export("Name X Y", ' '), std::vector<std::string>{"_ 1.0000000000 2.0000000000"});
  EXPECT_EQ(Export("X Y", ' '), std::vector<std::string>{"1.0000000000 2.0000000000"});
  EXPECT_EQ(Export("Name X Y", ','), std::vector<std::string>{",1.0000000000,2.0000000000"});
}

TEST_F(PointListExport, HugeValuesStayInFixedNotation) {
  // The second value rounds to zero at ten decimals and is written without its minus sign.
  Add("P", 1e20, -0.00000000004, 0, "");
  EXPECT_EQ(Export("X Y", ','), std::vector<std::string>{"100000000000000000000.0000000000,0.0000000000"});
}

// Hidden and deleted points are left out even when the whole drawing is exported, so A and D
// remain; with the selection only D does. An empty selection still replaces the earlier file,
// leaving it with no bytes.
TEST_F(PointListExport, SelectionAndVisibility) {
  Add("A", 1, 1, 1, "");
  Add("B", 2, 2, 2, "").Visible = 0;
  Add("C", 3, 3, 3, "").Deleted = 1;
  Add("D", 4, 4, 4, "").Selected = 1;
  std::uint32_t count = 0;
  EXPECT_EQ(Export("Name X Y", ',', false, &count),
            (std::vector<std::string>{"A,1.0000000000,1.0000000000", "D,4.0000000000,4.0000000000"}));
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(Export("Name X Y", ',', true, &count), std::vector<std::string>{"D,4.0000000000,4.0000000000"});
  EXPECT_EQ(count, 1u);
  drawing_.DeselectAll();
  EXPECT_TRUE(Export("Name X Y", ',', true, &count).empty());
  EXPECT_EQ(count, 0u);
  EXPECT_TRUE(ReadBytes(dir_.File("out.csv")).empty());
}

TEST_F(PointListExport, ReadsBackTheSamePointsInEveryLayoutAndSeparator) {
  // The names and codes contain a blank, a comma and quotes, each of which would split or garble a
  // field if written bare under some separator.
  Add("P1", 500599.0461234567, 4500249.8319876543, 286.394, "MH");
  Add("P 2", -0.1, 1e-7, -12345.6789012345, "TREE OAK");
  Add("A,B", 1, 2, 3, "");
  Add("q\"uote", 4, 5, 6, "\"c");
  for (std::string_view layoutName : kPointLayoutNames) {
    const PointLayout layout = *PointLayoutOf(layoutName);
    for (char separator : {' ', ',', ';', '|', '#', '*', '&'}) {
      const std::string file = dir_.File("round.txt");
      ASSERT_EQ(ExportPointList(drawing_, false, layout, file, separator).Count, 4u);
      Drawing back = NewDrawing();
      const auto report = ImportPointList(back, layout, separator, file);
      ASSERT_EQ(report.Count, 4u) << layoutName << " [" << separator << "]\n" << ReadBytes(file);
      for (std::uint32_t s = 1; s <= 4; ++s) {
        const TCadPoint& a = drawing_.CadPoints[s];
        const TCadPoint& b = back.CadPoints[s];
        // Compared as text with ten decimals, because that is all the file keeps of a coordinate.
        EXPECT_EQ(FormatFixed(b.X, 10), FormatFixed(a.X, 10));
        EXPECT_EQ(FormatFixed(b.Y, 10), FormatFixed(a.Y, 10));
        // A field that the layout lacks is not in the file, so it can't come back and is not
        // compared.
        if (layout.Has(PointField::Z)) {
          EXPECT_EQ(FormatFixed(b.Z, 10), FormatFixed(a.Z, 10));
        }
        if (layout.Has(PointField::Name)) {
          EXPECT_EQ(b.Name, a.Name) << layoutName << " [" << separator << "]";
        }
        if (layout.Has(PointField::Code)) {
          EXPECT_EQ(b.Code, a.Code) << layoutName << " [" << separator << "]";
        }
      }
    }
  }
}

// A joins x 1, 3 and 7 in drawing order, leaving out the unselected 5. The code with blanks around
// it counts as B and gives 2 and 6. The empty code makes no polyline, nor does C, which has a
// single point.
TEST(CreatePolygonsFromCodes, OnePolylinePerCodeThroughTheSelectedPoints) {
  Drawing d = NewDrawing();
  const struct {
    const char* code;
    double x;
    bool selected;
  } points[] = {{"A", 1, true},  {"B", 2, true},   {"A", 3, true}, {"", 4, true},
                {"A", 5, false}, {" B ", 6, true}, {"A", 7, true}, {"C", 8, true}};
  for (const auto& q : points) {
    TCadPoint p = d.NewPoint();
    p.Code = q.code;
    p.X = q.x;
    // Y and Z are derived from X, so a vertex that mixed the coordinates of two points would show.
    p.Y = -q.x;
    p.Z = q.x * 10;
    p.Selected = q.selected ? 1 : 0;
    d.AddPoint(p);
  }
  EXPECT_TRUE(CreatePolygonsFromCodes(d));
  ASSERT_EQ(d.PolygonCount(), 2u);
  const TCadPolygon& a = d.CadPolygons[1];
  EXPECT_EQ(a.Closed, 0);
  EXPECT_EQ(a.VertexX, (std::vector<double>{1, 3, 7}));
  EXPECT_EQ(a.VertexY, (std::vector<double>{-1, -3, -7}));
  EXPECT_EQ(a.VertexZ, (std::vector<double>{10, 30, 70}));
  EXPECT_EQ(a.LayerId, d.CurrentLayerId());
  EXPECT_EQ(d.CadPolygons[2].VertexX, (std::vector<double>{2, 6}));

  Drawing single = NewDrawing();
  TCadPoint p = single.NewPoint();
  p.Code = "X";
  p.Selected = 1;
  single.AddPoint(p);
  // False means that no polyline was made, here because one point is too few.
  EXPECT_FALSE(CreatePolygonsFromCodes(single));
  EXPECT_EQ(single.PolygonCount(), 0u);
}

}  // namespace
}  // namespace tavorin
