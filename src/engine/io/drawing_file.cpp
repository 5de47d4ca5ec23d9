#include "engine/io/drawing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/io/line_io.h"
#include "engine/io/pages_ahead.h"
#include "engine/model/cores.h"
#include "engine/model/numbers.h"

namespace tavorin {

// ======================= Writer =======================

namespace {

// Calls f with the store of an entity kind, numbered in the order the file
// holds the kinds: points, lines, polygons, circles, texts.
template <class D, class F>
decltype(auto) WithKindStore(D& d, std::size_t kind, F&& f) {
  switch (kind) {
    case 0: return f(d.CadPoints);
    case 1: return f(d.CadLines);
    case 2: return f(d.CadPolygons);
    case 3: return f(d.CadCircles);
    default: return f(d.CadTexts);
  }
}

constexpr int kRealDecimals = 16;

// The blocks are formatted through one of two outputs with the same calls:
// the single-threaded writer's stream, and the pieces the writer's threads
// format in memory.

// Into the single-threaded writer's stream.
class StreamOut {
 public:
  explicit StreamOut(AtomicTextWriter& out) : out_(out) {}
  void Line(std::string_view line) { out_.Line(line); }
  void Int(long long v) {
    AppendInt(out_.Buffer(), v);
    out_.EndLine();
  }
  void Real(double v) {
    AppendFixed(out_.Buffer(), v, kRealDecimals);
    out_.EndLine();
  }
  void End(std::string_view tag, std::uint32_t sequence) {
    out_.Buffer().append(tag);
    out_.Buffer().push_back(' ');
    AppendInt(out_.Buffer(), sequence);
    out_.EndLine();
  }

 private:
  AtomicTextWriter& out_;
};

// The memory a thread formats its pieces into, kept from one piece to the next.
struct PieceBuffer {
  std::unique_ptr<char[]> data;
  std::size_t capacity = 0;
};

// A piece of the file formatted in memory, straight into the thread's buffer:
// room is made once per value, and the buffer only grows for a piece larger
// than any before.
class TextPiece {
 public:
  explicit TextPiece(PieceBuffer& buffer) : buffer_(buffer), p_(buffer.data.get()), end_(p_ + buffer.capacity) {}
  std::string_view Text() const { return {buffer_.data.get(), static_cast<std::size_t>(p_ - buffer_.data.get())}; }

  void Line(std::string_view line) {
    Room(line.size() + 2);
    if (!line.empty()) std::memcpy(p_, line.data(), line.size());
    p_ += line.size();
    EndLine();
  }
  void Int(long long v) {
    Room(kIntRoom + 2);
    p_ = WriteInt(p_, v);
    EndLine();
  }
  void Real(double v) {
    Room(FixedRoom(kRealDecimals) + 2);
    p_ = WriteFixed(p_, v, kRealDecimals);
    EndLine();
  }
  void End(std::string_view tag, std::uint32_t sequence) {
    Room(tag.size() + 1 + kIntRoom + 2);
    std::memcpy(p_, tag.data(), tag.size());
    p_ += tag.size();
    *p_++ = ' ';
    p_ = WriteInt(p_, sequence);
    EndLine();
  }

 private:
  // The caller made room for the line end.
  void EndLine() {
    p_[0] = '\r';
    p_[1] = '\n';
    p_ += 2;
  }
  void Room(std::size_t bytes) {
    if (static_cast<std::size_t>(end_ - p_) < bytes) Grow(bytes);
  }
  void Grow(std::size_t bytes) {
    const std::size_t used = static_cast<std::size_t>(p_ - buffer_.data.get());
    const std::size_t capacity = std::max({buffer_.capacity * 2, used + bytes, std::size_t{1} << 20});
    auto grown = std::make_unique_for_overwrite<char[]>(capacity);
    if (used != 0) std::memcpy(grown.get(), buffer_.data.get(), used);
    buffer_.data = std::move(grown);
    buffer_.capacity = capacity;
    p_ = buffer_.data.get() + used;
    end_ = buffer_.data.get() + capacity;
  }

  PieceBuffer& buffer_;
  char* p_;
  char* end_;
};

template <class Out>
void PutString(Out& out, const std::string& s) {
  if (s.find_first_of("\r\n") == std::string::npos) out.Line(s);
  else out.Line(WithoutLineBreaks(s));
}
template <class Out>
void PutInt(Out& out, long long v) {
  out.Int(v);
}
template <class Out>
void PutReal(Out& out, double v) {
  out.Real(v);
}
template <class Out>
void PutEnd(Out& out, const char* tag, std::uint32_t sequence) {
  out.End(tag, sequence);
}
// The five flags with 0 in place of Selected.
template <class Out, class T>
void PutFlags(Out& out, const T& e) {
  PutInt(out, e.UseZ);
  PutInt(out, e.Deleted);
  PutInt(out, e.Visible);
  PutInt(out, 0);
  PutInt(out, e.Printable);
}

template <class Out>
void PutBlock(Out& out, const TCadPoint& p, std::uint32_t sequence) {
  out.Line("@entitypoint");
  PutInt(out, p.LayerId);
  PutInt(out, p.Id);
  PutString(out, p.Name);
  PutReal(out, p.X);
  PutReal(out, p.Y);
  PutReal(out, p.Z);
  PutString(out, p.Code);
  PutString(out, p.Comment);
  PutInt(out, p.Nature);
  PutInt(out, p.Symbol);
  PutReal(out, p.Size);
  PutInt(out, p.PenColor);
  PutInt(out, p.Style);
  PutReal(out, p.Thickness);
  PutFlags(out, p);
  PutEnd(out, "@endentitypoint", sequence);
}

template <class Out>
void PutBlock(Out& out, const TCadLine& l, std::uint32_t sequence) {
  out.Line("@entityline");
  PutInt(out, l.LayerId);
  PutInt(out, l.Id);
  PutReal(out, l.X1);
  PutReal(out, l.Y1);
  PutReal(out, l.Z1);
  PutReal(out, l.X2);
  PutReal(out, l.Y2);
  PutReal(out, l.Z2);
  PutInt(out, l.PenColor);
  PutInt(out, l.Style);
  PutReal(out, l.Thickness);
  PutFlags(out, l);
  PutEnd(out, "@endentityline", sequence);
}

template <class Out>
void PutBlock(Out& out, const TCadPolygon& p, std::uint32_t sequence) {
  out.Line("@entitypolygon");
  PutInt(out, p.LayerId);
  PutInt(out, p.Id);
  PutInt(out, p.Closed);
  PutInt(out, p.VertexCount);
  PutInt(out, p.PenColor);
  PutInt(out, p.FillColor);
  PutInt(out, p.Style);
  PutInt(out, p.Filling);
  PutReal(out, p.Thickness);
  PutFlags(out, p);
  for (std::uint32_t i = 0; i < p.VertexCount; ++i) {
    PutReal(out, p.VertexX[i]);
    PutReal(out, p.VertexY[i]);
    PutReal(out, p.VertexZ[i]);
  }
  PutEnd(out, "@endentitypolygon", sequence);
}

template <class Out>
void PutBlock(Out& out, const TCadCircle& c, std::uint32_t sequence) {
  out.Line("@entitycircle");
  PutInt(out, c.LayerId);
  PutInt(out, c.Id);
  PutReal(out, c.X);
  PutReal(out, c.Y);
  PutReal(out, c.Z);
  PutReal(out, c.Radius);
  PutInt(out, c.PenColor);
  PutInt(out, c.FillColor);
  PutInt(out, c.Style);
  PutInt(out, c.Filling);
  PutReal(out, c.Thickness);
  PutFlags(out, c);
  PutEnd(out, "@endentitycircle", sequence);
}

template <class Out>
void PutBlock(Out& out, const TCadText& t, std::uint32_t sequence) {
  out.Line("@entitytext");
  PutInt(out, t.LayerId);
  PutInt(out, t.Id);
  PutReal(out, t.X);
  PutReal(out, t.Y);
  PutReal(out, t.Z);
  PutReal(out, t.Angle);
  PutString(out, t.Text);
  PutString(out, t.FontName);
  PutReal(out, t.Size);
  PutInt(out, t.PenColor);
  PutInt(out, t.FontStyle);
  PutInt(out, t.FillColor);
  PutInt(out, t.Filling);
  PutInt(out, t.FixedSize);
  PutInt(out, t.Deleted);
  PutInt(out, t.Visible);
  PutInt(out, 0);
  PutInt(out, t.Printable);
  PutEnd(out, "@endentitytext", sequence);
}

// The plan, the layers and the bookmarks: everything before the entities.
template <class Out>
void PutHead(Out& out, const Drawing& d) {
  const TCadPlan& plan = d.CadPlan;
  out.Line("@entityplan");
  PutString(out, plan.Version);
  PutString(out, plan.ProjectName);
  PutString(out, plan.ProjectDate);
  PutString(out, plan.ProjectComment);
  PutReal(out, plan.Altitude);
  PutReal(out, plan.ViewOriginX);
  PutReal(out, plan.ViewOriginY);
  PutReal(out, plan.ViewReserved);
  PutReal(out, plan.ViewScale);
  PutString(out, plan.CoordinateUnit);
  PutString(out, plan.DistanceUnit);
  PutString(out, plan.AngleUnit);
  PutString(out, plan.AreaUnit);
  PutString(out, plan.VolumeUnit);
  PutInt(out, plan.CoordinatePrecision);
  PutInt(out, plan.AnglePrecision);
  PutInt(out, d.ActiveLayerCount());
  out.Line("@endentityplan");

  std::uint32_t sequence = 1;
  for (std::uint32_t s = 1; s <= d.LayerCount(); ++s) {
    const TCadLayer& l = d.CadLayers[s];
    if (IsDeleted(l)) continue;
    out.Line("@entitylayer");
    PutInt(out, l.Id);
    PutString(out, l.Name);
    PutString(out, l.Description);
    PutFlags(out, l);
    PutEnd(out, "@endentitylayer", sequence++);
  }
  sequence = 1;
  for (std::uint32_t s = 1; s <= d.BookmarkCount(); ++s) {
    const TCadBookmark& b = d.CadBookmarks[s];
    if (b.Deleted) continue;
    out.Line("@entitybookmark");
    PutInt(out, b.Id);
    PutString(out, b.Name);
    PutReal(out, b.ViewScale);
    PutReal(out, b.ViewOriginX);
    PutReal(out, b.ViewOriginY);
    PutReal(out, b.ViewReserved);
    PutInt(out, b.Deleted);
    PutEnd(out, "@endentitybookmark", sequence++);
  }
}

// False when the progress callback asked to stop.
template <class T>
bool WriteKind(StreamOut& out, const Store<T>& store, ProgressTicker& ticker) {
  std::uint32_t sequence = 1;
  for (std::uint32_t s = 1; s <= store.Count(); ++s) {
    if (!ticker.Step()) return false;
    if (!IsDeleted(store[s])) PutBlock(out, store[s], sequence++);
  }
  return true;
}

unsigned ThreadCount(const FileThreads& threads) {
  if (threads.Threads != 0) return threads.Threads;
  return std::min(UsableCores(), 16u);
}

// The drawing file written by several threads at once, beside its target:
// each piece of text goes straight to its place in the file, so the threads
// that format the pieces also copy them into the file side by side. Renamed
// over the target only when everything was written, with the same refusals
// and messages as the single-threaded writer, so that a failed or cancelled
// save leaves the previous file as it was.
class PieceFile {
 public:
  PieceFile() = default;
  ~PieceFile() { Abandon(); }
  PieceFile(const PieceFile&) = delete;
  PieceFile& operator=(const PieceFile&) = delete;

