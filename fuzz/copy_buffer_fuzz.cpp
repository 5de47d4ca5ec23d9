// The copy buffer file read by a paste: any bytes end the paste with what was
// read and a problem named, never a crash or an allocation the file merely
// announces.

#include <cstddef>
#include <cstdint>

#include "engine/io/copy_buffer.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavorin;
  const std::string& path = fuzz::TheInputFile().Hold(data, size);
  Drawing drawing;
  drawing.AddFirstLayer();
  const CanvasMapping mapping{2.0, -5, 5, 480};
  (void)ReadCopyBuffer(path, drawing, drawing.CurrentLayerId(), &mapping);
  return 0;
}
