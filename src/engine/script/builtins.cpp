/*
 * Turns calls of the language's predefined functions into typed expression nodes. FindBuiltin maps
 * a lower-case name to its id; MakeBuiltinCall then checks the parsed arguments and builds one of
 * two forms. Functions on ScriptValues are described by the table in FindDynamic and wrapped in a
 * BuiltinCall, while the switch builds nodes that mostly evaluate their operands directly as
 * numbers. A wrong call throws CompileError with its source position; a bad value at run time goes
 * through ThrowRunError or comes back as ScriptValue::Error. The caller sets the depth of the
 * returned node.
 */
#include "engine/script/builtins.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "engine/script/text_format.h"

namespace tavorin::script {
namespace {

struct Entry {
  const char* name;
  Builtin id;
};

// FindBuiltin compares these names exactly with a name already in lower case, so an entry with a
// capital letter would not be found. A new function needs an entry here and also a row in
// FindDynamic or a case in MakeBuiltinCall.
constexpr std::array kBuiltins{
    Entry{"inc", Builtin::Inc},           Entry{"dec", Builtin::Dec},
    Entry{"break", Builtin::Break},       Entry{"continue", Builtin::Continue},
    Entry{"exit", Builtin::Exit},         Entry{"inttostr", Builtin::IntToStr},
    Entry{"floattostr", Builtin::FloatToStr}, Entry{"strtoint", Builtin::StrToInt},
    Entry{"strtofloat", Builtin::StrToFloat}, Entry{"formatfloat", Builtin::FormatFloat},
    Entry{"format", Builtin::Format},     Entry{"booltostr", Builtin::BoolToStr},
    Entry{"length", Builtin::Length},     Entry{"copy", Builtin::Copy},
    Entry{"pos", Builtin::Pos},           Entry{"uppercase", Builtin::UpperCase},
    Entry{"lowercase", Builtin::LowerCase}, Entry{"trim", Builtin::Trim},
    Entry{"trimleft", Builtin::TrimLeft}, Entry{"trimright", Builtin::TrimRight},
    Entry{"chr", Builtin::Chr},           Entry{"ord", Builtin::Ord},
    Entry{"stringofchar", Builtin::StringOfChar}, Entry{"abs", Builtin::Abs},
    Entry{"sqr", Builtin::Sqr},           Entry{"sqrt", Builtin::Sqrt},
    Entry{"sin", Builtin::Sin},           Entry{"cos", Builtin::Cos},
    Entry{"tan", Builtin::Tan},           Entry{"arctan", Builtin::ArcTan},
    Entry{"arctan2", Builtin::ArcTan2},   Entry{"exp", Builtin::Exp},
    Entry{"ln", Builtin::Ln},             Entry{"power", Builtin::Power},
    Entry{"pi", Builtin::Pi},             Entry{"degtorad", Builtin::DegToRad},
    Entry{"radtodeg", Builtin::RadToDeg}, Entry{"round", Builtin::Round},
    Entry{"trunc", Builtin::Trunc},       Entry{"int", Builtin::Int},
    Entry{"frac", Builtin::Frac},         Entry{"odd", Builtin::Odd},
    Entry{"min", Builtin::Min},           Entry{"max", Builtin::Max},
    Entry{"low", Builtin::Low},           Entry{"high", Builtin::High},
};

[[noreturn]] void Fail(Pos pos, std::string message) { throw CompileError{pos, std::move(message)}; }

bool IsNumeric(VType t) { return t == VType::Int || t == VType::Real; }

// Wraps an integer operand so that a real node can call EvalReal on it. Nothing here rejects a
// string or boolean, so callers check the type first, as Expect and the Min/Max case do.
ExprPtr ToReal(ExprPtr e) {
  if (e->type == VType::Real) return e;
  auto r = std::make_unique<IntToReal>(std::move(e));
  // Position and depth are read through r->a because e has been moved from.
  r->pos = r->a->pos;
  r->depth = r->a->depth + 1;
  return r;
}

// ---- Nodes of the numeric built-ins ------------------------------------------

using RealFn = double (*)(double);

// Calls a plain double function and turns a result that is not finite into a run error: Sqrt(-1)
// gives NaN, Ln(0) minus infinity, Exp(1000) infinity. `name` is kept as a bare pointer, so it
// must outlive the node, as the string literals passed in this file do.
struct RealCall1 final : Expr {
  RealFn fn;
  const char* name;
  ExprPtr a;
  RealCall1(RealFn f, const char* n, ExprPtr x) : fn(f), name(n), a(std::move(x)) { type = VType::Real; }
  double EvalReal(Ctx& c) const override {
    const double x = a->EvalReal(c);
    const double r = fn(x);
    // An argument that was already infinite or NaN is let through, so the error names the call
    // that produced the bad value and not a later one that merely received it.
    if (!std::isfinite(r) && std::isfinite(x))
      ThrowRunError(pos, std::string("Invalid floating point operation: ") + name + "(" + FloatToText(x) + ")");
    return r;
  }
};

using RealFn2 = double (*)(double, double);
struct RealCall2 final : Expr {
  RealFn2 fn;
  const char* name;
  ExprPtr a, b;
  RealCall2(RealFn2 f, const char* n, ExprPtr x, ExprPtr y) : fn(f), name(n), a(std::move(x)), b(std::move(y)) {
    type = VType::Real;
  }
  double EvalReal(Ctx& c) const override {
    // Two declarators instead of two calls inside fn(...): this way the first argument is
    // evaluated before the second, an order C++ leaves open for function arguments.
    const double x = a->EvalReal(c), y = b->EvalReal(c);
    const double r = fn(x, y);
    if (!std::isfinite(r) && std::isfinite(x) && std::isfinite(y))
      ThrowRunError(pos, std::string("Invalid floating point operation: ") + name + "(" + FloatToText(x) + ", " +
                             FloatToText(y) + ")");
    return r;
  }
};

struct IntAbs final : Expr {
  ExprPtr a;
  explicit IntAbs(ExprPtr x) : a(std::move(x)) { type = VType::Int; }
  std::int64_t EvalInt(Ctx& c) const override {
    const std::int64_t v = a->EvalInt(c);
    // WrapSub replaces a unary minus because the lowest 64-bit integer has no positive
    // counterpart, and negating it directly would be undefined behaviour.
    return v < 0 ? WrapSub(0, v) : v;
  }
};
struct IntSqr final : Expr {
  ExprPtr a;
  explicit IntSqr(ExprPtr x) : a(std::move(x)) { type = VType::Int; }
  std::int64_t EvalInt(Ctx& c) const override {
    const std::int64_t v = a->EvalInt(c);
    return WrapMul(v, v);
  }
};
struct IntOdd final : Expr {
  ExprPtr a;
  explicit IntOdd(ExprPtr x) : a(std::move(x)) { type = VType::Bool; }
  // The low bit also works for negative numbers: -3 & 1 is 1, whereas -3 % 2 would be -1.
  bool EvalBool(Ctx& c) const override { return (a->EvalInt(c) & 1) != 0; }
};
struct StrLength final : Expr {
  ExprPtr a;
  explicit StrLength(ExprPtr x) : a(std::move(x)) { type = VType::Int; }
  // Counts bytes, so a UTF-8 character made of two bytes adds two.
  std::int64_t EvalInt(Ctx& c) const override { return static_cast<std::int64_t>(a->EvalStr(c).size()); }
};

// Round and Trunc: a real to an integer, refusing values no integer holds.
struct RealToInt final : Expr {
  bool round;
  ExprPtr a;
  RealToInt(bool r, ExprPtr x) : round(r), a(std::move(x)) { type = VType::Int; }
  std::int64_t EvalInt(Ctx& c) const override {
    const double x = a->EvalReal(c);
    const double v = round ? RoundHalfEven(x) : std::trunc(x);
    // Both limits are powers of two that a double holds exactly. The upper test is strict because
    // the largest int64, 9223372036854775807, is not representable as a double and would round up
    // to the limit itself. The condition is written as a negation so that NaN, which fails both
    // comparisons, is refused too; casting such values would be undefined.
    if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0))
      ThrowRunError(pos, std::string("Invalid floating point operation: ") + (round ? "Round(" : "Trunc(") +
                             FloatToText(x) + ") has no integer value");
    return static_cast<std::int64_t>(v);
  }
};

