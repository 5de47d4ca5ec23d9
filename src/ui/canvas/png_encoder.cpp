#include "ui/canvas/png_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace tavorin {

namespace {

// Below this many bytes of rows one thread encodes the whole picture.
constexpr std::size_t kPartBytes = std::size_t{256} << 10;

void PutU32(std::string& out, std::uint32_t v) {
  const char bytes[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                         static_cast<char>(v)};
  out.append(bytes, 4);
}

// A chunk: length, type, data, and the CRC of type and data.
void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutU32(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t typeAt = out.size();
  out.append(type, 4);
  out += data;
  const auto* crcFrom = reinterpret_cast<const Bytef*>(out.data() + typeAt);
  PutU32(out, static_cast<std::uint32_t>(crc32(0, crcFrom, static_cast<uInt>(4 + data.size()))));
}

// One row as PNG stores it: red, green, blue.
void RowToRgb(const QImage& image, int y, std::uint8_t* out) {
  const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y));
  const int width = image.width();
  for (int x = 0; x < width; ++x) {
    out[3 * x] = static_cast<std::uint8_t>(qRed(pixels[x]));
    out[3 * x + 1] = static_cast<std::uint8_t>(qGreen(pixels[x]));
    out[3 * x + 2] = static_cast<std::uint8_t>(qBlue(pixels[x]));
  }
}

std::uint8_t Paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return static_cast<std::uint8_t>(a);
  return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

// Appends the row filtered the way that leaves the smallest sum of its bytes
// read as signed values (the usual adaptive choice, which compresses well),
// preceded by the filter's number. `above` is the row before (zeros for the
// first row); `trial` holds room for the five filters' rows.
void FilterRow(const std::uint8_t* row, const std::uint8_t* above, std::size_t n, std::vector<std::uint8_t>& out,
               std::vector<std::uint8_t> (&trial)[5]) {
  constexpr std::size_t kPixel = 3;
  for (std::size_t i = 0; i < n; ++i) {
    const int left = i >= kPixel ? row[i - kPixel] : 0;
    const int up = above[i];
    const int upLeft = i >= kPixel ? above[i - kPixel] : 0;
    trial[0][i] = row[i];
    trial[1][i] = static_cast<std::uint8_t>(row[i] - left);
    trial[2][i] = static_cast<std::uint8_t>(row[i] - up);
    trial[3][i] = static_cast<std::uint8_t>(row[i] - ((left + up) >> 1));
    trial[4][i] = static_cast<std::uint8_t>(row[i] - Paeth(left, up, upLeft));
  }
  int best = 0;
  std::uint64_t bestSum = UINT64_MAX;
  for (int f = 0; f < 5; ++f) {
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < n; ++i)
      sum += static_cast<std::uint64_t>(std::abs(static_cast<std::int8_t>(trial[f][i])));
    if (sum < bestSum) bestSum = sum, best = f;
  }
  out.push_back(static_cast<std::uint8_t>(best));
  out.insert(out.end(), trial[best].begin(), trial[best].begin() + static_cast<std::ptrdiff_t>(n));
}

// Gives `n` bytes at `data` to the compressor with `flush`, growing `out` as
// the compressed bytes come; false when the compressor fails.
bool Deflate(z_stream& z, std::string& out, const std::uint8_t* data, std::size_t n, int flush) {
  z.next_in = const_cast<Bytef*>(data);  // zlib's interface is not const; it only reads the input
  z.avail_in = static_cast<uInt>(n);
  for (;;) {
    if (out.size() - z.total_out < (std::size_t{16} << 10)) out.resize(std::max(2 * out.size(), std::size_t{64} << 10));
    z.next_out = reinterpret_cast<Bytef*>(out.data()) + z.total_out;
    z.avail_out = static_cast<uInt>(out.size() - z.total_out);
    const int status = deflate(&z, flush);
    if (status == Z_STREAM_END) return true;
    if (status != Z_OK && status != Z_BUF_ERROR) return false;
    // Done when all input is taken and, for a flush, all output written.
    if (flush != Z_FINISH && z.avail_in == 0 && z.avail_out > 0) return true;
  }
}

// Rows [first, last) filtered and compressed as a run of raw deflate data,
// ended on a byte boundary (not the stream's end) unless `final`.
struct Part {
  int First = 0, Last = 0;
  bool Final = false;
  std::string Compressed;
  uLong Adler = 1;
  std::size_t FilteredBytes = 0;
  bool Ok = false;

