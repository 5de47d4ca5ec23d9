#pragma once
// The executable form of a compiled script: a tree of typed nodes whose
// variables are resolved to slots at compile time. Every expression node
// knows its static type and evaluates through the one virtual function of
// that type, so the interpreter never inspects a type tag or looks up a name
// while it runs. Run-time errors are rare and leave by RunError; normal
// control flow (break, continue, exit) travels in the Flow result.

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/script/lexer.h"
#include "engine/script/script_engine.h"

namespace tavorin::script {

enum class VType : std::uint8_t { Void, Int, Real, Bool, Str };
// The index ranges of an array type, outermost first; empty for a plain value.
using Dims = std::vector<std::pair<std::int64_t, std::int64_t>>;
const char* VTypeName(VType t);
ScriptType ToScriptType(VType t);

// One variable slot. Booleans are kept in `i` as 0 or 1; `var` parameters
// hold the address of the caller's variable.
union Cell {
  std::int64_t i;
  double r;
  Cell* ref;
  std::string* sref;
};

struct RunError {
  Pos pos;
  std::string message;
};

[[noreturn]] void ThrowRunError(Pos pos, std::string message);

// Frames of script calls, allocated in chunks that never move, so the
// address of a local stays valid while a callee holds it as a var parameter.
class CellStack {
 public:
  struct Mark {
    std::size_t chunk = 0;
    std::size_t top = 0;
  };
  Cell* Push(std::size_t n, Mark& mark);
  void Pop(const Mark& mark) {
    chunk_ = mark.chunk;
    top_ = mark.top;
  }

 private:
  static constexpr std::size_t kChunkCells = 1 << 14;
  std::vector<std::unique_ptr<Cell[]>> chunks_;
  std::vector<std::size_t> sizes_;
  std::size_t chunk_ = 0;
  std::size_t top_ = 0;
};

struct Ctx {
  Cell* globals = nullptr;
  std::string* gstrs = nullptr;
  Cell* frame = nullptr;
  std::string* strs = nullptr;
  std::int64_t budget = 0;
  int depth = 0;
  int maxDepth = 0;
  std::uintptr_t stackBase = 0;
  std::size_t maxStack = 0;
  std::size_t maxString = 0;
  // Variables held by the frames of the calls in progress, and their bound.
  std::int64_t frameElements = 0;
  std::int64_t maxFrameElements = 0;
  CellStack stack;
};

[[noreturn]] void ThrowBudgetExceeded(Pos pos);
inline void Tick(Ctx& c, Pos pos) {
  if (--c.budget < 0) ThrowBudgetExceeded(pos);
}
void CheckStringLength(const Ctx& c, std::size_t length, Pos pos);

// ---- Expressions -----------------------------------------------------------

struct Expr {
  VType type = VType::Void;
  Pos pos;
  int depth = 1;  // height of the tree below, bounded at compile time

