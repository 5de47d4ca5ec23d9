#pragma once
// What every exchange reader and writer shares: the result records, the
// imported-point template, the test of which entities a writer takes, and the
// small text helpers of the text formats.
//
// Readers are plain functions over a Drawing that append what they read and
// return an ImportReport; writers read the drawing and return an
// ExportReport. Neither shows anything: the Import and Export pages (and
// tavorin-cli) turn the reports into the user's messages.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/pages_ahead.h"
#include "engine/io/progress.h"
#include "engine/model/drawing.h"

namespace tavorin {

class AtomicTextWriter;
class LineReader;

struct ImportReport {
  // Entities created: the number the Import page reports.
  std::uint32_t Count = 0;
  // False when the file could not be opened or read; Messages then says so.
  bool Opened = true;
  // The reader's own messages, in order ("Can not open the file  " + file).
  std::vector<std::string> Messages;
  // Records that looked like data but could not be read, and the line of the first of them.
  std::uint64_t Skipped = 0;
  std::uint64_t FirstSkippedLine = 0;
  // Layers the reader created (DXF).
  std::uint32_t LayersCreated = 0;
  // The store of a kind was full, so reading stopped early.
  bool StoreFull = false;
  // The progress callback stopped the reading; what was read so far stays in
  // the drawing until the caller takes it back (ImportForPage does).
  bool Cancelled = false;
};

struct ExportReport {
  // Entities written: the number the Export page reports.
  std::uint32_t Count = 0;
  // Entities left out because their coordinates could not be transformed.
  std::uint32_t Skipped = 0;
  // True when the file was written completely; otherwise Error names the file and the reason
  // and the previous file (if any) is untouched.
  bool Written = false;
  std::string Error;
  // The progress callback stopped the writing: nothing was written (Count 0,
  // Written false, Error empty) and the previous file is untouched.
  bool Cancelled = false;
};

// Opens a reader's file with the progress callback attached; false (with the
// reader's Error()) when it cannot be opened.
bool OpenForImport(LineReader& reader, const std::string& file, const ProgressCallback* progress);
// Ends a reading: reports the whole file read (a reader may stop at an end
// record) or notes in the report that the progress callback stopped it.
void EndImport(LineReader& reader, ImportReport& report);

// Ends a writing: a writer the progress callback stopped is abandoned (the
// target stays as it was) and the report says Cancelled; otherwise the file is
// committed and the report says whether that worked.
void EndExport(AtomicTextWriter& writer, ProgressTicker& ticker, ExportReport& report);

// The message of an unreadable file, shared by the point formats (two blanks before the name).
std::string CannotOpenMessage(const std::string& file);

// Whether a writer takes this entity: it exists (the caller walks the store),
// is not deleted, is visible and, when only the selection is asked for, is selected.
template <class T>
bool TakenForExport(const T& e, bool selectedOnly) {
  return !IsDeleted(e) && IsVisible(e) && (!selectedOnly || IsSelected(e));
}

// A point as every point-format reader makes it: on the current layer,
// "Imported", "Dia Cross" of size 1, white, pen 0.0001, the layer's UseZ,
// Deleted, Visible and Printable flags, and selected. The caller fills in
// name, coordinates and code.
TCadPoint ImportedPointTemplate(const Drawing& drawing);

// Appends one imported point; false (and report.StoreFull) when the store is full.
bool AddImportedPoint(Drawing& drawing, ImportReport& report, TCadPoint&& point);

// Prepares the memory of the points a reader is about to append, on a
// second thread ahead of the reading: the system clears fresh memory page by
// page when it is first written, and on a large import (a 10M-point list
// takes close to 2 GB of points) that clearing costs as much as the parse
// itself, so one core parses while the other faults in the pages the next
// points go to. It works no further ahead than the points the rest of the
// file is expected to hold (the bytes left, at the rate of points per byte
// read so far) and a window, so a point takes the memory it takes without
// it. A file expected to hold a few points, a file of unknown size, or a
// system that cannot fault memory in on request goes without. The helper
// thread is stopped and joined when the object goes, before its caller
// returns, so a cancelled or failed read has it gone before the drawing takes
// points back; segments taken ahead for points that never came are released.
class PointsAhead {
 public:
  struct Settings {
    // The points a file is expected to hold, in bytes of points, before the helper starts.
    std::uint64_t FromBytes = std::uint64_t{64} << 20;
    // How far ahead of the last point appended the helper works, in bytes of points.
    std::uint64_t WindowBytes = std::uint64_t{32} << 20;
    // The reading is looked at once in this many points.
    std::uint32_t LookEvery = 4096;
  };
  // Tests make the numbers small so that a small file takes the helper's
  // path; returns the settings before.
  static Settings Set(const Settings& settings);

  PointsAhead(Drawing& drawing, const LineReader& reader);
  ~PointsAhead();
  PointsAhead(const PointsAhead&) = delete;
  PointsAhead& operator=(const PointsAhead&) = delete;

  // After a point was appended.
  void Appended() {
    if (drawing_.CadPoints.Count() >= nextLook_) Look();
  }
  // The store count up to which points' memory was handed to the helper (0: none).
  std::uint32_t HandedTo() const { return handedTo_; }
  // Points whose memory any helper was handed since the program started (tests).
  static std::uint64_t HandedTotal();

 private:
  void Look();

  Drawing& drawing_;
  const LineReader& reader_;
  Settings settings_;
  std::uint32_t startCount_ = 0, nextLook_ = 0, handedTo_ = 0;
  std::unique_ptr<PagesAhead> helper_;
  bool off_ = false;
};

// Notes a record that could not be read.
inline void NoteSkipped(ImportReport& report, std::uint64_t line) {
  if (report.Skipped++ == 0) report.FirstSkippedLine = line;
}

// The first line of a file without the UTF-8 byte order mark some programs
// put in front of it (it would otherwise stick to the first name or number).
inline std::string_view WithoutByteOrderMark(std::string_view line, std::uint64_t lineNumber) {
  if (lineNumber == 1 && line.size() >= 3 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
  return line;
}

// Reals with blanks (and other characters up to code 32) around them ignored.
bool ParseLooseReal(std::string_view text, double& value);
// Trims every character of code 32 or less from both ends.
inline std::string_view TrimControl(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
  return text.substr(b, e - b);
}

// Appends the text with & < > " ' replaced by their XML entities, and any
// other control character but TAB by a blank, so the file stays well-formed.
void AppendXmlEscaped(std::string& out, std::string_view text);
// Appends the text as a JSON string with its double quotes: " and \ and
// control characters escaped, bytes that are no UTF-8 taken as Latin-1.
void AppendJsonString(std::string& out, std::string_view text);
// Appends the text with CR and LF replaced by blanks: a line-based file must
// never get a line break from a value.
void AppendOneLine(std::string& out, std::string_view text);

}  // namespace tavorin
