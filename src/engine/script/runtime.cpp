/*
 * Runs a compiled script tree: expression nodes give a value through the Eval method for their
 * type, and statement nodes act through Exec. They share a Ctx, whose frame and strs point at the
 * variables of the running call, with strings kept apart from the cells. UserCall checks the
 * limits, builds the new frame while the caller's is still current, switches Ctx to it, runs the
 * body and switches back. Built-in and host calls pass ScriptValue lists instead.
 */
#include "engine/script/runtime.h"

#include <algorithm>
#include <exception>

namespace tavorin::script {

const char* VTypeName(VType t) {
  switch (t) {
    case VType::Int: return "integer";
    case VType::Real: return "double";
    case VType::Bool: return "boolean";
    case VType::Str: return "string";
    case VType::Void: break;
  }
  return "no value";
}

ScriptType ToScriptType(VType t) {
  switch (t) {
    case VType::Int: return ScriptType::Integer;
    case VType::Real: return ScriptType::Real;
    case VType::Bool: return ScriptType::Boolean;
    case VType::Str: return ScriptType::String;
    case VType::Void: break;
  }
  return ScriptType::None;
}

void ThrowRunError(Pos pos, std::string message) { throw RunError{pos, std::move(message)}; }

void ThrowBudgetExceeded(Pos pos) {
  ThrowRunError(pos, "The script was stopped: it ran more operations than allowed (endless loop?)");
}

void CheckStringLength(const Ctx& c, std::size_t length, Pos pos) {
  if (length > c.maxString)
    ThrowRunError(pos, "String too long: more than " + std::to_string(c.maxString) + " characters");
}

// Frames sit one after another in chunks, and a chunk is not moved when more are added. Cell
// addresses held by running calls, such as those of var parameters, therefore stay valid while
// deeper calls push. The mark records the position before the push, for Pop to return to.
Cell* CellStack::Push(std::size_t n, Mark& mark) {
  mark = Mark{chunk_, top_};
  if (chunks_.empty()) {
    chunks_.push_back(std::make_unique<Cell[]>(kChunkCells));
    sizes_.push_back(kChunkCells);
  }
  // A frame must be contiguous, so it is not split: with 90 of 100 cells used, a frame of 20
  // starts at cell 0 of the next chunk and the last 10 cells stay unused meanwhile.
  if (top_ + n > sizes_[chunk_]) {
    // The frame does not fit: it starts the next chunk. Chunks above the
    // current one are free (calls are nested), so one too small is replaced.
    ++chunk_;
    top_ = 0;
    const std::size_t size = std::max(kChunkCells, n);
    if (chunk_ == chunks_.size()) {
      chunks_.push_back(std::make_unique<Cell[]>(size));
      sizes_.push_back(size);
    } else if (sizes_[chunk_] < n) {
      chunks_[chunk_] = std::make_unique<Cell[]>(size);
      sizes_[chunk_] = size;
    }
  }
  Cell* p = chunks_[chunk_].get() + top_;
  top_ += n;
  // Chunks are reused, so cells may hold values of finished calls. Clearing them makes variables
  // and function results start at zero or false.
  if (n > 0) std::memset(static_cast<void*>(p), 0, n * sizeof(Cell));
  return p;
}

namespace {
[[noreturn]] void WrongEval(const Expr& e, const char* wanted) {
  ThrowRunError(e.pos, std::string("Internal error: a ") + VTypeName(e.type) + " expression evaluated as " + wanted);
}
}  // namespace

// These base versions throw. A node must override the one for its own type, so landing here means
// type and the method called disagree.
std::int64_t Expr::EvalInt(Ctx&) const { WrongEval(*this, "integer"); }
double Expr::EvalReal(Ctx&) const { WrongEval(*this, "double"); }
bool Expr::EvalBool(Ctx&) const { WrongEval(*this, "boolean"); }
std::string Expr::EvalStr(Ctx&) const { WrongEval(*this, "string"); }
void Expr::EvalVoid(Ctx& c) const {
  switch (type) {
    case VType::Int: EvalInt(c); break;
    case VType::Real: EvalReal(c); break;
    case VType::Bool: EvalBool(c); break;
    case VType::Str: EvalStr(c); break;
    case VType::Void: break;
  }
}

ScriptValue EvalToValue(const Expr& e, Ctx& c) {
  switch (e.type) {
    case VType::Int: return ScriptValue::Integer(e.EvalInt(c));
    case VType::Real: return ScriptValue::Real(e.EvalReal(c));
    case VType::Bool: return ScriptValue::Boolean(e.EvalBool(c));
    case VType::Str: return ScriptValue::String(e.EvalStr(c));
    case VType::Void: e.EvalVoid(c); break;
  }
  return ScriptValue();
}

std::string StrIndex::EvalStr(Ctx& c) const {
  const std::string text = s->EvalStr(c);
  const std::int64_t i = index->EvalInt(c);
  if (i < 1 || i > static_cast<std::int64_t>(text.size()))
    ThrowRunError(pos, "Index " + std::to_string(i) + " out of range 1.." + std::to_string(text.size()));
  return std::string(1, text[static_cast<std::size_t>(i - 1)]);
}

std::int64_t ArrayIndex::Offset(Ctx& c, Pos pos) const {
  std::int64_t offset = 0;
  for (std::size_t k = 0; k < indices.size(); ++k) {
    const std::int64_t i = indices[k]->EvalInt(c);
    const auto [lo, hi] = dims[k];
    // Each index is checked against its own dimension first, so a bad one cannot slip into a
    // neighbouring row. With bounds 1..3 and 0..4 and strides 5 and 1, the indexes 2 and 3 give
    // (2-1)*5 + (3-0)*1 = 8.
    if (i < lo || i > hi)
      ThrowRunError(pos, "Index " + std::to_string(i) + " out of range " + std::to_string(lo) + ".." + std::to_string(hi));
    offset += (i - lo) * strides[k];
  }
  return offset;
}

// The value is computed before the target's address is asked for, so changes made by the value,
// such as a call that alters an index variable, are already in effect.
Flow AssignAt::Exec(Ctx& c) const {
  switch (e->type) {
    case VType::Int: {
      const std::int64_t v = e->EvalInt(c);
      target->CellAddr(c)->i = v;
      break;
    }
    case VType::Real: {
      const double v = e->EvalReal(c);
      target->CellAddr(c)->r = v;
      break;
    }
    case VType::Bool: {
      const bool v = e->EvalBool(c);
      target->CellAddr(c)->i = v ? 1 : 0;
      break;
    }
    case VType::Str: {
      std::string v = e->EvalStr(c);
      *target->StrAddr(c) = std::move(v);
      break;
    }
    case VType::Void: break;
  }
  return Flow::Next;
}

Flow CopyArray::Exec(Ctx& c) const {
  // Strings need real element copies, while cells can be moved as bytes. An array assigned to
  // itself is skipped, since std::copy may not start writing inside its source range.
  if (strings) {
    const std::string* from = source->StrAddr(c);
    std::string* to = target->StrAddr(c);
    if (from != to) std::copy(from, from + count, to);
  } else {
    const Cell* from = source->CellAddr(c);
    Cell* to = target->CellAddr(c);
    if (from != to) std::memmove(static_cast<void*>(to), from, static_cast<std::size_t>(count) * sizeof(Cell));
  }
  return Flow::Next;
}

Flow AssignStrChar::Exec(Ctx& c) const {
  const std::int64_t i = index->EvalInt(c);
  const std::string v = value->EvalStr(c);
  // Taken after the index and value are computed, since a call in either may change this string;
  // the bounds check then sees its current length.
  std::string& text = *target->StrAddr(c);
  if (i < 1 || i > static_cast<std::int64_t>(text.size()))
    ThrowRunError(pos, "Index " + std::to_string(i) + " out of range 1.." + std::to_string(text.size()));
  if (v.size() != 1) ThrowRunError(pos, "A single character expected, got '" + v + "'");
  text[static_cast<std::size_t>(i - 1)] = v[0];
  return Flow::Next;
}

Flow IncInt::Exec(Ctx& c) const {
  const std::int64_t d = delta ? delta->EvalInt(c) : 1;
  Cell* cell = target->CellAddr(c);
  cell->i = decrement ? WrapSub(cell->i, d) : WrapAdd(cell->i, d);
  return Flow::Next;
}

// ---- User calls ------------------------------------------------------------

template <class F>
auto UserCall::Invoke(Ctx& c, F&& readResult) const {
  // The machine stack is measured where it is used, so the limit holds
  // whatever the build adds to each frame.
  const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  // The distance is taken in whichever direction is positive, since the unsigned difference would
  // otherwise wrap to a huge value.
  const std::uintptr_t used = here < c.stackBase ? c.stackBase - here : here - c.stackBase;
  if (c.depth >= c.maxDepth)
    ThrowRunError(pos, "Stack overflow: calls nested more than " + std::to_string(c.maxDepth) +
                           " deep (endless recursion?)");
  if (used > c.maxStack) ThrowRunError(pos, "Stack overflow: calls nested too deeply (endless recursion?)");
  if (!r->body) ThrowRunError(pos, "'" + r->name + "' is declared forward but never defined");
  // Counts cells and strings alike, and c.frameElements sums them over the calls in progress: 1000
  // nested calls with 10 cells and 2 strings each come to 12000.
  const std::int64_t elements = r->cellCount + r->strCount;
  if (c.frameElements + elements > c.maxFrameElements)
    ThrowRunError(pos, "Out of memory for local variables (endless recursion?)");
  c.frameElements += elements;

  CellStack::Mark mark;
  Cell* frame = c.stack.Push(static_cast<std::size_t>(r->cellCount), mark);
  std::vector<std::string> strs(static_cast<std::size_t>(r->strCount));
  // c.frame and c.strs still belong to the caller here, so arguments read the caller's variables
  // while their results go into the new frame. Calls inside arguments push and pop above this
  // frame.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const Param& p = r->params[i];
    const Arg& a = args[i];
    if (p.count > 0 && !p.byRef) {  // an array passed by value is copied into the frame
      if (p.type == VType::Str) {
        const std::string* from = a.ref->StrAddr(c);
        std::copy(from, from + p.count, strs.begin() + p.slot);
      } else {
        const Cell* from = a.ref->CellAddr(c);
        std::memcpy(static_cast<void*>(frame + p.slot), from, static_cast<std::size_t>(p.count) * sizeof(Cell));
      }
      continue;
    }
    // A by-reference parameter is one pointer kept in a cell, for strings too, so its slot indexes
    // frame and not strs. Writes through it reach the caller's variable at once.
    if (p.byRef) {
      if (p.type == VType::Str)
        frame[p.slot].sref = a.ref->StrAddr(c);
      else
        frame[p.slot].ref = a.ref->CellAddr(c);
      continue;
    }
    switch (p.type) {
      case VType::Int: frame[p.slot].i = a.value->EvalInt(c); break;
      case VType::Real: frame[p.slot].r = a.value->EvalReal(c); break;
      case VType::Bool: frame[p.slot].i = a.value->EvalBool(c) ? 1 : 0; break;
      case VType::Str: strs[static_cast<std::size_t>(p.slot)] = a.value->EvalStr(c); break;
      case VType::Void: break;
    }
  }
  Cell* const savedFrame = c.frame;
  std::string* const savedStrs = c.strs;
  c.frame = frame;
  c.strs = strs.data();
  ++c.depth;
  r->body->Exec(c);
  --c.depth;
  c.frameElements -= elements;
  c.frame = savedFrame;
  c.strs = savedStrs;
  // Must come before Pop, while the frame is still reserved. strs dies on return, so the reader
  // has to hand back a value, not a reference.
  auto result = readResult(frame, strs);
  c.stack.Pop(mark);
  return result;
}

