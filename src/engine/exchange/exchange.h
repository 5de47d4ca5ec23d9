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
#include <string>
#include <string_view>
#include <vector>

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
