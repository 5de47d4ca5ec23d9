// The drawing file reader over any bytes: it must end with its report, never
// crash, overflow or hang, whatever the file holds. A drawing it read must
// also stand the walk every display makes over the entities.

#include <cstddef>
#include <cstdint>

#include "engine/io/drawing_file.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavorin;
  const std::string& path = fuzz::TheInputFile().Hold(data, size);
  (void)LooksLikeDrawingFile(path);
  Drawing drawing;
  const CanvasMapping mapping{0.5, 10, -10, 600};
  const DrawingReadReport report = ReadDrawing(path, drawing, &mapping);
  if (report.Opened) {
    // Layer ids read from the file leave room for new layers.
    drawing.AddLayer("fuzz", "");
    (void)drawing.CountNotDeleted();
    drawing.DeselectAll();
  }
  return 0;
}
