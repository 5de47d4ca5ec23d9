#include "engine/model/numbers.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace tavorin {

void AppendFixed(std::string& out, double value, int decimals) {
  if (decimals < 0) decimals = 0;
  if (!std::isfinite(value)) value = 0.0;  // a file must never hold "inf" or "nan"
  if (value == 0.0) value = 0.0;          // no "-0.000"
  // Fastest path, for the values drawings are made of (survey coordinates with
  // a few decimals): a whole number r with r / 10^k == value exactly. The
  // decimal r * 10^-k then reads back as exactly this value.
  static constexpr double kPow10[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  static constexpr std::uint64_t kIntPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000,
                                                100000000, 1000000000};
  // The common case of a drawing file (16 decimals, survey-sized values) with
  // constant divisors, so the compiler turns every division into a multiply.
  if (decimals >= 9 && std::fabs(value) < 9e6) {
    const double scaled = value * 1e9;
    const std::int64_t r = static_cast<std::int64_t>(scaled + (scaled >= 0 ? 0.5 : -0.5));
    if (static_cast<double>(r) / 1e9 == value) {
      const bool negative = r < 0;
      const std::uint64_t whole = static_cast<std::uint64_t>(negative ? -r : r);
      char digits[40];
      char* p = digits;
      if (negative) *p++ = '-';
      p = std::to_chars(p, digits + sizeof digits, whole / 1000000000u).ptr;
      *p++ = '.';
      std::uint32_t f = static_cast<std::uint32_t>(whole % 1000000000u);
      for (int i = 8; i >= 0; --i) {
        p[i] = static_cast<char>('0' + f % 10);
        f /= 10;
      }
      p += 9;
      for (int i = 9; i < decimals && i < 16; ++i) *p++ = '0';
      out.append(digits, p);
      if (decimals > 16) out.append(static_cast<std::size_t>(decimals - 16), '0');
      return;
    }
  }
  if (std::fabs(value) < 1e15) {
    // The most decimals that still keep value * 10^k an exact whole-number range.
    int k = decimals < 9 ? decimals : 9;
    while (k > 0 && std::fabs(value) * kPow10[k] >= 9e15) --k;
    const double r = std::nearbyint(value * kPow10[k]);
    if (r / kPow10[k] == value) {
      const bool negative = r < 0;
      const std::uint64_t whole = static_cast<std::uint64_t>(negative ? -r : r);
      char digits[48];
      char* p = digits;
      if (negative) *p++ = '-';
      p = std::to_chars(p, digits + sizeof digits, whole / kIntPow10[k]).ptr;
      if (decimals > 0) {
        *p++ = '.';
        std::uint64_t f = whole % kIntPow10[k];
        for (int i = k - 1; i >= 0; --i) {
          p[i] = static_cast<char>('0' + f % 10);
          f /= 10;
        }
        p += k;
      }
      out.append(digits, p);
      if (decimals > k) out.append(static_cast<std::size_t>(decimals - k), '0');
      return;
    }
  }
  std::array<char, 1100> buffer;
  char* const first = buffer.data();
  char* const limit = first + buffer.size();
  // Fast path: the shortest text that reads back as the value, padded with
  // zeros, whenever it has no more decimals than asked for. It denotes the
  // same decimal number as the rounded expansion would, without the noise
  // digits of the binary value.
  auto [end, ec] = std::to_chars(first, limit, value, std::chars_format::fixed);
  if (ec == std::errc()) {
    const char* point = static_cast<const char*>(std::memchr(first, '.', static_cast<std::size_t>(end - first)));
    const int have = point ? static_cast<int>(end - point - 1) : 0;
    if (have <= decimals) {
      out.append(first, end);
      if (decimals > 0) {
        if (!point) out.push_back('.');
        out.append(static_cast<std::size_t>(decimals - have), '0');
      }
      return;
    }
  }
  auto [end2, ec2] = std::to_chars(first, limit, value, std::chars_format::fixed, decimals);
  if (ec2 != std::errc()) {
    out += "0";
    return;
  }
  std::string_view text(first, static_cast<std::size_t>(end2 - first));
  // A negative value that rounds to zero prints as "-0.00": drop the sign.
  if (text.size() > 1 && text[0] == '-' && text.find_first_not_of("0.", 1) == std::string_view::npos)
    text.remove_prefix(1);
  out.append(text);
}

std::string FormatFixed(double value, int decimals) {
  std::string out;
  AppendFixed(out, value, decimals);
  return out;
}

void AppendInt(std::string& out, long long value) {
  std::array<char, 24> buffer;
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  (void)ec;
  out.append(buffer.data(), end);
}

std::string FormatGeneral(double value) {
  if (!std::isfinite(value)) return "0";
  if (value == 0.0) return "0";
  std::array<char, 64> buffer{};
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                 std::chars_format::general, 15);
  if (ec != std::errc()) return "0";
  return std::string(buffer.data(), end);
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Checks the real grammar: [sign] digits [. digits] [e [sign] digits], at least one digit in the mantissa.
bool IsRealSyntax(std::string_view t) {
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  size_t digits = 0;
  while (i < t.size() && IsDigit(t[i])) ++i, ++digits;
  if (i < t.size() && t[i] == '.') {
    ++i;
    while (i < t.size() && IsDigit(t[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < t.size() && IsDigit(t[i])) ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  return i == t.size();
}

}  // namespace

std::optional<double> ParseReal(std::string_view text) {
  if (!IsRealSyntax(text)) return std::nullopt;
  if (text[0] == '+') text.remove_prefix(1);
  double value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ptr != text.data() + text.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // Underflow reads as 0; overflow is not a usable coordinate.
    bool negativeExponent = text.find("e-") != std::string_view::npos || text.find("E-") != std::string_view::npos;
    if (negativeExponent) return 0.0;
    return std::nullopt;
  }
  if (ec != std::errc()) return std::nullopt;
  return value;
}

std::optional<long long> ParseSignedInt(std::string_view text) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty() || (text[0] == '-' && text.size() == 1)) return std::nullopt;
  long long value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<unsigned long long> ParseUnsignedInt(std::string_view text) {
  if (text.empty() || !IsDigit(text[0])) return std::nullopt;
  unsigned long long value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string_view FirstToken(std::string_view line) {
  size_t b = 0;
  while (b < line.size() && (line[b] == ' ' || line[b] == '\t')) ++b;
  size_t e = b;
  while (e < line.size() && line[e] != ' ' && line[e] != '\t') ++e;
  return line.substr(b, e - b);
}

std::string_view TrimBlanks(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  return text.substr(b, e - b);
}

std::string WithoutLineBreaks(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

}  // namespace tavorin
