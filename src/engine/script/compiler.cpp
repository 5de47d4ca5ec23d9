/*
 * Compiles a script in one pass: the tokens are parsed top-down, and each construct is
 * type-checked and turned into its run-time node at once. Parser holds the token cursor and reads
 * routine headers, which is all ParseDeclaration needs; Compiler adds symbols, statements and
 * expressions and delivers a Program. Names become slots in separate frames for cells and strings,
 * so a name must be declared before it is used. Constant expressions are evaluated while parsing,
 * which supplies array bounds, case labels and named constants. The first error throws
 * CompileError and ends the compile.
 */
#include "engine/script/compiler.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace tavorin::script {
namespace {

[[noreturn]] void Fail(Pos pos, std::string message) { throw CompileError{pos, std::move(message)}; }

// Converts ASCII letters only. Symbol tables are keyed by lower-case names, so names that arrive
// as written, such as those of host functions and routine headers, pass through here.
std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& ch : r)
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  return r;
}

// Several names share one type: a byte or word is an Int like any other and brings no range of its
// own, and a char is a string.
std::optional<VType> TypeOfName(const std::string& lower) {
  static const std::unordered_map<std::string, VType> types{
      {"integer", VType::Int},   {"longint", VType::Int},  {"int64", VType::Int},    {"cardinal", VType::Int},
      {"longword", VType::Int},  {"word", VType::Int},     {"byte", VType::Int},     {"smallint", VType::Int},
      {"shortint", VType::Int},  {"double", VType::Real},  {"real", VType::Real},    {"single", VType::Real},
      {"extended", VType::Real}, {"string", VType::Str},   {"char", VType::Str},     {"ansistring", VType::Str},
      {"boolean", VType::Bool},
  };
  const auto it = types.find(lower);
  if (it == types.end()) return std::nullopt;
  return it->second;
}

bool IsNumeric(VType t) { return t == VType::Int || t == VType::Real; }

std::string TypeMismatch(VType got, VType want) {
  return std::string("Incompatible types: got '") + VTypeName(got) + "', expected '" + VTypeName(want) + "'";
}

// A declared type: a plain value, or an array of plain values with its index ranges.
struct TypeDesc {
  VType elem = VType::Void;
  Dims dims;
  std::int64_t count = 0;  // elements; 0 for a plain value
  bool IsArray() const { return count > 0; }
  // The bounds have to match, not just the lengths: array[1..3] and array[0..2] differ. Arrays of
  // byte and of integer with equal bounds do agree, as both have Int elements.
  bool SameShape(const TypeDesc& o) const { return elem == o.elem && dims == o.dims; }
};

// The token cursor and the grammar of routine headers. Cur reads toks_[i_] without a test, so the
// token list must hold at least one token; the members below keep i_ inside it.
class Parser {
 public:
  // The first token is checked here because Next checks only the token it moves to.
  explicit Parser(std::string_view text) : toks_(Tokenize(text)) { CheckError(); }
  virtual ~Parser() = default;

  // Reads a header on its own, with or without a closing semicolon; anything after that, a body
  // included, is an error. The slots of the parameters remain 0, as only Compiler lays out frames.
  Routine ParseStandaloneDeclaration() {
    if (Cur().kind != Tok::KwProcedure && Cur().kind != Tok::KwFunction) Unexpected("'procedure' or 'function'");
    Routine r;
    ParseHeader(r);
    Accept(Tok::Semicolon);
    if (Cur().kind != Tok::End) Unexpected("end of declaration");
    return r;
  }

 protected:
  const Token& Cur() const { return toks_[i_]; }
  // Clamped to the last token, so looking ahead near the end of the source needs no test by the
  // caller.
  const Token& Ahead(std::size_t n = 1) const { return toks_[std::min(i_ + n, toks_.size() - 1)]; }
  const Token& Previous() const { return toks_[i_ > 0 ? i_ - 1 : 0]; }
  // The cursor stops at the last token, so a parser that runs out of input keeps seeing it. A
  // tokenizer error is raised only when the cursor gets there, so a syntax error earlier in the
  // source is reported first.
  void Next() {
    if (i_ + 1 < toks_.size()) ++i_;
    CheckError();
  }
  void CheckError() const {
    if (Cur().kind == Tok::Error) Fail(Cur().pos, Cur().text);
  }
  bool Accept(Tok k) {
    if (Cur().kind != k) return false;
    Next();
    return true;
  }
  void Expect(Tok k) {
    if (!Accept(k)) Unexpected(TokenKindText(k));
  }
  [[noreturn]] void Unexpected(const std::string& what) const {
    Fail(Cur().pos, what + " expected but " + TokenText(Cur()) + " found");
  }
  Token ExpectName() {
    if (Cur().kind != Tok::Name) Unexpected("identifier");
    Token t = Cur();
    Next();
    return t;
  }

  // A plain type name; the compiler adds named and array types.
  virtual TypeDesc ParseType() {
    if (Cur().kind == Tok::KwArray) Fail(Cur().pos, "Arrays are not supported here");
    if (Cur().kind != Tok::Name) Unexpected("type name");
    const auto t = TypeOfName(Cur().text);
    if (!t) Fail(Cur().pos, "Unknown type '" + Cur().original + "'");
    Next();
    return TypeDesc{*t, {}, 0};
  }

  // "procedure name(params)" or "function name(params) : type"; the current
  // token is the keyword. Parameter names are kept in lower case.
  void ParseHeader(Routine& r) {
    const bool isFunction = Cur().kind == Tok::KwFunction;
    Next();
    const Token name = ExpectName();
    r.name = name.original;
    r.pos = name.pos;
    // The first Accept takes "(", the second the ")" of an empty list, so a header without
    // parentheses and one with "()" both skip the loop.
    if (Accept(Tok::LParen) && !Accept(Tok::RParen)) {
      for (;;) {
        bool byRef = false, readOnly = false;
        if (Accept(Tok::KwVar)) byRef = true;
        else if (Accept(Tok::KwConst)) readOnly = true;
        // One group may declare several names that share type and mode: "var a, b: integer" adds
        // two reference parameters.
        std::vector<Token> names{ExpectName()};
        while (Accept(Tok::Comma)) names.push_back(ExpectName());
        Expect(Tok::Colon);
        const TypeDesc type = ParseType();
        // Parameters are appended one at a time, so the check finds a duplicate in the same group
        // as well as one in an earlier group.
        for (const Token& n : names) {
          for (const Param& p : r.params)
            if (p.name == n.text) Fail(n.pos, "Identifier redeclared: '" + n.original + "'");
          // A const array is passed by reference: nothing can change it and nothing is copied.
          r.params.push_back(
              Param{n.text, type.elem, byRef || (readOnly && type.IsArray()), readOnly, 0, type.dims, type.count});
        }
        // After a semicolon another group must follow; a semicolon just before ")" fails in
        // ExpectName.
        if (Accept(Tok::Semicolon)) continue;
        Expect(Tok::RParen);
        break;
      }
    }
    if (isFunction) {
      Expect(Tok::Colon);
      // Remembered before the type is consumed, so that the error points at the type and not
      // behind it.
      const Pos at = Cur().pos;
      const TypeDesc result = ParseType();
      if (result.IsArray()) Fail(at, "A function cannot return an array");
      r.result = result.elem;
    }
  }

  std::vector<Token> toks_;
  std::size_t i_ = 0;
};

// Where a variable is stored: in the program's frame, in the frame of the running routine, or
// behind a reference that the routine holds in one of its own cells.
enum class Where : std::uint8_t { Global, Local, Ref };

// One record serves all kinds of names, and `kind` tells which fields count: slot and where for
// variables, i, r or s for constants, routine or host for callables, and type, dims and count for
// type names.
struct Symbol {
  enum class Kind : std::uint8_t { Var, Const, Routine, Host, Type } kind = Kind::Var;
  VType type = VType::Void;  // the element type for arrays
  Dims dims;                 // arrays (variables and types)
  std::int64_t count = 0;    // elements of an array, 0 for a plain value
  bool IsArray() const { return count > 0; }
  TypeDesc Desc() const { return TypeDesc{type, dims, count}; }
  Where where = Where::Global;
  // An index into the string frame for string variables and into the cell frame for others. For
  // Ref it is a cell even when the target is a string, because the cell holds the reference.
  int slot = 0;
  bool readOnly = false;
  std::int64_t i = 0;  // constant value (booleans too)
  double r = 0;
  std::string s;
  // Not owned. The Program keeps each Routine in a unique_ptr, so the address stays the same while
  // its vector grows.
  Routine* routine = nullptr;
  const ScriptEngine::HostEntry* host = nullptr;
};

template <class T, class... A>
std::unique_ptr<T> Make(Pos pos, A&&... a) {
  auto n = std::make_unique<T>(std::forward<A>(a)...);
  n->pos = pos;
  return n;
}