  virtual ~Expr() = default;
  virtual std::int64_t EvalInt(Ctx& c) const;
  virtual double EvalReal(Ctx& c) const;
  virtual bool EvalBool(Ctx& c) const;
  virtual std::string EvalStr(Ctx& c) const;
  // Evaluates for the side effects only (a function called as a statement).
  virtual void EvalVoid(Ctx& c) const;
  virtual bool IsConstant() const { return false; }
};
using ExprPtr = std::unique_ptr<Expr>;

// Any expression evaluated to a ScriptValue of its static type.
ScriptValue EvalToValue(const Expr& e, Ctx& c);

struct IntConst final : Expr {
  std::int64_t v;
  explicit IntConst(std::int64_t value) : v(value) { type = VType::Int; }
  std::int64_t EvalInt(Ctx&) const override { return v; }
  bool IsConstant() const override { return true; }
};
struct RealConst final : Expr {
  double v;
  explicit RealConst(double value) : v(value) { type = VType::Real; }
  double EvalReal(Ctx&) const override { return v; }
  bool IsConstant() const override { return true; }
};
struct BoolConst final : Expr {
  bool v;
  explicit BoolConst(bool value) : v(value) { type = VType::Bool; }
  bool EvalBool(Ctx&) const override { return v; }
  bool IsConstant() const override { return true; }
};
struct StrConst final : Expr {
  std::string v;
  explicit StrConst(std::string value) : v(std::move(value)) { type = VType::Str; }
  std::string EvalStr(Ctx&) const override { return v; }
  bool IsConstant() const override { return true; }
};

// Where a variable lives: the globals, the current frame, or behind a var parameter.
struct GlobalAcc {
  static Cell& Get(Ctx& c, int s) { return c.globals[s]; }
};
struct LocalAcc {
  static Cell& Get(Ctx& c, int s) { return c.frame[s]; }
};
struct RefAcc {
  static Cell& Get(Ctx& c, int s) { return *c.frame[s].ref; }
};
struct GlobalStrAcc {
  static std::string& Get(Ctx& c, int s) { return c.gstrs[s]; }
};
struct LocalStrAcc {
  static std::string& Get(Ctx& c, int s) { return c.strs[s]; }
};
struct RefStrAcc {
  static std::string& Get(Ctx& c, int s) { return *c.frame[s].sref; }
};

template <class A>
struct IntVar final : Expr {
  int slot;
  explicit IntVar(int s) : slot(s) { type = VType::Int; }
  std::int64_t EvalInt(Ctx& c) const override { return A::Get(c, slot).i; }
};
template <class A>
struct RealVar final : Expr {
  int slot;
  explicit RealVar(int s) : slot(s) { type = VType::Real; }
  double EvalReal(Ctx& c) const override { return A::Get(c, slot).r; }
};
template <class A>
struct BoolVar final : Expr {
  int slot;
  explicit BoolVar(int s) : slot(s) { type = VType::Bool; }
  bool EvalBool(Ctx& c) const override { return A::Get(c, slot).i != 0; }
};
template <class A>
struct StrVar final : Expr {
  int slot;
  explicit StrVar(int s) : slot(s) { type = VType::Str; }
  std::string EvalStr(Ctx& c) const override { return A::Get(c, slot); }
};

// The address of a variable, for var arguments and in-place updates.
struct LValue {
  VType type = VType::Void;
  virtual ~LValue() = default;
  virtual Cell* CellAddr(Ctx& c) const = 0;
  virtual std::string* StrAddr(Ctx& c) const = 0;
};
using LValuePtr = std::unique_ptr<LValue>;

template <class A, class SA>
struct VarLValue final : LValue {
  int slot;
  VarLValue(VType t, int s) : slot(s) { type = t; }
  Cell* CellAddr(Ctx& c) const override { return &A::Get(c, slot); }
  std::string* StrAddr(Ctx& c) const override { return &SA::Get(c, slot); }
};

// The position of an element in an array from its indices (row by row),
// refusing an index outside its range.
struct ArrayIndex {
  std::vector<ExprPtr> indices;
  Dims dims;
  std::vector<std::int64_t> strides;
  std::int64_t Offset(Ctx& c, Pos pos) const;
};

template <class A, class SA>
struct ElemLValue final : LValue {
  int slot;
  Pos pos;
  ArrayIndex index;
  Cell* CellAddr(Ctx& c) const override {
    Cell* base = &A::Get(c, slot);
    return base + index.Offset(c, pos);
  }
  std::string* StrAddr(Ctx& c) const override {
    std::string* base = &SA::Get(c, slot);
    return base + index.Offset(c, pos);
  }
};

// Reads through an address: array elements.
struct IntAt final : Expr {
  LValuePtr at;
  explicit IntAt(LValuePtr a) : at(std::move(a)) { type = VType::Int; }
  std::int64_t EvalInt(Ctx& c) const override { return at->CellAddr(c)->i; }
};
struct RealAt final : Expr {
  LValuePtr at;
  explicit RealAt(LValuePtr a) : at(std::move(a)) { type = VType::Real; }
  double EvalReal(Ctx& c) const override { return at->CellAddr(c)->r; }
};
struct BoolAt final : Expr {
  LValuePtr at;
  explicit BoolAt(LValuePtr a) : at(std::move(a)) { type = VType::Bool; }
  bool EvalBool(Ctx& c) const override { return at->CellAddr(c)->i != 0; }
};
struct StrAt final : Expr {
  LValuePtr at;
  explicit StrAt(LValuePtr a) : at(std::move(a)) { type = VType::Str; }
  std::string EvalStr(Ctx& c) const override { return *at->StrAddr(c); }
};

struct IntToReal final : Expr {
  ExprPtr a;
  explicit IntToReal(ExprPtr e) : a(std::move(e)) { type = VType::Real; }
  double EvalReal(Ctx& c) const override { return static_cast<double>(a->EvalInt(c)); }
};

// Integer arithmetic wraps around instead of invoking undefined behaviour.
inline std::int64_t WrapAdd(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
}
inline std::int64_t WrapSub(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b));
}
inline std::int64_t WrapMul(std::int64_t a, std::int64_t b) {
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) * static_cast<std::uint64_t>(b));
}