  bool Open(const std::string& path) {
    path_ = path;
    // Renaming over a file nobody may write would replace it: refuse as
    // writing the file itself is refused.
    struct stat target {};
    if (::stat(path.c_str(), &target) == 0 && S_ISREG(target.st_mode) &&
        ((target.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0))
      return Fail(EACCES);
    tempPath_ = path + ".tmp~";
    fd_ = ::open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) return Fail(errno);
    return true;
  }

  // Writes `text` at `offset`, from any thread; 0 or the system's error number.
  int WriteAt(std::string_view text, std::uint64_t offset) const {
    std::vector<std::string_view> run{text};
    return WriteAt(run, offset);
  }
  // Writes the texts end to end from `offset`, in as few calls as the system
  // takes; 0 or the system's error number. `texts` is left used up.
  int WriteAt(std::vector<std::string_view>& texts, std::uint64_t offset) const {
    std::size_t first = 0;
    while (first < texts.size()) {
      if (texts[first].empty()) {
        ++first;
        continue;
      }
      iovec parts[kMaxParts];
      int count = 0;
      for (std::size_t i = first; i < texts.size() && count < kMaxParts; ++i)
        if (!texts[i].empty()) parts[count++] = {const_cast<char*>(texts[i].data()), texts[i].size()};
      const ssize_t n = ::pwritev(fd_, parts, count, static_cast<off_t>(offset));
      if (n < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      if (n == 0) return EIO;
      offset += static_cast<std::uint64_t>(n);
      // Drops what was written: whole texts, then the start of the next one.
      for (std::size_t left = static_cast<std::size_t>(n); left > 0; ++first) {
        const std::size_t taken = std::min(left, texts[first].size());
        texts[first].remove_prefix(taken);
        left -= taken;
        if (!texts[first].empty()) break;
      }
    }
    return 0;
  }

  // Starts the system writing [from, to) to the disk without waiting for it.
  void StartWriteBack(std::uint64_t from, std::uint64_t to) const {
    ::sync_file_range(fd_, static_cast<off_t>(from), static_cast<off_t>(to - from), SYNC_FILE_RANGE_WRITE);
  }

  // Drops the target's pages from the system's file cache. The target is
  // left as it is on the disk, but the rename that replaces it then has fewer
  // pages to free; called on a helper thread while the entities are formatted.
  void ReleaseTargetCache() const {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return;
    struct stat target {};
    if (::fstat(fd, &target) == 0 && S_ISREG(target.st_mode)) ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  }

  // Ends the file at `size` bytes, closes it and renames it over the target.
  bool Commit(std::uint64_t size) {
    int error = 0;
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) error = errno;
    if (::close(fd_) != 0 && error == 0) error = errno;
    fd_ = -1;
    if (error == 0 && std::rename(tempPath_.c_str(), path_.c_str()) != 0) error = errno;
    if (error != 0) {
      ::unlink(tempPath_.c_str());
      return Fail(error);
    }
    return true;
  }

  // Closes and removes the temporary file; the target is untouched.
  void Abandon() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    ::unlink(tempPath_.c_str());
  }

  bool Fail(int error) {
    error_ = "Can not write the file " + path_ + " : " + SystemErrorText(error);
    return false;
  }
  const std::string& Error() const { return error_; }

 private:
  static constexpr int kMaxParts = 64;

  int fd_ = -1;
  std::string path_, tempPath_;
  std::string error_;
};

// The entities formatted and written by several threads: the slots of each
// kind are cut into pieces, taken by the threads in file order. A thread
// counts the entities its piece writes (the piece's first sequence number
// follows from the count of the piece before it, so no pass over the whole
// drawing comes first) and formats the piece into a buffer of a small pool,
// kept from one piece to the next. Writes into one file do not overlap (the
// system takes them one at a time), so one thread at a time holds the turn to
// write: a thread that finished a piece leaves it in the queue of formatted
// pieces and, unless another thread is writing, takes the turn and writes the
// queue's pieces that follow the file's end, in file order, each run of them
// in one call, until the next piece is not formatted yet. The others format on
// meanwhile; a thread waits only when every buffer of the pool holds a piece.
// The calling thread works as the others do and alone reports the progress.
class ParallelEntityWriter {
 public:
  ParallelEntityWriter(const Drawing& d, const FileThreads& settings, const PieceFile& file, std::uint64_t headBytes)
      : d_(d), file_(file), aheadPieces_(settings.WriteAheadPieces), fileEnd_(headBytes) {
    const std::uint32_t size = std::max<std::uint32_t>(settings.WritePieceSlots, 1);
    pieces_.reserve(d.SlotCounts().Total() / size + 5);
    AddPieces(0, d.CadPoints, size);
    AddPieces(1, d.CadLines, size);
    AddPieces(2, d.CadPolygons, size);
    AddPieces(3, d.CadCircles, size);
    AddPieces(4, d.CadTexts, size);
    formatted_.assign(pieces_.size(), Formatted{});
  }
  ~ParallelEntityWriter() { StopAndJoin(); }
  ParallelEntityWriter(const ParallelEntityWriter&) = delete;
  ParallelEntityWriter& operator=(const ParallelEntityWriter&) = delete;

  // False when the progress callback asked to stop or a write failed (WriteError() then says why).
  bool WriteAll(unsigned threads, ProgressTicker& ticker) {
    buffersAllowed_ = threads + aheadPieces_;
    flusher_ = std::jthread([this] { WriteBack(); });
    for (unsigned i = 1; i < threads; ++i) workers_.emplace_back([this] { Work(nullptr); });
    if (!Work(&ticker)) {
      StopAndJoin();
      return false;
    }
    workers_.clear();  // joins once the other threads wrote their last pieces
    StopWriteBack();
    // The pieces the other threads wrote last.
    return writeError_ == 0 && Report(ticker, pieces_.size());
  }
  int WriteError() const { return writeError_; }
  // The bytes of the file, head included, once every piece is written.
  std::uint64_t Size() const { return fileEnd_; }

 private:
  struct Piece {
    int kind = 0;
    std::uint32_t first = 0, end = 0;  // slots [first, end)
    std::uint32_t sequence = 0;        // of the first entity written, once the pieces before it are counted
  };
  // A piece formatted and waiting for its turn to be written.
  struct Formatted {
    PieceBuffer* buffer = nullptr;
    std::size_t bytes = 0;
  };

  template <class T>
  void AddPieces(int kind, const Store<T>& store, std::uint32_t size) {
    for (std::uint32_t first = 1; first <= store.Count(); first += size) {
      const std::uint32_t end = store.Count() - first + 1 > size ? first + size : store.Count() + 1;
      pieces_.push_back({kind, first, end, 0});
    }
  }

  template <class T>
  static std::uint32_t CountKind(const Store<T>& store, const Piece& p) {
    std::uint32_t written = 0;
    for (std::uint32_t s = p.first; s < p.end; ++s)
      if (!IsDeleted(store[s])) ++written;
    return written;
  }
  // The entities piece k writes.
  std::uint32_t Count(std::size_t k) const {
    const Piece& p = pieces_[k];
    return WithKindStore(d_, p.kind, [&p](const auto& store) { return CountKind(store, p); });
  }

  template <class T>
  static void FormatKind(TextPiece& out, const Store<T>& store, const Piece& p) {
    std::uint32_t sequence = p.sequence;
    for (std::uint32_t s = p.first; s < p.end; ++s)
      if (!IsDeleted(store[s])) PutBlock(out, store[s], sequence++);
  }

  std::size_t Format(std::size_t k, PieceBuffer& buffer) const {
    TextPiece out(buffer);
    const Piece& p = pieces_[k];
    WithKindStore(d_, p.kind, [&](const auto& store) { FormatKind(out, store, p); });
    return out.Text().size();
  }

  // A buffer of the pool for the next piece, once one is free; nullptr when stopping.
  PieceBuffer* TakeBuffer(std::unique_lock<std::mutex>& lock) {
    changed_.wait(lock, [&] { return stop_ || !free_.empty() || buffers_.size() < buffersAllowed_; });
    if (stop_) return nullptr;
    if (free_.empty()) {
      buffers_.push_back(std::make_unique<PieceBuffer>());
      return buffers_.back().get();
    }
    PieceBuffer* buffer = free_.back();
    free_.pop_back();
    return buffer;
  }