struct OpMin {
  static std::int64_t I(std::int64_t a, std::int64_t b) { return a < b ? a : b; }
  static double R(double a, double b) { return a < b ? a : b; }
};
struct OpMax {
  static std::int64_t I(std::int64_t a, std::int64_t b) { return a > b ? a : b; }
  static double R(double a, double b) { return a > b ? a : b; }
};

// The wrappers give RealCall1 and RealCall2 plain function pointers of one signature; std::sqrt
// and its kind are overloaded for several types.
double Sqr(double x) { return x * x; }
double Abs(double x) { return std::fabs(x); }
double Sqrt(double x) { return std::sqrt(x); }
double Sin(double x) { return std::sin(x); }
double Cos(double x) { return std::cos(x); }
double Tan(double x) { return std::tan(x); }
double ArcTan(double x) { return std::atan(x); }
double Exp(double x) { return std::exp(x); }
double Ln(double x) { return std::log(x); }
double IntPart(double x) { return std::trunc(x); }
// The sign of x is kept: for -2.75 this is -2.75 - (-2) = -0.75.
double FracPart(double x) { return x - std::trunc(x); }
double DegToRad(double x) { return x * std::numbers::pi / 180.0; }
double RadToDeg(double x) { return x * 180.0 / std::numbers::pi; }
// The first script argument is the y coordinate, so ArcTan2(1, 0) is pi / 2.
double ArcTan2(double y, double x) { return std::atan2(y, x); }
double Power(double b, double e) { return std::pow(b, e); }

