#pragma once
// Turns script text into the executable tree of runtime.h in one pass:
// parsing, name resolution, type checking and slot assignment together.

#include <memory>
#include <string_view>
#include <vector>

#include "engine/script/builtins.h"
#include "engine/script/runtime.h"

namespace tavorin::script {

// Source nesting (blocks, parentheses, unary operators) and the height of one
// expression tree are bounded, so neither compiling nor running can exhaust
// the machine stack, whatever the text.
inline constexpr int kMaxNesting = 200;
inline constexpr int kMaxExpressionDepth = 1000;
// Elements of one array, and values (array elements included) of one block's variables.
inline constexpr std::int64_t kMaxArrayElements = 1'000'000;
inline constexpr int kMaxFrameValues = 4'000'000;

using HostList = std::vector<std::unique_ptr<ScriptEngine::HostEntry>>;

// Parses "procedure name(params)" or "function name(params) : type" (with an
// optional trailing ";") into a signature. Throws CompileError.
Routine ParseDeclaration(std::string_view text);

// Throws CompileError at the first error.
std::unique_ptr<Program> CompileProgram(std::string_view source, const HostList& hosts);

}  // namespace tavorin::script
