#pragma once
// Line-oriented file reading and writing shared by every text format.
//
// LineReader reads a file in large blocks and hands out one line at a time,
// accepting CR LF, LF and lone CR line ends and a last line without an end.
// AtomicTextWriter buffers the whole output through one stream into a
// temporary file beside the target and renames it over the target only when
// everything was written, so a failed save never destroys the previous file.
// Both take a progress callback for long files (see progress.h).

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "engine/io/progress.h"

namespace tavorin {

class LineReader {
 public:
  LineReader() = default;
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // False when the file cannot be opened; Error() then says why.
  bool Open(const std::string& path);
  // Reads from a text held in memory (tests, pasted text).
  void OpenText(std::string text);
  bool IsOpen() const { return file_ != nullptr || fromText_; }
  const std::string& Error() const { return error_; }

  // Reports (bytes consumed so far, file size) through `progress` each time a
  // block is read, and once at the end of the file. When the callback answers
  // false the reader ends there as at the end of the file and Cancelled()
  // becomes true. nullptr (or an empty callback) reports nothing. The callback
  // must outlive the reading.
  void SetProgress(const ProgressCallback* progress) {
    progress_ = progress != nullptr && *progress ? progress : nullptr;
  }
  bool Cancelled() const { return cancelled_; }
  // For a reader that stops before the end of the file (a format's end
  // record): reports the whole file as read, unless that was already said or
  // the reading was cancelled. The callback's answer then changes nothing.
  void FinishProgress();

  // Block size of the readers opened from now on (at least 16 bytes); returns
  // the previous one. Tests make it small so that small files cross block ends.
  // A file smaller than the block gets a block of its own size.
  static std::size_t SetBlockSize(std::size_t bytes);

  // The next line without its line end; false at the end of the file.
  // The view stays valid until the next call.
  bool Next(std::string_view& line) {
    // Most lines of exchange files are a few bytes long (a DXF pair is two
    // short lines): a line ending in LF or CR LF inside the block is found
    // here; everything else (long lines, lone CR, a block end) goes to NextSlow.
    const char* b = buffer_.data() + begin_;
    const char* e = buffer_.data() + end_;
    const char* stop = e - b > 64 ? b + 64 : e;
    for (const char* p = b; p < stop; ++p) {
      if (*p == '\n') return Hand(line, b, p, 1);
      if (*p == '\r') {
        if (p + 1 < e && p[1] == '\n') return Hand(line, b, p, 2);
        break;
      }
    }
    return NextSlow(line);
  }
  // Number of lines handed out so far (the physical number of the last line).
  std::uint64_t LineNumber() const { return lineNumber_; }
  // The size of the file (0 when not known: a pipe, a text in memory) and the
  // bytes of it the lines handed out so far took, their line ends included.
  std::uint64_t FileSize() const { return fromText_ ? 0 : fileSize_; }
  std::uint64_t BytesConsumed() const { return fromText_ ? begin_ : bytesRead_ - (end_ - begin_); }
  // Starts again from the first line.
  bool Rewind();
  void Close();

 private:
  bool Fill();
  // Calls the progress callback; false (and the rest dropped) when it asks to stop.
  bool Report(std::uint64_t done, std::uint64_t total);
  bool NextSlow(std::string_view& line);
  bool Hand(std::string_view& line, const char* b, const char* end, std::size_t endLength) {
    line = std::string_view(b, static_cast<std::size_t>(end - b));
    begin_ += line.size() + endLength;
    ++lineNumber_;
    return true;
  }

  // Lines may be long, but not without bound.
  static constexpr std::size_t kMaxLineLength = std::size_t{256} << 20;
  // The first block of a file whose size is not known before reading.
  static constexpr std::size_t kFirstBlock = std::size_t{64} << 10;
  std::FILE* file_ = nullptr;
  bool fromText_ = false;
  bool eof_ = false;
  std::vector<char> buffer_;
  std::size_t begin_ = 0, end_ = 0;
  // The next LF at or after begin_ as far as the buffer was searched: lines
  // ending in a lone CR then search for it once per block, not once per line.
  std::size_t NextLf();
  void ForgetLf() { lfAt_ = kNoLf, lfScanned_ = 0; }
  static constexpr std::size_t kNoLf = static_cast<std::size_t>(-1);
  std::size_t lfAt_ = kNoLf, lfScanned_ = 0;
  std::uint64_t lineNumber_ = 0;
  std::string error_;
  std::string text_;
  const ProgressCallback* progress_ = nullptr;
  bool cancelled_ = false;
  bool endReported_ = false;
  std::uint64_t fileSize_ = 0, bytesRead_ = 0;
};

class AtomicTextWriter {
 public:
  AtomicTextWriter() = default;
  ~AtomicTextWriter();
  AtomicTextWriter(const AtomicTextWriter&) = delete;
  AtomicTextWriter& operator=(const AtomicTextWriter&) = delete;

  // Opens a temporary file beside `path`; false (with Error()) when it cannot.
  bool Open(const std::string& path);
  // The buffer the caller appends to; flushed as it grows.
  std::string& Buffer() { return buffer_; }
  void Line(std::string_view text) {
    buffer_.append(text);
    buffer_.append("\r\n");
    if (buffer_.size() >= kFlushSize) Flush();
  }
  // Ends the line already appended to Buffer().
  void EndLine() {
    buffer_.append("\r\n");
    if (buffer_.size() >= kFlushSize) Flush();
  }
  // Hands a whole formatted piece to the background writer after what was
  // appended before, without copying it; `text` comes back empty (with the
  // capacity of an earlier piece, for the next one).
  void Hand(std::string& text);
  // Writes what is left, closes and renames over the target. False (with
  // Error() naming the file and the system's reason) on any failure; the
  // target is then untouched and the temporary file removed.
  bool Commit();
  // Drops everything written so far.
  void Abandon();
  const std::string& Error() const { return error_; }

 private:
  static constexpr std::size_t kFlushSize = 1 << 20;
  // Hands the filled buffer to the background writer and goes on with an
  // empty one, so formatting the next block overlaps writing this one.
  void Flush();
  void WriterLoop();

  std::FILE* file_ = nullptr;
  std::string path_, tempPath_;
  std::string buffer_;
  std::string error_;
  bool failed_ = false;

  // Queues a block for the background writer, waiting while the queue is full.
  void Queue(std::string& block);
  // Waits until every queued block is written.
  void WaitForWriter();

  // The background writer: a few blocks queued at most, so that the
  // formatting runs ahead of the disk by a bounded amount.
  static constexpr std::size_t kQueued = 4;
  std::thread writer_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> queue_;
  std::vector<std::string> spare_;  // written blocks, their memory kept for the next ones
  bool writing_ = false;
  bool stop_ = false;
  int writeErrno_ = 0;
};

// The system's reason for the last failed call, as text.
std::string SystemErrorText(int errorNumber);

}  // namespace tavorin