std::int64_t UserCall::EvalInt(Ctx& c) const {
  return Invoke(c, [this](Cell* f, std::vector<std::string>&) { return f[r->resultSlot].i; });
}
double UserCall::EvalReal(Ctx& c) const {
  return Invoke(c, [this](Cell* f, std::vector<std::string>&) { return f[r->resultSlot].r; });
}
bool UserCall::EvalBool(Ctx& c) const {
  return Invoke(c, [this](Cell* f, std::vector<std::string>&) { return f[r->resultSlot].i != 0; });
}
std::string UserCall::EvalStr(Ctx& c) const {
  return Invoke(c, [this](Cell*, std::vector<std::string>& s) {
    return std::move(s[static_cast<std::size_t>(r->resultSlot)]);
  });
}
void UserCall::EvalVoid(Ctx& c) const {
  Invoke(c, [](Cell*, std::vector<std::string>&) { return 0; });
}

// ---- Value calls -------------------------------------------------------------

namespace {
// Turns an error value into a RunError at the call, and holds strings from built-in and host
// functions to the length limit.
ScriptValue CheckedResult(ScriptValue v, VType declared, const Ctx& c, Pos pos) {
  if (v.IsError()) ThrowRunError(pos, v.ErrorText());
  if (declared == VType::Str) CheckStringLength(c, v.AsString().size(), pos);
  return v;
}
}  // namespace

