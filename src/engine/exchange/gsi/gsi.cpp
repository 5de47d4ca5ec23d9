#include "engine/exchange/gsi/gsi.h"

#include <algorithm>
#include <cmath>

#include "engine/io/line_io.h"
#include "engine/model/numbers.h"

namespace tavorin {

GsiWidth GsiWidthOf(std::string_view format) { return format == "GSI 8" ? GsiWidth::Gsi8 : GsiWidth::Gsi16; }

namespace {

constexpr double kFoot = 0.3048;

// Metres per unit of the last digit of a word's information block; 0 for a digit that is no length unit.
double MetresPerUnit(char digit) {
  switch (digit) {
    case '0': return 1e-3;            // millimetre
    case '6': return 1e-4;            // tenth of a millimetre
    case '8': return 1e-5;            // hundredth of a millimetre
    case '1': return kFoot * 1e-3;    // thousandth of a foot
    case '7': return kFoot * 1e-4;    // ten-thousandth of a foot
    default: return 0;
  }
}

// The leading "0" characters of a data block removed (names and codes are padded with them).
std::string_view WithoutLeadingZeros(std::string_view text) {
  std::size_t k = 0;
  while (k < text.size() && text[k] == '0') ++k;
  return text.substr(k);
}

struct GsiWord {
  std::string_view Index;  // the two-character word index
  char Unit = 0;           // last character of the information block
  std::string_view Value;  // sign and data
};

// Cuts a line into its words. A word is its index (2 characters), its
// information block (4), a sign and the data (8 characters in GSI-8, 16 in
// GSI-16, the width a leading "*" announces), then a blank. When the data is
// not followed by a blank where the width puts it, the word runs to the next blank.
template <class F>
void ForEachWord(std::string_view line, F&& onWord) {
  std::size_t i = 0;
  const std::size_t n = line.size();
  std::size_t dataWidth = 8;
  if (n > 0 && line[0] == '*') {
    dataWidth = 16;
    i = 1;
  }
  while (i < n) {
    while (i < n && static_cast<unsigned char>(line[i]) <= 32) ++i;
    if (i >= n) break;
    const std::size_t start = i;
    std::size_t end = start + 7 + dataWidth;
    if (end > n || (end < n && line[end] != ' ')) {
      end = start;
      while (end < n && line[end] != ' ') ++end;
    }
    const std::string_view word = line.substr(start, end - start);
    if (word.size() >= 7) onWord(GsiWord{word.substr(0, 2), word[5], word.substr(6)});
    i = end;
  }
}

}  // namespace

ImportReport ImportGsi(Drawing& drawing, GsiWidth width, const std::string& file, const ProgressCallback* progress) {
  (void)width;  // the words announce their own width
  ImportReport report;
  LineReader reader;
  if (!OpenForImport(reader, file, progress)) {
    report.Opened = false;
    report.Messages.push_back(CannotOpenMessage(file));
    return report;
  }
  const TCadPoint proto = ImportedPointTemplate(drawing);
  std::string_view line;
  while (reader.Next(line)) {
    std::string_view name, code;
    GsiWord east, north, height;
    bool hasEast = false, hasNorth = false, hasHeight = false;
    line = WithoutByteOrderMark(line, reader.LineNumber());
    ForEachWord(line, [&](const GsiWord& w) {
      if (w.Index == "11") name = w.Value.substr(1);
      else if (w.Index == "71") code = w.Value.substr(1);
      else if (w.Index == "81") east = w, hasEast = true;
      else if (w.Index == "82") north = w, hasNorth = true;
      else if (w.Index == "83") height = w, hasHeight = true;
    });
    // Measurement and station lines carry no coordinates: they are no points.
    if (!hasEast || !hasNorth) {
      if (!TrimControl(line).empty()) NoteSkipped(report, reader.LineNumber());
      continue;
    }
    const auto value = [](const GsiWord& w, double& out) {
      const double unit = MetresPerUnit(w.Unit);
      if (unit == 0) return false;
      double v = 0;
      if (!ParseLooseReal(w.Value, v)) return false;
      out = v * unit;
      return true;
    };
    double x = 0, y = 0, z = 0;
    if (!value(east, x) || !value(north, y) || (hasHeight && !value(height, z))) {
      NoteSkipped(report, reader.LineNumber());
      continue;
    }
    TCadPoint p = proto;
    p.Name.assign(WithoutLeadingZeros(name));
    p.Code.assign(WithoutLeadingZeros(code));
    p.X = x;
    p.Y = y;
    p.Z = z;
    if (!AddImportedPoint(drawing, report, std::move(p))) break;
  }
  return report;
}

namespace {

// Text padded on the left with "0" to the width and cut to its first `width` characters.
void AppendPadded(std::string& out, std::string_view text, std::size_t width) {
  if (text.size() >= width) {
    AppendOneLine(out, text.substr(0, width));
    return;
  }
  out.append(width - text.size(), '0');
  AppendOneLine(out, text);
}

// Sign and |value| in units of 10^-decimals metres, padded with "0" to the width; false when it does not fit.
bool AppendCoordinate(std::string& out, double value, int decimals, std::size_t width) {
  const double scaled = std::round(std::fabs(value) * std::pow(10.0, decimals));
  if (!(scaled < std::pow(10.0, static_cast<double>(width)))) return false;  // too large, or not a number
  const auto digits = static_cast<long long>(scaled);
  out += value > 0 ? '+' : '-';
  std::string text;
  AppendInt(text, digits);
  out.append(width - text.size(), '0');
  out += text;
  return true;
}

}  // namespace

bool FormatGsiLine(std::string& out, GsiWidth width, std::uint32_t block, const TCadPoint& point) {
  const bool wide = width == GsiWidth::Gsi16;
  const std::size_t w = wide ? 16 : 8;
  const int decimals = wide ? 4 : 3;
  const char* unitInfo = wide ? "..16" : "..10";
  const std::size_t mark = out.size();
  out += wide ? "*11" : "11";
  std::string number;
  AppendInt(number, block);
  out.append(4 - std::min<std::size_t>(4, number.size()), '0');
  out += number;
  out += '+';
  AppendPadded(out, point.Name, w);
  out += " 71....+";
  AppendPadded(out, point.Code, w);
  const double values[3] = {point.X, point.Y, point.Z};
  const char* words[3] = {" 81", " 82", " 83"};
  for (int k = 0; k < 3; ++k) {
    out += words[k];
    out += unitInfo;
    if (!AppendCoordinate(out, values[k], decimals, w)) {
      out.resize(mark);
      return false;
    }
  }
  return true;
}

ExportReport ExportGsi(const Drawing& drawing, bool selectedOnly, GsiWidth width, const std::string& file,
                       const ProgressCallback* progress) {
  ExportReport report;
  AtomicTextWriter writer;
  if (!writer.Open(file)) {
    report.Error = writer.Error();
    return report;
  }
  std::uint32_t considered = 0;
  const std::uint32_t count = drawing.PointCount();
  ProgressTicker ticker(progress, count);
  ticker.Start();
  for (std::uint32_t s = 1; s <= count; ++s) {
    if (!ticker.Step()) break;
    const TCadPoint& p = drawing.CadPoints[s];
    if (!TakenForExport(p, selectedOnly)) continue;
    // Block numbers have four digits: past 9999 they start again at 0001.
    const std::uint32_t block = considered % 9999 + 1;
    ++considered;
    if (!FormatGsiLine(writer.Buffer(), width, block, p)) continue;
    writer.EndLine();
    ++report.Count;
  }
  EndExport(writer, ticker, report);
  return report;
}

}  // namespace tavorin