  void Encode(const QImage& image) {
    const std::size_t n = static_cast<std::size_t>(image.width()) * 3;
    std::vector<std::uint8_t> above(n, 0), row(n), filtered;
    std::vector<std::uint8_t> trial[5] = {std::vector<std::uint8_t>(n), std::vector<std::uint8_t>(n),
                                          std::vector<std::uint8_t>(n), std::vector<std::uint8_t>(n),
                                          std::vector<std::uint8_t>(n)};
    filtered.reserve(n + 1);
    z_stream z{};
    // Raw deflate: the stream's header and check value are written around the parts.
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_FILTERED) != Z_OK) return;
    Ok = true;
    if (First > 0) RowToRgb(image, First - 1, above.data());
    for (int y = First; y < Last && Ok; ++y) {
      RowToRgb(image, y, row.data());
      filtered.clear();
      FilterRow(row.data(), above.data(), n, filtered, trial);
      Adler = adler32(Adler, filtered.data(), static_cast<uInt>(filtered.size()));
      FilteredBytes += filtered.size();
      Ok = Deflate(z, Compressed, filtered.data(), filtered.size(), Z_NO_FLUSH);
      std::swap(row, above);
    }
    if (Ok) Ok = Deflate(z, Compressed, nullptr, 0, Final ? Z_FINISH : Z_SYNC_FLUSH);
    Compressed.resize(z.total_out);
    deflateEnd(&z);
  }
};

}  // namespace

std::optional<QByteArray> EncodePng(const QImage& image, int threads) {
  if (image.format() != QImage::Format_RGB32 || image.isNull()) return std::nullopt;
  const int height = image.height();
  const std::size_t rowBytes = static_cast<std::size_t>(image.width()) * 3 + 1;
  const std::size_t total = rowBytes * static_cast<std::size_t>(height);
  // A single run must stay within what zlib counts in one call.
  if (total > (std::size_t{1} << 31)) return std::nullopt;
  const int parts = static_cast<int>(
      std::clamp<std::size_t>(std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), total / kPartBytes),
                              1, static_cast<std::size_t>(height)));
  std::vector<Part> runs(static_cast<std::size_t>(parts));
  for (int k = 0; k < parts; ++k) {
    runs[static_cast<std::size_t>(k)].First = static_cast<int>(static_cast<std::int64_t>(height) * k / parts);
    runs[static_cast<std::size_t>(k)].Last = static_cast<int>(static_cast<std::int64_t>(height) * (k + 1) / parts);
  }
  runs.back().Final = true;
  std::vector<std::thread> others;
  for (std::size_t k = 1; k < runs.size(); ++k) others.emplace_back([&image, &part = runs[k]] { part.Encode(image); });
  runs[0].Encode(image);
  for (std::thread& t : others) t.join();

  uLong adler = runs[0].Adler;
  for (std::size_t k = 0; k < runs.size(); ++k) {
    if (!runs[k].Ok) return std::nullopt;
    if (k > 0) adler = adler32_combine(adler, runs[k].Adler, static_cast<z_off_t>(runs[k].FilteredBytes));
  }

  std::string out = "\x89PNG\r\n\x1a\n";
  std::string header;
  PutU32(header, static_cast<std::uint32_t>(image.width()));
  PutU32(header, static_cast<std::uint32_t>(height));
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, deflate, adaptive filters, no interlace
  PutChunk(out, "IHDR", header);
  if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
    std::string resolution;
    PutU32(resolution, static_cast<std::uint32_t>(image.dotsPerMeterX()));
    PutU32(resolution, static_cast<std::uint32_t>(image.dotsPerMeterY()));
    resolution += '\x01';  // per metre
    PutChunk(out, "pHYs", resolution);
  }
  // One zlib stream over the parts' runs: its header, the runs, its check value.
  std::string data = "\x78\x9c";
  for (const Part& part : runs) data += part.Compressed;
  PutU32(data, static_cast<std::uint32_t>(adler));
  PutChunk(out, "IDAT", data);
  PutChunk(out, "IEND", std::string());
  return QByteArray(out.data(), static_cast<qsizetype>(out.size()));
}

}  // namespace tavorin