ScriptValue BuiltinCall::Call(Ctx& c) const {
  std::vector<ScriptValue> values;
  values.reserve(args.size());
  for (const ExprPtr& a : args) values.push_back(EvalToValue(*a, c));
  return CheckedResult(fn(values), type, c, pos);
}

ScriptValue HostCall::Call(Ctx& c) const {
  const std::vector<Param>& params = host->signature.params;
  std::vector<ScriptValue> values;
  values.reserve(args.size());
  for (std::size_t i = 0; i < args.size(); ++i) {
    const Param& p = params[i];
    if (!p.byRef) {
      values.push_back(EvalToValue(*args[i].value, c));
      continue;
    }
    switch (p.type) {
      case VType::Int: values.push_back(ScriptValue::Integer(args[i].ref->CellAddr(c)->i)); break;
      case VType::Real: values.push_back(ScriptValue::Real(args[i].ref->CellAddr(c)->r)); break;
      case VType::Bool: values.push_back(ScriptValue::Boolean(args[i].ref->CellAddr(c)->i != 0)); break;
      case VType::Str: values.push_back(ScriptValue::String(*args[i].ref->StrAddr(c))); break;
      case VType::Void: values.emplace_back(); break;
    }
  }
  ScriptValue returned;
  try {
    returned = host->function(values);
  } catch (const std::exception& e) {
    ThrowRunError(pos, host->signature.name + ": " + e.what());
  }
  // Checked before anything is written back, so an error result leaves the var parameters
  // untouched.
  ScriptValue result = CheckedResult(std::move(returned), type, c, pos);
  // Values the function gave to var parameters go back to the variables,
  // converted to their declared types.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const Param& p = params[i];
    if (!p.byRef) continue;
    // The function changes a var parameter by changing its entry in values: a variable holding 5
    // goes in as 5, and if the function leaves 8 there, 8 is stored.
    const ScriptValue& v = values[i];
    switch (p.type) {
      case VType::Int: args[i].ref->CellAddr(c)->i = v.AsInteger(); break;
      case VType::Real: args[i].ref->CellAddr(c)->r = v.AsReal(); break;
      case VType::Bool: args[i].ref->CellAddr(c)->i = v.AsBoolean() ? 1 : 0; break;
      case VType::Str:
        CheckStringLength(c, v.AsString().size(), pos);
        *args[i].ref->StrAddr(c) = v.AsString();
        break;
      case VType::Void: break;
    }
  }
  return result;
}

}  // namespace tavorin::script
