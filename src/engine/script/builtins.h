#pragma once
// The functions and procedures every script knows without declaring them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/script/runtime.h"

namespace tavorin::script {

struct CompileError {
  Pos pos;
  std::string message;
};

enum class Builtin : std::uint8_t {
  // Handled by the compiler itself: they take variables or change the flow.
  Inc, Dec, Break, Continue, Exit,
  // Expressions.
  IntToStr, FloatToStr, StrToInt, StrToFloat, FormatFloat, Format, BoolToStr,
  Length, Copy, Pos, UpperCase, LowerCase, Trim, TrimLeft, TrimRight, Chr, Ord, StringOfChar,
  Abs, Sqr, Sqrt, Sin, Cos, Tan, ArcTan, ArcTan2, Exp, Ln, Power, Pi, DegToRad, RadToDeg,
  Round, Trunc, Int, Frac, Odd, Min, Max,
  Low, High,  // of arrays; the compiler answers them
};

std::optional<Builtin> FindBuiltin(std::string_view lowerName);

// The node of a call of a built-in function with its arguments already
// parsed; checks their number and types. `name` is the call as written.
ExprPtr MakeBuiltinCall(Builtin b, const std::string& name, Pos pos, std::vector<ExprPtr> args);

}  // namespace tavorin::script
