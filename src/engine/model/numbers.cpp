#include "engine/model/numbers.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace tavorin {

namespace {

// 128-bit products for exact decimal expansion (a compiler extension of GCC and Clang).
__extension__ typedef unsigned __int128 Uint128;

constexpr std::uint64_t kPow10U[] = {1ull,
                                     10ull,
                                     100ull,
                                     1000ull,
                                     10000ull,
                                     100000ull,
                                     1000000ull,
                                     10000000ull,
                                     100000000ull,
                                     1000000000ull,
                                     10000000000ull,
                                     100000000000ull,
                                     1000000000000ull,
                                     10000000000000ull,
                                     100000000000000ull,
                                     1000000000000000ull,
                                     10000000000000000ull,
                                     100000000000000000ull,
                                     1000000000000000000ull};

// The correctly rounded fixed-point text of `value` (ties to even), as
// std::to_chars would write it, for the common case of up to 18 decimals and
// values below 2^63, with integer arithmetic only: the whole part is exact,
// and the fraction m * 2^-s times 10^decimals is an exact 128-bit product.
bool AppendFixedExact(std::string& out, double value, int decimals) {
  if (decimals > 18) return false;
  const double a = std::fabs(value);
  if (!(a < 9.2e18)) return false;
  std::uint64_t whole = static_cast<std::uint64_t>(a);
  const double fraction = a - static_cast<double>(whole);  // exact
  std::uint64_t q = 0;
  if (fraction != 0) {
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(fraction);
    const int field = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (field ? std::uint64_t{1} << 52 : 0);
    const int shift = field ? 1075 - field : 1074;  // fraction = mantissa * 2^-shift, shift >= 53
    const Uint128 product = static_cast<Uint128>(mantissa) * kPow10U[decimals];
    if (shift < 120) {
      q = static_cast<std::uint64_t>(product >> shift);
      const Uint128 rest = product & ((static_cast<Uint128>(1) << shift) - 1);
      const Uint128 half = static_cast<Uint128>(1) << (shift - 1);
      // Ties go to the even last digit: of the fraction, or of the whole part without decimals.
      const bool odd = decimals > 0 ? (q & 1) != 0 : (whole & 1) != 0;
      if (rest > half || (rest == half && odd)) ++q;
    }
    if (q >= kPow10U[decimals]) {
      q -= kPow10U[decimals];
      ++whole;
    }
  }
  char text[48];
  char* p = text;
  if (value < 0 && (whole != 0 || q != 0)) *p++ = '-';
  p = std::to_chars(p, text + 24, whole).ptr;
  if (decimals > 0) {
    *p++ = '.';
    // Two digits at a time from 32-bit halves of eight digits each.
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char digits[24];  // three halves of eight digits at most
    char* end = digits + sizeof digits;
    char* d = end;
    for (int half = 0; half < 3 && d > end - decimals; ++half) {
      std::uint32_t part = static_cast<std::uint32_t>(q % 100000000u);
      q /= 100000000u;
      for (int i = 0; i < 4; ++i) {
        const std::uint32_t two = part % 100u;
        part /= 100u;
        d -= 2;
        d[0] = kPairs[2 * two];
        d[1] = kPairs[2 * two + 1];
      }
    }
    std::memcpy(p, end - decimals, static_cast<std::size_t>(decimals));
    p += decimals;
  }
  out.append(text, p);
  return true;
}

}  // namespace

void AppendFixed(std::string& out, double value, int decimals) {
  if (decimals < 0) decimals = 0;
  if (!std::isfinite(value)) value = 0.0;  // a file must never hold "inf" or "nan"
  if (AppendFixedExact(out, value, decimals)) return;
  std::array<char, 1100> buffer;
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed,
                                 decimals);
  if (ec != std::errc()) {
    out += "0";
    return;
  }
  std::string_view text(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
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
  // Plain decimals of up to 15 digits ("-1234.567", "10", ".5") are what the
  // files hold nearly always: their digits form an exact integer and the power
  // of ten is exact, so one division gives the correctly rounded value, the
  // same as the general parse below.
  {
    std::size_t i = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) negative = text[0] == '-', i = 1;
    std::uint64_t mantissa = 0;
    int digits = 0, decimals = 0;
    bool dot = false;
    for (; i < text.size(); ++i) {
      const char c = text[i];
      if (IsDigit(c)) {
        mantissa = mantissa * 10 + static_cast<unsigned>(c - '0');
        ++digits;
        decimals += dot;
      } else if (c == '.' && !dot) {
        dot = true;
      } else {
        break;
      }
      if (digits > 15) break;
    }
    if (i == text.size() && digits > 0) {
      const double value = static_cast<double>(mantissa) / static_cast<double>(kPow10U[decimals]);
      return negative ? -value : value;
    }
  }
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