// ---- Built-ins that work on ScriptValues -----------------------------------------

ScriptValue IntToStrFn(std::span<ScriptValue> a) { return ScriptValue::String(std::to_string(a[0].AsInteger())); }
ScriptValue FloatToStrFn(std::span<ScriptValue> a) { return ScriptValue::String(FloatToText(a[0].AsReal())); }
ScriptValue StrToIntFn(std::span<ScriptValue> a) {
  const auto v = ParseIntText(a[0].AsString());
  if (!v) return ScriptValue::Error("'" + a[0].AsString() + "' is not a valid integer value");
  return ScriptValue::Integer(*v);
}
ScriptValue StrToFloatFn(std::span<ScriptValue> a) {
  const auto v = ParseRealText(a[0].AsString());
  if (!v) return ScriptValue::Error("'" + a[0].AsString() + "' is not a valid floating point value");
  return ScriptValue::Real(*v);
}
ScriptValue FormatFloatFn(std::span<ScriptValue> a) {
  return ScriptValue::String(FormatFloatText(a[0].AsString(), a[1].AsReal()));
}
// a[0] is the format text and the rest of the span, possibly empty, holds the values. FormatText
// reports failure through `error`, which is therefore tested before the text is used.
ScriptValue FormatFn(std::span<ScriptValue> a) {
  std::string error;
  std::string s = FormatText(a[0].AsString(), a.subspan(1), error);
  if (!error.empty()) return ScriptValue::Error(error);
  return ScriptValue::String(std::move(s));
}
ScriptValue BoolToStrFn(std::span<ScriptValue> a) { return ScriptValue::String(a[0].AsBoolean() ? "True" : "False"); }
ScriptValue CopyFn(std::span<ScriptValue> a) {
  const std::string& s = a[0].AsString();
  std::int64_t index = a[1].AsInteger();
  std::int64_t count = a[2].AsInteger();
  // A start before the string is moved to 1 without shortening the count: Copy('hello', -1, 2)
  // gives 'he'.
  if (index < 1) index = 1;
  const auto size = static_cast<std::int64_t>(s.size());
  if (index > size || count <= 0) return ScriptValue::String("");
  // The count is cut to what remains, so index + count is never formed and cannot overflow.
  // Copy('hello', 4, 10) has size 5, keeps min(10, 5 - 4 + 1) = 2 characters and returns 'lo'.
  count = std::min(count, size - index + 1);
  return ScriptValue::String(s.substr(static_cast<std::size_t>(index - 1), static_cast<std::size_t>(count)));
}
ScriptValue PosFn(std::span<ScriptValue> a) {
  const std::string& sub = a[0].AsString();
  // An empty pattern has to be answered first, because find would report it at offset 0 and the
  // result would be 1. Positions count from 1 and 0 means not found: 'l' in 'hello' is at offset
  // 2, so the result is 3.
  if (sub.empty()) return ScriptValue::Integer(0);
  const std::size_t at = a[1].AsString().find(sub);
  return ScriptValue::Integer(at == std::string::npos ? 0 : static_cast<std::int64_t>(at) + 1);
}
ScriptValue UpperCaseFn(std::span<ScriptValue> a) {
  std::string s = a[0].AsString();
  // Changes ASCII letters only; bytes above 127 stay as they are, so multi-byte characters are not
  // damaged.
  for (char& ch : s)
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  return ScriptValue::String(std::move(s));
}
ScriptValue LowerCaseFn(std::span<ScriptValue> a) {
  std::string s = a[0].AsString();
  for (char& ch : s)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return ScriptValue::String(std::move(s));
}
// Control characters count as blank along with the space. Without the cast, bytes above 127 would
// be negative where char is signed and would be trimmed as well.
bool IsBlank(char ch) { return static_cast<unsigned char>(ch) <= ' '; }
ScriptValue TrimLeftFn(std::span<ScriptValue> a) {
  const std::string& s = a[0].AsString();
  std::size_t b = 0;
  while (b < s.size() && IsBlank(s[b])) ++b;
  return ScriptValue::String(s.substr(b));
}
ScriptValue TrimRightFn(std::span<ScriptValue> a) {
  const std::string& s = a[0].AsString();
  std::size_t e = s.size();
  while (e > 0 && IsBlank(s[e - 1])) --e;
  return ScriptValue::String(s.substr(0, e));
}
ScriptValue TrimFn(std::span<ScriptValue> a) {
  // Replaces the caller's first argument with the left-trimmed text, which TrimRightFn then reads
  // from the same place. The argument span is thus scratch space that a function may overwrite.
  a[0] = TrimLeftFn(a);
  return TrimRightFn(a);
}
ScriptValue ChrFn(std::span<ScriptValue> a) {
  const std::int64_t code = a[0].AsInteger();
  if (code < 0 || code > 255) return ScriptValue::Error("Chr(" + std::to_string(code) + "): code out of range 0..255");
  return ScriptValue::String(std::string(1, static_cast<char>(code)));
}
ScriptValue OrdFn(std::span<ScriptValue> a) {
  const std::string& s = a[0].AsString();
  if (s.size() != 1) return ScriptValue::Error("Ord needs a single character, got '" + s + "'");
  // The cast keeps the result in 0..255 and makes Ord the inverse of Chr: byte 200 gives 200, not
  // -56.
  return ScriptValue::Integer(static_cast<unsigned char>(s[0]));
}
ScriptValue StringOfCharFn(std::span<ScriptValue> a) {
  const std::string& s = a[0].AsString();
  const std::int64_t n = a[1].AsInteger();
  if (s.size() != 1) return ScriptValue::Error("StringOfChar needs a single character, got '" + s + "'");
  // 16 << 20 is 16777216 bytes; that length is still allowed. The test comes before the string is
  // built, so a huge count allocates nothing, and a negative one gives an empty string below.
  if (n > (16 << 20)) return ScriptValue::Error("String too long");
  return ScriptValue::String(std::string(n > 0 ? static_cast<std::size_t>(n) : 0, s[0]));
}

