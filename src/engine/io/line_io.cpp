#include "engine/io/line_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <algorithm>
#include <cstring>

namespace tavorin {

namespace {
std::atomic<std::size_t> blockSize{4 << 20};
}

std::size_t LineReader::SetBlockSize(std::size_t bytes) { return blockSize.exchange(bytes < 16 ? 16 : bytes); }

std::string SystemErrorText(int errorNumber) { return std::strerror(errorNumber); }

LineReader::~LineReader() { Close(); }

bool LineReader::Open(const std::string& path) {
  Close();
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) {
    error_ = "Can not open the file " + path + " : " + SystemErrorText(errno);
    return false;
  }
  // A folder opens like a file here but reads as nothing: say what it is.
  struct stat kind {};
  if (::fstat(::fileno(file_), &kind) == 0 && S_ISDIR(kind.st_mode)) {
    std::fclose(file_);
    file_ = nullptr;
    error_ = "Can not open the file " + path + " : " + SystemErrorText(EISDIR);
    return false;
  }
  error_.clear();
  begin_ = end_ = 0;
  ForgetLf();
  eof_ = false;
  cancelled_ = false;
  endReported_ = false;
  lineNumber_ = 0;
  bytesRead_ = 0;
  struct stat info {};
  fileSize_ = ::fstat(::fileno(file_), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
  // The block fits the file: a file of a few hundred bytes costs a few
  // hundred bytes, a large one gets the whole block at once. A file of
  // unknown size (a pipe, a device) starts small and grows as it is read.
  const std::size_t block = blockSize.load();
  const std::size_t first =
      fileSize_ > 0 && S_ISREG(info.st_mode) ? static_cast<std::size_t>(fileSize_) + 1 : kFirstBlock;
  buffer_.resize(std::clamp(first, std::size_t{16}, block));
  return true;
}

void LineReader::OpenText(std::string text) {
  Close();
  text_ = std::move(text);
  fromText_ = true;
  buffer_.assign(text_.begin(), text_.end());
  begin_ = 0;
  end_ = buffer_.size();
  ForgetLf();
  eof_ = true;
  lineNumber_ = 0;
}

void LineReader::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  fromText_ = false;
}

bool LineReader::Rewind() {
  if (fromText_) {
    buffer_.assign(text_.begin(), text_.end());
    begin_ = 0;
    end_ = buffer_.size();
    ForgetLf();
    lineNumber_ = 0;
    return true;
  }
  if (!file_) return false;
  if (std::fseek(file_, 0, SEEK_SET) != 0) return false;
  begin_ = end_ = 0;
  ForgetLf();
  eof_ = false;
  cancelled_ = false;
  endReported_ = false;
  lineNumber_ = 0;
  bytesRead_ = 0;
  return true;
}

// Moves the unread rest to the front and reads the next block behind it.
// The buffer doubles when a single line is longer than what it holds.
bool LineReader::Fill() {
  if (eof_ || !file_) return false;
  // What the lines handed out so far covered: everything read but the rest in the buffer.
  if (progress_ && !Report(bytesRead_ - (end_ - begin_), fileSize_)) return false;
  if (begin_ > 0) {
    std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
    lfScanned_ = lfScanned_ > begin_ ? lfScanned_ - begin_ : 0;
    lfAt_ = lfAt_ != kNoLf && lfAt_ >= begin_ ? lfAt_ - begin_ : kNoLf;
    end_ -= begin_;
    begin_ = 0;
  }
  // A file longer than it said (or of unknown size) that filled the block:
  // a larger block, up to the set size, keeps the reads few.
  if (const std::size_t block = blockSize.load(); bytesRead_ >= buffer_.size() && buffer_.size() < block)
    buffer_.resize(std::min(buffer_.size() * 2, block));
  if (end_ == buffer_.size()) {
    // A line longer than any real file holds (or a device without line
    // ends) ends the reading with an error instead of exhausting memory.
    if (buffer_.size() >= kMaxLineLength) {
      error_ = "A line is longer than " + std::to_string(kMaxLineLength >> 20) + " MB";
      eof_ = true;
      return false;
    }
    buffer_.resize(buffer_.size() * 2);
  }
  const std::size_t got = std::fread(buffer_.data() + end_, 1, buffer_.size() - end_, file_);
  if (got == 0 && std::ferror(file_)) {
    error_ = "Can not read the file : " + SystemErrorText(errno);
    eof_ = true;
    return false;
  }
  if (got == 0) {
    eof_ = true;
    if (progress_) {
      const std::uint64_t total = bytesRead_ > fileSize_ ? bytesRead_ : fileSize_;
      endReported_ = true;
      Report(total, total);
    }
    return false;
  }
  end_ += got;
  bytesRead_ += got;
  return true;
}

void LineReader::FinishProgress() {
  if (!progress_ || endReported_ || cancelled_ || fromText_) return;
  endReported_ = true;
  const std::uint64_t total = bytesRead_ > fileSize_ ? bytesRead_ : fileSize_;
  (*progress_)(total, total);
}

bool LineReader::Report(std::uint64_t done, std::uint64_t total) {
  if (total < done) total = done;  // the file grew while it was read
  if ((*progress_)(done, total)) return true;
  cancelled_ = true;
  eof_ = true;
  begin_ = end_;
  return false;
}

std::size_t LineReader::NextLf() {
  if (lfAt_ != kNoLf && lfAt_ >= begin_) return lfAt_;
  const std::size_t from = std::max(begin_, lfScanned_);
  const void* p = from < end_ ? std::memchr(buffer_.data() + from, '\n', end_ - from) : nullptr;
  if (p) {
    lfAt_ = static_cast<std::size_t>(static_cast<const char*>(p) - buffer_.data());
    lfScanned_ = lfAt_ + 1;
    return lfAt_;
  }
  lfAt_ = kNoLf;
  lfScanned_ = end_;
  return end_;
}

