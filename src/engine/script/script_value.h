#pragma once
// ScriptValue: a value crossing the border between the script interpreter and
// the C++ functions it calls (host functions and the dynamic built-ins).
// Inside the interpreter values are typed statically and never take this form.

#include <cstdint>
#include <string>
#include <utility>

namespace tavorin {

enum class ScriptType : std::uint8_t { None, Integer, Real, Boolean, String };

// The type's name as the script language writes it ("integer", "double", ...).
const char* ScriptTypeName(ScriptType type);

class ScriptValue {
 public:
  ScriptValue() = default;

  static ScriptValue Integer(std::int64_t v) {
    ScriptValue r;
    r.type_ = ScriptType::Integer;
    r.integer_ = v;
    return r;
  }
  static ScriptValue Real(double v) {
    ScriptValue r;
    r.type_ = ScriptType::Real;
    r.real_ = v;
    return r;
  }
  static ScriptValue Boolean(bool v) {
    ScriptValue r;
    r.type_ = ScriptType::Boolean;
    r.integer_ = v ? 1 : 0;
    return r;
  }
  static ScriptValue String(std::string v) {
    ScriptValue r;
    r.type_ = ScriptType::String;
    r.text_ = std::move(v);
    return r;
  }
  // A host function returns this to stop the script with a run-time error;
  // the interpreter reports `message` with the position of the call.
  static ScriptValue Error(std::string message) {
    ScriptValue r;
    r.error_ = true;
    r.text_ = std::move(message);
    return r;
  }

  ScriptType Type() const { return type_; }
  bool IsError() const { return error_; }
  const std::string& ErrorText() const { return text_; }

  std::int64_t AsInteger() const { return type_ == ScriptType::Real ? static_cast<std::int64_t>(real_) : integer_; }
  // Integers widen to reals, as they do in the language.
  double AsReal() const { return type_ == ScriptType::Real ? real_ : static_cast<double>(integer_); }
  bool AsBoolean() const { return integer_ != 0; }
  const std::string& AsString() const { return text_; }
  std::string& MutableString() { return text_; }

 private:
  ScriptType type_ = ScriptType::None;
  bool error_ = false;
  std::int64_t integer_ = 0;
  double real_ = 0;
  std::string text_;
};

}  // namespace tavorin