  // One thread's share; with the ticker on the calling thread. False when
  // the progress callback asked to stop.
  bool Work(ProgressTicker* ticker) {
    std::unique_lock lock(mutex_);
    while (!stop_ && next_ < pieces_.size()) {
      PieceBuffer* buffer = TakeBuffer(lock);
      if (buffer == nullptr) break;
      if (next_ == pieces_.size()) {
        free_.push_back(buffer);
        break;
      }
      const std::size_t k = next_++;
      lock.unlock();
      const std::uint32_t count = Count(k);
      lock.lock();
      // The first sequence number: 1 at the start of a kind, else where the piece before ends.
      changed_.wait(lock, [&] { return counted_ == k || stop_; });
      if (stop_) {
        free_.push_back(buffer);
        break;
      }
      pieces_[k].sequence = k == 0 || pieces_[k - 1].kind != pieces_[k].kind ? 1 : nextSequence_;
      nextSequence_ = pieces_[k].sequence + count;
      counted_ = k + 1;
      changed_.notify_all();
      lock.unlock();
      const std::size_t bytes = Format(k, *buffer);
      lock.lock();
      formatted_[k] = {buffer, bytes};
      if (!writing_) WriteQueue(lock);
      if (ticker != nullptr) {
        const std::size_t written = writtenPieces_;
        lock.unlock();
        const bool going = Report(*ticker, written);
        lock.lock();
        if (!going) {
          stop_ = true;
          changed_.notify_all();
          return false;
        }
      }
    }
    return true;
  }

  // Takes the turn to write: writes the formatted pieces from the file's end
  // on, in runs of consecutive pieces, until the next piece is not formatted
  // yet, and gives their buffers back to the pool. Called with the lock held
  // and no other thread writing.
  void WriteQueue(std::unique_lock<std::mutex>& lock) {
    writing_ = true;
    while (!stop_ && writtenPieces_ < pieces_.size() && formatted_[writtenPieces_].buffer != nullptr) {
      const std::size_t from = writtenPieces_;
      std::size_t to = from;
      std::size_t bytes = 0;
      run_.clear();
      while (to < pieces_.size() && formatted_[to].buffer != nullptr && run_.size() < kRunPieces && bytes < kRunBytes) {
        run_.push_back({formatted_[to].buffer->data.get(), formatted_[to].bytes});
        bytes += formatted_[to].bytes;
        ++to;
      }
      const std::uint64_t offset = fileEnd_;
      lock.unlock();
      const int error = file_.WriteAt(run_, offset);
      lock.lock();
      for (std::size_t k = from; k < to; ++k) {
        free_.push_back(formatted_[k].buffer);
        formatted_[k] = Formatted{};
      }
      if (error != 0) {
        if (writeError_ == 0) writeError_ = error;
        stop_ = true;
      } else {
        writtenPieces_ = to;
        fileEnd_ = offset + bytes;
        StartWriteBack();
      }
      changed_.notify_all();
    }
    writing_ = false;
  }

  // The system is asked to write every few megabytes of the file to the disk
  // while the rest is formatted, instead of all of it when the file replaces
  // the target (the rename waits for that).
  void StartWriteBack() {
    const std::uint64_t end = fileEnd_ & ~std::uint64_t{4095};
    if (end >= flushTarget_ + kWriteBackStep) {
      flushTarget_ = end;
      flushChanged_.notify_one();
    }
  }

  // The helper thread: first lightens the replacement of the target, then
  // has the system write the file's start as it grows.
  void WriteBack() {
    file_.ReleaseTargetCache();
    std::uint64_t flushed = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
      flushChanged_.wait(lock, [&] { return flushTarget_ > flushed || flushStop_; });
      if (flushStop_) return;
      const std::uint64_t to = flushTarget_;
      lock.unlock();
      file_.StartWriteBack(flushed, to);
      flushed = to;
      lock.lock();
    }
  }

  void StopWriteBack() {
    {
      std::lock_guard lock(mutex_);
      flushStop_ = true;
    }
    flushChanged_.notify_all();
    if (flusher_.joinable()) flusher_.join();
  }

  // Steps the progress through the slots of the pieces before `upTo`.
  bool Report(ProgressTicker& ticker, std::size_t upTo) {
    for (; reported_ < upTo; ++reported_)
      for (std::uint32_t s = pieces_[reported_].first; s < pieces_[reported_].end; ++s)
        if (!ticker.Step()) return false;
    return true;
  }

  void StopAndJoin() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    workers_.clear();  // joins
    StopWriteBack();
  }

  static constexpr std::uint64_t kWriteBackStep = std::uint64_t{16} << 20;
  // The most pieces and bytes written in one call.
  static constexpr std::size_t kRunPieces = 64;
  static constexpr std::size_t kRunBytes = std::size_t{8} << 20;

  const Drawing& d_;
  const PieceFile& file_;
  const unsigned aheadPieces_;
  std::vector<Piece> pieces_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t next_ = 0;            // the first piece nobody took yet
  std::size_t counted_ = 0;         // pieces whose first sequence number is known
  std::uint32_t nextSequence_ = 1;  // after the last piece counted
  // The pool of buffers: every one made so far, those free, and how many may be made.
  std::vector<std::unique_ptr<PieceBuffer>> buffers_;
  std::vector<PieceBuffer*> free_;
  std::size_t buffersAllowed_ = 1;
  // The queue: the formatted pieces not written yet, by piece.
  std::vector<Formatted> formatted_;
  bool writing_ = false;               // a thread holds the turn to write
  std::vector<std::string_view> run_;  // the pieces of one write (the writing thread's)
  std::size_t writtenPieces_ = 0;      // pieces in the file, all from the first
  std::uint64_t fileEnd_;              // where the next piece goes; the file's size in the end
  std::size_t reported_ = 0;           // pieces counted in the progress (calling thread only)
  int writeError_ = 0;
  bool stop_ = false;
  std::vector<std::jthread> workers_;
  std::uint64_t flushTarget_ = 0;  // the bytes from the start the system is asked to write
  bool flushStop_ = false;
  std::condition_variable flushChanged_;
  std::jthread flusher_;
};

WriteResult Cancelled() {
  WriteResult result;
  result.Cancelled = true;
  return result;
}

// A large drawing on several threads.
WriteResult WriteInPieces(const std::string& path, const Drawing& d, ProgressTicker& ticker, const FileThreads& threads,
                          unsigned threadCount) {
  PieceFile file;
  if (!file.Open(path)) return WriteResult{false, file.Error()};
  if (!ticker.Start()) return Cancelled();
  PieceBuffer headBuffer;
  TextPiece headOut(headBuffer);
  PutHead(headOut, d);
  const std::string_view head = headOut.Text();
  if (const int error = file.WriteAt(head, 0)) {
    file.Fail(error);
    return WriteResult{false, file.Error()};
  }
  ParallelEntityWriter writer(d, threads, file, head.size());
  const bool written = writer.WriteAll(threadCount, ticker);
  if (writer.WriteError() != 0) {
    file.Fail(writer.WriteError());
    return WriteResult{false, file.Error()};
  }
  if (!written || !ticker.Finish()) return Cancelled();
  if (!file.Commit(writer.Size())) return WriteResult{false, file.Error()};
  return WriteResult{true, {}};
}

}  // namespace

void WritePointBlock(AtomicTextWriter& out, const TCadPoint& p, std::uint32_t sequence) {
  StreamOut o(out);
  PutBlock(o, p, sequence);
}
void WriteLineBlock(AtomicTextWriter& out, const TCadLine& l, std::uint32_t sequence) {
  StreamOut o(out);
  PutBlock(o, l, sequence);
}
void WritePolygonBlock(AtomicTextWriter& out, const TCadPolygon& p, std::uint32_t sequence) {
  StreamOut o(out);
  PutBlock(o, p, sequence);
}
void WriteCircleBlock(AtomicTextWriter& out, const TCadCircle& c, std::uint32_t sequence) {
  StreamOut o(out);
  PutBlock(o, c, sequence);
}
void WriteTextBlock(AtomicTextWriter& out, const TCadText& t, std::uint32_t sequence) {
  StreamOut o(out);
  PutBlock(o, t, sequence);
}

WriteResult WriteDrawing(const std::string& path, const Drawing& d, const ProgressCallback* progress,
                         const FileThreads& threads) {
  ProgressTicker ticker(progress, d.SlotCounts().Total());
  const unsigned threadCount = ThreadCount(threads);
  if (threadCount > 1 && d.SlotCounts().Total() >= threads.WriteParallelFrom)
    return WriteInPieces(path, d, ticker, threads, threadCount);
  AtomicTextWriter out;
  if (!out.Open(path)) return WriteResult{false, out.Error()};
  const auto cancelled = [&out] {
    out.Abandon();
    return Cancelled();
  };
  if (!ticker.Start()) return cancelled();
  StreamOut stream(out);
  PutHead(stream, d);
  const bool written = WriteKind(stream, d.CadPoints, ticker) && WriteKind(stream, d.CadLines, ticker) &&
                       WriteKind(stream, d.CadPolygons, ticker) && WriteKind(stream, d.CadCircles, ticker) &&
                       WriteKind(stream, d.CadTexts, ticker);
  if (!written || !ticker.Finish()) return cancelled();
  if (!out.Commit()) return WriteResult{false, out.Error()};
  return WriteResult{true, {}};
}

// ======================= Reader =======================

namespace {

// The numbered errors as the report shows them.
class ErrorText {
 public:
  explicit ErrorText(std::string& text) : text_(text) {}
  void Add(int error, std::uint64_t line) {
    text_ += " error ";
    AppendInt(text_, error);
    text_ += " in line ";
    AppendInt(text_, static_cast<long long>(line));
    text_ += "\r\n";
  }

