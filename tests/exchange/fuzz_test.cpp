// Every reader survives any bytes: empty files, binary garbage, a valid file
// cut anywhere or with bytes changed, lines of a megabyte, huge declared
// counts. Each must return, keep what it created bounded by the input, and
// never reserve room for what a file merely announces. The sanitizer build
// runs the same cases.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

#include "engine/exchange/dxf/dxf.h"
#include "engine/exchange/gsi/gsi.h"
#include "engine/exchange/point_list/point_list.h"
#include "engine/exchange/sdr33/sdr33.h"
#include "engine/exchange/topcon/topcon.h"
#include "exchange/test_files.h"

namespace tavorin {
namespace {

using test::NewDrawing;
using test::ReadBytes;
using test::ScratchDir;
using test::WriteBytes;

// The name labels failures and also selects readers: its beginning is matched against the format
// of the file being fuzzed.
struct NamedReader {
  const char* name;
  std::function<ImportReport(Drawing&, const std::string&)> read;
};

// The Topcon GTS 7 reader is called "csv gts7" so that the prefix csv reaches it too; a damaged
// csv file thus goes to three readers. Renaming an entry changes which files it gets.
std::vector<NamedReader> Readers() {
  return {
      {"csv blank", [](Drawing& d, const std::string& f) { return ImportPointList(d, *PointLayoutOf("Name X Y Z Code"), ' ', f); }},
      {"csv comma", [](Drawing& d, const std::string& f) { return ImportPointList(d, *PointLayoutOf("Name Y X Z Code"), ',', f); }},
      {"gsi", [](Drawing& d, const std::string& f) { return ImportGsi(d, GsiWidth::Gsi16, f); }},
      {"sdr", [](Drawing& d, const std::string& f) { return ImportSdr33(d, f); }},
      {"fc4", [](Drawing& d, const std::string& f) { return ImportTopcon(d, TopconFormat::Fc4, f); }},
      {"csv gts7", [](Drawing& d, const std::string& f) { return ImportTopcon(d, TopconFormat::Gts7, f); }},
      {"dxf", [](Drawing& d, const std::string& f) { return ImportDxf(d, f); }},
  };
}

// Returns the sum of the vertices and raises *capacity to the largest room held by one polygon's X
// array. The value is only ever raised, so the caller must set it to zero first.
std::uint64_t VerticesOf(const Drawing& d, std::uint64_t* capacity) {
  std::uint64_t vertices = 0;
  d.CadPolygons.ForEach([&](const TCadPolygon& p) {
    vertices += p.VertexCount;
    *capacity = std::max<std::uint64_t>(*capacity, p.VertexX.capacity());
  });
  return vertices;
}

// Runs the readers whose name starts with `only` (all when empty) over the
// bytes and checks that what came out is bounded by what went in.
void ReadWithEveryReader(const ScratchDir& dir, const std::string& bytes, const std::string& what,
                         std::string_view only = {}) {
  const std::string file = dir.File("fuzz.in");
  WriteBytes(file, bytes);
  // Counting starts at one for a last line without an end. CR and LF are counted separately, so
  // "a\r\nb" gives 3; the number is an upper bound on the lines, not their exact count.
  std::uint64_t lines = 1;
  for (char c : bytes) lines += (c == '\n' || c == '\r');
  for (const auto& reader : Readers()) {
    if (!std::string_view(reader.name).starts_with(only)) continue;
    // A new drawing for each reader keeps one reader's entities out of the next one's limits.
    Drawing d = NewDrawing();
    const ImportReport report = reader.read(d, file);
    const EntityCounts counts = d.CountNotDeleted();
    std::uint64_t capacity = 0;
    const std::uint64_t vertices = VerticesOf(d, &capacity);
    // Even an empty file or pure garbage counts as opened; finding nothing in it is not a failure
    // to open.
    ASSERT_TRUE(report.Opened) << reader.name << " " << what;
    ASSERT_LE(report.Count, lines) << reader.name << " " << what;
    ASSERT_LE(d.PointCount() + d.LineCount() + d.PolygonCount() + d.CircleCount() + d.TextCount(), lines)
        << reader.name << " " << what;
    ASSERT_LE(vertices, lines) << reader.name << " " << what;
    // A vector that grows by doubling can hold up to about twice what it stores, and the 16 covers
    // short ones. Room reserved from a declared count would break this limit even if no vertex
    // followed.
    ASSERT_LE(capacity, 2 * lines + 16) << reader.name << " " << what;
    ASSERT_LE(d.LayerCount(), lines + 1) << reader.name << " " << what;
    (void)counts;
  }
}

// Valid files of every format, to be cut and damaged; each goes to the
// readers of its format (the name's prefix), garbage goes to all.
std::vector<std::pair<std::string, std::string>> ValidFiles() {
  // These files are kept small because the cutting test reads each of them once for every length
  // it can have.
  return {
      {"csv", "Name,X,Y,Z,Code\r\nP1,1.5,2.5,3.5,\"TREE OAK\"\r\nP2,4,5,6,MH\r\n"},
      {"gsi", "110001+00000001 81..10+00001000 82..10-00002000 83..10+00000300 71....+0000TREE\r\n"
               "110002+00000002 21.322+03496940 81..00+00515836 82..00+00525871\r\n"},
      {"gsi", "*110001+0000000000000007 71....+00000000000000B1 81..16+0000000012345678 "
                "82..16-0000000000000000 83..16-0000000000052500\n"},
      {"sdr", "\x02\r\n00NMSDR33 V04-04.02     05-Nov-20 08:00 213111\r\n"
              "08KI              P2             1.0             2.0             3.0     SOGLIA NORD\r\n\x03"},
      {"fc4", "P1\r\n1.5\r\n2.5\r\n3.5\r\nB1\r\nP2\r\n1\r\n2\r\n3\r\nC\r\n"},
      {"dxf", "  0\nSECTION\n  2\nHEADER\n  9\n$PDMODE\n 70\n34\n  9\n$PDSIZE\n 40\n0.5\n  0\nENDSEC\n"
              "  0\nSECTION\n  2\nENTITIES\n  0\nPOINT\n  8\nA\n 10\n1\n 20\n2\n  0\nLINE\n 10\n1\n 11\n2\n"
              "  0\nPOLYLINE\n 70\n1\n  0\nVERTEX\n 10\n1\n 20\n1\n  0\nVERTEX\n 10\n2\n 20\n2\n  0\nSEQEND\n"
              "  0\nLWPOLYLINE\n 90\n2\n 10\n0\n 20\n0\n 10\n1\n 20\n1\n  0\nTEXT\n  1\nabc\n"
              "  0\nSOLID\n 10\n0\n 11\n1\n 12\n0\n 13\n1\n 33\n0\n  0\nCIRCLE\n 40\n1\n  0\nENDSEC\n  0\nEOF\n"},
  };
}

TEST(Fuzz, EmptyAndGarbage) {
  ScratchDir dir;
  ReadWithEveryReader(dir, "", "empty");
  // The length is given explicitly, since a literal "\0" would convert to an empty string and
  // repeat the case above.
  ReadWithEveryReader(dir, std::string(1, '\0'), "one NUL");
  ReadWithEveryReader(dir, "\r\r\r\n\n\r", "line ends only");
  // The seed is fixed, so a failing round comes back with the same bytes on the next run.
  std::mt19937 random(12345);
  for (int size : {1, 7, 64, 1000, 65536}) {
    for (int round = 0; round < 4; ++round) {
      std::string bytes(static_cast<std::size_t>(size), '\0');
      for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
      ReadWithEveryReader(dir, bytes, "garbage of " + std::to_string(size));
    }
  }
}

TEST(Fuzz, ValidFilesCutAnywhere) {
  ScratchDir dir;
  // Both ends are included: a cut at 0 gives an empty file and a cut at the full size gives the
  // undamaged one. The name passed last keeps each piece with the readers of its own format.
  for (const auto& [name, bytes] : ValidFiles())
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut)
      ReadWithEveryReader(dir, bytes.substr(0, cut), name + " cut at " + std::to_string(cut), name);
}

TEST(Fuzz, ValidFilesWithBytesChanged) {
  ScratchDir dir;
  std::mt19937 random(777);
  // Characters with a meaning in these formats, such as line ends, signs, separators and quotes.
  // As a plain array it has no closing NUL, so sizeof gives exactly the number of choices.
  const char interesting[] = {'\0', '\r', '\n', ' ', '0', '9', '-', '+', '.', 'e', '"', ',', '*', '\x02', '\xFF'};
  for (const auto& [name, bytes] : ValidFiles()) {
    for (int round = 0; round < 100; ++round) {
      std::string changed = bytes;
      // One to four edits a round; two of them may hit the same place.
      const int edits = 1 + static_cast<int>(random() % 4);
      for (int e = 0; e < edits; ++e) {
        // The remainder needs a text that is not empty, which holds because an edit replaces a
        // byte and never removes one.
        const std::size_t at = random() % changed.size();
        changed[at] = (random() % 2) ? interesting[random() % sizeof interesting] : static_cast<char>(random() & 0xFF);
      }
      ReadWithEveryReader(dir, changed, name + " changed, round " + std::to_string(round), name);
    }
  }
}

TEST(Fuzz, LinesOfAMegabyte) {
  ScratchDir dir;
  // 1 << 20 is 1,048,576 characters. No prefix is passed in this test, so the readers of other
  // formats meet these lines as well.
  const std::string digits(1 << 20, '7');
  const std::string blanks(1 << 20, ' ');
  ReadWithEveryReader(dir, digits, "one line of digits");
  ReadWithEveryReader(dir, "P1," + digits + ",2,3,C\r\n" + blanks + "\r\nP2,1,2,3,C\r\n", "long field");
  ReadWithEveryReader(dir, "*110001+" + digits + " 81..06+1 82..06+2\n", "long GSI word");
  ReadWithEveryReader(dir, "  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n  1\n" + digits + "\n 10\n1\n  0\nEOF\n",
                      "long DXF value");
  // A megabyte of one quoted field that never closes.
  ReadWithEveryReader(dir, "\"" + digits + "\n", "open quote");
}

TEST(Fuzz, TheStoredCorpus) {
  ScratchDir dir;
  const std::filesystem::path corpus = std::filesystem::path(TAVORIN_TEST_DATA) / "fuzz";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    // A file added to the folder is tested without a change here, and its name appears in the
    // failure text.
    ReadWithEveryReader(dir, ReadBytes(entry.path().string()), entry.path().filename().string());
    ++files;
  }
  // Without this minimum an emptied folder would let the test pass with nothing read.
  EXPECT_GE(files, 5);
}

// The limit on reserved room is checked when the corpus test reads this same file; here the
// outcome of the import itself is pinned.
TEST(Fuzz, HugeDeclaredVertexCountsReserveNothing) {
  ScratchDir dir;
  const std::string file = (std::filesystem::path(TAVORIN_TEST_DATA) / "fuzz" / "dxf_huge_vertex_counts.dxf").string();
  Drawing d = NewDrawing();
  const ImportReport report = ImportDxf(d, file);
  // Both polylines announce more vertices than they hold: incomplete, dropped;
  // the third count is no whole number and ends the import.
  EXPECT_EQ(d.PolygonCount(), 0u);
  EXPECT_EQ(report.Count, 0u);
  EXPECT_EQ(report.Messages.size(), 1u);
}

}  // namespace
}  // namespace tavorin