struct OpAdd {
  static std::int64_t I(std::int64_t a, std::int64_t b) { return WrapAdd(a, b); }
  static double R(double a, double b) { return a + b; }
};
struct OpSub {
  static std::int64_t I(std::int64_t a, std::int64_t b) { return WrapSub(a, b); }
  static double R(double a, double b) { return a - b; }
};
struct OpMul {
  static std::int64_t I(std::int64_t a, std::int64_t b) { return WrapMul(a, b); }
  static double R(double a, double b) { return a * b; }
};
struct OpBitAnd {
  static std::int64_t I(std::int64_t a, std::int64_t b) { return a & b; }
};
struct OpBitOr {
  static std::int64_t I(std::int64_t a, std::int64_t b) { return a | b; }
};
struct OpBitXor {
  static std::int64_t I(std::int64_t a, std::int64_t b) { return a ^ b; }
};
struct OpShl {
  static std::int64_t I(std::int64_t a, std::int64_t b) {
    return (b < 0 || b > 63) ? 0 : static_cast<std::int64_t>(static_cast<std::uint64_t>(a) << b);
  }
};
struct OpShr {
  static std::int64_t I(std::int64_t a, std::int64_t b) {
    return (b < 0 || b > 63) ? 0 : static_cast<std::int64_t>(static_cast<std::uint64_t>(a) >> b);
  }
};

template <class Op>
struct IntBin final : Expr {
  ExprPtr a, b;
  IntBin(ExprPtr x, ExprPtr y) : a(std::move(x)), b(std::move(y)) { type = VType::Int; }
  std::int64_t EvalInt(Ctx& c) const override { return Op::I(a->EvalInt(c), b->EvalInt(c)); }
};
// The frequent "variable op constant" shape, one virtual call shorter.
template <class Op>
struct IntBinK final : Expr {
  ExprPtr a;
  std::int64_t k;
  IntBinK(ExprPtr x, std::int64_t y) : a(std::move(x)), k(y) { type = VType::Int; }
  std::int64_t EvalInt(Ctx& c) const override { return Op::I(a->EvalInt(c), k); }
};
template <class Op>
struct RealBin final : Expr {
  ExprPtr a, b;
  RealBin(ExprPtr x, ExprPtr y) : a(std::move(x)), b(std::move(y)) { type = VType::Real; }
  double EvalReal(Ctx& c) const override { return Op::R(a->EvalReal(c), b->EvalReal(c)); }
};