 private:
  std::string& text_;
};

// The errors of a piece read on its own, with line numbers counted from the
// piece's first line: they get the lines before the piece when it is taken.
struct ErrorList {
  std::vector<std::pair<int, std::uint64_t>> items;
  void Add(int error, std::uint64_t line) { items.emplace_back(error, line); }
  void AppendTo(std::string& text, std::uint64_t linesBefore) const {
    ErrorText out(text);
    for (const auto& [error, line] : items) out.Add(error, linesBefore + line);
  }
};

// Reads one block field by field, recording numbered errors. When the file
// ends inside a block, the block is incomplete: the entity is dropped and
// reading stops (an early end would otherwise turn every remaining field of
// a huge declared vertex count into an error).
template <class In, class Errors>
class FieldReader {
 public:
  FieldReader(In& in, Errors& errors) : in_(in), errors_(errors) {}

  bool Ended() const { return ended_; }
  bool Drop() const { return drop_; }
  void StartBlock() { drop_ = false; }
  void SetDrop() { drop_ = true; }

  // The next line, or nothing at the end of the file (the error is then recorded).
  [[gnu::always_inline]] std::optional<std::string_view> Line(int error) {
    std::string_view line;
    if (ended_ || !in_.Next(line)) {
      // A reading stopped through the progress callback (or a piece of the
      // file that ends here) is no fault of the file.
      if (!ended_ && !in_.Cancelled()) Record(error, in_.LineNumber() + 1);
      ended_ = true;
      drop_ = true;
      return std::nullopt;
    }
    return line;
  }

  void String(std::string& target, int error) {
    if (auto line = Line(error)) target.assign(line->data(), line->size());
  }
  // A line that must be there but carries nothing read (the end tag, the
  // description); its loss at the end of the file drops the block.
  void Skip() { Line(0); }

  // Parses a numeric line; false when the line is missing or not a number.
  // `parse(text, value)` is one of the parses that give the value through a
  // reference.
  template <class Value, class Parse, class Store>
  bool Number(int error, bool drops, Parse parse, Store store) {
    auto line = Line(error);
    if (!line) return false;
    // The parsers take no blanks: a value that reads from the whole line is
    // the one its first token gives, so only a line with blanks (or no
    // number) pays for finding that token.
    Value value{};
    if (!parse(*line, value) && !parse(FirstToken(*line), value)) {
      Record(error, in_.LineNumber());
      if (drops) drop_ = true;
      return false;
    }
    store(value);
    return true;
  }

  bool Real(double& target, int error, bool drops = false) {
    return Number<double>(error, drops, ParseRealTo, [&](double v) { target = v; });
  }
  template <class T>
  void Signed(T& target, int error, bool drops = false) {
    Number<long long>(error, drops, ParseSignedIntTo,
                      [&](long long v) { target = static_cast<T>(std::clamp<long long>(v, INT32_MIN, INT32_MAX)); });
  }
  template <class T>
  void Unsigned(T& target, int error, bool drops = false) {
    Number<unsigned long long>(error, drops, ParseUnsignedIntTo, [&](unsigned long long v) {
      target = static_cast<T>(std::min<unsigned long long>(v, static_cast<unsigned long long>(static_cast<T>(-1))));
    });
  }
  // A byte that indexes a table: a value outside the table means nothing and reads as 0.
  void Index(std::uint8_t& target, int error, int tableSize) {
    Number<unsigned long long>(error, false, ParseUnsignedIntTo, [&](unsigned long long v) {
      target = v < static_cast<unsigned long long>(tableSize) ? static_cast<std::uint8_t>(v) : 0;
    });
  }
  void Flag(std::uint8_t& target, int error) { Unsigned(target, error); }

  void Record(int error, std::uint64_t line) {
    if (error > 0) errors_.Add(error, line);
  }

 private:
  In& in_;
  Errors& errors_;
  bool ended_ = false;
  bool drop_ = false;
};

bool IsTag(std::string_view line, std::string_view lower, std::string_view upper) {
  return line == lower || line == upper;
}

template <class F, class T>
void FlagBlock(F& f, T& e, int first) {
  f.Flag(e.UseZ, first);
  f.Flag(e.Deleted, first + 1);
  f.Flag(e.Visible, first + 2);
  f.Flag(e.Selected, first + 3);
  f.Flag(e.Printable, first + 4);
}

template <class F>
std::optional<TCadLayer> ParseLayer(F& f) {
  TCadLayer layer;
  f.Signed(layer.Id, 101);
  f.String(layer.Name, 102);
  f.String(layer.Description, 0);
  FlagBlock(f, layer, 103);
  f.Skip();
  if (f.Ended()) return std::nullopt;
  return layer;
}

template <class F>
std::optional<TCadBookmark> ParseBookmark(F& f) {
  TCadBookmark b;
  std::int32_t id = 0;
  f.Signed(id, 201);
  f.String(b.Name, 202);
  f.Real(b.ViewScale, 203, true);
  f.Real(b.ViewOriginX, 204, true);
  f.Real(b.ViewOriginY, 205, true);
  f.Real(b.ViewReserved, 206);
  f.Unsigned(b.Deleted, 207);
  f.Skip();
  if (f.Drop()) return std::nullopt;
  return b;
}

template <class F>
std::optional<TCadPoint> ParsePoint(F& f) {
  TCadPoint p;
  std::uint32_t id = 0;
  f.Signed(p.LayerId, 301);
  f.Unsigned(id, 302);
  f.String(p.Name, 0);
  f.Real(p.X, 303, true);
  f.Real(p.Y, 304, true);
  f.Real(p.Z, 305, true);
  f.String(p.Code, 0);
  f.String(p.Comment, 0);
  f.Index(p.Nature, 306, 3);
  f.Signed(p.Symbol, 307);
  if (p.Symbol < 0 || p.Symbol >= kPointSymbolCount) p.Symbol = 0;
  f.Real(p.Size, 308);
  f.Signed(p.PenColor, 309);
  f.Index(p.Style, 310, kLineStyleCount);
  f.Real(p.Thickness, 311);
  FlagBlock(f, p, 312);
  f.Skip();
  if (f.Drop()) return std::nullopt;
  return p;
}

template <class F>
std::optional<TCadLine> ParseLine(F& f) {
  TCadLine l;
  std::uint32_t id = 0;
  f.Signed(l.LayerId, 401);
  f.Unsigned(id, 402);
  f.Real(l.X1, 403, true);
  f.Real(l.Y1, 404, true);
  f.Real(l.Z1, 405, true);
  f.Real(l.X2, 406, true);
  f.Real(l.Y2, 407, true);
  f.Real(l.Z2, 408, true);
  f.Signed(l.PenColor, 409);
  f.Index(l.Style, 410, kLineStyleCount);
  f.Real(l.Thickness, 411);
  FlagBlock(f, l, 412);
  f.Skip();
  if (f.Drop()) return std::nullopt;
  l.Stage = 2;
  return l;
}

template <class F>
std::optional<TCadPolygon> ParsePolygon(F& f, Color defaultFill) {
  TCadPolygon p;
  p.FillColor = defaultFill;
  std::uint32_t id = 0, vertexCount = 0;
  f.Signed(p.LayerId, 501);
  f.Unsigned(id, 502);
  f.Unsigned(p.Closed, 503);
  f.Unsigned(vertexCount, 504, true);
  f.Signed(p.PenColor, 505);
  f.Signed(p.FillColor, 506);
  f.Index(p.Style, 507, kLineStyleCount);
  f.Index(p.Filling, 508, kFillingCount);
  f.Real(p.Thickness, 509);
  FlagBlock(f, p, 510);
  // A dropped header leaves its vertex lines to the outer loop, which passes over them.
  if (f.Drop()) return std::nullopt;
  // A bad coordinate drops that vertex and every later one of the polygon.
  bool dropVertices = false;
  p.ReserveVertices(vertexCount);
  for (std::uint32_t i = 0; i < vertexCount && !f.Ended(); ++i) {
    double x = 0, y = 0, z = 0;
    const bool okX = f.Real(x, 515);
    const bool okY = f.Real(y, 516);
    const bool okZ = f.Real(z, 517);
    if (!(okX && okY && okZ)) dropVertices = true;
    if (!dropVertices) p.AddVertex(x, y, z);
  }
  f.Skip();
  if (f.Ended()) return std::nullopt;
  return p;
}

template <class F>
std::optional<TCadCircle> ParseCircle(F& f, Color defaultFill) {
  TCadCircle c;
  c.FillColor = defaultFill;
  std::uint32_t id = 0;
  f.Signed(c.LayerId, 601);
  f.Unsigned(id, 602);
  f.Real(c.X, 603, true);
  f.Real(c.Y, 604, true);
  f.Real(c.Z, 605, true);
  f.Real(c.Radius, 606, true);
  f.Signed(c.PenColor, 607);
  f.Signed(c.FillColor, 608);
  f.Index(c.Style, 609, kLineStyleCount);
  f.Index(c.Filling, 610, kFillingCount);
  f.Real(c.Thickness, 611);
  FlagBlock(f, c, 612);
  f.Skip();
  if (f.Drop()) return std::nullopt;
  return c;
}

template <class F>
std::optional<TCadText> ParseText(F& f, Color defaultFill) {
  TCadText t;
  t.FillColor = defaultFill;
  std::uint32_t id = 0;
  f.Signed(t.LayerId, 901);
  f.Unsigned(id, 902);
  f.Real(t.X, 903, true);
  f.Real(t.Y, 904, true);
  f.Real(t.Z, 905, true);
  f.Real(t.Angle, 906, true);
  f.String(t.Text, 907);
  f.String(t.FontName, 908);
  f.Real(t.Size, 909, true);
  f.Signed(t.PenColor, 910);
  f.Index(t.FontStyle, 911, kFontStyleCount);
  f.Signed(t.FillColor, 912);
  f.Index(t.Filling, 913, kFillingCount);
  f.Unsigned(t.FixedSize, 914);
  f.Flag(t.Deleted, 915);
  f.Flag(t.Visible, 916);
  f.Flag(t.Selected, 917);
  f.Flag(t.Printable, 918);
  f.Skip();
  if (f.Drop()) return std::nullopt;
  return t;
}

// Where the blocks read go when one thread reads the whole file: straight into the drawing.
struct DrawingSink {
  Drawing& d;
  const CanvasMapping* m;

