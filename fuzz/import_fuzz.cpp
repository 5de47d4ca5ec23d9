// One import format of the format table over any bytes, through the Import
// page's sequence (read, then polygons from equal codes). Built once per
// format: TAVORIN_FUZZ_FORMAT names the row. The point lists also take their
// layout and separator from the input's last byte, so one target covers all
// fourteen layouts while a seed stays a plain file of the format.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "engine/exchange/format_table.h"
#include "fuzz_input.h"

namespace {

const tavorin::FormatRow& Row() {
  static const tavorin::FormatTable table = tavorin::FormatTable::Standard();
  static const tavorin::FormatRow* row = table.FindById(TAVORIN_FUZZ_FORMAT);
  if (row == nullptr || !row->Import) std::abort();
  return *row;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavorin;
  const FormatRow& row = Row();
  const std::string& path = fuzz::TheInputFile().Hold(data, size);
  ExchangeOptions options;
  const unsigned pick = size > 0 ? data[size - 1] : 0;
  if (row.UsesLayout) {
    options.Layout = std::string(kPointLayoutNames[pick % kPointLayoutNames.size()]);
    static constexpr char kSeparators[] = {',', ' ', ';', '\t'};
    options.Separator = kSeparators[(pick / kPointLayoutNames.size()) % sizeof kSeparators];
  }
  options.PolygonsFromCodes = (pick & 0x80) != 0;
  // GPX is read only into a drawing with a coordinate system.
  if (row.NeedsCoordinateSystem) {
    static const std::optional<CoordinateSystem> utm = CoordinateSystemFrom("EPSG:32633");
    options.System = utm;
  }
  Drawing drawing;
  drawing.AddFirstLayer();
  (void)ImportForPage(drawing, row, path, options);
  return 0;
}