// `params` fixes both the number and the types of the arguments, and `result` becomes the type of
// the call node, so it has to agree with the kind of ScriptValue that `fn` returns.
struct DynamicSignature {
  Builtin id;
  BuiltinFn fn;
  VType result;
  std::vector<VType> params;
};

const DynamicSignature* FindDynamic(Builtin b) {
  // Built on the first call and never changed, so the pointers handed out stay valid. Format has
  // no row because its argument list has no fixed length; MakeBuiltinCall treats it in its switch.
  static const std::vector<DynamicSignature> table{
      {Builtin::IntToStr, IntToStrFn, VType::Str, {VType::Int}},
      {Builtin::FloatToStr, FloatToStrFn, VType::Str, {VType::Real}},
      {Builtin::StrToInt, StrToIntFn, VType::Int, {VType::Str}},
      {Builtin::StrToFloat, StrToFloatFn, VType::Real, {VType::Str}},
      {Builtin::FormatFloat, FormatFloatFn, VType::Str, {VType::Str, VType::Real}},
      {Builtin::BoolToStr, BoolToStrFn, VType::Str, {VType::Bool}},
      {Builtin::Copy, CopyFn, VType::Str, {VType::Str, VType::Int, VType::Int}},
      {Builtin::Pos, PosFn, VType::Int, {VType::Str, VType::Str}},
      {Builtin::UpperCase, UpperCaseFn, VType::Str, {VType::Str}},
      {Builtin::LowerCase, LowerCaseFn, VType::Str, {VType::Str}},
      {Builtin::Trim, TrimFn, VType::Str, {VType::Str}},
      {Builtin::TrimLeft, TrimLeftFn, VType::Str, {VType::Str}},
      {Builtin::TrimRight, TrimRightFn, VType::Str, {VType::Str}},
      {Builtin::Chr, ChrFn, VType::Str, {VType::Int}},
      {Builtin::Ord, OrdFn, VType::Int, {VType::Str}},
      {Builtin::StringOfChar, StringOfCharFn, VType::Str, {VType::Str, VType::Int}},
  };
  for (const DynamicSignature& s : table)
    if (s.id == b) return &s;
  return nullptr;
}

