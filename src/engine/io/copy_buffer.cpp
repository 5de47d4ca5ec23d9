/*
 * Saves the selected entities of a drawing to a text file and adds the entities of such a file to
 * a drawing. The file starts with five counts, one per line, for points, lines, polygons, circles
 * and texts, and the blocks follow in that same order. Writer and reader rely on this order, so a
 * change to one needs the same change in the other. Reading stops at the first text that does not
 * fit, and what was added before it stays in the drawing.
 */
#include "engine/io/copy_buffer.h"

#include <sys/stat.h>

#include "engine/io/drawing_file.h"
#include "engine/io/line_io.h"
#include "engine/model/numbers.h"

namespace tavorin {

namespace {
// Numbers the blocks of one kind from 1 without gaps: selected slots 3 and 7 become 1 and 2. The
// test here must agree with CountSelected, which supplies the counts at the head of the file.
template <class T, class F>
void WriteSelected(AtomicTextWriter& out, const Store<T>& store, F writeBlock) {
  std::uint32_t sequence = 1;
  for (std::uint32_t s = 1; s <= store.Count(); ++s)
    if (CountsAsSelected(store[s])) writeBlock(out, store[s], sequence++);
}
}  // namespace

CopyBufferWriteResult WriteCopyBuffer(const std::string& path, const Drawing& d) {
  const EntityCounts selected = d.CountSelected();
  // Returns before the file is opened, so an empty selection leaves an earlier buffer as it was.
  if (selected.Total() == 0) return {};
  AtomicTextWriter out;
  if (!out.Open(path)) return CopyBufferWriteResult{false, out.Error()};
  for (std::uint32_t n : {selected.Points, selected.Lines, selected.Polygons, selected.Circles, selected.Texts}) {
    AppendInt(out.Buffer(), n);
    out.EndLine();
  }
  WriteSelected(out, d.CadPoints, WritePointBlock);
  WriteSelected(out, d.CadLines, WriteLineBlock);
  WriteSelected(out, d.CadPolygons, WritePolygonBlock);
  WriteSelected(out, d.CadCircles, WriteCircleBlock);
  WriteSelected(out, d.CadTexts, WriteTextBlock);
  if (!out.Commit()) return CopyBufferWriteResult{false, out.Error()};
  return CopyBufferWriteResult{true, {}};
}

namespace {

std::string LineText(const LineReader& in) { return "line " + std::to_string(in.LineNumber()); }

// Reads `count` blocks of one kind. False when the file stops making sense;
// `problem` then says where.
template <class T, class Parse, class Add>
bool ReadKind(LineReader& in, EntityBlockReader& blocks, std::uint32_t count, std::string_view tag,
              Parse parse, Add add, std::string& problem) {
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string_view line;
    if (!in.Next(line)) {
      problem = "the file ends before its last entity";
      return false;
    }
    // The tag line is consumed here and parse reads what follows. The check also catches wrong
    // counts: with 2 points and 1 line announced but three point blocks present, the third point
    // tag fails where a line tag is due.
    if (line != tag) {
      problem = "unexpected text in " + LineText(in);
      return false;
    }
    // The error list keeps growing over all blocks, so only a change in its size tells whether
    // this block had an error, even if an entity came back.
    const std::size_t errorsBefore = blocks.Errors().size();
    std::optional<T> e = parse();
    // Tested before the value errors, so that a cut-off block is reported as the end of the file.
    if (blocks.Ended()) {
      problem = "the file ends before its last entity";
      return false;
    }
    if (!e || blocks.Errors().size() != errorsBefore) {
      problem = "a value can not be read before " + LineText(in);
      return false;
    }
    add(std::move(*e));
  }
  return true;
}

}  // namespace

// A path that stat can not find gives the default result without a problem text, while a file that
// exists but can not be opened sets Problem. Existed becomes true only once the file is open.
CopyBufferReadResult ReadCopyBuffer(const std::string& path, Drawing& d, std::int32_t pasteLayerId,
                                    const CanvasMapping* m) {
  CopyBufferReadResult result;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return result;
  LineReader in;
  if (!in.Open(path)) {
    result.Problem = in.Error();
    return result;
  }
  result.Existed = true;
  std::uint32_t counts[5] = {};
  for (std::uint32_t& c : counts) {
    std::string_view line;
    std::optional<unsigned long long> n;
    if (in.Next(line)) n = ParseUnsignedInt(TrimBlanks(line));
    if (!n) {
      result.Problem = "the entity counts can not be read in line " + std::to_string(in.LineNumber());
      return result;
    }
    // Capped, because a plain cast would wrap: 4294967297 would turn into 1. Nothing is reserved
    // from the count, so a huge one just runs into the end of the file.
    c = static_cast<std::uint32_t>(std::min<unsigned long long>(*n, UINT32_MAX));
    result.Announced += c;
  }

  EntityBlockReader blocks(in);
  // Overrides whatever layer and state the block carried: pasted entities land on the given layer
  // and are selected.
  auto place = [&](auto& e) {
    e.LayerId = pasteLayerId;
    e.Selected = 1;
    e.Hover = 0;
  };
  // Slot 0 means the drawing did not take the entity. Reading goes on regardless, and the
  // shortfall shows in the final comparison.
  auto added = [&](std::uint32_t slot) {
    if (slot) ++result.Added;
    return slot != 0;
  };
  std::string& problem = result.Problem;
  const Color fill = d.DefaultFillColor;
  // The chain stops at the first kind that fails, leaving its text in Problem. Without a mapping
  // no canvas cache is filled.
  bool ok = ReadKind<TCadPoint>(in, blocks, counts[0], "@entitypoint", [&] { return blocks.Point(); },
                                [&](TCadPoint p) {
                                  place(p);
                                  if (m) FillCanvasCache(p, *m);
                                  added(d.AddPoint(std::move(p)));
                                }, problem) &&
            ReadKind<TCadLine>(in, blocks, counts[1], "@entityline", [&] { return blocks.Line(); },
                               [&](TCadLine l) {
                                 place(l);
                                 if (m) FillCanvasCache(l, *m);
                                 added(d.AddLine(std::move(l)));
                               }, problem) &&
            ReadKind<TCadPolygon>(in, blocks, counts[2], "@entitypolygon", [&] { return blocks.Polygon(fill); },
                                  [&](TCadPolygon p) {
                                    place(p);
                                    if (m) FillCanvasCache(p, *m);
                                    added(d.AddPolygon(std::move(p)));
                                  }, problem) &&
            ReadKind<TCadCircle>(in, blocks, counts[3], "@entitycircle", [&] { return blocks.Circle(fill); },
                                 [&](TCadCircle c) {
                                   place(c);
                                   if (m) FillCanvasCache(c, *m);
                                   added(d.AddCircle(std::move(c)));
                                 }, problem) &&
            ReadKind<TCadText>(in, blocks, counts[4], "@entitytext", [&] { return blocks.Text(fill); },
                               [&](TCadText t) {
                                 place(t);
                                 added(d.AddText(std::move(t)));
                               }, problem);
  // Only looked at after a complete read, so it can not replace a more exact problem: 10 announced
  // and 8 added ends here.
  if (ok && result.Added < result.Announced) problem = "the drawing is full";
  return result;
}

}  // namespace tavorin
