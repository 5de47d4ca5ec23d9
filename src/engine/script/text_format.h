#pragma once
// Number and text conversions of the script language's built-ins. They always
// use "." as the decimal separator, whatever the system locale.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/script/script_value.h"

namespace tavorin::script {

// Up to 15 significant digits, shortest form: 0.1 -> "0.1", 2 -> "2", 1e20 -> "1E20".
std::string FloatToText(double v);

// FormatFloat('0.000', 3.14159) -> "3.142"; '#,##0.00' groups thousands with ",";
// '0.##' drops trailing zeros of optional decimals.
std::string FormatFloatText(std::string_view format, double v);

// Format('%d points, %.3f m, %s', [...]): d, u, x, f, e, g, n, s and %%,
// with optional "-", width and ".precision". Empty on success, else the reason in `error`.
std::string FormatText(std::string_view format, std::span<const ScriptValue> args, std::string& error);

// An optional sign and decimal digits, or "$" and hexadecimal digits;
// blanks around are allowed.
std::optional<std::int64_t> ParseIntText(std::string_view text);
// A decimal number with "." and an optional exponent; blanks around are allowed.
std::optional<double> ParseRealText(std::string_view text);

// Rounds half to even, as the language's Round does.
double RoundHalfEven(double v);

}  // namespace tavorin::script