template <class T, class... A>
ExprPtr Node(Pos pos, A&&... a) {
  auto n = std::make_unique<T>(std::forward<A>(a)...);
  n->pos = pos;
  return n;
}

void CheckCount(const std::string& name, Pos pos, const std::vector<ExprPtr>& args, std::size_t n) {
  if (args.size() < n) Fail(pos, "Not enough actual parameters for '" + name + "'");
  // Points at the first surplus argument: with four arguments for Copy, which takes three, that is
  // args[3].
  if (args.size() > n) Fail(args[n]->pos, "Too many actual parameters for '" + name + "'");
}

// Integer to real is the only conversion made silently. A real where an integer is wanted is an
// error, so scripts have to call Round or Trunc.
ExprPtr Expect(ExprPtr e, VType want) {
  if (e->type == want) return e;
  if (want == VType::Real && e->type == VType::Int) return ToReal(std::move(e));
  Fail(e->pos, std::string("Incompatible types: got '") + VTypeName(e->type) + "', expected '" + VTypeName(want) + "'");
}

void ExpectNumeric(const Expr& e) {
  if (!IsNumeric(e.type))
    Fail(e.pos, std::string("Incompatible types: got '") + VTypeName(e.type) + "', expected a number");
}

// `label` is the fixed spelling for run-time messages, `name` the spelling in the script for
// compile errors. The count is checked first because args[0] may not exist.
ExprPtr Real1(RealFn fn, const char* label, const std::string& name, Pos pos, std::vector<ExprPtr>& args) {
  CheckCount(name, pos, args, 1);
  return Node<RealCall1>(pos, fn, label, Expect(std::move(args[0]), VType::Real));
}

}  // namespace

std::optional<Builtin> FindBuiltin(std::string_view lowerName) {
  for (const Entry& e : kBuiltins)
    if (lowerName == e.name) return e.id;
  return std::nullopt;
}