// This and the similar helpers below turn the storage class, a value known while compiling the
// script, into a template argument of the node. N is the node template, and the accessor it
// receives decides how the slot is reached.
template <template <class> class N>
StmtPtr AssignByWhere(Where w, int slot, ExprPtr e, Pos pos) {
  switch (w) {
    case Where::Global: return Make<N<GlobalAcc>>(pos, slot, std::move(e));
    case Where::Local: return Make<N<LocalAcc>>(pos, slot, std::move(e));
    case Where::Ref: break;
  }
  return Make<N<RefAcc>>(pos, slot, std::move(e));
}
// Strings have accessors of their own because their slots number a different frame: cell 2 and
// string 2 are unrelated.
template <template <class> class N>
StmtPtr AssignStrByWhere(Where w, int slot, ExprPtr e, Pos pos) {
  switch (w) {
    case Where::Global: return Make<N<GlobalStrAcc>>(pos, slot, std::move(e));
    case Where::Local: return Make<N<LocalStrAcc>>(pos, slot, std::move(e));
    case Where::Ref: break;
  }
  return Make<N<RefStrAcc>>(pos, slot, std::move(e));
}
template <template <class> class N>
ExprPtr ReadByWhere(Where w, int slot, Pos pos) {
  switch (w) {
    case Where::Global: return Make<N<GlobalAcc>>(pos, slot);
    case Where::Local: return Make<N<LocalAcc>>(pos, slot);
    case Where::Ref: break;
  }
  return Make<N<RefAcc>>(pos, slot);
}
template <template <class> class N>
ExprPtr ReadStrByWhere(Where w, int slot, Pos pos) {
  switch (w) {
    case Where::Global: return Make<N<GlobalStrAcc>>(pos, slot);
    case Where::Local: return Make<N<LocalStrAcc>>(pos, slot);
    case Where::Ref: break;
  }
  return Make<N<RefStrAcc>>(pos, slot);
}
// Creates the loop node empty; ParseFor sets its position and fills it through FillFor.
template <bool Down>
StmtPtr ForByWhere(Where w) {
  switch (w) {
    case Where::Global: return std::make_unique<ForStmt<GlobalAcc, Down>>();
    case Where::Local: return std::make_unique<ForStmt<LocalAcc, Down>>();
    case Where::Ref: break;
  }
  return std::make_unique<ForStmt<RefAcc, Down>>();
}
// A and Down must be the pair with which ForByWhere created `s`. The cast is unchecked, so any
// other pair would write through a reference to the wrong type.
template <class A, bool Down>
void FillFor(Stmt& s, int slot, ExprPtr from, ExprPtr to, StmtPtr body) {
  auto& f = static_cast<ForStmt<A, Down>&>(s);
  f.slot = slot;
  f.from = std::move(from);
  f.to = std::move(to);
  f.body = std::move(body);
}

LValuePtr MakeLValue(const Symbol& s) {
  switch (s.where) {
    case Where::Global: return std::make_unique<VarLValue<GlobalAcc, GlobalStrAcc>>(s.type, s.slot);
    case Where::Local: return std::make_unique<VarLValue<LocalAcc, LocalStrAcc>>(s.type, s.slot);
    case Where::Ref: break;
  }
  return std::make_unique<VarLValue<RefAcc, RefStrAcc>>(s.type, s.slot);
}

// True when `e` reads exactly the variable `s` (used for s := s + ...).
bool ReadsVariable(const Expr& e, const Symbol& s) {
  // Storage class and slot must both match, since a global and a local string can have the same
  // slot number. The accessor type in the cast settles the first, the comparison the second.
  switch (s.where) {
    case Where::Global: {
      auto* v = dynamic_cast<const StrVar<GlobalStrAcc>*>(&e);
      return v && v->slot == s.slot;
    }
    case Where::Local: {
      auto* v = dynamic_cast<const StrVar<LocalStrAcc>*>(&e);
      return v && v->slot == s.slot;
    }
    case Where::Ref: break;
  }
  auto* v = dynamic_cast<const StrVar<RefStrAcc>*>(&e);
  return v && v->slot == s.slot;
}

// Removes the left-most operand of a chain of concatenations whose left-most
// operand reads `s`; returns the rest, or null when the chain does not start with `s`.
ExprPtr WithoutLeadingVariable(ExprPtr& e, const Symbol& s) {
  // For s + a + b the tree is (s + a) + b. The inner call finds s on the left and returns a; the
  // outer one puts a in place of (s + a) and returns a + b. On null nothing has been moved, so the
  // caller can still use the whole expression.
  auto* cat = dynamic_cast<StrConcat*>(e.get());
  if (!cat) return nullptr;
  if (ReadsVariable(*cat->a, s)) return std::move(cat->b);
  ExprPtr rest = WithoutLeadingVariable(cat->a, s);
  if (!rest) return nullptr;
  cat->a = std::move(rest);
  return std::move(e);
}

// One object compiles one source, as Run gives its Program away. current_ selects the scope: while
// it points to a routine, new names go to locals_ and new slots to that routine's frame, otherwise
// to globals_ and the program's frame.
class Compiler : public Parser {
 public:
  // Symbols keep raw pointers to the entries of `hosts`, and ParseCallOf hands these on to the
  // HostCall nodes.
  Compiler(std::string_view text, const HostList& hosts) : Parser(text) {
    for (const auto& h : hosts) {
      Symbol s;
      s.kind = Symbol::Kind::Host;
      s.type = h->signature.result;
      s.host = h.get();
      // Of two host functions whose names differ only in case the later one wins. The emplace
      // calls for true and false work the other way round and leave an existing entry alone.
      system_[Lower(h->signature.name)] = s;
    }
    Symbol t;
    t.kind = Symbol::Kind::Const;
    t.type = VType::Bool;
    t.i = 1;
    system_.emplace("true", t);
    t.i = 0;
    system_.emplace("false", t);
    // The context in which constants are evaluated during the compile. Its string limit, 16 << 20
    // = 16777216, matches the one StringOfChar checks.
    fold_.maxString = 16u << 20;
    fold_.budget = INT64_MAX;
  }

  // The program heading and the uses list are optional; their syntax is checked but the names are
  // dropped and have no effect.
  std::unique_ptr<Program> Run() {
    if (Accept(Tok::KwProgram)) {
      ExpectName();
      if (Accept(Tok::LParen)) {
        ExpectName();
        while (Accept(Tok::Comma)) ExpectName();
        Expect(Tok::RParen);
      }
      Expect(Tok::Semicolon);
    }
    if (Accept(Tok::KwUses)) {
      ExpectName();
      while (Accept(Tok::Comma)) ExpectName();
      Expect(Tok::Semicolon);
    }
    // Sections may come in any order and may repeat. Initial values of global variables are added
    // to main.body as assignments, ahead of the main block pushed after the loop, so they run
    // first and in source order.
    for (bool declarations = true; declarations;) {
      switch (Cur().kind) {
        case Tok::KwVar:
          Next();
          ParseVarSection(prog_->main.body);
          break;
        case Tok::KwConst:
          Next();
          ParseConstSection();
          break;
        case Tok::KwType:
          Next();
          ParseTypeSection();
          break;
        case Tok::KwProcedure:
        case Tok::KwFunction: ParseRoutine(); break;
        case Tok::KwBegin: declarations = false; break;
        default: Unexpected("'begin'");
      }
    }
    prog_->main.body.push_back(ParseCompound());
    // The closing "." may be missing at the very end of the file.
    if (!Accept(Tok::Dot) && Cur().kind != Tok::End) Unexpected("'.'");
    // Calls parsed earlier already point to the forward-declared Routine, so one that never
    // received a body has to be refused before the Program leaves.
    for (const auto& r : prog_->routines)
      if (!r->defined) Fail(r->pos, "Unsatisfied forward declaration: '" + r->name + "'");
    return std::move(prog_);
  }

 private:
  // Limits the recursion of the parser itself. Statements and factors share one counter, so nested
  // blocks and nested parentheses add up, and excessive nesting ends in a CompileError before it
  // can use up the stack.
  struct NestGuard {
    Compiler& c;
    NestGuard(Compiler& compiler, Pos pos) : c(compiler) {
      // If Fail throws here the destructor does not run and the counter stays one too high. That
      // does no harm, because the exception ends the compile.
      if (++c.nesting_ > kMaxNesting) Fail(pos, "Nesting too deep");
    }
    ~NestGuard() { --c.nesting_; }
  };

  // ---- Symbols ------------------------------------------------------------------

  const Symbol* Lookup(const std::string& lower) const {
    // The innermost scope wins: locals, then globals, then host functions and true/false. Callers
    // ask FindBuiltin only when this returns null, so a script or host name hides a built-in
    // function of the same name.
    if (current_) {
      const auto it = locals_.find(lower);
      if (it != locals_.end()) return &it->second;
    }
    if (const auto it = globals_.find(lower); it != globals_.end()) return &it->second;
    if (const auto it = system_.find(lower); it != system_.end()) return &it->second;
    return nullptr;
  }

  void Declare(const Token& name, Symbol s) {
    // Only the current scope is tested for duplicates. A local may therefore reuse a global name,
    // and a global the name of a host function.
    auto& scope = current_ ? locals_ : globals_;
    if (!scope.emplace(name.text, std::move(s)).second)
      Fail(name.pos, "Identifier redeclared: '" + name.original + "'");
  }

  // Takes `n` consecutive slots of a counter, within the bound of one frame.
  static int TakeSlots(int& counter, const int& other, std::int64_t n, Pos pos) {
    // The limit covers cells and strings together, which is why the other counter is passed too.
    // The test precedes the narrowing of the 64-bit n. With counter at 3, an array of 10 elements
    // gets slot 3 and leaves the counter at 13.
    if (counter + other + n > kMaxFrameValues)
      Fail(pos, "Too many variables: more than " + std::to_string(kMaxFrameValues) + " values in one block");
    const int slot = counter;
    counter += static_cast<int>(n);
    return slot;
  }