  void Layer(TCadLayer&& layer) { d.AddLayerKeepingId(std::move(layer)); }
  void Bookmark(TCadBookmark&& b) {
    if (std::uint32_t slot =
            d.AddBookmark(std::move(b.Name), b.ViewScale, b.ViewOriginX, b.ViewOriginY, b.ViewReserved))
      d.CadBookmarks[slot].Deleted = b.Deleted;
  }
  void Entity(TCadPoint&& e) { d.AddPoint(Cached(std::move(e))); }
  void Entity(TCadLine&& e) { d.AddLine(Cached(std::move(e))); }
  void Entity(TCadPolygon&& e) { d.AddPolygon(Cached(std::move(e))); }
  void Entity(TCadCircle&& e) { d.AddCircle(Cached(std::move(e))); }
  void Entity(TCadText&& e) { d.AddText(std::move(e)); }

  template <class T>
  T&& Cached(T&& e) {
    if (m) FillCanvasCache(e, *m);
    return std::move(e);
  }
};

// Reads the block whose tag line is `line` into the sink; any other line is passed over.
template <class F, class Sink>
void ReadBlock(std::string_view line, F& f, Sink& sink, Color defaultFill) {
  f.StartBlock();
  const auto take = [&sink](auto e) {
    if (e) sink.Entity(std::move(*e));
  };
  if (IsTag(line, "@entitylayer", "@ENTITYLAYER")) {
    if (auto layer = ParseLayer(f)) sink.Layer(std::move(*layer));
  } else if (IsTag(line, "@entitybookmark", "@ENTITYBOOKMARK")) {
    if (auto b = ParseBookmark(f)) sink.Bookmark(std::move(*b));
  } else if (IsTag(line, "@entitypoint", "@ENTITYPOINT")) {
    take(ParsePoint(f));
  } else if (IsTag(line, "@entityline", "@ENTITYLINE")) {
    take(ParseLine(f));
  } else if (IsTag(line, "@entitypolygon", "@ENTITYPOLYGON")) {
    take(ParsePolygon(f, defaultFill));
  } else if (IsTag(line, "@entitycircle", "@ENTITYCIRCLE")) {
    take(ParseCircle(f, defaultFill));
  } else if (IsTag(line, "@entitytext", "@ENTITYTEXT")) {
    take(ParseText(f, defaultFill));
  }
}

// The first line: false when it is not the plan tag (after a byte-order mark some editors add).
bool IsPlanTag(std::string_view first) {
  if (first.substr(0, 3) == "\xEF\xBB\xBF") first.remove_prefix(3);
  return IsTag(first, "@entityplan", "@ENTITYPLAN");
}
constexpr const char* kNotADrawing = "not a drawing file, its first line is not @entityplan";

// The plan block after its tag. False when the reading ends there: the file
// ended, or its version is not one this reader knows.
template <class F>
bool ReadPlan(F& f, TCadPlan& plan, DrawingReadReport& report, std::int32_t& layerCount) {
  f.String(plan.Version, 0);
  report.Version = plan.Version;
  if (f.Ended() || plan.Version != kDrawingVersion) return false;

  f.String(plan.ProjectName, 0);
  f.String(plan.ProjectDate, 0);
  f.String(plan.ProjectComment, 0);
  f.Real(plan.Altitude, 1);
  f.Real(plan.ViewOriginX, 2);
  f.Real(plan.ViewOriginY, 3);
  f.Real(plan.ViewReserved, 4);
  f.Real(plan.ViewScale, 5);
  // A scale that is not a positive finite number would make every later
  // view computation divide by zero.
  if (!(plan.ViewScale > 0) || !std::isfinite(plan.ViewScale)) plan.ViewScale = 1.0;
  f.String(plan.CoordinateUnit, 0);
  f.String(plan.DistanceUnit, 0);
  f.String(plan.AngleUnit, 0);
  f.String(plan.AreaUnit, 0);
  f.String(plan.VolumeUnit, 0);
  f.Unsigned(plan.CoordinatePrecision, 6);
  f.Unsigned(plan.AnglePrecision, 7);
  // Precisions beyond 16 decimals carry no information a double holds.
  plan.CoordinatePrecision = std::min<std::uint8_t>(plan.CoordinatePrecision, 16);
  plan.AnglePrecision = std::min<std::uint8_t>(plan.AnglePrecision, 16);
  f.Signed(layerCount, 8);
  f.Skip();
  return true;
}

DrawingReadReport ReadFrom(LineReader& in, Drawing& d, const CanvasMapping* m) {
  DrawingReadReport report;
  report.Opened = true;
  ErrorText errors(report.Errors);
  FieldReader f(in, errors);
  // A drawing starts with its plan tag. Anything else (an empty file, a
  // photo, a DXF) is not a drawing: it is refused, so the drawing on screen
  // is kept and never saved over it.
  std::string_view first;
  if (!in.Next(first) || !IsPlanTag(first)) {
    report.Opened = false;
    report.OpenError = kNotADrawing;
    d.EnsureLayer();
    return report;
  }
  std::int32_t layerCount = 0;
  if (!ReadPlan(f, d.CadPlan, report, layerCount)) return report;

  DrawingSink sink{d, m};
  std::string_view line;
  while (!f.Ended() && in.Next(line)) ReadBlock(line, f, sink, d.DefaultFillColor);
  d.CurrentLayer = 0;
  d.EnsureLayer();
  report.Cancelled = in.Cancelled();
  return report;
}

// ---- Reading in pieces on several threads ----
//
// The main thread reads the file in pieces of a few megabytes, each cut
// after a line end, where possible just before a block's tag line that
// follows an end tag. Every piece is read on its own, by any thread, as if a
// block began at its start, into a batch of records and errors. The main
// thread takes the batches in file order into the drawing; a batch is taken
// only when the reading before it ended exactly at its start. When a block
// runs past the end of its piece (a damaged count, a tag line inside a
// text), the main thread reads on from that block through the following
// pieces itself, as the single thread would, until a piece boundary falls
// between two blocks again. So every line is read in the same state as by
// one thread alone, and the drawing and the errors come out the same.

// Bytes of a file or of a text in memory, in order.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Up to n bytes; 0 at the end of the bytes or on a read error (Failed()).
  virtual std::size_t Read(char* to, std::size_t n) = 0;
  virtual bool Failed() const = 0;
  virtual std::uint64_t Size() const = 0;
  // The last n bytes (fewer in a shorter source; none when they cannot be
  // read), without moving the reading on.
  virtual std::string Tail(std::size_t n) const = 0;
};

class FileBytes final : public ByteSource {
 public:
  FileBytes(std::FILE* file, std::uint64_t size) : file_(file), size_(size) {}
  std::size_t Read(char* to, std::size_t n) override { return std::fread(to, 1, n, file_); }
  bool Failed() const override { return std::ferror(file_) != 0; }
  std::uint64_t Size() const override { return size_; }
  std::string Tail(std::size_t n) const override {
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_));
    std::string tail(n, '\0');
    const ssize_t got = ::pread(fileno(file_), tail.data(), n, static_cast<off_t>(size_ - n));
    tail.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return tail;
  }

 private:
  std::FILE* file_;
  std::uint64_t size_;
};

