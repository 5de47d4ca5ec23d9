#pragma once
// The drawing file (".tvd"): a line-per-value image of the drawing, written
// by WriteDrawing and read back by ReadDrawing with its numbered error report.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/io/progress.h"
#include "engine/model/canvas_mapping.h"
#include "engine/model/drawing.h"

namespace tavorin {

class AtomicTextWriter;
class LineReader;

inline constexpr const char* kDrawingVersion = "0.3";

// How a read or a write of a drawing file shares its work among threads. A
// large file is cut into pieces at block boundaries, which the threads read
// (or format) side by side; the pieces are then taken in file order, so the
// drawing, its error report and the file written are exactly those of the
// calling thread working alone. Small files and drawings stay on the calling
// thread: starting threads would cost more than they save.
struct FileThreads {
  // 0: one thread per core; 1: the calling thread alone.
  unsigned Threads = 0;
  // Bytes of the file in one piece of a read.
  std::size_t ReadPieceBytes = std::size_t{256} << 10;
  // Files smaller than this are read by the calling thread alone.
  std::size_t ReadParallelFrom = std::size_t{4} << 20;
  // A file read in pieces whose last block says it holds records of that
  // block's kind taking this many bytes or more has their memory faulted in
  // by a further thread ahead of the reading. A read takes its records'
  // memory at about a gigabyte a second on two cores: below half a second's
  // worth it is done before a virtual machine's host takes back memory left
  // free, and the further thread would only share the cores with the reading.
  std::uint64_t FaultAheadFrom = std::uint64_t{512} << 20;
  // Entity slots formatted as one piece of a write.
  std::uint32_t WritePieceSlots = 2048;
  // Drawings with fewer entity slots are written by the calling thread alone.
  std::uint32_t WriteParallelFrom = 32768;
  // Formatted pieces of a write that may wait for their turn to be written
  // while every thread formats the next; past that, a thread waits for the
  // file to take them. Bounds the memory a write holds beside the drawing.
  unsigned WriteAheadPieces = 4;
};

struct WriteResult {
  bool Ok = false;
  std::string Error;       // names the file and the system's reason when Ok is false and not Cancelled
  bool Cancelled = false;  // the progress callback stopped the write (Ok is false, Error empty)
};

// Writes every layer, bookmark and entity that is not deleted. The file is
// written beside the target and renamed over it, so a failed or cancelled
// save leaves the previous file as it was. The progress counts the entity
// slots gone through out of all of them; the callback is only ever called
// from the calling thread.
WriteResult WriteDrawing(const std::string& path, const Drawing& drawing, const ProgressCallback* progress = nullptr,
                         const FileThreads& threads = {});

struct DrawingReadReport {
  bool Opened = false;
  std::string OpenError;  // file name and the system's reason when not opened
  // " error N in line L" + CR LF per error, in the order met.
  std::string Errors;
  bool VersionKnown() const { return Version == kDrawingVersion; }
  std::string Version;
  // The progress callback stopped the reading. Read by the calling thread
  // alone, the drawing holds the part of the file read so far; read in
  // pieces by several threads, it is left exactly as it was given.
  bool Cancelled = false;
};

// Rebuilds the drawing from a file into `drawing`, which the caller cleared.
// With a mapping, the canvas caches of points, lines, circles and polygons are
// filled as they are created; text geometry is left to the view. A drawing
// read without any layer gets its first layer.
// The progress counts bytes of the file; the callback is only ever called
// from the calling thread.
DrawingReadReport ReadDrawing(const std::string& path, Drawing& drawing, const CanvasMapping* mapping = nullptr,
                              const ProgressCallback* progress = nullptr, const FileThreads& threads = {});
DrawingReadReport ReadDrawingText(std::string text, Drawing& drawing, const CanvasMapping* mapping = nullptr,
                                  const FileThreads& threads = {});

// Records whose memory a reading's helper was handed, as its file's last
// block said, since the program started (tests).
std::uint64_t RecordsHandedAhead();

// True when the file starts as our drawing files do: the plan tag on the
// first line (CR LF or LF, after a UTF-8 byte order mark if any) and a version
// line of any text. False for other formats, empty, binary and unreadable
// files. Reads only the first few hundred bytes.
bool LooksLikeDrawingFile(const std::string& path);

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
