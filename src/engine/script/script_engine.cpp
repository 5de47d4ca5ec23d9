/*
 * Turns script text into a node tree and runs it, reporting failures as messages instead of
 * letting compile and run-time errors escape. Host functions are registered first, since
 * compilation receives the registered list. A successful compile keeps its program, which can then
 * be executed repeatedly, each run on fresh globals. Compiling and executing both clear the
 * message list, so it describes the latest of the two calls.
 */
#include "engine/script/script_engine.h"

#include <algorithm>
#include <new>

#include "engine/script/compiler.h"
#include "engine/script/runtime.h"

namespace tavorin {

const char* ScriptTypeName(ScriptType type) {
  switch (type) {
    case ScriptType::Integer: return "integer";
    case ScriptType::Real: return "double";
    case ScriptType::Boolean: return "boolean";
    case ScriptType::String: return "string";
    case ScriptType::None: break;
  }
  return "none";
}

std::string ScriptMessage::Display() const {
  std::string s = kind == Kind::CompileError ? "Compile error" : "Run-time error";
  if (line > 0) s += " at line " + std::to_string(line) + ", column " + std::to_string(column);
  return s + ": " + text;
}

ScriptEngine::ScriptEngine() = default;
// Defined here because destroying the host entries needs the complete HostEntry type from
// runtime.h.
ScriptEngine::~ScriptEngine() = default;

// Returns nullopt on success, otherwise the reason; a refused declaration leaves hosts_ unchanged.
std::optional<std::string> ScriptEngine::RegisterFunction(std::string_view declaration, HostFunction function) {
  script::Routine signature;
  try {
    signature = script::ParseDeclaration(declaration);
  } catch (const script::CompileError& e) {
    return "Declaration '" + std::string(declaration) + "': " + e.message;
  }
  auto lower = [](std::string s) {
    for (char& ch : s)
      if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return s;
  };
  // Names clash regardless of ASCII case: "Foo" is refused once "foo" exists.
  const std::string key = lower(signature.name);
  for (const auto& h : hosts_)
    if (lower(h->signature.name) == key) return "A function named '" + signature.name + "' is already registered";
  if (!function) return "No function given for '" + signature.name + "'";
  // Each entry has its own heap allocation because HostCall nodes hold a raw pointer to it.
  auto entry = std::make_unique<HostEntry>();
  entry->signature = std::move(signature);
  entry->function = std::move(function);
  hosts_.push_back(std::move(entry));
  return std::nullopt;
}

bool ScriptEngine::Compile(std::string_view source) {
  messages_.clear();
  // Dropped before compiling, so after a failure Execute finds no program rather than running the
  // previous one.
  program_.reset();
  try {
    program_ = script::CompileProgram(source, hosts_);
  } catch (const script::CompileError& e) {
    messages_.push_back(ScriptMessage{ScriptMessage::Kind::CompileError, e.pos.line, e.pos.column, e.message});
    return false;
  } catch (const std::bad_alloc&) {
    messages_.push_back(ScriptMessage{ScriptMessage::Kind::CompileError, 0, 0, "Out of memory"});
    return false;
  }
  return true;
}

bool ScriptEngine::Execute() {
  messages_.clear();
  operationsExecuted_ = 0;
  if (!program_) {
    messages_.push_back(ScriptMessage{ScriptMessage::Kind::RuntimeError, 0, 0, "No compiled script to run"});
    return false;
  }
  // The extra element keeps the array non-empty even when the script has no globals; cells start
  // zeroed.
  std::vector<script::Cell> globals(static_cast<std::size_t>(program_->globalCells) + 1);
  std::vector<std::string> globalStrings(static_cast<std::size_t>(program_->globalStrs) + 1);
  script::Ctx c;
  c.globals = globals.data();
  c.gstrs = globalStrings.data();
  // Outside any call, the current frame is the globals themselves.
  c.frame = c.globals;
  c.strs = c.gstrs;
  c.budget = limits_.operationBudget;
  c.maxDepth = limits_.maxCallDepth;
  c.maxStack = limits_.maxStackBytes;
  c.maxString = limits_.maxStringLength;
  c.maxFrameElements = limits_.maxLocalVariables;
  c.stackBase = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  bool ok = true;
  try {
    program_->main.Exec(c);
  } catch (const script::RunError& e) {
    messages_.push_back(ScriptMessage{ScriptMessage::Kind::RuntimeError, e.pos.line, e.pos.column, e.message});
    ok = false;
  } catch (const std::bad_alloc&) {
    messages_.push_back(ScriptMessage{ScriptMessage::Kind::RuntimeError, 0, 0, "Out of memory"});
    ok = false;
  }
  // Tick decrements before it throws, so an exhausted budget ends at -1: with 1000, the difference
  // is 1001 and min reports 1000.
  operationsExecuted_ = std::min(limits_.operationBudget, limits_.operationBudget - c.budget);
  return ok;
}

std::string ScriptEngine::FirstMessage() const { return messages_.empty() ? std::string() : messages_.front().Display(); }

}  // namespace tavorin