struct IntDiv final : Expr {
  ExprPtr a, b;
  IntDiv(ExprPtr x, ExprPtr y) : a(std::move(x)), b(std::move(y)) { type = VType::Int; }
  std::int64_t EvalInt(Ctx& c) const override {
    const std::int64_t x = a->EvalInt(c), y = b->EvalInt(c);
    if (y == 0) ThrowRunError(pos, "Division by zero");
    if (y == -1) return WrapSub(0, x);
    return x / y;
  }
};
struct IntMod final : Expr {
  ExprPtr a, b;
  IntMod(ExprPtr x, ExprPtr y) : a(std::move(x)), b(std::move(y)) { type = VType::Int; }
  std::int64_t EvalInt(Ctx& c) const override {
    const std::int64_t x = a->EvalInt(c), y = b->EvalInt(c);
    if (y == 0) ThrowRunError(pos, "Division by zero");
    if (y == -1) return 0;
    return x % y;
  }
};
struct RealDivide final : Expr {
  ExprPtr a, b;
  RealDivide(ExprPtr x, ExprPtr y) : a(std::move(x)), b(std::move(y)) { type = VType::Real; }
  double EvalReal(Ctx& c) const override {
    const double x = a->EvalReal(c), y = b->EvalReal(c);
    if (y == 0) ThrowRunError(pos, "Division by zero");
    return x / y;
  }
};

struct IntNeg final : Expr {
  ExprPtr a;
  explicit IntNeg(ExprPtr e) : a(std::move(e)) { type = VType::Int; }
  std::int64_t EvalInt(Ctx& c) const override { return WrapSub(0, a->EvalInt(c)); }
};
struct RealNeg final : Expr {
  ExprPtr a;
  explicit RealNeg(ExprPtr e) : a(std::move(e)) { type = VType::Real; }
  double EvalReal(Ctx& c) const override { return -a->EvalReal(c); }
};
struct IntNot final : Expr {
  ExprPtr a;
  explicit IntNot(ExprPtr e) : a(std::move(e)) { type = VType::Int; }
  std::int64_t EvalInt(Ctx& c) const override { return ~a->EvalInt(c); }
};
struct BoolNot final : Expr {
  ExprPtr a;
  explicit BoolNot(ExprPtr e) : a(std::move(e)) { type = VType::Bool; }
  bool EvalBool(Ctx& c) const override { return !a->EvalBool(c); }
};
struct BoolAnd final : Expr {  // short-circuit
  ExprPtr a, b;
  BoolAnd(ExprPtr x, ExprPtr y) : a(std::move(x)), b(std::move(y)) { type = VType::Bool; }
  bool EvalBool(Ctx& c) const override { return a->EvalBool(c) && b->EvalBool(c); }
};
struct BoolOr final : Expr {  // short-circuit
  ExprPtr a, b;
  BoolOr(ExprPtr x, ExprPtr y) : a(std::move(x)), b(std::move(y)) { type = VType::Bool; }
  bool EvalBool(Ctx& c) const override { return a->EvalBool(c) || b->EvalBool(c); }
};
struct BoolXor final : Expr {
  ExprPtr a, b;
  BoolXor(ExprPtr x, ExprPtr y) : a(std::move(x)), b(std::move(y)) { type = VType::Bool; }
  bool EvalBool(Ctx& c) const override { return a->EvalBool(c) != b->EvalBool(c); }
};

struct CmpEq {
  template <class T> static bool F(const T& a, const T& b) { return a == b; }
};
struct CmpNe {
  template <class T> static bool F(const T& a, const T& b) { return a != b; }
};
struct CmpLt {
  template <class T> static bool F(const T& a, const T& b) { return a < b; }
};
struct CmpGt {
  template <class T> static bool F(const T& a, const T& b) { return a > b; }
};
struct CmpLe {
  template <class T> static bool F(const T& a, const T& b) { return a <= b; }
};
struct CmpGe {
  template <class T> static bool F(const T& a, const T& b) { return a >= b; }
};