bool LineReader::NextSlow(std::string_view& line) {
  for (;;) {
    const std::size_t n = end_ - begin_;
    if (n == 0) {
      if (!Fill()) return false;
      continue;
    }
    const char* b = buffer_.data() + begin_;
    const std::size_t lfIndex = NextLf();
    const char* lf = lfIndex < end_ ? buffer_.data() + lfIndex : nullptr;
    const std::size_t scan = lf ? lfIndex - begin_ : n;
    const char* cr = static_cast<const char*>(std::memchr(b, '\r', scan));
    if (cr) {
      const std::size_t length = static_cast<std::size_t>(cr - b);
      // A CR closing the block may be the first half of CR LF: look further first.
      if (length + 1 == n && !eof_ && Fill()) continue;
      if (cancelled_) return false;
      b = buffer_.data() + begin_;
      line = std::string_view(b, length);
      std::size_t next = begin_ + length + 1;
      if (next < end_ && buffer_[next] == '\n') ++next;
      begin_ = next;
      ++lineNumber_;
      return true;
    }
    if (lf) {
      line = std::string_view(b, scan);
      begin_ += scan + 1;
      ++lineNumber_;
      return true;
    }
    if (!Fill()) break;
  }
  if (begin_ < end_) {
    line = std::string_view(buffer_.data() + begin_, end_ - begin_);
    begin_ = end_;
    ++lineNumber_;
    return true;
  }
  return false;
}

AtomicTextWriter::~AtomicTextWriter() { Abandon(); }

bool AtomicTextWriter::Open(const std::string& path) {
  Abandon();
  path_ = path;
  // The new file is renamed over the target, which the folder's rights allow
  // even when the target itself may not be written: refuse that as writing
  // the target would be refused (a file without any write bit is read-only
  // for everyone, the administrator included).
  struct stat target {};
  if (::stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode) &&
      ((target.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0)) {
    error_ = "Can not write the file " + path + " : " + SystemErrorText(EACCES);
    return false;
  }
  tempPath_ = path + ".tmp~";
  file_ = std::fopen(tempPath_.c_str(), "wb");
  if (!file_) {
    error_ = "Can not write the file " + path + " : " + SystemErrorText(errno);
    return false;
  }
  failed_ = false;
  writeErrno_ = 0;
  stop_ = false;
  queue_.clear();
  writing_ = false;
  buffer_.clear();
  buffer_.reserve(kFlushSize + 4096);
  writer_ = std::thread(&AtomicTextWriter::WriterLoop, this);
  return true;
}

void AtomicTextWriter::WriterLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !queue_.empty() || stop_; });
    if (queue_.empty()) return;
    std::string block = std::move(queue_.front());
    queue_.pop_front();
    writing_ = true;
    lock.unlock();
    const bool ok = std::fwrite(block.data(), 1, block.size(), file_) == block.size();
    const int error = ok ? 0 : errno;
    lock.lock();
    if (!ok && writeErrno_ == 0) writeErrno_ = error ? error : EIO;
    writing_ = false;
    block.clear();
    if (spare_.size() <= kQueued) spare_.push_back(std::move(block));
    changed_.notify_all();
  }
}

void AtomicTextWriter::WaitForWriter() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return queue_.empty() && !writing_; });
}

void AtomicTextWriter::Queue(std::string& block) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return queue_.size() < kQueued; });
  queue_.push_back(std::move(block));
  if (!spare_.empty()) {
    block = std::move(spare_.back());
    spare_.pop_back();
  } else {
    block = std::string();
  }
  changed_.notify_all();
  lock.unlock();
  block.clear();
}

void AtomicTextWriter::Flush() {
  if (!file_ || buffer_.empty()) {
    buffer_.clear();
    return;
  }
  Queue(buffer_);
  if (buffer_.capacity() < kFlushSize) buffer_.reserve(kFlushSize + 4096);
}

void AtomicTextWriter::Hand(std::string& text) {
  Flush();
  if (!file_) {
    text.clear();
    return;
  }
  Queue(text);
}

bool AtomicTextWriter::Commit() {
  if (!file_) return false;
  Flush();
  WaitForWriter();
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  writer_.join();
  if (writeErrno_ != 0) {
    failed_ = true;
    error_ = "Can not write the file " + path_ + " : " + SystemErrorText(writeErrno_);
  }
  if (!failed_ && std::fflush(file_) != 0) {
    failed_ = true;
    error_ = "Can not write the file " + path_ + " : " + SystemErrorText(errno);
  }
  if (std::fclose(file_) != 0 && !failed_) {
    failed_ = true;
    error_ = "Can not write the file " + path_ + " : " + SystemErrorText(errno);
  }
  file_ = nullptr;
  if (!failed_ && std::rename(tempPath_.c_str(), path_.c_str()) != 0) {
    failed_ = true;
    error_ = "Can not write the file " + path_ + " : " + SystemErrorText(errno);
  }
  if (failed_) {
    ::unlink(tempPath_.c_str());
    return false;
  }
  return true;
}

void AtomicTextWriter::Abandon() {
  if (writer_.joinable()) {
    {
      // What is queued is dropped with the file; the block being written ends first.
      std::unique_lock lock(mutex_);
      queue_.clear();
      changed_.wait(lock, [this] { return !writing_; });
      stop_ = true;
      changed_.notify_all();
    }
    writer_.join();
  }
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
    ::unlink(tempPath_.c_str());
  }
  buffer_.clear();
}

}  // namespace tavorin