  // Reserves storage but does not enter the name; the caller does that with Declare. The slot of
  // an array is that of its first element.
  Symbol NewVariable(const TypeDesc& type, Pos pos) {
    Symbol s;
    s.kind = Symbol::Kind::Var;
    s.type = type.elem;
    s.dims = type.dims;
    s.count = type.count;
    const std::int64_t n = type.IsArray() ? type.count : 1;
    if (current_) {
      s.where = Where::Local;
      s.slot = type.elem == VType::Str ? TakeSlots(current_->strCount, current_->cellCount, n, pos)
                                       : TakeSlots(current_->cellCount, current_->strCount, n, pos);
    } else {
      s.where = Where::Global;
      s.slot = type.elem == VType::Str ? TakeSlots(prog_->globalStrs, prog_->globalCells, n, pos)
                                       : TakeSlots(prog_->globalCells, prog_->globalStrs, n, pos);
    }
    return s;
  }

  // A plain type name, a declared type name, or array[lo..hi, ...] of type.
  TypeDesc ParseType() override {
    const Pos pos = Cur().pos;
    if (Accept(Tok::KwArray)) {
      if (Cur().kind == Tok::KwOf) Fail(Cur().pos, "Open arrays are not supported: give the array its bounds");
      Expect(Tok::LBracket);
      Dims dims;
      do {
        // Any constant integer expression will do, so bounds can use named constants and
        // arithmetic, as in array[0..N - 1].
        const std::int64_t lo = ParseConstInt();
        Expect(Tok::DotDot);
        const std::int64_t hi = ParseConstInt();
        if (hi < lo) Fail(pos, "Empty array range");
        dims.emplace_back(lo, hi);
      } while (Accept(Tok::Comma));
      Expect(Tok::RBracket);
      Expect(Tok::KwOf);
      const TypeDesc element = ParseType();
      // Nested arrays are flattened: array[1..2] of array[1..3] gets the dimensions (1..2, 1..3)
      // and is the same type as array[1..2, 1..3].
      dims.insert(dims.end(), element.dims.begin(), element.dims.end());
      std::int64_t count = 1;
      // The element count is the product of the lengths: for [1..3, 0..4] that is 3 * 5 = 15.
      for (const auto& [lo, hi] : dims) {
        const std::int64_t length = hi - lo + 1;  // bounds are checked against the limit one by one
        if (length <= 0 || length > kMaxArrayElements || count * length > kMaxArrayElements)
          Fail(pos, "Array too large: more than " + std::to_string(kMaxArrayElements) + " elements");
        count *= length;
      }
      return TypeDesc{element.elem, std::move(dims), count};
    }
    // The predefined type names are tried first and cannot be replaced by a declared type. A name
    // that is no type either goes on to the base class, which reports it.
    if (Cur().kind == Tok::Name && !TypeOfName(Cur().text)) {
      const Symbol* named = Lookup(Cur().text);
      if (named && named->kind == Symbol::Kind::Type) {
        Next();
        return named->Desc();
      }
    }
    return Parser::ParseType();
  }

  void ParseTypeSection() {
    do {
      const Token name = ExpectName();
      Expect(Tok::Equal);
      // The name is declared only after its type has been read, so a type cannot refer to itself.
      const TypeDesc type = ParseType();
      Expect(Tok::Semicolon);
      Symbol s;
      s.kind = Symbol::Kind::Type;
      s.type = type.elem;
      s.dims = type.dims;
      s.count = type.count;
      Declare(name, std::move(s));
    } while (Cur().kind == Tok::Name);
  }

  // ---- Declarations ----------------------------------------------------------------

  void ParseVarSection(std::vector<StmtPtr>& initialisers) {
    do {
      std::vector<Token> names{ExpectName()};
      while (Accept(Tok::Comma)) names.push_back(ExpectName());
      Expect(Tok::Colon);
      const TypeDesc type = ParseType();
      ExprPtr init;
      if (Cur().kind == Tok::Equal) {
        if (names.size() > 1) Fail(Cur().pos, "Only one variable can be initialized");
        if (type.IsArray()) Fail(Cur().pos, "An array cannot be initialized");
        Next();
        // Parsed before the variable is declared: in "var x: integer = x" the right-hand x is an
        // outer one, or an error if there is none.
        init = Coerce(ParseExpr(), type.elem);
      }
      Expect(Tok::Semicolon);
      for (const Token& n : names) {
        Symbol s = NewVariable(type, n.pos);
        // Moving `init` inside the loop is sound because an initial value is accepted for a single
        // name only, so the loop then runs once.
        if (init) initialisers.push_back(MakeAssign(s, std::move(init), n.pos));
        Declare(n, std::move(s));
      }
    } while (Cur().kind == Tok::Name);
  }

  void ParseConstSection() {
    do {
      const Token name = ExpectName();
      std::optional<VType> declared;
      if (Accept(Tok::Colon)) {
        const Pos at = Cur().pos;
        const TypeDesc t = ParseType();
        if (t.IsArray()) Fail(at, "Array constants are not supported");
        declared = t.elem;
      }
      Expect(Tok::Equal);
      ExprPtr e = ParseExpr();
      // Conversion comes before the constant test and folds as well: "const c: double = 2" is
      // stored as the real 2.0.
      if (declared) e = Coerce(std::move(e), *declared);
      // Also catches expressions that could not be evaluated: 1 div 0 is left unfolded and so is
      // not a constant.
      if (!e->IsConstant()) Fail(e->pos, "Constant expression expected");
      Symbol s;
      s.kind = Symbol::Kind::Const;
      s.type = e->type;
      switch (e->type) {
        // The value is computed once and kept in the symbol; later uses of the name become
        // literals.
        case VType::Int: s.i = e->EvalInt(fold_); break;
        case VType::Real: s.r = e->EvalReal(fold_); break;
        case VType::Bool: s.i = e->EvalBool(fold_) ? 1 : 0; break;
        case VType::Str: s.s = e->EvalStr(fold_); break;
        case VType::Void: break;
      }
      Expect(Tok::Semicolon);
      Declare(name, std::move(s));
    } while (Cur().kind == Tok::Name);
  }

  // Parameter names are left out of the comparison, as a definition may rename them.
  static bool SameSignature(const Routine& a, const Routine& b) {
    if (a.result != b.result || a.params.size() != b.params.size()) return false;
    for (std::size_t i = 0; i < a.params.size(); ++i)
      if (a.params[i].type != b.params[i].type || a.params[i].byRef != b.params[i].byRef ||
          a.params[i].dims != b.params[i].dims)
        return false;
    return true;
  }

  // Covers a new routine with its body, a forward declaration, and the body that completes an
  // earlier forward declaration. In the last case the Routine made first is filled in, so that
  // calls already compiled against it remain valid.
  void ParseRoutine() {
    if (current_) Fail(Cur().pos, "Nested procedures and functions are not supported");
    Routine header;
    ParseHeader(header);
    Expect(Tok::Semicolon);
    const bool forward = Accept(Tok::KwForward);
    if (forward) Expect(Tok::Semicolon);
    const std::string key = Lower(header.name);

    Routine* r = nullptr;
    if (const auto it = globals_.find(key); it != globals_.end()) {
      // Only the body of a routine declared forward may follow.
      r = it->second.kind == Symbol::Kind::Routine ? it->second.routine : nullptr;
      if (!r || r->defined || forward || forwardPending_.count(key) == 0)
        Fail(header.pos, "Identifier redeclared: '" + header.name + "'");
      // A body may repeat just "procedure Name;" and then takes over the parameters of the forward
      // declaration.
      const bool shortForm = header.params.empty() && header.result == VType::Void;
      if (!shortForm && !SameSignature(*r, header))
        Fail(header.pos, "Declaration of '" + header.name + "' differs from its forward declaration");
      // The body uses the names written next to it, so they replace those of the forward
      // declaration. Types, passing modes and slots stay as they were.
      if (!shortForm)
        for (std::size_t k = 0; k < r->params.size(); ++k) r->params[k].name = header.params[k].name;
      forwardPending_.erase(key);
    } else {
      auto owned = std::make_unique<Routine>(std::move(header));
      r = owned.get();
      // Frame layout starts with the parameters, then the result, and then the locals as the body
      // declares them.
      for (Param& p : r->params) {
        const std::int64_t n = (p.count > 0 && !p.byRef) ? p.count : 1;  // an array by value is copied in
        // A reference takes one cell whatever it refers to. For (a: string; var b: string; c:
        // integer) a gets string slot 0, b cell 0 and c cell 1.
        p.slot = (p.byRef || p.type != VType::Str) ? TakeSlots(r->cellCount, r->strCount, n, r->pos)
                                                   : TakeSlots(r->strCount, r->cellCount, n, r->pos);
      }
      if (r->result != VType::Void) r->resultSlot = r->result == VType::Str ? r->strCount++ : r->cellCount++;
      prog_->routines.push_back(std::move(owned));
      Symbol s;
      s.kind = Symbol::Kind::Routine;
      s.type = r->result;
      s.routine = r;
      // Entered before the body is parsed, so that the routine can call itself.
      globals_.emplace(key, s);
      if (forward) forwardPending_.insert(key);
    }
    if (forward) return;

    // From here until current_ is cleared, lookups see the routine's locals and declarations go
    // into them.
    current_ = r;
    locals_.clear();
    for (const Param& p : r->params) {
      Symbol s;
      s.kind = Symbol::Kind::Var;
      s.type = p.type;
      s.where = p.byRef ? Where::Ref : Where::Local;
      s.slot = p.slot;
      s.readOnly = p.readOnly;
      s.dims = p.dims;
      s.count = p.count;
      locals_.emplace(p.name, s);
    }
    // A function's result is an ordinary local called "result". Being already in the scope, that
    // name cannot be declared again by the function's own var section.
    if (r->result != VType::Void) {
      Symbol s;
      s.kind = Symbol::Kind::Var;
      s.type = r->result;
      s.where = Where::Local;
      s.slot = r->resultSlot;
      locals_.emplace("result", s);
    }
    // Collects the assignments of initialized locals first and the compound statement last, so
    // each call sets those locals anew before its statements run.
    auto body = std::make_unique<Block>();
    body->pos = r->pos;
    for (bool declarations = true; declarations;) {
      switch (Cur().kind) {
        case Tok::KwVar:
          Next();
          ParseVarSection(body->body);
          break;
        case Tok::KwConst:
          Next();
          ParseConstSection();
          break;
        case Tok::KwType:
          Next();
          ParseTypeSection();
          break;
        case Tok::KwProcedure:
        case Tok::KwFunction: Fail(Cur().pos, "Nested procedures and functions are not supported");
        case Tok::KwBegin: declarations = false; break;
        default: Unexpected("'begin'");
      }
    }
    body->body.push_back(ParseCompound());
    Expect(Tok::Semicolon);
    r->body = std::move(body);
    r->defined = true;
    // Returns to global scope for whatever declaration follows.
    current_ = nullptr;
    locals_.clear();
  }

