#pragma once
// Number formatting and parsing shared by every file and by the screen.
// Always "." as decimal separator, whatever the system locale, so that a
// drawing written on one machine reads back on any other.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavorin {

// Fixed-point notation with exactly `decimals` digits after the point,
// never an exponent, however large the value (1.5 with 16 -> "1.5000000000000000").
std::string FormatFixed(double value, int decimals);
// Appends the same text to `out` (the writers' hot path).
void AppendFixed(std::string& out, double value, int decimals);
void AppendInt(std::string& out, long long value);

// The same texts written at `out`, for writers that format into their own
// buffers; each returns the end of the text. `out` must have room for
// FixedRoom(decimals) and kIntRoom bytes (more than the text itself takes).
constexpr std::size_t FixedRoom(int decimals) { return 320 + static_cast<std::size_t>(decimals > 0 ? decimals : 0); }
inline constexpr std::size_t kIntRoom = 32;
char* WriteFixed(char* out, double value, int decimals);
char* WriteInt(char* out, long long value);

// Shortest general notation with up to 15 significant digits (2 -> "2", 0.5 -> "0.5").
std::string FormatGeneral(double value);

// Whole-text parses: the text must be exactly the number (no blanks).
// Reals accept an optional sign, digits with an optional "." and fraction,
// and an optional exponent; "inf", "nan" and hexadecimal forms are refused.
// The readers' hot paths take the value through `out` (left as it was when
// the text is no number), which costs less than an optional's return.
bool ParseRealTo(std::string_view text, double& out);
bool ParseSignedIntTo(std::string_view text, long long& out);
bool ParseUnsignedIntTo(std::string_view text, unsigned long long& out);
inline std::optional<double> ParseReal(std::string_view text) {
  double value = 0;
  if (!ParseRealTo(text, value)) return std::nullopt;
  return value;
}
inline std::optional<long long> ParseSignedInt(std::string_view text) {
  long long value = 0;
  if (!ParseSignedIntTo(text, value)) return std::nullopt;
  return value;
}
inline std::optional<unsigned long long> ParseUnsignedInt(std::string_view text) {
  unsigned long long value = 0;
  if (!ParseUnsignedIntTo(text, value)) return std::nullopt;
  return value;
}

// The first run of non-blank characters of a line (blanks are spaces and tabs).
std::string_view FirstToken(std::string_view line);
// The text without blanks (space, tab) at either end.
std::string_view TrimBlanks(std::string_view text);

// Replaces every CR and LF by a blank: line-per-value files must never carry a line break inside a value.
std::string WithoutLineBreaks(std::string_view text);

}  // namespace tavorin
