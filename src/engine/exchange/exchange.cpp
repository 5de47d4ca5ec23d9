/*
 * Gives importers and exporters their common steps: opening and closing a reading, committing or
 * abandoning a written file, building and appending points, and escaping text for output. During a
 * long point import, PointsAhead estimates from the bytes read how many points are still to come
 * and hands their memory to a helper thread before the parser gets there. Its settings and running
 * total are shared by the whole process, while its progress marks belong to one import. A reading
 * starts with OpenForImport and finishes with EndImport, which fills in the report.
 */
#include "engine/exchange/exchange.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <system_error>
#include <utility>

#include "engine/io/line_io.h"
#include "engine/io/pages_ahead.h"
#include "engine/model/numbers.h"

namespace tavorin {

namespace {

std::mutex settingsMutex;
PointsAhead::Settings aheadSettings;
std::atomic<std::uint64_t> handedTotal{0};

}  // namespace

// Affects only objects constructed afterwards, since each one copies the settings when it is made.
// The returned value lets a caller put the old settings back.
PointsAhead::Settings PointsAhead::Set(const Settings& s) {
  std::lock_guard lock(settingsMutex);
  return std::exchange(aheadSettings, s);
}

PointsAhead::PointsAhead(Drawing& drawing, const LineReader& reader)
    : drawing_(drawing), reader_(reader), startCount_(drawing.CadPoints.Count()) {
  {
    std::lock_guard lock(settingsMutex);
    settings_ = aheadSettings;
  }
  // With a step of 0, nextLook_ would never move past the count and Look would run after each
  // point.
  settings_.LookEvery = std::max<std::uint32_t>(settings_.LookEvery, 1);
  nextLook_ = startCount_ + settings_.LookEvery;
  off_ = !PagesAhead::Supported();
}

PointsAhead::~PointsAhead() {
  if (helper_ == nullptr) return;
  // The helper goes first, so that it no longer works on segments when TruncateTo releases them.
  helper_.reset();
  // Segments taken for points the file did not hold after all.
  drawing_.CadPoints.TruncateTo(drawing_.CadPoints.Count());
}

void PointsAhead::Look() {
  const std::uint32_t count = drawing_.CadPoints.Count();
  // Moved on before the early returns, so a look that decides nothing also waits a full step.
  nextLook_ = count + settings_.LookEvery;
  if (off_) return;
  if (helper_ != nullptr && helper_->Failed()) {
    off_ = true;  // the system does not fault memory in on request
    return;
  }
  const std::uint64_t size = reader_.FileSize(), read = reader_.BytesConsumed();
  const std::uint64_t points = count - startCount_;
  // Rules out a division by zero and an estimate without any point to base it on. With 10 MB of
  // 100 MB read and 100,000 points so far, the line below expects 900,000 more.
  if (size == 0 || read == 0 || read >= size || points == 0) return;
  // The points the rest of the file is expected to hold, at the rate so far.
  const double expected = static_cast<double>(size - read) * static_cast<double>(points) / static_cast<double>(read);
  // The threshold decides only whether to start; once the helper runs, a shrinking estimate does
  // not stop it.
  if (helper_ == nullptr &&
      (static_cast<double>(points) + expected) * sizeof(TCadPoint) < static_cast<double>(settings_.FromBytes))
    return;
  const double window = static_cast<double>(settings_.WindowBytes / sizeof(TCadPoint));
  const double ahead = std::min(expected, window);
  // The minimum is taken in double, so a huge estimate is cut to the store's capacity before the
  // cast to 32 bits.
  const std::uint32_t target =
      static_cast<std::uint32_t>(std::min<double>(static_cast<double>(count) + ahead, drawing_.CadPoints.Capacity()));
  // Continues where the last range ended, or at the count if the reading has overtaken it, so
  // ranges never overlap. With 5000 handed, 6000 stored and a target of 9000, the range starts at
  // 6000.
  const std::uint32_t from = std::max(handedTo_, count);
  if (target <= from) return;
  if (helper_ == nullptr) {
    try {
      helper_ = std::make_unique<PagesAhead>();
    } catch (const std::system_error&) {
      off_ = true;  // no thread to be had: the reading goes on without
      return;
    }
  }
  drawing_.CadPoints.RoomAhead(from, target, [this](char* begin, char* end) { helper_->Hand(begin, end); });
  handedTotal.fetch_add(target - from, std::memory_order_relaxed);
  handedTo_ = target;
}

std::uint64_t PointsAhead::HandedTotal() { return handedTotal.load(std::memory_order_relaxed); }

std::string CannotOpenMessage(const std::string& file) { return "Can not open the file  " + file; }

bool OpenForImport(LineReader& reader, const std::string& file, const ProgressCallback* progress) {
  if (!reader.Open(file)) return false;
  reader.SetProgress(progress);
  return true;
}

void EndImport(LineReader& reader, ImportReport& report) {
  reader.FinishProgress();
  report.Cancelled = reader.Cancelled();
  // A read that broke off says why; what was read before stays.
  if (!reader.Error().empty()) report.Messages.push_back(reader.Error());
}

void EndExport(AtomicTextWriter& writer, ProgressTicker& ticker, ExportReport& report) {
  // Finish can still report a cancellation, so it is asked before Commit, while the target file is
  // untouched.
  if (ticker.Cancelled() || !ticker.Finish()) {
    writer.Abandon();
    report.Cancelled = true;
    report.Written = false;
    report.Count = 0;
    return;
  }
  report.Written = writer.Commit();
  if (!report.Written) report.Error = writer.Error();
}

TCadPoint ImportedPointTemplate(const Drawing& drawing) {
  TCadPoint p = drawing.NewPoint();
  p.Nature = NatureImported;
  p.Symbol = SymbolDiaCross;
  p.Size = 1.0;
  p.PenColor = kWhite;
  p.Style = StyleSolid;
  p.Thickness = kDefaultThickness;
  // Without a current layer, the flags keep the values NewPoint gave them.
  if (drawing.CadLayers.Exists(drawing.CurrentLayer)) {
    const TCadLayer& layer = drawing.CadLayers[drawing.CurrentLayer];
    p.UseZ = layer.UseZ;
    p.Deleted = layer.Deleted;
    p.Visible = layer.Visible;
    p.Printable = layer.Printable;
  }
  p.Selected = 1;
  return p;
}

bool AddImportedPoint(Drawing& drawing, ImportReport& report, TCadPoint&& point) {
  if (drawing.AddPoint(std::move(point)) == 0) {
    report.StoreFull = true;
    return false;
  }
  ++report.Count;
  return true;
}

// Leaves value unchanged when the text is no number.
bool ParseLooseReal(std::string_view text, double& value) {
  const auto parsed = ParseReal(TrimControl(text));
  if (!parsed) return false;
  value = *parsed;
  return true;
}

namespace {

// Length of the valid UTF-8 sequence starting at text[i], 0 when it is not one.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i);
  std::size_t n = 0;
  unsigned min = 0;
  unsigned cp = 0;
  if (c >= 0xC2 && c <= 0xDF) n = 2, cp = c & 0x1F, min = 0x80;
  else if (c >= 0xE0 && c <= 0xEF) n = 3, cp = c & 0x0F, min = 0x800;
  else if (c >= 0xF0 && c <= 0xF4) n = 4, cp = c & 0x07, min = 0x10000;
  else return 0;
  if (i + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // Rejects overlong forms and surrogates: E0 80 80 decodes to 0, below the 0x800 a three-byte
  // form must reach. E2 82 AC gives 0x20AC and passes.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  // U+FFFE and U+FFFF are not XML characters.
  if (cp == 0xFFFE || cp == 0xFFFF) return 0;
  return n;
}

}  // namespace

void AppendXmlEscaped(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '&': out += "&amp;"; continue;
      case '<': out += "&lt;"; continue;
      case '>': out += "&gt;"; continue;
      case '"': out += "&quot;"; continue;
      case '\'': out += "&apos;"; continue;
      default: break;
    }
    if (c < 0x20) {
      out += (c == '\t') ? '\t' : ' ';
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (const std::size_t n = Utf8SequenceLength(text, i)) {
      out.append(text.substr(i, n));
      // The loop's own increment steps over the last byte.
      i += n - 1;
    } else {
      // A byte of a single-byte code page: taken as Latin-1, so the file stays valid UTF-8.
      out += static_cast<char>(0xC0 | (c >> 6));
      // Byte E9 becomes C3 A9.
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
}

void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (const std::size_t n = Utf8SequenceLength(text, i)) {
      out.append(text.substr(i, n));
      i += n - 1;
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  out += '"';
}

void AppendOneLine(std::string& out, std::string_view text) {
  if (text.find_first_of("\r\n") == std::string_view::npos) {
    out.append(text);
    return;
  }
  // One blank for each character, so CR LF leaves two.
  for (char c : text) out += (c == '\r' || c == '\n') ? ' ' : c;
}

}  // namespace tavorin