template <class Op>
struct IntCmp final : Expr {
  ExprPtr a, b;
  IntCmp(ExprPtr x, ExprPtr y) : a(std::move(x)), b(std::move(y)) { type = VType::Bool; }
  bool EvalBool(Ctx& c) const override { return Op::F(a->EvalInt(c), b->EvalInt(c)); }
};
template <class Op>
struct IntCmpK final : Expr {
  ExprPtr a;
  std::int64_t k;
  IntCmpK(ExprPtr x, std::int64_t y) : a(std::move(x)), k(y) { type = VType::Bool; }
  bool EvalBool(Ctx& c) const override { return Op::F(a->EvalInt(c), k); }
};
template <class Op>
struct RealCmp final : Expr {
  ExprPtr a, b;
  RealCmp(ExprPtr x, ExprPtr y) : a(std::move(x)), b(std::move(y)) { type = VType::Bool; }
  bool EvalBool(Ctx& c) const override { return Op::F(a->EvalReal(c), b->EvalReal(c)); }
};
template <class Op>
struct BoolCmp final : Expr {
  ExprPtr a, b;
  BoolCmp(ExprPtr x, ExprPtr y) : a(std::move(x)), b(std::move(y)) { type = VType::Bool; }
  bool EvalBool(Ctx& c) const override { return Op::F(a->EvalBool(c), b->EvalBool(c)); }
};
template <class Op>
struct StrCmp final : Expr {
  ExprPtr a, b;
  StrCmp(ExprPtr x, ExprPtr y) : a(std::move(x)), b(std::move(y)) { type = VType::Bool; }
  bool EvalBool(Ctx& c) const override {
    const std::string x = a->EvalStr(c);
    return Op::F(x, b->EvalStr(c));
  }
};

struct StrConcat final : Expr {
  ExprPtr a, b;
  StrConcat(ExprPtr x, ExprPtr y) : a(std::move(x)), b(std::move(y)) { type = VType::Str; }
  std::string EvalStr(Ctx& c) const override {
    std::string x = a->EvalStr(c);
    const std::string y = b->EvalStr(c);
    CheckStringLength(c, x.size() + y.size(), pos);
    x += y;
    return x;
  }
};

// s[i]: the i-th character (from 1) as a string of one character.
struct StrIndex final : Expr {
  ExprPtr s, index;
  StrIndex(ExprPtr x, ExprPtr i) : s(std::move(x)), index(std::move(i)) { type = VType::Str; }
  std::string EvalStr(Ctx& c) const override;
};

// ---- Calls -------------------------------------------------------------------

struct Stmt;
using StmtPtr = std::unique_ptr<Stmt>;

struct Param {
  std::string name;
  VType type = VType::Void;  // the element type for an array
  bool byRef = false;
  bool readOnly = false;  // const parameters (arrays among them are passed by reference)
  int slot = 0;           // cell slot for numbers, booleans and every var parameter; string slot otherwise
  Dims dims;              // arrays only
  std::int64_t count = 0;  // elements of an array, 0 for a plain value
};

struct Routine {
  std::string name;  // as declared
  Pos pos;
  VType result = VType::Void;
  std::vector<Param> params;
  int cellCount = 0;
  int strCount = 0;
  int resultSlot = -1;
  StmtPtr body;
  bool defined = false;
};

struct Arg {
  ExprPtr value;  // value parameters
  LValuePtr ref;  // var parameters
};

struct UserCall final : Expr {
  const Routine* r;
  std::vector<Arg> args;
  UserCall(const Routine* routine, std::vector<Arg> a) : r(routine), args(std::move(a)) { type = routine->result; }
  std::int64_t EvalInt(Ctx& c) const override;
  double EvalReal(Ctx& c) const override;
  bool EvalBool(Ctx& c) const override;
  std::string EvalStr(Ctx& c) const override;
  void EvalVoid(Ctx& c) const override;

 private:
  template <class F>
  auto Invoke(Ctx& c, F&& readResult) const;
};

