/*
 * Turns numbers into text and text into numbers for scripts. FormatText and FormatFloatText read
 * their format, take the digits of real numbers from shared helpers that settle rounding and the
 * spelling of INF and NAN, and then only pad, group or trim them. The two parsers accept a text
 * only when it is used up to its last character and report failure with nullopt. Real numbers go
 * through std::to_chars and std::from_chars, which ignore the locale, so the decimal separator is
 * a point.
 */
#include "engine/script/text_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace tavorin::script {
namespace {

std::string_view TrimSpaces(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

std::string NonFinite(double v) {
  if (std::isnan(v)) return "NAN";
  return v < 0 ? "-INF" : "INF";
}

// Adds one unit in the last place to a decimal text ("-1.99" -> "-2.00").
std::string IncrementLastDigit(std::string s) {
  for (std::size_t i = s.size(); i-- > 0;) {
    if (s[i] == '.' || s[i] == '-') continue;
    if (s[i] != '9') {
      ++s[i];
      return s;
    }
    s[i] = '0';
  }
  // Reached only when every digit was a nine: "9.99" is "0.00" by now and becomes "10.00"; with a
  // sign the 1 goes after it.
  s.insert(s[0] == '-' ? 1 : 0, "1");
  return s;
}

std::string Fixed(double v, int decimals) {
  if (!std::isfinite(v)) return NonFinite(v);
  // Room for the longest case: a sign, 309 digits before the point, the point and the decimals.
  // Callers keep decimals at 18 or less, so the longer print below with 30 extra places also fits.
  char buf[400];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return NonFinite(v);
  std::string s(buf, p);
  // to_chars rounds a value exactly halfway to even; formatted numbers round it away from zero.
  char longer[400];
  // The extra places show whether the value is an exact tie. 0.125 with 2 decimals prints as
  // 0.125000... and is one, so the "0.12" from above is replaced by "0.13"; 1.005 is stored
  // slightly lower and prints as 1.00499..., so "1.00" stands.
  auto [q, ec2] = std::to_chars(longer, longer + sizeof longer, v, std::chars_format::fixed, decimals + 30);
  if (ec2 == std::errc()) {
    const std::string_view exact(longer, static_cast<std::size_t>(q - longer));
    const std::size_t cut = exact.find('.') + 1 + static_cast<std::size_t>(decimals);
    if (exact[cut] == '5' && exact.find_first_not_of('0', cut + 1) == std::string_view::npos) {
      // With no decimals the point is cut too: 2.5 gives "2" and then "3".
      std::string truncated(exact.substr(0, decimals == 0 ? cut - 1 : cut));
      s = IncrementLastDigit(std::move(truncated));
    }
  }
  // "-0.00" reads as zero.
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

// Exponent form with `digits` significant digits: "1.50000E+003"-like, as Pascal writes it.
std::string Scientific(double v, int digits) {
  if (!std::isfinite(v)) return NonFinite(v);
  char buf[64];
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, digits > 0 ? digits - 1 : 0);
  if (ec != std::errc()) return NonFinite(v);
  std::string s(buf, p);
  const std::size_t e = s.find('e');
  std::string mantissa = s.substr(0, e);
  const int exp = std::stoi(s.substr(e + 1));
  std::string ex = std::to_string(std::abs(exp));
  while (ex.size() < 3) ex.insert(0, "0");
  return mantissa + "E" + (exp < 0 ? "-" : "+") + ex;
}

std::string GroupThousands(const std::string& s) {
  const std::size_t start = (!s.empty() && s[0] == '-') ? 1 : 0;
  std::size_t end = s.find('.');
  if (end == std::string::npos) end = s.size();
  std::string out = s.substr(0, start);
  for (std::size_t i = start; i < end; ++i) {
    // A comma goes where a multiple of three digits remains before the point: "-1234567.5" gives
    // "-1,234,567.5". The i > start test prevents a leading comma, which also lets "INF" and
    // "-INF" through unchanged.
    if (i > start && (end - i) % 3 == 0) out.push_back(',');
    out.push_back(s[i]);
  }
  out.append(s, end, std::string::npos);
  return out;
}

}  // namespace

std::string FloatToText(double v) {
  if (!std::isfinite(v)) return NonFinite(v);
  if (v == 0) return "0";
  char buf[64];
  // Fifteen significant digits hide binary noise, so 0.1 + 0.2 reads as "0.3". From 1e15 on the
  // general form switches to an exponent, and "1e+15" becomes "1E15" below.
  auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  if (ec != std::errc()) return NonFinite(v);
  std::string s(buf, p);
  const std::size_t e = s.find('e');
  if (e == std::string::npos) return s;
  // "1.5e-07" -> "1.5E-7"
  std::string mantissa = s.substr(0, e);
  const int exp = std::stoi(s.substr(e + 1));
  return mantissa + "E" + std::to_string(exp);
}

std::string FormatFloatText(std::string_view format, double v) {
  // Only the first section of a "pos;neg;zero" format is used.
  const std::size_t semi = format.find(';');
  if (semi != std::string_view::npos) format = format.substr(0, semi);
  const std::size_t point = format.find('.');
  const std::string_view intPart = format.substr(0, point);
  const std::string_view fracPart = point == std::string_view::npos ? std::string_view() : format.substr(point + 1);
  // Places up to the last "0" are always written; "#" places after it only when not zero.
  int lastZero = -1, places = 0;
  for (char ch : fracPart) {
    if (ch == '0' || ch == '#') {
      if (ch == '0') lastZero = places;
      ++places;
    }
  }
  // Doubles carry no more than 18 meaningful decimals.
  places = std::min(places, 18);
  const int required = std::min(lastZero + 1, places);
  const int optional = places - required;
  int minIntDigits = 0;
  bool group = false;
  for (char ch : intPart) {
    if (ch == '0') ++minIntDigits;
    if (ch == ',') group = true;
  }
  if (!std::isfinite(v)) return NonFinite(v);
  std::string s = Fixed(v, places);
  if (optional > 0 && s.find('.') != std::string::npos) {
    std::size_t keep = s.size();
    int dropped = 0;
    // Trailing zeros go only as far as the "#" places allow: with "0.0#" the value 2 is printed as
    // "2.00" and stays at "2.0"; with "0.##" both zeros go and the bare point is removed after the
    // loop.
    while (dropped < optional && s[keep - 1] == '0') {
      --keep;
      ++dropped;
    }
    s.resize(keep);
    if (s.back() == '.') s.pop_back();
    if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-') s.erase(0, 1);
  }
  // Leading zeros: "0" places before the point are filled, "#" ones dropped.
  const bool negative = !s.empty() && s[0] == '-';
  std::string digits = negative ? s.substr(1) : s;
  std::size_t intLen = digits.find('.');
  if (intLen == std::string::npos) intLen = digits.size();
  // Without a "0" before the point, "#.##" shows 0.5 as ".5"; a lone "0" is kept so that zero
  // still prints something.
  if (minIntDigits == 0 && intLen == 1 && digits[0] == '0' && digits.size() > 1) {
    digits.erase(0, 1);
    intLen = 0;
  }
  while (static_cast<int>(intLen) < minIntDigits) {
    digits.insert(0, "0");
    ++intLen;
  }
  if (digits.empty() || digits == ".") digits = "0";
  // Grouping comes after the filling so that added zeros are grouped too: "0,000" shows 5 as
  // "0,005".
  if (group) digits = GroupThousands(digits);
  return negative ? "-" + digits : digits;
}

// Reads %[-][width][.precision]letter and takes one argument per specifier, from left to right;
// "%%" takes none and surplus arguments are ignored. `error` is written only on failure and the
// result is then empty, so the caller must pass it in empty and test it rather than the result,
// which can be empty on success too.
std::string FormatText(std::string_view format, std::span<const ScriptValue> args, std::string& error) {
  std::string out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char ch = format[i];
    if (ch != '%') {
      out.push_back(ch);
      continue;
    }
    const std::size_t start = i;
    if (++i >= format.size()) {
      error = "Format '" + std::string(format) + "' invalid: it ends with '%'";
      return {};
    }
    if (format[i] == '%') {
      out.push_back('%');
      continue;
    }
    bool left = false;
    if (format[i] == '-') {
      left = true;
      ++i;
    }
    // Digits are taken only while the value is below 1000, so it cannot exceed 9999 and the int
    // cannot overflow. The precision loop below has the same bound.
    int width = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9' && width < 1000) width = width * 10 + (format[i++] - '0');
    int precision = -1;
    if (i < format.size() && format[i] == '.') {
      precision = 0;
      ++i;
      while (i < format.size() && format[i] >= '0' && format[i] <= '9' && precision < 1000)
        precision = precision * 10 + (format[i++] - '0');
    }
    if (i >= format.size()) {
      error = "Format '" + std::string(format) + "' invalid: incomplete specifier";
      return {};
    }
    const char kind = static_cast<char>(format[i] | 0x20);
    const std::string directive(format.substr(start, i - start + 1));
    if (next >= args.size()) {
      error = "Format '" + directive + "': missing argument";
      return {};
    }
    const ScriptValue& a = args[next++];
    const bool isInt = a.Type() == ScriptType::Integer;
    const bool isNumber = isInt || a.Type() == ScriptType::Real;
    auto mismatch = [&] {
      error = "Format '" + directive + "' invalid or incompatible with argument";
      return std::string();
    };
    std::string piece;
    switch (kind) {
      case 'd':
      case 'u':
        if (!isInt) return mismatch();
        piece = std::to_string(a.AsInteger());
        // Precision is the least number of digits, with the sign left out: "%.5d" turns -42 into
        // "-00042".
        if (precision > 0) {
          const bool neg = piece[0] == '-';
          std::string digits = neg ? piece.substr(1) : piece;
          while (static_cast<int>(digits.size()) < precision) digits.insert(0, "0");
          piece = neg ? "-" + digits : digits;
        }
        break;
      case 'x': {
        if (!isInt) return mismatch();
        char buf[32];
        auto [p, ec] = std::to_chars(buf, buf + sizeof buf, static_cast<std::uint64_t>(a.AsInteger()), 16);
        (void)ec;
        piece.assign(buf, p);
        for (char& d : piece) d = static_cast<char>(d >= 'a' && d <= 'f' ? d - 32 : d);
        while (precision > 0 && static_cast<int>(piece.size()) < precision) piece.insert(0, "0");
        break;
      }
      case 'f':
      case 'n':
        if (!isNumber) return mismatch();
        piece = Fixed(a.AsReal(), precision < 0 ? 2 : std::min(precision, 18));
        if (kind == 'n') piece = GroupThousands(piece);
        break;
      case 'e':
        if (!isNumber) return mismatch();
        piece = Scientific(a.AsReal(), precision < 0 ? 15 : std::clamp(precision, 1, 18));
        break;
      case 'g':
        if (!isNumber) return mismatch();
        piece = FloatToText(a.AsReal());
        break;
      case 's':
        if (a.Type() != ScriptType::String) return mismatch();
        piece = a.AsString();
        if (precision >= 0 && static_cast<std::size_t>(precision) < piece.size()) piece.resize(static_cast<std::size_t>(precision));
        break;
      default:
        error = "Format '" + directive + "' invalid: unknown specifier";
        return {};
    }
    if (static_cast<int>(piece.size()) < width) {
      const std::string pad(static_cast<std::size_t>(width) - piece.size(), ' ');
      piece = left ? piece + pad : pad + piece;
    }
    out += piece;
  }
  return out;
}