  // ---- Statements ---------------------------------------------------------------------

  std::unique_ptr<Block> ParseCompound() {
    auto block = Make<Block>(Cur().pos);
    Expect(Tok::KwBegin);
    ParseStatementList(block->body, Tok::KwEnd);
    Expect(Tok::KwEnd);
    return block;
  }

  // Semicolons separate statements, and an empty statement gives null and is dropped: "begin a; ;
  // end" holds one statement. The terminator is left for the caller to consume.
  void ParseStatementList(std::vector<StmtPtr>& out, Tok terminator) {
    for (;;) {
      if (StmtPtr s = ParseStatement()) out.push_back(std::move(s));
      if (Accept(Tok::Semicolon)) continue;
      if (Cur().kind == terminator) return;
      if (Cur().kind == Tok::End) Unexpected(TokenKindText(terminator));
      Unexpected("';'");
    }
  }

  // For places that need a node, such as loop bodies: an empty statement becomes an EmptyStmt
  // there instead of null.
  StmtPtr StatementOrEmpty() {
    const Pos pos = Cur().pos;
    if (StmtPtr s = ParseStatement()) return s;
    return Make<EmptyStmt>(pos);
  }

  // Null for the empty statement.
  StmtPtr ParseStatement() {
    const Pos pos = Cur().pos;
    // Guards each level of nested statements, since blocks, branches and loop bodies come back to
    // this method.
    NestGuard guard(*this, pos);
    switch (Cur().kind) {
      case Tok::KwBegin: return ParseCompound();
      case Tok::KwIf: return ParseIf();
      case Tok::KwWhile: return ParseWhile();
      case Tok::KwRepeat: return ParseRepeat();
      case Tok::KwFor: return ParseFor();
      case Tok::KwCase: return ParseCase();
      case Tok::Name: return ParseNameStatement();
      // An "else" gets here when no open "if" could take it. Right after a semicolon the cause is
      // clear and gets its own message; otherwise the null return lets the statement list report
      // the token.
      case Tok::KwElse:
        if (Previous().kind == Tok::Semicolon) Fail(Previous().pos, "';' not allowed before 'else'");
        return nullptr;
      case Tok::Semicolon:
      case Tok::KwEnd:
      case Tok::KwUntil:
      case Tok::End: return nullptr;
      default: Unexpected("statement");
    }
  }

  ExprPtr ParseCondition() {
    ExprPtr e = ParseExpr();
    if (e->type != VType::Bool) Fail(e->pos, TypeMismatch(e->type, VType::Bool));
    return e;
  }

  StmtPtr ParseIf() {
    auto s = Make<IfStmt>(Cur().pos);
    Next();
    s->cond = ParseCondition();
    Expect(Tok::KwThen);
    s->then = StatementOrEmpty();
    // With nested ifs the inner ParseIf looks for "else" first, so it belongs to the nearest one.
    // Without an else part `otherwise` stays null.
    if (Accept(Tok::KwElse)) s->otherwise = StatementOrEmpty();
    return s;
  }

  // loopDepth_ is raised while a body is parsed, which is how Break and Continue know that a loop
  // surrounds them.
  StmtPtr LoopBody() {
    ++loopDepth_;
    StmtPtr body = StatementOrEmpty();
    --loopDepth_;
    return body;
  }

  StmtPtr ParseWhile() {
    auto s = Make<WhileStmt>(Cur().pos);
    Next();
    s->cond = ParseCondition();
    Expect(Tok::KwDo);
    s->body = LoopBody();
    return s;
  }

  StmtPtr ParseRepeat() {
    auto s = Make<RepeatStmt>(Cur().pos);
    Next();
    // Repeat has a statement list as its body and does not go through LoopBody, so it counts its
    // own level.
    ++loopDepth_;
    ParseStatementList(s->body.body, Tok::KwUntil);
    --loopDepth_;
    Expect(Tok::KwUntil);
    s->cond = ParseCondition();
    return s;
  }

  StmtPtr ParseFor() {
    const Pos pos = Cur().pos;
    Next();
    const Token name = ExpectName();
    const Symbol* v = Lookup(name.text);
    if (!v) Fail(name.pos, "Undeclared identifier: '" + name.original + "'");
    if (v->kind != Symbol::Kind::Var || v->type != VType::Int || v->IsArray())
      Fail(name.pos, "The loop variable '" + name.original + "' must be an integer variable");
    // A const parameter cannot be a loop variable because the loop writes to it.
    if (v->readOnly) Fail(name.pos, "Constant parameter cannot be assigned: '" + name.original + "'");
    const Symbol var = *v;
    Expect(Tok::Assign);
    // Coerce converts integers to reals but not the reverse, so a real bound is an error and is
    // not rounded.
    ExprPtr from = Coerce(ParseExpr(), VType::Int);
    bool down = false;
    if (Accept(Tok::KwDownto)) down = true;
    else Expect(Tok::KwTo);
    ExprPtr to = Coerce(ParseExpr(), VType::Int);
    Expect(Tok::KwDo);
    StmtPtr body = LoopBody();
    StmtPtr s = down ? ForByWhere<true>(var.where) : ForByWhere<false>(var.where);
    s->pos = pos;
    // The node's type was fixed by ForByWhere one step earlier; the storage class and direction
    // used here have to be the same ones.
    switch (var.where) {
      case Where::Global:
        down ? FillFor<GlobalAcc, true>(*s, var.slot, std::move(from), std::move(to), std::move(body))
             : FillFor<GlobalAcc, false>(*s, var.slot, std::move(from), std::move(to), std::move(body));
        break;
      case Where::Local:
        down ? FillFor<LocalAcc, true>(*s, var.slot, std::move(from), std::move(to), std::move(body))
             : FillFor<LocalAcc, false>(*s, var.slot, std::move(from), std::move(to), std::move(body));
        break;
      case Where::Ref:
        down ? FillFor<RefAcc, true>(*s, var.slot, std::move(from), std::move(to), std::move(body))
             : FillFor<RefAcc, false>(*s, var.slot, std::move(from), std::move(to), std::move(body));
        break;
    }
    return s;
  }

  std::int64_t ParseConstInt() {
    ExprPtr e = ParseExpr();
    // Arithmetic on constants has been folded by now, so 2 * N + 1 passes if N is a constant,
    // while anything that reads a variable or calls a script routine does not.
    if (!e->IsConstant() || e->type != VType::Int) Fail(e->pos, "Constant integer expression expected");
    return e->EvalInt(fold_);
  }

