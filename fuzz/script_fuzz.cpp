// The script compiler and runner over any text, with the eight drawing
// functions registered as the window registers them. A run is bounded by a
// small operation budget and small memory limits, so a script that loops or
// grows ends with its message within the fuzzer's time per input; what is
// looked for is a crash, an overflow or a leak, never a slow script.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string_view>

#include "engine/model/drawing.h"
#include "engine/script/script_host.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavorin;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Drawing drawing;
  drawing.AddFirstLayer();
  // Answers for the input boxes: a whole number, a real, a text, then cancel.
  std::istringstream answers("12\n-3.25e2\nfence post\n");
  std::ostringstream shown;
  StreamScriptIo io(answers, shown);
  ScriptRunOptions options;
  options.canvas = CanvasMapping{1.0, 0, 0, 400};
  options.limits.operationBudget = 20'000;
  options.limits.maxCallDepth = 200;
  options.limits.maxStringLength = 64u << 10;
  options.limits.maxLocalVariables = 1 << 16;
  (void)RunScriptText(text, drawing, io, options);
  return 0;
}