class TextBytes final : public ByteSource {
 public:
  explicit TextBytes(std::string_view text) : text_(text) {}
  std::size_t Read(char* to, std::size_t n) override {
    const std::size_t got = std::min(n, text_.size() - at_);
    std::memcpy(to, text_.data() + at_, got);
    at_ += got;
    return got;
  }
  bool Failed() const override { return false; }
  std::uint64_t Size() const override { return text_.size(); }
  std::string Tail(std::size_t n) const override {
    return std::string(text_.substr(text_.size() - std::min(n, text_.size())));
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// The bytes of a piece: grows without clearing what it adds, so reading a
// piece costs the copy from the file alone.
class PieceText {
 public:
  const char* data() const { return data_.get(); }
  char* data() { return data_.get(); }
  std::size_t size() const { return size_; }
  operator std::string_view() const { return std::string_view(data_.get(), size_); }
  // Room for n bytes, keeping the first size() of them.
  void Reserve(std::size_t n) {
    if (n <= capacity_) return;
    std::unique_ptr<char[]> bigger(new char[n]);
    if (size_ > 0) std::memcpy(bigger.get(), data_.get(), size_);
    data_ = std::move(bigger);
    capacity_ = n;
  }
  // Within the room reserved; the bytes added are those written there.
  void Resize(std::size_t n) { size_ = n; }
  void Assign(std::string_view text) {
    size_ = 0;
    Reserve(text.size());
    if (!text.empty()) std::memcpy(data_.get(), text.data(), text.size());
    size_ = text.size();
  }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0, capacity_ = 0;
};

// A place in the file: a piece and a byte offset in it.
struct PiecePosition {
  std::uint64_t piece = 0;
  std::size_t offset = 0;
};

// What reading a run of blocks gave, the line numbers of its errors counted from its first line.
struct Batch {
  std::vector<TCadLayer> layers;
  std::vector<TCadBookmark> bookmarks;
  std::vector<TCadPoint> points;
  std::vector<TCadLine> lines;
  std::vector<TCadPolygon> polygons;
  std::vector<TCadCircle> circles;
  std::vector<TCadText> texts;
  ErrorList errors;
  std::uint64_t lineCount = 0;  // lines read
  // The text ran out inside a block: the batch ends before that block, at `stop`.
  bool ranOver = false;
  PiecePosition stop;
  // The file ended inside a block: nothing follows.
  bool ended = false;

  void Clear() {
    layers.clear();
    bookmarks.clear();
    points.clear();
    lines.clear();
    polygons.clear();
    circles.clear();
    texts.clear();
    errors.items.clear();
    lineCount = 0;
    ranOver = false;
    stop = {};
    ended = false;
  }
};

struct BatchSink {
  Batch& b;
  const CanvasMapping* m;

  void Layer(TCadLayer&& layer) { b.layers.push_back(std::move(layer)); }
  void Bookmark(TCadBookmark&& bookmark) { b.bookmarks.push_back(std::move(bookmark)); }
  void Entity(TCadPoint&& e) { b.points.push_back(Cached(std::move(e))); }
  void Entity(TCadLine&& e) { b.lines.push_back(Cached(std::move(e))); }
  void Entity(TCadPolygon&& e) { b.polygons.push_back(Cached(std::move(e))); }
  void Entity(TCadCircle&& e) { b.circles.push_back(Cached(std::move(e))); }
  void Entity(TCadText&& e) { b.texts.push_back(std::move(e)); }

  template <class T>
  T&& Cached(T&& e) {
    if (m) FillCanvasCache(e, *m);
    return std::move(e);
  }
};

// Appends as the drawing's counting appends do (the Id is the slot; no
// hover, no delete generation), moving each record once.
template <class T>
void AppendAll(Store<T>& store, std::vector<T>& records) {
  for (T& record : records) {
    if (store.Full()) return;
    record.Id = store.NextSlot();
    record.Hover = 0;
    record.DeleteGeneration = 0;
    store.AppendMoved(record);
  }
}

// Takes a batch into the drawing, in file order, as the single thread adds its records.
void TakeBatch(Batch& b, Drawing& d, std::string& errors, std::uint64_t linesBefore) {
  DrawingSink sink{d, nullptr};
  for (TCadLayer& e : b.layers) sink.Layer(std::move(e));
  for (TCadBookmark& e : b.bookmarks) sink.Bookmark(std::move(e));
  AppendAll(d.CadPoints, b.points);
  AppendAll(d.CadLines, b.lines);
  AppendAll(d.CadPolygons, b.polygons);
  AppendAll(d.CadCircles, b.circles);
  AppendAll(d.CadTexts, b.texts);
  b.errors.AppendTo(errors, linesBefore);
}

class PieceReader;

// The lines of a piece, with the line rules of LineReader (CR LF, LF or a
// lone CR; a last line without an end). A worker's lines end with its piece;
// the main thread's go on into the following pieces.
class PieceLines {
 public:
  // A worker's lines: those of one piece (`text`, number `index`) from `offset` on.
  PieceLines(PieceReader& pieces, std::uint64_t index, std::string_view text, bool last, std::size_t offset)
      : pieces_(pieces), continues_(false), piece_(index), limit_(index) {
    begin_ = text.data();
    p_ = begin_ + offset;
    end_ = begin_ + text.size();
    last_ = last;
  }
  // The main thread's lines: from `at` on through the following pieces. A
  // run of blocks read from them ends between two blocks past the end of the
  // piece it began in.
  PieceLines(PieceReader& pieces, PiecePosition at) : pieces_(pieces), continues_(true), limit_(at.piece) {
    Enter(at.piece, at.offset);
  }

  // Inlined into the field reader: a line handed back through memory from a
  // call is stored as two words and read back as one, which the processor
  // cannot forward from its store buffer and waits for.
  [[gnu::always_inline]] bool Next(std::string_view& line) {
    const char* b = p_;
    for (const char* q = b; (q = ControlAtOrAfter(q)) < end_; ++q) {
      const char c = *q;
      if (c == '\n') return Hand(line, b, q, q + 1);
      if (c == '\r') return Hand(line, b, q, q + 1 < end_ && q[1] == '\n' ? q + 2 : q + 1);
    }
    // A last line without a line end (pieces other than the last end with one).
    if (b < end_) return Hand(line, b, end_, end_);
    return NextPiece(line);
  }
  std::uint64_t LineNumber() const { return lines_; }
  // The text ended inside a block before the end of the file (a worker's
  // piece), or the progress callback asked to stop (the main thread).
  bool Cancelled() const { return cancelled_; }
  // Between two blocks: the run of blocks ends here.
  bool AtLimit() const { return piece_ > limit_ || (piece_ == limit_ && p_ == end_); }
  PiecePosition Where() const;

 private:
  bool Hand(std::string_view& line, const char* b, const char* end, const char* next) {
    line = std::string_view(b, static_cast<std::size_t>(end - b));
    p_ = next;
    ++lines_;
    return true;
  }
  bool NextPiece(std::string_view& line);
  void Enter(std::uint64_t piece, std::size_t offset);

  // The first byte at or after q that may end a line (a control character up
  // to CR), or end_: sixteen bytes at a time, as the lines of the file are
  // mostly longer than that.
  const char* ControlAtOrAfter(const char* q) const {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    for (; end_ - q >= 16; q += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
      const int atMostCr = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(bytes, cr), bytes));
      if (atMostCr != 0) return q + std::countr_zero(static_cast<unsigned>(atMostCr));
    }
#endif
    for (; q < end_; ++q)
      if (static_cast<unsigned char>(*q) <= '\r') return q;
    return end_;
  }

  PieceReader& pieces_;
  const bool continues_;
  std::uint64_t piece_ = 0, limit_ = 0;
  const char* begin_ = nullptr;
  const char* p_ = nullptr;
  const char* end_ = nullptr;
  bool last_ = false;
  std::uint64_t lines_ = 0;
  bool cancelled_ = false;
};

// Reads blocks into `b` until a block ends at the limit, the file ends, or
// the text runs out inside a block (the batch then ends before that block).
void ReadRun(PieceLines& in, Batch& b, Color defaultFill, const CanvasMapping* m) {
  FieldReader f(in, b.errors);
  BatchSink sink{b, m};
  std::string_view line;
  while (!f.Ended() && !in.AtLimit()) {
    const PiecePosition at = in.Where();
    const std::uint64_t linesBefore = in.LineNumber();
    const std::size_t errorsBefore = b.errors.items.size();
    if (!in.Next(line)) break;
    ReadBlock(line, f, sink, defaultFill);
    if (in.Cancelled()) {
      // Nothing of the cut block was taken but its errors.
      b.errors.items.resize(errorsBefore);
      b.ranOver = true;
      b.stop = at;
      b.lineCount = linesBefore;
      return;
    }
  }
  b.ended = f.Ended();
  b.lineCount = in.LineNumber();
}

// The pieces of the file and the threads that read them.
class PieceReader {
 public:
  struct Piece {
    enum State { Waiting, Ready, Reading, Done, Passed };
    std::uint64_t index = 0;
    PieceText text;
    std::uint64_t fileBegin = 0;  // bytes of the file before the piece
    bool last = false;            // the file ends with this piece
    std::size_t start = 0;        // where the worker's reading begins
    State state = Waiting;
    Batch batch;
  };

  PieceReader(ByteSource& source, std::size_t pieceBytes, const ProgressCallback* progress)
      : source_(source), pieceBytes_(std::max<std::size_t>(pieceBytes, 16)), progress_(progress) {}
  ~PieceReader() { StopWorkers(); }
  PieceReader(const PieceReader&) = delete;
  PieceReader& operator=(const PieceReader&) = delete;

  // The file could not be read to its end, or holds a line too long for a piece:
  // the reading goes back to the single thread.
  bool Failed() const { return failed_; }

  // The piece, read from the file when it was not yet; nullptr past the end
  // of the file or on failure. Main thread only.
  Piece* Get(std::uint64_t index) {
    while (!failed_ && (live_.empty() || live_.back()->index < index) && !(eof_ && carry_.empty()))
      if (!ReadPiece()) return nullptr;
    if (live_.empty() || index < live_.front()->index || index > live_.back()->index) return nullptr;
    return live_[index - live_.front()->index].get();
  }

  // Reads ahead, so that the workers have pieces to read.
  bool FillWindow() {
    while (!failed_ && live_.size() < window_ && !(eof_ && carry_.empty()))
      if (!ReadPiece()) break;
    return !failed_;
  }

  // Starts the workers: pieces from `from` on are read by any thread, the
  // first of them from its offset; the pieces before it are the plan's.
  void StartWorkers(unsigned workers, PiecePosition from, Color defaultFill, const CanvasMapping* m) {
    defaultFill_ = defaultFill;
    mapping_ = m;
    window_ = 4 * (static_cast<std::size_t>(workers) + 1);
    {
      std::lock_guard lock(mutex_);
      for (auto& p : live_) {
        if (p->index < from.piece) p->state = Piece::Passed;
        else p->state = Piece::Ready;
        if (p->index == from.piece) p->start = from.offset;
      }
      started_ = true;
    }
    for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
  }