  StmtPtr ParseCase() {
    auto s = Make<CaseStmt>(Cur().pos);
    Next();
    s->selector = ParseExpr();
    if (s->selector->type != VType::Int) Fail(s->selector->pos, "Integer expression expected after 'case'");
    Expect(Tok::KwOf);
    // The label ranges of the branches read so far; a single label is a range with equal ends.
    std::vector<std::pair<std::int64_t, std::int64_t>> seen;
    // "otherwise" arrives as an ordinary name, not a keyword, so it is recognized by its text and
    // a constant of that name cannot begin a label.
    while (Cur().kind != Tok::KwEnd && Cur().kind != Tok::KwElse &&
           !(Cur().kind == Tok::Name && Cur().text == "otherwise")) {
      CaseStmt::Branch b;
      do {
        const Pos at = Cur().pos;
        const std::int64_t lo = ParseConstInt();
        std::int64_t hi = lo;
        if (Accept(Tok::DotDot)) hi = ParseConstInt();
        if (hi < lo) Fail(at, "Empty case label range");
        // Two ranges overlap when each starts no later than the other ends. With 1..5 seen, 5..7
        // is refused because 5 <= 5 and 1 <= 7; 6..7 is accepted because 6 <= 5 fails.
        for (const auto& [a, z] : seen)
          if (lo <= z && a <= hi) Fail(at, "Duplicate case label");
        seen.emplace_back(lo, hi);
        b.ranges.emplace_back(lo, hi);
      } while (Accept(Tok::Comma));
      Expect(Tok::Colon);
      b.body = StatementOrEmpty();
      s->branches.push_back(std::move(b));
      // Without a semicolon no further branch can follow, and the code below accepts only the else
      // part or "end".
      if (!Accept(Tok::Semicolon)) break;
    }
    if (Cur().kind == Tok::KwElse || Cur().kind == Tok::Name) {
      if (Cur().kind == Tok::Name && Cur().text != "otherwise") Unexpected("'end'");
      auto otherwise = Make<Block>(Cur().pos);
      Next();
      // Takes a whole statement list up to "end", unlike the else of an if, which takes a single
      // statement.
      ParseStatementList(otherwise->body, Tok::KwEnd);
      s->otherwise = std::move(otherwise);
    }
    Expect(Tok::KwEnd);
    return s;
  }

  // `mayAppend`: the expression calls no routine, so appending its tail in
  // place cannot observe a change the call made to the variable.
  StmtPtr MakeAssign(const Symbol& s, ExprPtr e, Pos pos, bool mayAppend = false) {
    // After this the value has exactly the type of the variable, which the choice of node below
    // takes for granted.
    e = Coerce(std::move(e), s.type);
    switch (s.type) {
      case VType::Int: return AssignByWhere<AssignInt>(s.where, s.slot, std::move(e), pos);
      case VType::Real: return AssignByWhere<AssignReal>(s.where, s.slot, std::move(e), pos);
      case VType::Bool: return AssignByWhere<AssignBool>(s.where, s.slot, std::move(e), pos);
      case VType::Str:
        // s := s + x adds x to the variable in place and need not build the whole string again. If
        // the chain does not start with s, `e` is unchanged and the plain assignment follows.
        if (mayAppend)
          if (ExprPtr rest = WithoutLeadingVariable(e, s))
            return AssignStrByWhere<AppendStr>(s.where, s.slot, std::move(rest), pos);
        return AssignStrByWhere<AssignStr>(s.where, s.slot, std::move(e), pos);
      case VType::Void: break;
    }
    Fail(pos, "Variable expected");
  }

  StmtPtr ParseNameStatement() {
    const Token name = Cur();
    const Symbol* sym = Lookup(name.text);
    if (!sym) {
      // Tried only for unknown names, so a declared routine called Inc would be used instead of
      // the built-in.
      if (const auto b = FindBuiltin(name.text)) return ParseBuiltinStatement(*b, name);
      Fail(name.pos, "Undeclared identifier: '" + name.original + "'");
    }
    switch (sym->kind) {
      case Symbol::Kind::Var: {
        const Symbol var = *sym;
        Next();
        if (var.readOnly) Fail(name.pos, "Constant parameter cannot be assigned: '" + name.original + "'");
        if (var.IsArray()) {
          if (Cur().kind != Tok::LBracket) {  // a := b copies a whole array
            const Pos at = Cur().pos;
            Expect(Tok::Assign);
            auto s = Make<CopyArray>(at);
            s->target = MakeLValue(var);
            // The source is only read, so a const array is accepted here; its element type and
            // bounds must equal those of the target.
            s->source = ParseWholeArray(var.Desc(), false);
            s->count = var.count;
            s->strings = var.type == VType::Str;
            return s;
          }
          LValuePtr element = ParseElement(var, name);
          // ParseElement has used up the array's own indices, so a further "[" selects a
          // character: names[2][1] := 'x'.
          if (var.type == VType::Str && Cur().kind == Tok::LBracket) return ParseCharAssign(std::move(element), name.pos);
          const Pos at = Cur().pos;
          Expect(Tok::Assign);
          auto s = Make<AssignAt>(at);
          s->target = std::move(element);
          s->e = Coerce(ParseExpr(), var.type);
          return s;
        }
        if (var.type == VType::Str && Cur().kind == Tok::LBracket) return ParseCharAssign(MakeLValue(var), name.pos);
        const Pos at = Cur().pos;
        Expect(Tok::Assign);
        // If the counter has not moved after the value is parsed, the value calls no script
        // routine or host function. Built-in functions are not counted, as they do not change
        // script variables.
        const int callsBefore = callsParsed_;
        ExprPtr value = ParseExpr();
        return MakeAssign(var, std::move(value), at, callsParsed_ == callsBefore);
      }
      case Symbol::Kind::Const: Fail(name.pos, "Constant cannot be assigned: '" + name.original + "'");
      case Symbol::Kind::Type: Fail(name.pos, "Type name '" + name.original + "' cannot start a statement");
      case Symbol::Kind::Routine:
        // Inside a function, its own name before ":=" sets the result. In any other position the
        // name is a call, handled by the next case.
        if (sym->routine == current_ && current_->result != VType::Void && Ahead().kind == Tok::Assign) {
          Next();
          const Pos at = Cur().pos;
          Next();
          Symbol result;
          result.type = current_->result;
          result.where = Where::Local;
          result.slot = current_->resultSlot;
          return MakeAssign(result, ParseExpr(), at);
        }
        [[fallthrough]];
      // A function may be called as a statement too; its value is then not used.
      case Symbol::Kind::Host: return Make<CallStmt>(name.pos, ParseCallOf(*sym, name));
    }
    Fail(name.pos, "Statement expected");
  }

  // s[i] := 'x' on a string variable or string element; the current token is "[".
  StmtPtr ParseCharAssign(LValuePtr target, Pos pos) {
    Next();
    auto s = Make<AssignStrChar>(pos);
    s->target = std::move(target);
    s->index = Coerce(ParseExpr(), VType::Int);
    Expect(Tok::RBracket);
    Expect(Tok::Assign);
    // The compile checks only that the value is a string, not that it has a single character.
    s->value = Coerce(ParseExpr(), VType::Str);
    return s;
  }

  template <class A, class SA>
  static LValuePtr MakeElement(const Symbol& var, Pos pos, ArrayIndex index) {
    auto e = std::make_unique<ElemLValue<A, SA>>();
    e->type = var.type;
    e->slot = var.slot;
    e->pos = pos;
    e->index = std::move(index);
    return e;
  }

  // The element a[i], a[i, j] or a[i][j] of an array variable; the current
  // token is "[". `depth` receives the height of the index expressions.
  LValuePtr ParseElement(const Symbol& var, const Token& name, int* depth = nullptr) {
    ArrayIndex index;
    index.dims = var.dims;
    // Strides are worked out from the last dimension backwards, so the last index varies fastest.
    // For [1..3, 0..4] strides[1] is 1 and strides[0] is 1 * (4 - 0 + 1) = 5, the number of
    // elements in one row.
    index.strides.assign(var.dims.size(), 1);
    for (std::size_t k = var.dims.size(); k-- > 1;)
      index.strides[k - 1] = index.strides[k] * (var.dims[k].second - var.dims[k].first + 1);
    const Pos pos = name.pos;
    Expect(Tok::LBracket);
    int d = 0;
    // A comma and "][" are equivalent between indices, so a[i, j] and a[i][j] give the same node.
    // The loop ends once there is one index per dimension and its bracket is closed, so a "[" that
    // follows is left to the caller.
    for (;;) {
      ExprPtr i = Coerce(ParseExpr(), VType::Int);
      d = std::max(d, i->depth);
      index.indices.push_back(std::move(i));
      const bool complete = index.indices.size() == var.dims.size();
      if (Cur().kind == Tok::Comma) {
        if (complete) Fail(Cur().pos, "Too many indices for '" + name.original + "'");
        Next();
        continue;
      }
      Expect(Tok::RBracket);
      if (complete) break;
      if (Cur().kind != Tok::LBracket) Fail(Cur().pos, "Not enough indices for '" + name.original + "'");
      Next();
    }
    // The caller needs the depth to set that of the node which will hold this element.
    if (depth) *depth = d;
    switch (var.where) {
      case Where::Global: return MakeElement<GlobalAcc, GlobalStrAcc>(var, pos, std::move(index));
      case Where::Local: return MakeElement<LocalAcc, LocalStrAcc>(var, pos, std::move(index));
      case Where::Ref: break;
    }
    return MakeElement<RefAcc, RefStrAcc>(var, pos, std::move(index));
  }

  // A whole array variable of the given shape (argument of an array
  // parameter, right side of an array assignment).
  LValuePtr ParseWholeArray(const TypeDesc& want, bool writable) {
    if (Cur().kind != Tok::Name) Fail(Cur().pos, "Array variable expected");
    const Token t = ExpectName();
    const Symbol* var = Lookup(t.text);
    if (!var || var->kind != Symbol::Kind::Var || !var->IsArray() || !var->Desc().SameShape(want))
      Fail(t.pos, "Incompatible types: an array of the same type expected");
    // A const parameter must not be handed to a var parameter, which could change it.
    if (writable && var->readOnly) Fail(t.pos, "Variable required: '" + t.original + "' cannot be changed");
    return MakeLValue(*var);
  }

