#pragma once
// ScriptEngine: compiles and runs programs of the Pascal-like script language.
//
// The program tells the engine which functions of its own a script may call by
// registering each one under its declaration text, e.g.
//   engine.RegisterFunction("function inputtext(message : string) : string", fn);
// The engine parses the text for the name, the parameter types and the result
// type, checks every call of the script against it at compile time and hands
// the C++ callable the arguments already converted to the declared types.
//
// Scripts have no access to files, processes or the network: whatever they do
// outside their own variables goes through the registered functions. A run is
// bounded by an operation budget and a call depth, so a runaway script ends
// with a clear message instead of hanging or crashing the program.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/script/script_value.h"

namespace tavorin {

struct ScriptMessage {
  enum class Kind : std::uint8_t { CompileError, RuntimeError };
  Kind kind = Kind::CompileError;
  int line = 0;    // 1-based; 0 when the message has no position
  int column = 0;  // 1-based, counted in characters
  std::string text;

  // "Compile error at line 3, column 5: ';' expected but 'end' found"
  std::string Display() const;
};

struct ScriptLimits {
  // Statements and loop rounds a run may execute before it is stopped.
  std::int64_t operationBudget = 500'000'000;
  // Nested calls of script procedures and functions.
  int maxCallDepth = 5'000;
  // Machine stack a run may use for nested calls, on top of where it started.
  std::size_t maxStackBytes = 2u << 20;
  // Longest string a script may build, in bytes.
  std::size_t maxStringLength = 16u << 20;
  // Variables (array elements included) the calls in progress may hold together.
  std::int64_t maxLocalVariables = 16'000'000;
};

namespace script { struct Program; }

class ScriptEngine {
 public:
  // Receives the arguments converted to the declared parameter types; may
  // change the values of `var` parameters. Returns the result (any value for
  // a procedure) or ScriptValue::Error(message) to stop the script.
  using HostFunction = std::function<ScriptValue(std::span<ScriptValue> arguments)>;

  ScriptEngine();
  ~ScriptEngine();
  ScriptEngine(const ScriptEngine&) = delete;
  ScriptEngine& operator=(const ScriptEngine&) = delete;

  // Registers a function under its declaration text ("procedure name(params)"
  // or "function name(params) : type", the trailing ";" optional). Returns the
  // reason when the text cannot be understood or the name is taken.
  std::optional<std::string> RegisterFunction(std::string_view declaration, HostFunction function);

  // Compiles a script; false with the reason in Messages() when it has errors
  // (only the first error is reported). A new compile replaces the previous program.
  bool Compile(std::string_view source);
  bool IsCompiled() const { return program_ != nullptr; }

  // Runs the compiled program from its start with fresh variables. False when
  // it stopped with a run-time error; the error is added to Messages().
  bool Execute();

  const std::vector<ScriptMessage>& Messages() const { return messages_; }
  // The first message's display text, empty when there is none.
  std::string FirstMessage() const;
  // Statements and loop rounds the last Execute ran.
  std::int64_t OperationsExecuted() const { return operationsExecuted_; }

  void SetLimits(const ScriptLimits& limits) { limits_ = limits; }
  const ScriptLimits& Limits() const { return limits_; }

  struct HostEntry;

 private:
  std::vector<std::unique_ptr<HostEntry>> hosts_;
  std::unique_ptr<script::Program> program_;
  std::vector<ScriptMessage> messages_;
  ScriptLimits limits_;
  std::int64_t operationsExecuted_ = 0;
};

}  // namespace tavorin
