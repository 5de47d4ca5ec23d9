#pragma once
// Runs a script text with one host procedure, showtext, whose calls are
// collected as the lines of the output.

#include <string>
#include <string_view>
#include <vector>

#include "engine/script/script_engine.h"

namespace tavorin::testing {

struct ScriptOutcome {
  bool compiled = false;
  bool ok = false;
  std::string output;  // one line per showtext call, each ended by "\n"
  std::vector<ScriptMessage> messages;
};

inline ScriptOutcome RunWithShowText(std::string_view source, const ScriptLimits& limits = {}) {
  ScriptOutcome out;
  ScriptEngine engine;
  engine.SetLimits(limits);
  engine.RegisterFunction("procedure showtext    (message : string)", [&out](std::span<ScriptValue> a) {
    out.output += a[0].AsString() + "\n";
    return ScriptValue();
  });
  out.compiled = engine.Compile(source);
  if (out.compiled) out.ok = engine.Execute();
  out.messages = engine.Messages();
  return out;
}

}  // namespace tavorin::testing