  // A variable or array element that a var parameter, Inc or Dec can change.
  LValuePtr ParseWritable(VType want, const std::string& what) {
    if (Cur().kind != Tok::Name) Fail(Cur().pos, "Variable required for " + what);
    const Token v = ExpectName();
    const Symbol* found = Lookup(v.text);
    if (!found || found->kind != Symbol::Kind::Var || found->readOnly)
      Fail(v.pos, "Variable required for " + what);
    const Symbol var = *found;
    LValuePtr target;
    if (var.IsArray()) {
      // A whole array is not enough here, since one value is to be changed.
      if (Cur().kind != Tok::LBracket) Fail(Cur().pos, "Array element expected for " + what);
      target = ParseElement(var, v);
    } else {
      target = MakeLValue(var);
    }
    // No conversion is possible because the callee writes back through the reference: an integer
    // variable cannot stand for a var parameter of type double.
    if (var.type != want)
      Fail(v.pos, std::string("Types of actual and formal var parameters must be identical: got '") +
                      VTypeName(var.type) + "', expected '" + VTypeName(want) + "'");
    return target;
  }

  StmtPtr ParseBuiltinStatement(Builtin b, const Token& name) {
    switch (b) {
      case Builtin::Inc:
      case Builtin::Dec: {
        Next();
        auto s = Make<IncInt>(name.pos);
        s->decrement = b == Builtin::Dec;
        Expect(Tok::LParen);
        s->target = ParseWritable(VType::Int, "'" + name.original + "'");
        // With a single argument `delta` stays null.
        if (Accept(Tok::Comma)) s->delta = Coerce(ParseExpr(), VType::Int);
        Expect(Tok::RParen);
        return s;
      }
      case Builtin::Break:
      case Builtin::Continue: {
        Next();
        if (loopDepth_ == 0) Fail(name.pos, "'" + name.original + "' outside of a loop");
        return Make<FlowStmt>(name.pos, b == Builtin::Break ? Flow::Break : Flow::Continue);
      }
      case Builtin::Exit: {
        Next();
        auto s = Make<FlowStmt>(name.pos, Flow::Exit);
        // Plain Exit and Exit() are the same; only a value in the parentheses needs the code
        // below.
        if (Accept(Tok::LParen) && !Accept(Tok::RParen)) {
          if (!current_ || current_->result == VType::Void) Fail(Cur().pos, "Exit takes a value only in a function");
          Symbol result;
          result.type = current_->result;
          result.where = Where::Local;
          result.slot = current_->resultSlot;
          const Pos at = Cur().pos;
          // Exit(v) puts v into the function's result slot by way of `before`, with the same
          // conversion as a normal assignment to the result.
          s->before = MakeAssign(result, ParseExpr(), at);
          Expect(Tok::RParen);
        }
        return s;
      }
      default: return Make<CallStmt>(name.pos, ParseBuiltinExpr(b, name));
    }
  }

  // ---- Calls ---------------------------------------------------------------------------

  std::vector<Arg> ParseArgs(const std::vector<Param>& params, const Token& name) {
    std::vector<Arg> args;
    if (Accept(Tok::LParen) && !Accept(Tok::RParen)) {
      for (;;) {
        // Tested before params is indexed, so a surplus argument is reported where it begins.
        if (args.size() >= params.size()) Fail(Cur().pos, "Too many actual parameters for '" + name.original + "'");
        const Param& p = params[args.size()];
        Arg a;
        if (p.count > 0) {
          a.ref = ParseWholeArray(TypeDesc{p.type, p.dims, p.count}, p.byRef && !p.readOnly);
        } else if (p.byRef) {
          a.ref = ParseWritable(p.type, "the var parameter '" + p.name + "'");
        } else {
          a.value = Coerce(ParseExpr(), p.type);
        }
        args.push_back(std::move(a));
        if (Accept(Tok::Comma)) continue;
        Expect(Tok::RParen);
        break;
      }
    }
    if (args.size() < params.size()) Fail(name.pos, "Not enough actual parameters for '" + name.original + "'");
    return args;
  }

  static int ArgsDepth(const std::vector<Arg>& args) {
    int d = 0;
    for (const Arg& a : args)
      if (a.value) d = std::max(d, a.value->depth);
    return d;
  }

  // A call of a script routine or host function; the current token is its name.
  ExprPtr ParseCallOf(const Symbol& sym, const Token& name) {
    Next();
    // Counted before the arguments are read; ParseNameStatement compares the counter around an
    // expression to decide whether appending in place is allowed.
    ++callsParsed_;
    ExprPtr call;
    if (sym.kind == Symbol::Kind::Routine) {
      std::vector<Arg> args = ParseArgs(sym.routine->params, name);
      const int d = ArgsDepth(args);
      call = Make<UserCall>(name.pos, sym.routine, std::move(args));
      call->depth = d + 1;
    } else {
      std::vector<Arg> args = ParseArgs(sym.host->signature.params, name);
      const int d = ArgsDepth(args);
      call = Make<HostCall>(name.pos, sym.host, std::move(args));
      call->depth = d + 1;
    }
    // Unlike built-in functions, these calls are not folded, even when their arguments are
    // constants, because they may have effects.
    return CheckDepth(std::move(call));
  }

  ExprPtr ParseBuiltinExpr(Builtin b, const Token& name) {
    Next();
    // Low, High and Length of a bare array or type name are settled here, since an array cannot be
    // parsed as an expression. The name must be the entire argument; otherwise the normal path
    // below goes on.
    if ((b == Builtin::Low || b == Builtin::High || b == Builtin::Length) && Cur().kind == Tok::LParen &&
        Ahead().kind == Tok::Name && Ahead(2).kind == Tok::RParen) {
      const Symbol* a = Lookup(Ahead().text);
      if (a && (a->kind == Symbol::Kind::Var || a->kind == Symbol::Kind::Type) && a->IsArray()) {
        // Only the first dimension counts: for array[2..5, 0..9] Low is 2, High is 5 and Length is
        // 5 - 2 + 1 = 4.
        const auto [lo, hi] = a->dims.front();
        Next();
        Next();
        Expect(Tok::RParen);
        return Make<IntConst>(name.pos, b == Builtin::Low ? lo : b == Builtin::High ? hi : hi - lo + 1);
      }
    }
    std::vector<ExprPtr> args;
    if (Accept(Tok::LParen) && !Accept(Tok::RParen)) {
      for (;;) {
        // The second argument of Format is a bracketed list, as in Format(f, [a, b]). Its items
        // are appended to args, so the format text is args[0] and the values follow. The list may
        // be empty and has to be the last argument.
        if (b == Builtin::Format && args.size() == 1) {
          Expect(Tok::LBracket);
          if (!Accept(Tok::RBracket)) {
            do args.push_back(ParseExpr());
            while (Accept(Tok::Comma));
            Expect(Tok::RBracket);
          }
          Expect(Tok::RParen);
          break;
        }
        args.push_back(ParseExpr());
        if (Accept(Tok::Comma)) continue;
        Expect(Tok::RParen);
        break;
      }
    }
    int d = 0;
    // With constant arguments the call is evaluated once, during the compile. A built-in function
    // must therefore depend on its arguments alone; one that read a clock, for example, would be
    // frozen at one value.
    bool constant = true;
    for (const ExprPtr& a : args) {
      d = std::max(d, a->depth);
      constant = constant && a->IsConstant();
    }
    ExprPtr e = MakeBuiltinCall(b, name.original, name.pos, std::move(args));
    // One level for the call and one for the IntToReal node that MakeBuiltinCall may put around an
    // argument.
    e->depth = d + 2;
    e = CheckDepth(std::move(e));
    return constant ? Fold(std::move(e)) : std::move(e);
  }

  // ---- Expressions -------------------------------------------------------------------------

  ExprPtr CheckDepth(ExprPtr e) {
    // Bounds the height of the tree, which evaluation descends recursively. NestGuard cannot do
    // this: in a long chain such as a + b + c the parser loops without recursing, yet the tree
    // grows with each operator.
    if (e->depth > kMaxExpressionDepth) Fail(e->pos, "Expression too complex");
    return e;
  }

  // Evaluates an expression of constants now; one that fails (a division by
  // zero) stays as it is and fails when it runs.
  ExprPtr Fold(ExprPtr e) {
    // Literals come back unchanged, so folding twice is harmless.
    if (e->IsConstant()) return e;
    try {
      ExprPtr r;
      switch (e->type) {
        case VType::Int: r = std::make_unique<IntConst>(e->EvalInt(fold_)); break;
        case VType::Real: r = std::make_unique<RealConst>(e->EvalReal(fold_)); break;
        case VType::Bool: r = std::make_unique<BoolConst>(e->EvalBool(fold_)); break;
        case VType::Str: r = std::make_unique<StrConst>(e->EvalStr(fold_)); break;
        case VType::Void: return e;
      }
      // The literal takes over the position, so a later type error still points into the source.
      r->pos = e->pos;
      return r;
    } catch (const RunError&) {
      return e;
    }
  }