  void StopWorkers() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    workers_.clear();  // joins
  }

  // The worker's batch of the piece, once read; nullptr when the piece is not
  // to be read on its own from its start (the main thread then reads it).
  Batch* AwaitBatch(Piece& piece) {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (piece.state == Piece::Done) return &piece.batch;
      if (piece.state == Piece::Passed) return nullptr;
      if (piece.state == Piece::Ready) {
        Claim(lock, piece);
        continue;
      }
      // A worker reads it: read another piece meanwhile, or wait.
      if (Piece* other = ReadyLocked()) {
        Claim(lock, *other);
        continue;
      }
      changed_.wait(lock);
    }
  }

  // The piece is read by the main thread from another place than its start.
  void Pass(Piece& piece) {
    std::lock_guard lock(mutex_);
    if (piece.state == Piece::Ready || piece.state == Piece::Waiting) piece.state = Piece::Passed;
  }

  // Releases the pieces before `index` for reuse.
  void DropBefore(std::uint64_t index) {
    std::unique_lock lock(mutex_);
    while (!live_.empty() && live_.front()->index < index) {
      Piece& p = *live_.front();
      // A worker may still read a piece passed over: its text stays until it is done.
      changed_.wait(lock, [&p] { return p.state != Piece::Reading; });
      p.batch.Clear();
      spare_.push_back(std::move(live_.front()));
      live_.pop_front();
    }
  }

  // Bytes of the file up to a position, for the progress.
  std::uint64_t BytesBefore(PiecePosition at) {
    for (const auto& p : live_)
      if (p->index == at.piece) return p->fileBegin + at.offset;
    return cut_;
  }

  // Calls the progress callback (main thread only); false when it asks to stop.
  // Calls come every few pieces: the window's callback handles its events on each.
  bool Report(std::uint64_t done) {
    if (!progress_ || (done != 0 && done < nextReport_)) return true;
    nextReport_ = done + 4 * pieceBytes_;
    const std::uint64_t total = std::max<std::uint64_t>(source_.Size(), cut_ + carry_.size());
    return (*progress_)(std::min(done, total), total);
  }
  bool ReportEnd() {
    if (!progress_) return true;
    const std::uint64_t total = std::max<std::uint64_t>(source_.Size(), cut_);
    return (*progress_)(total, total);
  }

 private:
  friend class PieceLines;

  // A line longer than this leaves the reading to the single thread, which
  // has its own limit.
  static constexpr std::size_t kLongestLine = std::size_t{64} << 20;

  // Where to end a piece of `text`: after the last line end before a line that
  // starts a block and follows an end tag, else after the last line end;
  // std::string::npos when there is no line end.
  static std::size_t FindCut(std::string_view text) {
    const char* b = text.data();
    std::size_t searched = text.size();
    std::size_t lastLineEnd = std::string::npos;
    // A block is at most a few kilobytes but for long polygons: look back a
    // megabyte at most, then cut after any line end.
    const std::size_t stopAt = text.size() > (std::size_t{1} << 20) ? text.size() - (std::size_t{1} << 20) : 0;
    while (searched > stopAt) {
      const void* found = ::memrchr(b, '\n', searched);
      if (!found) break;
      const std::size_t lf = static_cast<std::size_t>(static_cast<const char*>(found) - b);
      if (lastLineEnd == std::string::npos) lastLineEnd = lf + 1;
      const std::string_view next(b + lf + 1, text.size() - lf - 1);
      if (next.starts_with("@entity") || next.starts_with("@ENTITY")) {
        const void* before = lf > 0 ? ::memrchr(b, '\n', lf) : nullptr;
        const std::size_t lineStart = before ? static_cast<std::size_t>(static_cast<const char*>(before) - b) + 1 : 0;
        const std::string_view previous(b + lineStart, lf - lineStart);
        if (previous.starts_with("@end") || previous.starts_with("@END")) return lf + 1;
      }
      searched = lf;
    }
    if (lastLineEnd != std::string::npos) return lastLineEnd;
    const void* any = std::memchr(b, '\n', text.size());
    return any ? static_cast<std::size_t>(static_cast<const char*>(any) - b) + 1 : std::string::npos;
  }

  bool ReadPiece() {
    std::unique_ptr<Piece> piece;
    if (!spare_.empty()) {
      piece = std::move(spare_.back());
      spare_.pop_back();
    } else {
      piece = std::make_unique<Piece>();
    }
    PieceText& text = piece->text;
    text.Assign(carry_);
    carry_.clear();
    std::size_t target = std::max(pieceBytes_, text.size() + 4096);
    std::size_t cut = std::string::npos;
    for (;;) {
      text.Reserve(target);
      while (!eof_ && text.size() < target) {
        const std::size_t old = text.size();
        const std::size_t got = source_.Read(text.data() + old, target - old);
        text.Resize(old + got);
        if (got == 0) {
          eof_ = true;
          if (source_.Failed()) failed_ = true;
        }
      }
      if (failed_) return false;
      if (eof_) {
        cut = text.size();
        break;
      }
      cut = FindCut(text);
      if (cut != std::string::npos) break;
      if (text.size() >= kLongestLine) {
        failed_ = true;
        return false;
      }
      target = text.size() * 2;
    }
    carry_.assign(std::string_view(text).substr(cut));
    text.Resize(cut);
    piece->index = nextIndex_++;
    piece->fileBegin = cut_;
    cut_ += text.size();
    piece->last = eof_ && carry_.empty();
    piece->start = 0;
    piece->batch.Clear();
    {
      std::lock_guard lock(mutex_);
      piece->state = started_ ? Piece::Ready : Piece::Waiting;
      live_.push_back(std::move(piece));
    }
    changed_.notify_all();
    return true;
  }

  Piece* ReadyLocked() {
    for (auto& p : live_)
      if (p->state == Piece::Ready) return p.get();
    return nullptr;
  }

  // Reads the piece on this thread; the lock is released meanwhile.
  void Claim(std::unique_lock<std::mutex>& lock, Piece& piece) {
    piece.state = Piece::Reading;
    lock.unlock();
    PieceLines in(*this, piece.index, piece.text, piece.last, piece.start);
    ReadRun(in, piece.batch, defaultFill_, mapping_);
    lock.lock();
    piece.state = Piece::Done;
    changed_.notify_all();
  }

  void Work() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
      if (Piece* p = ReadyLocked()) Claim(lock, *p);
      else changed_.wait(lock);
    }
  }

  ByteSource& source_;
  const std::size_t pieceBytes_;
  const ProgressCallback* progress_;
  std::size_t window_ = 4;
  std::string carry_;  // read but not yet in a piece
  bool eof_ = false;
  bool failed_ = false;
  std::uint64_t cut_ = 0;  // bytes of the file in pieces so far
  std::uint64_t nextReport_ = 0;
  std::uint64_t nextIndex_ = 0;
  Color defaultFill_ = 0;
  const CanvasMapping* mapping_ = nullptr;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<Piece>> live_;
  std::vector<std::unique_ptr<Piece>> spare_;
  bool started_ = false;
  bool stop_ = false;
  std::vector<std::jthread> workers_;
};

void PieceLines::Enter(std::uint64_t piece, std::size_t offset) {
  PieceReader::Piece* p = pieces_.Get(piece);
  piece_ = piece;
  if (!p) {
    begin_ = p_ = end_ = nullptr;
    last_ = true;
    return;
  }
  begin_ = p->text.data();
  p_ = begin_ + offset;
  end_ = begin_ + p->text.size();
  last_ = p->last;
}

PiecePosition PieceLines::Where() const {
  if (p_ == end_) return PiecePosition{piece_ + 1, 0};
  return PiecePosition{piece_, static_cast<std::size_t>(p_ - begin_)};
}

bool PieceLines::NextPiece(std::string_view& line) {
  for (;;) {
    if (last_ || cancelled_) return false;
    if (!continues_) {
      // The block goes on in the next piece: the main thread reads it.
      cancelled_ = true;
      return false;
    }
    if (!pieces_.Report(pieces_.BytesBefore(PiecePosition{piece_ + 1, 0}))) {
      cancelled_ = true;
      return false;
    }
    Enter(piece_ + 1, 0);
    if (pieces_.Failed()) {
      cancelled_ = true;
      return false;
    }
    if (p_ != end_) return Next(line);
  }
}

std::atomic<std::uint64_t> recordsHandedAhead{0};

// The kind and count that a drawing's last line names, "@endentitypoint
// 120000": the writer numbers the blocks of each kind from 1 and writes the
// kinds one after another, so the end tag of a file's last block tells how
// many records of that kind the file holds. A hint only, which a damaged or
// cut file may get wrong; nothing when the last line is no entity's end tag.
struct LastBlock {
  std::size_t kind = 0;  // as WithKindStore numbers them
  std::uint64_t count = 0;
};

std::optional<LastBlock> LastBlockOf(std::string_view tail) {
  while (!tail.empty() && (tail.back() == '\n' || tail.back() == '\r' || tail.back() == ' ')) tail.remove_suffix(1);
  const std::size_t lineEnd = tail.find_last_of("\r\n");
  std::string_view line = lineEnd == std::string_view::npos ? tail : tail.substr(lineEnd + 1);
  constexpr std::string_view kLower = "@endentity", kUpper = "@ENDENTITY";
  if (!line.starts_with(kLower) && !line.starts_with(kUpper)) return std::nullopt;
  line.remove_prefix(kLower.size());
  const std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  const std::string_view kind = line.substr(0, blank);
  unsigned long long count = 0;
  if (!ParseUnsignedIntTo(TrimBlanks(line.substr(blank + 1)), count)) return std::nullopt;
  constexpr std::string_view kKinds[][2] = {
      {"point", "POINT"}, {"line", "LINE"}, {"polygon", "POLYGON"}, {"circle", "CIRCLE"}, {"text", "TEXT"}};
  for (std::size_t k = 0; k < std::size(kKinds); ++k)
    if (kind == kKinds[k][0] || kind == kKinds[k][1]) return LastBlock{k, count};
  return std::nullopt;
}