// A call whose arguments travel as ScriptValues: host functions and the
// built-ins that are not worth a node of their own.
struct ValueCall : Expr {
  std::int64_t EvalInt(Ctx& c) const override { return Call(c).AsInteger(); }
  double EvalReal(Ctx& c) const override { return Call(c).AsReal(); }
  bool EvalBool(Ctx& c) const override { return Call(c).AsBoolean(); }
  std::string EvalStr(Ctx& c) const override { return std::move(Call(c).MutableString()); }
  void EvalVoid(Ctx& c) const override { Call(c); }
  virtual ScriptValue Call(Ctx& c) const = 0;
};

using BuiltinFn = ScriptValue (*)(std::span<ScriptValue> args);

struct BuiltinCall final : ValueCall {
  BuiltinFn fn;
  std::vector<ExprPtr> args;
  BuiltinCall(BuiltinFn f, VType result, std::vector<ExprPtr> a) : fn(f), args(std::move(a)) { type = result; }
  ScriptValue Call(Ctx& c) const override;
};

}  // namespace tavorin::script

namespace tavorin {
struct ScriptEngine::HostEntry {
  script::Routine signature;  // name, parameters and result; no body
  HostFunction function;
};
}  // namespace tavorin

namespace tavorin::script {

struct HostCall final : ValueCall {
  const ScriptEngine::HostEntry* host;
  std::vector<Arg> args;
  HostCall(const ScriptEngine::HostEntry* h, std::vector<Arg> a) : host(h), args(std::move(a)) {
    type = h->signature.result;
  }
  ScriptValue Call(Ctx& c) const override;
};

// ---- Statements ----------------------------------------------------------------

enum class Flow : std::uint8_t { Next, Break, Continue, Exit };

struct Stmt {
  Pos pos;
  virtual ~Stmt() = default;
  virtual Flow Exec(Ctx& c) const = 0;
};

struct Block final : Stmt {
  std::vector<StmtPtr> body;
  Flow Exec(Ctx& c) const override {
    for (const StmtPtr& s : body) {
      Tick(c, s->pos);
      const Flow f = s->Exec(c);
      if (f != Flow::Next) return f;
    }
    return Flow::Next;
  }
};

struct EmptyStmt final : Stmt {
  Flow Exec(Ctx&) const override { return Flow::Next; }
};

template <class A>
struct AssignInt final : Stmt {
  int slot;
  ExprPtr e;
  AssignInt(int s, ExprPtr x) : slot(s), e(std::move(x)) {}
  Flow Exec(Ctx& c) const override {
    A::Get(c, slot).i = e->EvalInt(c);
    return Flow::Next;
  }
};
template <class A>
struct AssignReal final : Stmt {
  int slot;
  ExprPtr e;
  AssignReal(int s, ExprPtr x) : slot(s), e(std::move(x)) {}
  Flow Exec(Ctx& c) const override {
    A::Get(c, slot).r = e->EvalReal(c);
    return Flow::Next;
  }
};
template <class A>
struct AssignBool final : Stmt {
  int slot;
  ExprPtr e;
  AssignBool(int s, ExprPtr x) : slot(s), e(std::move(x)) {}
  Flow Exec(Ctx& c) const override {
    A::Get(c, slot).i = e->EvalBool(c) ? 1 : 0;
    return Flow::Next;
  }
};
template <class SA>
struct AssignStr final : Stmt {
  int slot;
  ExprPtr e;
  AssignStr(int s, ExprPtr x) : slot(s), e(std::move(x)) {}
  Flow Exec(Ctx& c) const override {
    SA::Get(c, slot) = e->EvalStr(c);
    return Flow::Next;
  }
};
// s := s + x appends in place, so building a long text stays linear.
template <class SA>
struct AppendStr final : Stmt {
  int slot;
  ExprPtr e;
  AppendStr(int s, ExprPtr x) : slot(s), e(std::move(x)) {}
  Flow Exec(Ctx& c) const override {
    const std::string tail = e->EvalStr(c);
    std::string& target = SA::Get(c, slot);
    CheckStringLength(c, target.size() + tail.size(), pos);
    target += tail;
    return Flow::Next;
  }
};
// Assignment through an address: array elements. The value is evaluated first.
struct AssignAt final : Stmt {
  LValuePtr target;
  ExprPtr e;
  Flow Exec(Ctx& c) const override;
};
// a := b for two arrays of the same shape.
struct CopyArray final : Stmt {
  LValuePtr target, source;
  std::int64_t count = 0;
  bool strings = false;
  Flow Exec(Ctx& c) const override;
};
// s[i] := 'x'
struct AssignStrChar final : Stmt {
  LValuePtr target;
  ExprPtr index, value;
  Flow Exec(Ctx& c) const override;
};
// Inc(x) / Dec(x, n)
struct IncInt final : Stmt {
  LValuePtr target;
  ExprPtr delta;  // null: 1
  bool decrement = false;
  Flow Exec(Ctx& c) const override;
};

struct CallStmt final : Stmt {
  ExprPtr call;
  explicit CallStmt(ExprPtr e) : call(std::move(e)) {}
  Flow Exec(Ctx& c) const override {
    call->EvalVoid(c);
    return Flow::Next;
  }
};

struct IfStmt final : Stmt {
  ExprPtr cond;
  StmtPtr then, otherwise;
  Flow Exec(Ctx& c) const override {
    if (cond->EvalBool(c)) return then->Exec(c);
    if (otherwise) return otherwise->Exec(c);
    return Flow::Next;
  }
};

struct WhileStmt final : Stmt {
  ExprPtr cond;
  StmtPtr body;
  Flow Exec(Ctx& c) const override {
    while (cond->EvalBool(c)) {
      Tick(c, pos);
      const Flow f = body->Exec(c);
      if (f == Flow::Break) break;
      if (f == Flow::Exit) return f;
    }
    return Flow::Next;
  }
};

struct RepeatStmt final : Stmt {
  Block body;
  ExprPtr cond;
  Flow Exec(Ctx& c) const override {
    for (;;) {
      Tick(c, pos);
      const Flow f = body.Exec(c);
      if (f == Flow::Break) break;
      if (f == Flow::Exit) return f;
      if (cond->EvalBool(c)) break;
    }
    return Flow::Next;
  }
};

// The bounds are evaluated once; the loop variable takes each value in turn
// and the count of rounds does not change when the body assigns to it.
template <class A, bool Down>
struct ForStmt final : Stmt {
  int slot;
  ExprPtr from, to;
  StmtPtr body;
  Flow Exec(Ctx& c) const override {
    const std::int64_t first = from->EvalInt(c);
    const std::int64_t last = to->EvalInt(c);
    if (Down ? first < last : first > last) return Flow::Next;
    Cell* v = &A::Get(c, slot);
    for (std::int64_t i = first;; Down ? --i : ++i) {
      v->i = i;
      Tick(c, pos);
      const Flow f = body->Exec(c);
      if (f == Flow::Break) break;
      if (f == Flow::Exit) return f;
      if (i == last) break;
    }
    return Flow::Next;
  }
};

struct CaseStmt final : Stmt {
  struct Branch {
    std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
    StmtPtr body;
  };
  ExprPtr selector;
  std::vector<Branch> branches;
  StmtPtr otherwise;
  Flow Exec(Ctx& c) const override {
    const std::int64_t v = selector->EvalInt(c);
    for (const Branch& b : branches)
      for (const auto& [lo, hi] : b.ranges)
        if (v >= lo && v <= hi) return b.body->Exec(c);
    if (otherwise) return otherwise->Exec(c);
    return Flow::Next;
  }
};

struct FlowStmt final : Stmt {
  Flow flow;
  StmtPtr before;  // Exit(value) first sets the result
  explicit FlowStmt(Flow f) : flow(f) {}
  Flow Exec(Ctx& c) const override {
    if (before) before->Exec(c);
    return flow;
  }
};

// ---- The program -------------------------------------------------------------

struct Program {
  std::vector<std::unique_ptr<Routine>> routines;
  int globalCells = 0;
  int globalStrs = 0;
  Block main;  // global initialisers, then the main block
};

}  // namespace tavorin::script