  ExprPtr ToReal(ExprPtr e) {
    if (e->type == VType::Real) return e;
    // Read before `e` is moved into the new node. Folding turns an integer literal in a real
    // context into a real literal, so no conversion is left for run time.
    const bool constant = e->IsConstant();
    auto r = Make<IntToReal>(e->pos, std::move(e));
    r->depth = r->a->depth + 1;
    return constant ? Fold(std::move(r)) : std::move(r);
  }

  // The single place where types are adapted: an exact match passes, an integer widens to real,
  // and everything else is an error. Nothing converts implicitly to or from strings and booleans.
  ExprPtr Coerce(ExprPtr e, VType want) {
    if (e->type == want) return e;
    if (want == VType::Real && e->type == VType::Int) return ToReal(std::move(e));
    if (e->type == VType::Void) Fail(e->pos, "Expression has no value");
    Fail(e->pos, TypeMismatch(e->type, want));
  }

  // Comparisons bind weakest, below "and" and "or". A condition such as (a < b) and (c < d) needs
  // its parentheses, since without them b and c would be joined first.
  ExprPtr ParseExpr() {
    ExprPtr l = ParseSimple();
    for (;;) {
      const Tok op = Cur().kind;
      if (op != Tok::Equal && op != Tok::NotEqual && op != Tok::Less && op != Tok::Greater && op != Tok::LessEq &&
          op != Tok::GreaterEq)
        return l;
      const Pos pos = Cur().pos;
      Next();
      l = MakeCompare(op, std::move(l), ParseSimple(), pos);
    }
  }

  ExprPtr ParseSimple() {
    ExprPtr l = ParseTerm();
    for (;;) {
      const Tok op = Cur().kind;
      if (op != Tok::Plus && op != Tok::Minus && op != Tok::KwOr && op != Tok::KwXor) return l;
      const Pos pos = Cur().pos;
      Next();
      // Each operator takes the result so far as its left operand, so 10 - 4 - 3 is (10 - 4) - 3 =
      // 3. "or" and "xor" share this level with plus and minus.
      l = MakeBinary(op, std::move(l), ParseTerm(), pos);
    }
  }

  ExprPtr ParseTerm() {
    ExprPtr l = ParseFactor();
    for (;;) {
      const Tok op = Cur().kind;
      // "and" and the shifts rank with multiplication, so a or b and c is a or (b and c).
      if (op != Tok::Star && op != Tok::Slash && op != Tok::KwDiv && op != Tok::KwMod && op != Tok::KwAnd &&
          op != Tok::KwShl && op != Tok::KwShr)
        return l;
      const Pos pos = Cur().pos;
      Next();
      l = MakeBinary(op, std::move(l), ParseFactor(), pos);
    }
  }

  ExprPtr ParseFactor() {
    const Token& t = Cur();
    const Pos pos = t.pos;
    // Parentheses, unary operators and the arguments of calls all recurse through here, so this is
    // the place that limits their nesting.
    NestGuard guard(*this, pos);
    switch (t.kind) {
      case Tok::IntLit: {
        auto e = Make<IntConst>(pos, t.intValue);
        Next();
        return e;
      }
      case Tok::RealLit: {
        auto e = Make<RealConst>(pos, t.realValue);
        Next();
        return e;
      }
      case Tok::StrLit: {
        auto e = Make<StrConst>(pos, t.text);
        Next();
        return e;
      }
      case Tok::LParen: {
        Next();
        ExprPtr e = ParseExpr();
        Expect(Tok::RParen);
        return e;
      }
      case Tok::KwNot: {
        Next();
        // "not" and the signs apply to the next factor only: not a and b is (not a) and b, and -x
        // * y is (-x) * y.
        ExprPtr a = ParseFactor();
        const int d = a->depth;
        const bool k = a->IsConstant();
        ExprPtr e;
        if (a->type == VType::Bool) e = Make<BoolNot>(pos, std::move(a));
        else if (a->type == VType::Int) e = Make<IntNot>(pos, std::move(a));
        else Fail(pos, std::string("Operator 'not' not applicable to '") + VTypeName(a->type) + "'");
        return FinishUnary(std::move(e), d, k);
      }
      case Tok::Minus: {
        Next();
        ExprPtr a = ParseFactor();
        const int d = a->depth;
        const bool k = a->IsConstant();
        ExprPtr e;
        if (a->type == VType::Int) e = Make<IntNeg>(pos, std::move(a));
        else if (a->type == VType::Real) e = Make<RealNeg>(pos, std::move(a));
        else Fail(pos, std::string("Operator '-' not applicable to '") + VTypeName(a->type) + "'");
        return FinishUnary(std::move(e), d, k);
      }
      case Tok::Plus: {
        Next();
        ExprPtr a = ParseFactor();
        if (!IsNumeric(a->type)) Fail(pos, std::string("Operator '+' not applicable to '") + VTypeName(a->type) + "'");
        // A unary plus checks the type but needs no node.
        return a;
      }
      case Tok::Name: return ParseNameFactor();
      default: Unexpected("expression");
    }
  }

  // Sets the depth of a unary node from its operand's and folds constants.
  ExprPtr FinishUnary(ExprPtr e, int operandDepth, bool constant) {
    e->depth = operandDepth + 1;
    e = CheckDepth(std::move(e));
    return constant ? Fold(std::move(e)) : std::move(e);
  }

  ExprPtr ParseNameFactor() {
    const Token name = Cur();
    const Symbol* sym = Lookup(name.text);
    if (!sym) {
      const auto b = FindBuiltin(name.text);
      if (!b) Fail(name.pos, "Undeclared identifier: '" + name.original + "'");
      if (*b == Builtin::Inc || *b == Builtin::Dec || *b == Builtin::Break || *b == Builtin::Continue ||
          *b == Builtin::Exit)
        Fail(name.pos, "'" + name.original + "' has no value: it cannot be used in an expression");
      // Reached only for names that no scope knows, the same precedence as in ParseNameStatement.
      return ParseBuiltinExpr(*b, name);
    }
    switch (sym->kind) {
      case Symbol::Kind::Var: {
        const Symbol var = *sym;
        Next();
        if (var.IsArray()) return ReadElement(var, name);
        return ReadVariable(var, name.pos);
      }
      case Symbol::Kind::Type: Fail(name.pos, "Type name '" + name.original + "' used as a value");
      case Symbol::Kind::Const: {
        Next();
        switch (sym->type) {
          // The name is replaced by a literal with its stored value, so expressions built on named
          // constants can be folded in turn.
          case VType::Int: return Make<IntConst>(name.pos, sym->i);
          case VType::Real: return Make<RealConst>(name.pos, sym->r);
          case VType::Bool: return Make<BoolConst>(name.pos, sym->i != 0);
          default: return Make<StrConst>(name.pos, sym->s);
        }
      }
      case Symbol::Kind::Routine:
        // Inside a function its bare name reads the result so far.
        if (sym->routine == current_ && current_->result != VType::Void && Ahead().kind != Tok::LParen) {
          // A recursive call therefore needs parentheses, even for a function without parameters:
          // f reads the result, f() calls.
          Next();
          Symbol result;
          result.type = current_->result;
          result.where = Where::Local;
          result.slot = current_->resultSlot;
          return ReadVariable(result, name.pos);
        }
        [[fallthrough]];
      case Symbol::Kind::Host:
        // Refused before the arguments are parsed, so the error names the procedure.
        if (sym->type == VType::Void)
          Fail(name.pos, "Procedure '" + name.original + "' has no value: it cannot be used in an expression");
        return ParseCallOf(*sym, name);
    }
    Fail(name.pos, "Expression expected");
  }

  ExprPtr ReadElement(const Symbol& var, const Token& name) {
    if (Cur().kind != Tok::LBracket) Fail(name.pos, "The array '" + name.original + "' needs an index here");
    int d = 0;
    LValuePtr at = ParseElement(var, name, &d);
    ExprPtr e;
    switch (var.type) {
      case VType::Int: e = Make<IntAt>(name.pos, std::move(at)); break;
      case VType::Real: e = Make<RealAt>(name.pos, std::move(at)); break;
      case VType::Bool: e = Make<BoolAt>(name.pos, std::move(at)); break;
      default: e = Make<StrAt>(name.pos, std::move(at)); break;
    }
    e->depth = d + 2;
    e = CheckDepth(std::move(e));
    // For an array of strings a further index selects a character: names[2][1].
    return WithCharIndex(std::move(e));
  }

  // s[i] after a string: its i-th character.
  ExprPtr WithCharIndex(ExprPtr e) {
    // A value that is no string, or has no "[" after it, passes through unchanged, so callers need
    // not test first.
    if (e->type != VType::Str || Cur().kind != Tok::LBracket) return e;
    const Pos at = Cur().pos;
    Next();
    ExprPtr index = Coerce(ParseExpr(), VType::Int);
    Expect(Tok::RBracket);
    const int d = std::max(e->depth, index->depth);
    e = Make<StrIndex>(at, std::move(e), std::move(index));
    e->depth = d + 1;
    return CheckDepth(std::move(e));
  }