std::optional<std::int64_t> ParseIntText(std::string_view text) {
  text = TrimSpaces(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  int base = 10;
  if (text[0] == '$') {
    base = 16;
    text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
  }
  // Unsigned, so that the magnitude of the smallest 64-bit integer, 9223372036854775808, fits;
  // from_chars reads no sign into it, so "--5" is refused.
  std::uint64_t magnitude = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
  if (base == 16) {
    // Hexadecimal text gives the raw 64 bits, so "$FFFFFFFFFFFFFFFF" is -1 and the decimal range
    // checks below do not apply.
    const auto v = static_cast<std::int64_t>(magnitude);
    return negative ? static_cast<std::int64_t>(0 - magnitude) : v;
  }
  if (negative) {
    if (magnitude > static_cast<std::uint64_t>(INT64_MAX) + 1) return std::nullopt;
    // Negated while still unsigned, since negating 2^63 as a signed value would overflow.
    return static_cast<std::int64_t>(0 - magnitude);
  }
  if (magnitude > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
  return static_cast<std::int64_t>(magnitude);
}

std::optional<double> ParseRealText(std::string_view text) {
  text = TrimSpaces(text);
  // from_chars takes a leading minus but no plus.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  // Only digits, one point, a sign and an exponent: no "inf", "nan" or hexadecimal.
  for (char ch : text)
    if (!((ch >= '0' && ch <= '9') || ch == '.' || ch == '-' || ch == '+' || ch == 'e' || ch == 'E'))
      return std::nullopt;
  double v = 0;
  auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  // Refuses leftovers, as in "1.2.3", and values out of range, such as "1e999".
  if (ec != std::errc() || p != text.data() + text.size()) return std::nullopt;
  return v;
}

double RoundHalfEven(double v) {
  const double r = std::round(v);
  // A distance of exactly 0.5 marks a tie, which std::round sends away from zero. Halving finds
  // the even neighbour: 2.5 gives 2 * round(1.25) = 2, and 3.5 gives 2 * round(1.75) = 4.
  if (std::fabs(r - v) == 0.5) return 2.0 * std::round(v / 2.0);
  return r;
}

}  // namespace tavorin::script
