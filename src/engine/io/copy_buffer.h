#pragma once
// The copy buffer file ("data.tmp"): copy writes the selected entities to it,
// paste reads them back as new, selected entities on a given layer.

#include <cstdint>
#include <string>

#include "engine/model/canvas_mapping.h"
#include "engine/model/drawing.h"

namespace tavorin {

inline constexpr const char* kCopyBufferFileName = "data.tmp";

struct CopyBufferWriteResult {
  bool Written = false;  // false with an empty Error: nothing was selected, the file is untouched
  std::string Error;     // a write failure, naming the file and the system's reason
};

CopyBufferWriteResult WriteCopyBuffer(const std::string& path, const Drawing& drawing);

struct CopyBufferReadResult {
  bool Existed = false;
  std::uint32_t Announced = 0;  // the sum of the five counts of the file's first lines
  std::uint32_t Added = 0;      // entities actually appended
  // Empty when the file was read to its end as announced; otherwise says
  // what stopped the paste (the entities added before it stay).
  std::string Problem;
};

// Appends the file's entities to the drawing on `pasteLayerId`, selected,
// with fresh ids and (given a mapping) their canvas caches; names, codes and
// comments come back whole.
CopyBufferReadResult ReadCopyBuffer(const std::string& path, Drawing& drawing, std::int32_t pasteLayerId,
                                    const CanvasMapping* mapping = nullptr);

}  // namespace tavorin