  ExprPtr ReadVariable(const Symbol& s, Pos pos) {
    ExprPtr e;
    switch (s.type) {
      case VType::Int: e = ReadByWhere<IntVar>(s.where, s.slot, pos); break;
      case VType::Real: e = ReadByWhere<RealVar>(s.where, s.slot, pos); break;
      case VType::Bool: e = ReadByWhere<BoolVar>(s.where, s.slot, pos); break;
      case VType::Str: e = ReadStrByWhere<StrVar>(s.where, s.slot, pos); break;
      case VType::Void: Fail(pos, "Variable expected");
    }
    return WithCharIndex(std::move(e));
  }

  template <class Op>
  ExprPtr Arithmetic(ExprPtr l, ExprPtr r, Pos pos, bool commutative) {
    if (l->type == VType::Int && r->type == VType::Int) {
      // A constant right operand is stored as a plain number in the node, so it needs no
      // evaluation at run time. The cast relies on a constant integer expression being an
      // IntConst.
      if (r->IsConstant()) {
        const std::int64_t k = static_cast<const IntConst&>(*r).v;
        return Make<IntBinK<Op>>(pos, std::move(l), k);
      }
      // For addition and multiplication a constant on the left can trade places: 2 + x becomes x +
      // 2. Subtraction passes false, because 2 - x is not x - 2.
      if (commutative && l->IsConstant()) {
        const std::int64_t k = static_cast<const IntConst&>(*l).v;
        return Make<IntBinK<Op>>(pos, std::move(r), k);
      }
      return Make<IntBin<Op>>(pos, std::move(l), std::move(r));
    }
    // One real operand makes the operation real, so 1 + 0.5 computes 1.0 + 0.5.
    return Make<RealBin<Op>>(pos, ToReal(std::move(l)), ToReal(std::move(r)));
  }

  [[noreturn]] static void NotApplicable(Tok op, const Expr& l, const Expr& r, Pos pos) {
    Fail(pos, "Operator " + TokenKindText(op) + " not applicable to '" + VTypeName(l.type) + "' and '" +
                  VTypeName(r.type) + "'");
  }

  ExprPtr MakeBinary(Tok op, ExprPtr l, ExprPtr r, Pos pos) {
    // Types, depths and constness are read here, before the operands are moved into the new node.
    const bool constant = l->IsConstant() && r->IsConstant();
    // One level for the operator and one for a conversion to real that may go between it and an
    // operand. For real operands the figure is one too high, which only makes the limit slightly
    // stricter.
    const int depth = std::max(l->depth, r->depth) + 2;
    const bool numeric = IsNumeric(l->type) && IsNumeric(r->type);
    const bool ints = l->type == VType::Int && r->type == VType::Int;
    const bool bools = l->type == VType::Bool && r->type == VType::Bool;
    ExprPtr e;
    switch (op) {
      case Tok::Plus:
        if (l->type == VType::Str && r->type == VType::Str) e = Make<StrConcat>(pos, std::move(l), std::move(r));
        else if (numeric) e = Arithmetic<OpAdd>(std::move(l), std::move(r), pos, true);
        else NotApplicable(op, *l, *r, pos);
        break;
      case Tok::Minus:
        if (!numeric) NotApplicable(op, *l, *r, pos);
        e = Arithmetic<OpSub>(std::move(l), std::move(r), pos, false);
        break;
      case Tok::Star:
        if (!numeric) NotApplicable(op, *l, *r, pos);
        e = Arithmetic<OpMul>(std::move(l), std::move(r), pos, true);
        break;
      case Tok::Slash:
        if (!numeric) NotApplicable(op, *l, *r, pos);
        // "/" always gives a real, even for two integers: 7 / 2 is 3.5 and 4 / 2 is 2.0, so the
        // result cannot be assigned to an integer. "div" is the operator for whole numbers.
        e = Make<RealDivide>(pos, ToReal(std::move(l)), ToReal(std::move(r)));
        break;
      case Tok::KwDiv:
        if (!ints) NotApplicable(op, *l, *r, pos);
        e = Make<IntDiv>(pos, std::move(l), std::move(r));
        break;
      case Tok::KwMod:
        if (!ints) NotApplicable(op, *l, *r, pos);
        e = Make<IntMod>(pos, std::move(l), std::move(r));
        break;
      case Tok::KwAnd:
        // "and", "or" and "xor" are logical on two booleans and bitwise on two integers; a mixture
        // is an error.
        if (bools) e = Make<BoolAnd>(pos, std::move(l), std::move(r));
        else if (ints) e = Make<IntBin<OpBitAnd>>(pos, std::move(l), std::move(r));
        else NotApplicable(op, *l, *r, pos);
        break;
      case Tok::KwOr:
        if (bools) e = Make<BoolOr>(pos, std::move(l), std::move(r));
        else if (ints) e = Make<IntBin<OpBitOr>>(pos, std::move(l), std::move(r));
        else NotApplicable(op, *l, *r, pos);
        break;
      case Tok::KwXor:
        if (bools) e = Make<BoolXor>(pos, std::move(l), std::move(r));
        else if (ints) e = Make<IntBin<OpBitXor>>(pos, std::move(l), std::move(r));
        else NotApplicable(op, *l, *r, pos);
        break;
      case Tok::KwShl:
      case Tok::KwShr:
        if (!ints) NotApplicable(op, *l, *r, pos);
        if (op == Tok::KwShl) e = Make<IntBin<OpShl>>(pos, std::move(l), std::move(r));
        else e = Make<IntBin<OpShr>>(pos, std::move(l), std::move(r));
        break;
      default: Fail(pos, "Operator expected");
    }
    e->depth = depth;
    e = CheckDepth(std::move(e));
    // With constant operands the node just built is evaluated and replaced by its value: 2 + 3
    // leaves this method as the literal 5.
    return constant ? Fold(std::move(e)) : std::move(e);
  }

  template <class Op>
  ExprPtr Comparison(ExprPtr l, ExprPtr r, Pos pos) {
    if (l->type == VType::Int && r->type == VType::Int) {
      // Only a constant on the right gets the short form. Swapping 5 < x would also need the
      // mirrored operator, so it takes the general node.
      if (r->IsConstant()) {
        const std::int64_t k = static_cast<const IntConst&>(*r).v;
        return Make<IntCmpK<Op>>(pos, std::move(l), k);
      }
      return Make<IntCmp<Op>>(pos, std::move(l), std::move(r));
    }
    if (IsNumeric(l->type) && IsNumeric(r->type))
      return Make<RealCmp<Op>>(pos, ToReal(std::move(l)), ToReal(std::move(r)));
    // Strings compare only with strings and booleans only with booleans; numbers of different
    // types have been compared as reals above.
    if (l->type == VType::Str && r->type == VType::Str) return Make<StrCmp<Op>>(pos, std::move(l), std::move(r));
    if (l->type == VType::Bool && r->type == VType::Bool) return Make<BoolCmp<Op>>(pos, std::move(l), std::move(r));
    Fail(pos, std::string("Incompatible types: '") + VTypeName(l->type) + "' and '" + VTypeName(r->type) + "'");
  }

  ExprPtr MakeCompare(Tok op, ExprPtr l, ExprPtr r, Pos pos) {
    const bool constant = l->IsConstant() && r->IsConstant();
    // The extra two levels are counted as in MakeBinary. The result is boolean, so a chain such as
    // a < b < c goes on to compare a boolean with c.
    const int depth = std::max(l->depth, r->depth) + 2;
    ExprPtr e;
    switch (op) {
      case Tok::Equal: e = Comparison<CmpEq>(std::move(l), std::move(r), pos); break;
      case Tok::NotEqual: e = Comparison<CmpNe>(std::move(l), std::move(r), pos); break;
      case Tok::Less: e = Comparison<CmpLt>(std::move(l), std::move(r), pos); break;
      case Tok::Greater: e = Comparison<CmpGt>(std::move(l), std::move(r), pos); break;
      case Tok::LessEq: e = Comparison<CmpLe>(std::move(l), std::move(r), pos); break;
      default: e = Comparison<CmpGe>(std::move(l), std::move(r), pos); break;
    }
    e->depth = depth;
    e = CheckDepth(std::move(e));
    return constant ? Fold(std::move(e)) : std::move(e);
  }

  std::unique_ptr<Program> prog_ = std::make_unique<Program>();
  std::unordered_map<std::string, Symbol> globals_;
  // Names of the routine being compiled; cleared when its body starts and when it ends, and
  // consulted only while current_ is set.
  std::unordered_map<std::string, Symbol> locals_;
  std::unordered_map<std::string, Symbol> system_;
  // Keys of routines declared forward whose body has not been seen yet.
  std::unordered_set<std::string> forwardPending_;
  Routine* current_ = nullptr;
  // Number of loops around the current statement. Routines are not nested and start outside any
  // loop, so it is zero when a body begins.
  int loopDepth_ = 0;
  int nesting_ = 0;
  int callsParsed_ = 0;  // calls of script routines and host functions so far
  Ctx fold_;
};

}  // namespace

// Uses the base Parser, so only the predefined plain types are known here; arrays and types
// declared in scripts are refused.
Routine ParseDeclaration(std::string_view text) { return Parser(text).ParseStandaloneDeclaration(); }

// The returned Program is complete, with all forward declarations resolved. On any error a
// CompileError leaves this function and no Program is handed out.
std::unique_ptr<Program> CompileProgram(std::string_view source, const HostList& hosts) {
  return Compiler(source, hosts).Run();
}

}  // namespace tavorin::script