// Faults in the memory of the records the file's last block says the file
// holds of its kind, on a second thread from the start of the reading: the
// pages are taken at once, while the memory the system hands out is mostly
// what the last drawing or program gave back a moment before, instead of
// over the seconds the records take to come (on a virtual machine whose host
// takes back memory left free, memory taken later costs many times more),
// and their clearing runs beside the parsing. Only for a kind expected to
// take hundreds of megabytes (FileThreads::FaultAheadFrom), and never for
// more records than the file's bytes can hold (a block takes well over 64
// bytes), so a damaged end tag costs little.
// Segments taken for records that never came are released at the end; the
// helper is gone before anything of the drawing is released.
class RecordsAhead {
 public:
  RecordsAhead(Drawing& d, const ByteSource& source, const FileThreads& settings) : d_(d) {
    if (!PagesAhead::Supported()) return;
    constexpr std::size_t kTailBytes = 256;
    constexpr std::uint64_t kLeastBlockBytes = 64;
    const std::optional<LastBlock> last = LastBlockOf(source.Tail(kTailBytes));
    if (!last) return;
    kind_ = last->kind;
    WithKindStore(d_, kind_, [&](auto& store) {
      using T = std::remove_cvref_t<decltype(store[1])>;
      const std::uint64_t room = store.Count() < store.Capacity() ? store.Capacity() - store.Count() : 0;
      const std::uint64_t count = std::min({last->count, source.Size() / kLeastBlockBytes, room});
      if (count * sizeof(T) < settings.FaultAheadFrom) return;
      try {
        helper_ = std::make_unique<PagesAhead>();
      } catch (const std::system_error&) {
        return;  // no thread to be had: the reading goes on without
      }
      store.RoomAhead(store.Count(), store.Count() + static_cast<std::uint32_t>(count),
                      [this](char* begin, char* end) { helper_->Hand(begin, end); });
      recordsHandedAhead.fetch_add(count, std::memory_order_relaxed);
    });
  }
  ~RecordsAhead() { Stop(); }
  RecordsAhead(const RecordsAhead&) = delete;
  RecordsAhead& operator=(const RecordsAhead&) = delete;

  // Stops the helper; before the drawing gives anything back.
  void Stop() {
    if (helper_ == nullptr) return;
    helper_.reset();
    WithKindStore(d_, kind_, [](auto& store) { store.TruncateTo(store.Count()); });
  }

 private:
  Drawing& d_;
  std::size_t kind_ = 0;
  std::unique_ptr<PagesAhead> helper_;
};

// Reads the file in pieces on `threads` threads. Nothing when the reading
// went back to the single thread (a read error, a line longer than any real
// drawing holds); the drawing is then as it was given.
std::optional<DrawingReadReport> ReadInPieces(ByteSource& source, Drawing& d, const CanvasMapping* m,
                                              const ProgressCallback* progress, const FileThreads& settings,
                                              unsigned threads) {
  const DrawingMark mark = d.Mark();
  PieceReader pieces(source, settings.ReadPieceBytes, progress);
  std::optional<RecordsAhead> ahead;
  DrawingReadReport report;
  report.Opened = true;
  const auto cancelled = [&] {
    pieces.StopWorkers();
    ahead.reset();
    d.RollBack(mark);
    DrawingReadReport stopped;
    stopped.Opened = true;
    stopped.Cancelled = true;
    return stopped;
  };
  const auto fallBack = [&]() -> std::optional<DrawingReadReport> {
    pieces.StopWorkers();
    ahead.reset();
    d.RollBack(mark);
    return std::nullopt;
  };

  if (!pieces.Report(0)) return cancelled();
  PieceLines head(pieces, PiecePosition{0, 0});
  std::string_view first;
  const bool any = head.Next(first);
  if (pieces.Failed()) return fallBack();
  if (head.Cancelled()) return cancelled();
  if (!any || !IsPlanTag(first)) {
    report.Opened = false;
    report.OpenError = kNotADrawing;
    d.EnsureLayer();
    pieces.ReportEnd();  // as a read that stops early says it is done; the answer changes nothing
    return report;
  }
  ErrorList planErrors;
  FieldReader plan(head, planErrors);
  std::int32_t layerCount = 0;
  const bool goesOn = ReadPlan(plan, d.CadPlan, report, layerCount);
  if (pieces.Failed()) return fallBack();
  if (head.Cancelled()) return cancelled();
  planErrors.AppendTo(report.Errors, 0);
  if (!goesOn) {
    pieces.ReportEnd();
    return report;
  }

  PiecePosition at = head.Where();
  std::uint64_t linesBefore = head.LineNumber();
  ahead.emplace(d, source, settings);
  pieces.StartWorkers(threads - 1, at, d.DefaultFillColor, m);
  Batch own;
  for (;;) {
    if (!pieces.FillWindow()) return fallBack();
    PieceReader::Piece* piece = pieces.Get(at.piece);
    if (pieces.Failed()) return fallBack();
    if (!piece) break;  // the end of the file
    Batch* b = at.offset == piece->start ? pieces.AwaitBatch(*piece) : nullptr;
    if (b) {
      at = b->ranOver ? b->stop : PiecePosition{at.piece + 1, 0};
    } else {
      // The reading before this piece did not end at its start: go on from where it ended.
      pieces.Pass(*piece);
      own.Clear();
      PieceLines in(pieces, at);
      ReadRun(in, own, d.DefaultFillColor, m);
      if (pieces.Failed()) return fallBack();
      if (in.Cancelled()) return cancelled();
      b = &own;
      at = in.Where();
    }
    TakeBatch(*b, d, report.Errors, linesBefore);
    linesBefore += b->lineCount;
    if (b->ended) break;
    pieces.DropBefore(at.piece);
    if (!pieces.Report(pieces.BytesBefore(at))) return cancelled();
  }
  pieces.StopWorkers();
  ahead.reset();
  d.CurrentLayer = 0;
  d.EnsureLayer();
  if (!pieces.ReportEnd()) return cancelled();
  return report;
}

bool ReadsInPieces(std::uint64_t size, const FileThreads& threads) {
  return ThreadCount(threads) > 1 && size >= threads.ReadParallelFrom && size > 0;
}

}  // namespace

std::uint64_t RecordsHandedAhead() { return recordsHandedAhead.load(std::memory_order_relaxed); }

struct EntityBlockReader::Impl {
  Impl(LineReader& in) : errorText(errors), fields(in, errorText) {}
  std::string errors;
  ErrorText errorText;
  FieldReader<LineReader, ErrorText> fields;
};

EntityBlockReader::EntityBlockReader(LineReader& in) : impl_(std::make_unique<Impl>(in)) {}
EntityBlockReader::~EntityBlockReader() = default;
bool EntityBlockReader::Ended() const { return impl_->fields.Ended(); }
const std::string& EntityBlockReader::Errors() const { return impl_->errors; }
std::optional<TCadPoint> EntityBlockReader::Point() {
  impl_->fields.StartBlock();
  return ParsePoint(impl_->fields);
}
std::optional<TCadLine> EntityBlockReader::Line() {
  impl_->fields.StartBlock();
  return ParseLine(impl_->fields);
}
std::optional<TCadPolygon> EntityBlockReader::Polygon(Color defaultFill) {
  impl_->fields.StartBlock();
  return ParsePolygon(impl_->fields, defaultFill);
}
std::optional<TCadCircle> EntityBlockReader::Circle(Color defaultFill) {
  impl_->fields.StartBlock();
  return ParseCircle(impl_->fields, defaultFill);
}
std::optional<TCadText> EntityBlockReader::Text(Color defaultFill) {
  impl_->fields.StartBlock();
  return ParseText(impl_->fields, defaultFill);
}

DrawingReadReport ReadDrawing(const std::string& path, Drawing& drawing, const CanvasMapping* mapping,
                              const ProgressCallback* progress, const FileThreads& threads) {
  // A small file (the most common case by far) costs one stat call here.
  struct stat info {};
  if (ThreadCount(threads) > 1 && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
      ReadsInPieces(static_cast<std::uint64_t>(info.st_size), threads)) {
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
      FileBytes bytes(file, static_cast<std::uint64_t>(info.st_size));
      const ProgressCallback* watching = progress != nullptr && *progress ? progress : nullptr;
      std::optional<DrawingReadReport> report =
          ReadInPieces(bytes, drawing, mapping, watching, threads, ThreadCount(threads));
      std::fclose(file);
      if (report) {
        if (!report->Opened) report->OpenError = path + " : " + report->OpenError;
        return *report;
      }
    }
  }
  LineReader in;
  if (!in.Open(path)) {
    DrawingReadReport report;
    report.OpenError = in.Error();
    drawing.EnsureLayer();
    return report;
  }
  in.SetProgress(progress);
  DrawingReadReport report = ReadFrom(in, drawing, mapping);
  if (!report.Opened) report.OpenError = path + " : " + report.OpenError;
  // A read that broke off (a read error, an endless line) is no drawing to work on.
  if (report.Opened && !in.Error().empty()) {
    report.Opened = false;
    report.OpenError = path + " : " + in.Error();
  }
  in.FinishProgress();
  // Cancelled at the very first block: the first line was never read.
  report.Cancelled = in.Cancelled();
  return report;
}

bool LooksLikeDrawingFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  char head[512];
  const std::size_t got = std::fread(head, 1, sizeof head, file);
  std::fclose(file);
  std::string_view text(head, got);
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // The plan tag alone on the first line, in either case the reader takes.
  const std::size_t end = text.find_first_of("\r\n");
  if (end == std::string_view::npos || !IsTag(text.substr(0, end), "@entityplan", "@ENTITYPLAN")) return false;
  text.remove_prefix(end);
  if (text.substr(0, 2) == "\r\n") text.remove_prefix(2);
  else text.remove_prefix(1);
  // Then the version line: any short printable text, so that a drawing of
  // another version is still recognised and refused by the reader with its message.
  const std::size_t versionEnd = text.find_first_of("\r\n");
  const std::string_view version = text.substr(0, versionEnd);
  if (version.empty() || version.size() > 64 || (versionEnd == std::string_view::npos && got == sizeof head))
    return false;
  for (char c : version)
    if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
  return true;
}

DrawingReadReport ReadDrawingText(std::string text, Drawing& drawing, const CanvasMapping* mapping,
                                  const FileThreads& threads) {
  if (ReadsInPieces(text.size(), threads)) {
    TextBytes bytes(text);
    if (auto report = ReadInPieces(bytes, drawing, mapping, nullptr, threads, ThreadCount(threads))) return *report;
  }
  LineReader in;
  in.OpenText(std::move(text));
  return ReadFrom(in, drawing, mapping);
}

}  // namespace tavorin
