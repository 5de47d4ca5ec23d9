#pragma once
// The drawing file (".tvd"): a line-per-value image of the drawing, written
// by WriteDrawing and read back by ReadDrawing with its numbered error report.

#include <memory>
#include <optional>
#include <string>

#include "engine/model/canvas_mapping.h"
#include "engine/model/drawing.h"

namespace tavorin {

class AtomicTextWriter;
class LineReader;

inline constexpr const char* kDrawingVersion = "0.3";

struct WriteResult {
  bool Ok = false;
  std::string Error;  // names the file and the system's reason when Ok is false
};

// Writes every layer, bookmark and entity that is not deleted. The file is
// written beside the target and renamed over it, so a failed save leaves the
// previous file as it was.
WriteResult WriteDrawing(const std::string& path, const Drawing& drawing);

struct DrawingReadReport {
  bool Opened = false;
  std::string OpenError;  // file name and the system's reason when not opened
  // " error N in line L" + CR LF per error, in the order met.
  std::string Errors;
  bool VersionKnown() const { return Version == kDrawingVersion; }
  std::string Version;
};

// Rebuilds the drawing from a file into `drawing`, which the caller cleared.
// With a mapping, the canvas caches of points, lines, circles and polygons are
// filled as they are created; text geometry is left to the view. A drawing
// read without any layer gets its first layer.
DrawingReadReport ReadDrawing(const std::string& path, Drawing& drawing, const CanvasMapping* mapping = nullptr);
DrawingReadReport ReadDrawingText(std::string text, Drawing& drawing, const CanvasMapping* mapping = nullptr);

// The entity blocks, shared with the copy buffer file. `sequence` is the
// number written after the end tag.
void WritePointBlock(AtomicTextWriter& out, const TCadPoint& p, std::uint32_t sequence);
void WriteLineBlock(AtomicTextWriter& out, const TCadLine& l, std::uint32_t sequence);
void WritePolygonBlock(AtomicTextWriter& out, const TCadPolygon& p, std::uint32_t sequence);
void WriteCircleBlock(AtomicTextWriter& out, const TCadCircle& c, std::uint32_t sequence);
void WriteTextBlock(AtomicTextWriter& out, const TCadText& t, std::uint32_t sequence);

// Reads entity blocks one at a time after their tag line, with the same
// field rules and numbered errors as the drawing reader (the copy buffer
// uses it). A block whose coordinates cannot be read comes back empty.
class EntityBlockReader {
 public:
  explicit EntityBlockReader(LineReader& in);
  ~EntityBlockReader();
  std::optional<TCadPoint> Point();
  std::optional<TCadLine> Line();
  std::optional<TCadPolygon> Polygon(Color defaultFill);
  std::optional<TCadCircle> Circle(Color defaultFill);
  std::optional<TCadText> Text(Color defaultFill);
  // The file ended inside a block.
  bool Ended() const;
  const std::string& Errors() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tavorin