ExprPtr MakeBuiltinCall(Builtin b, const std::string& name, Pos pos, std::vector<ExprPtr> args) {
  // Functions with a row in the table are finished here, so the switch below deals only with those
  // whose arguments or result type do not fit a fixed signature, or that have a node of their own.
  if (const DynamicSignature* sig = FindDynamic(b)) {
    CheckCount(name, pos, args, sig->params.size());
    for (std::size_t i = 0; i < args.size(); ++i) args[i] = Expect(std::move(args[i]), sig->params[i]);
    return Node<BuiltinCall>(pos, sig->fn, sig->result, std::move(args));
  }
  switch (b) {
    case Builtin::Format: {
      if (args.empty()) Fail(pos, "Not enough actual parameters for '" + name + "'");
      args[0] = Expect(std::move(args[0]), VType::Str);
      // The values may be of mixed types and are passed on unconverted; only a call without a
      // result is refused.
      for (std::size_t i = 1; i < args.size(); ++i)
        if (args[i]->type == VType::Void) Fail(args[i]->pos, "Format arguments must be values");
      return Node<BuiltinCall>(pos, FormatFn, VType::Str, std::move(args));
    }
    case Builtin::Length:
      CheckCount(name, pos, args, 1);
      return Node<StrLength>(pos, Expect(std::move(args[0]), VType::Str));
    case Builtin::Abs:
      CheckCount(name, pos, args, 1);
      ExpectNumeric(*args[0]);
      // An integer argument keeps an integer result, so Abs(-3) can still serve as an array index.
      // After ExpectNumeric the other case can only be Real and needs no conversion.
      if (args[0]->type == VType::Int) return Node<IntAbs>(pos, std::move(args[0]));
      return Node<RealCall1>(pos, Abs, "Abs", std::move(args[0]));
    case Builtin::Sqr:
      CheckCount(name, pos, args, 1);
      ExpectNumeric(*args[0]);
      if (args[0]->type == VType::Int) return Node<IntSqr>(pos, std::move(args[0]));
      return Node<RealCall1>(pos, Sqr, "Sqr", std::move(args[0]));
    case Builtin::Sqrt: return Real1(Sqrt, "Sqrt", name, pos, args);
    case Builtin::Sin: return Real1(Sin, "Sin", name, pos, args);
    case Builtin::Cos: return Real1(Cos, "Cos", name, pos, args);
    case Builtin::Tan: return Real1(Tan, "Tan", name, pos, args);
    case Builtin::ArcTan: return Real1(ArcTan, "ArcTan", name, pos, args);
    case Builtin::Exp: return Real1(Exp, "Exp", name, pos, args);
    case Builtin::Ln: return Real1(Ln, "Ln", name, pos, args);
    case Builtin::Int: return Real1(IntPart, "Int", name, pos, args);
    case Builtin::Frac: return Real1(FracPart, "Frac", name, pos, args);
    case Builtin::DegToRad: return Real1(DegToRad, "DegToRad", name, pos, args);
    case Builtin::RadToDeg: return Real1(RadToDeg, "RadToDeg", name, pos, args);
    case Builtin::ArcTan2:
    case Builtin::Power: {
      CheckCount(name, pos, args, 2);
      ExprPtr x = Expect(std::move(args[0]), VType::Real);
      ExprPtr y = Expect(std::move(args[1]), VType::Real);
      if (b == Builtin::Power) return Node<RealCall2>(pos, Power, "Power", std::move(x), std::move(y));
      return Node<RealCall2>(pos, ArcTan2, "ArcTan2", std::move(x), std::move(y));
    }
    case Builtin::Pi:
      CheckCount(name, pos, args, 0);
      return Node<RealConst>(pos, std::numbers::pi);
    case Builtin::Round:
    case Builtin::Trunc:
      CheckCount(name, pos, args, 1);
      return Node<RealToInt>(pos, b == Builtin::Round, Expect(std::move(args[0]), VType::Real));
    case Builtin::Odd:
      CheckCount(name, pos, args, 1);
      return Node<IntOdd>(pos, Expect(std::move(args[0]), VType::Int));
    case Builtin::Min:
    case Builtin::Max: {
      CheckCount(name, pos, args, 2);
      ExpectNumeric(*args[0]);
      ExpectNumeric(*args[1]);
      // The result is an integer only if both arguments are. Otherwise both become real: Min(1,
      // 2.5) yields the real 1.0.
      if (args[0]->type == VType::Int && args[1]->type == VType::Int) {
        if (b == Builtin::Min) return Node<IntBin<OpMin>>(pos, std::move(args[0]), std::move(args[1]));
        return Node<IntBin<OpMax>>(pos, std::move(args[0]), std::move(args[1]));
      }
      ExprPtr x = ToReal(std::move(args[0]));
      ExprPtr y = ToReal(std::move(args[1]));
      if (b == Builtin::Min) return Node<RealBin<OpMin>>(pos, std::move(x), std::move(y));
      return Node<RealBin<OpMax>>(pos, std::move(x), std::move(y));
    }
    case Builtin::Low:
    // The compiler answers Low and High of an array name itself, so this is reached only when the
    // argument was something else.
    case Builtin::High: Fail(pos, "'" + name + "' needs an array variable");
    default: break;
  }
  // Inc, Dec, Break, Continue and Exit have no case above and would end here; the compiler handles
  // them as statements.
  Fail(pos, "'" + name + "' cannot be used here");
}

}  // namespace tavorin::script
