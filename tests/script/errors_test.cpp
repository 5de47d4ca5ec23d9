// Compile errors with their positions, run-time errors stopping the script
// where it was, and host functions reporting failures.

#include <gtest/gtest.h>

#include <ostream>

#include <stdexcept>

#include "script/script_test_support.h"

namespace tavorin {
namespace {

// Pins down how scripts fail: at compile time, at run time and inside functions supplied by the
// host. The two tables feed parameterized tests, where each row is run through RunWithShowText and
// its single message is compared by kind, line, column and a fragment of text. Run-time rows also
// compare the output collected before the stop, which the compile tests require to be empty. The
// host function tests build a ScriptEngine themselves and follow its order of calls: register the
// functions, compile a script that uses them, execute it, then read the messages.
struct ErrorCase {
  // Becomes the last part of the test's name, so it has to be unique within its table and made of
  // letters and digits only, as GoogleTest demands.
  const char* name;
  const char* source;
  // Line and column both count from 1, so an error in an empty script is at 1, 1.
  int line;
  int column;
  // Only a fragment of the expected text, since the tests search for it inside the message instead
  // of comparing the whole.
  const char* message;
  const char* outputBefore = "";  // run-time errors: what the script showed before it stopped
};
// Test listings and failures name the case instead of dumping its bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

// Joins the displayed form of the messages, one per line, for use as failure text. A wrong column
// then shows up together with the message it came from; with no messages the result is empty.
std::string Describe(const testing::ScriptOutcome& r) {
  std::string s;
  for (const ScriptMessage& m : r.messages) s += m.Display() + "\n";
  return s;
}

// Adds nothing to the GoogleTest base; it exists so that TEST_P can hand over one row at a time
// through GetParam.
class ScriptCompileErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ScriptCompileErrorTest, ReportsFirstErrorWithPosition) {
  const ErrorCase& c = GetParam();
  const testing::ScriptOutcome r = testing::RunWithShowText(c.source);
  // The remaining checks make sense only for a refused script, so a source that compiles by
  // mistake ends the test here and is printed.
  ASSERT_FALSE(r.compiled) << c.source;
  // Has to be fatal, because the next line takes the first element. It also proves that the
  // compiler gives up after one error instead of adding follow-up messages.
  ASSERT_EQ(r.messages.size(), 1u);
  const ScriptMessage& m = r.messages[0];
  EXPECT_EQ(m.kind, ScriptMessage::Kind::CompileError);
  EXPECT_EQ(m.line, c.line) << Describe(r);
  EXPECT_EQ(m.column, c.column) << Describe(r);
  EXPECT_NE(m.text.find(c.message), std::string::npos) << Describe(r);
  // Several rows have a valid showtext call ahead of the error. Empty output shows that the script
  // is compiled as a whole before its first statement runs.
  EXPECT_EQ(r.output, "");
}

const ErrorCase kCompileErrors[] = {
    {"MissingSemicolon", "begin\n  showtext('a')\n  showtext('b')\nend.", 3, 3, "';' expected but 'showtext' found"},
    {"UndeclaredIdentifier", "begin\n  x := 1\nend.", 2, 3, "Undeclared identifier: 'x'"},
    {"StringToInteger", "var i: integer;\nbegin\n  i := 'text'\nend.", 3, 8,
     "Incompatible types: got 'string', expected 'integer'"},
    {"RealToInteger", "var i: integer;\nbegin i := 1.5 end.", 2, 12, "got 'double', expected 'integer'"},
    {"UnterminatedString", "begin\n  showtext('abc\nend.", 2, 12, "Unterminated string"},
    {"UnterminatedComment", "begin { never closed\nend.", 1, 7, "Unterminated comment"},
    {"IllegalCharacter", "begin\n  ?\nend.", 2, 3, "Illegal character '?'"},
    {"SemicolonBeforeElse", "begin\n  if true then showtext('a');\n  else showtext('b')\nend.", 2, 29,
     "';' not allowed before 'else'"},
    {"NotEnoughParameters", "procedure P(a, b: integer); begin end;\nbegin\n  P(1)\nend.", 3, 3,
     "Not enough actual parameters for 'P'"},
    {"TooManyParameters", "begin showtext('a', 'b') end.", 1, 21, "Too many actual parameters for 'showtext'"},
    {"HostArgumentType", "begin showtext(5) end.", 1, 16, "Incompatible types: got 'integer', expected 'string'"},
    {"VarParameterNeedsVariable", "procedure P(var a: integer); begin end;\nbegin P(3) end.", 2, 9,
     "Variable required"},
    {"VarParameterTypeMustMatch", "procedure P(var a: double); begin end;\nvar i: integer;\nbegin P(i) end.", 3, 9,
     "must be identical"},
    {"ProcedureHasNoValue", "procedure P; begin end;\nvar i: integer;\nbegin i := P end.", 3, 12, "has no value"},
    {"BreakOutsideLoop", "begin break end.", 1, 7, "outside of a loop"},
    {"MissingBegin", "var i: integer;\nif i = 1 then;", 2, 1, "'begin' expected but 'if' found"},
    {"MissingEnd", "begin showtext('a');", 1, 21, "'end' expected but end of file found"},
    {"Redeclared", "var a: integer; a: string; begin end.", 1, 17, "Identifier redeclared: 'a'"},
    {"UnknownType", "var a: float; begin end.", 1, 8, "Unknown type 'float'"},
    {"ArrayNeedsIndex", "var a: array[1..3] of integer; i: integer; begin i := a end.", 1, 55, "needs an index"},
    {"TooManyIndices", "var a: array[1..3] of integer; begin a[1, 2] := 0 end.", 1, 41, "Too many indices for 'a'"},
    {"NotEnoughIndices", "var m: array[1..3, 1..2] of integer; begin m[1] := 0 end.", 1, 49, "Not enough indices for 'm'"},
    {"ArrayShapeMustMatch",
     "type A3 = array[1..3] of double; A4 = array[1..4] of double;\nprocedure P(var a: A3); begin end;\nvar b: A4;\nbegin "
     "P(b) end.",
     4, 9, "an array of the same type expected"},
    {"ArrayTooLarge", "var a: array[1..2000000] of integer; begin end.", 1, 8, "Array too large"},
    {"TooManyVariables",
     "var a, b, c, d, e: array[1..1000000] of integer; begin end.", 1, 17, "Too many variables"},
    {"OpenArraysNotSupported", "procedure P(a: array of double); begin end; begin end.", 1, 22, "Open arrays are not supported"},
    {"FunctionCannotReturnArray", "type T = array[1..2] of integer; function F: T; begin end; begin end.", 1, 46,
     "cannot return an array"},
    {"ArraysCannotBeInitialized", "var a: array[1..2] of integer = 0; begin end.", 1, 31, "cannot be initialized"},
    {"ConstArrayIsReadOnly",
     "type T = array[1..2] of integer;\nprocedure P(const a: T); begin a[1] := 0 end;\nbegin end.", 2, 32,
     "Constant parameter cannot be assigned"},
    {"HostDeclarationsTakeNoArrays", "begin showtext(Low(5)) end.", 1, 16, "'Low' needs an array variable"},
    {"ConditionMustBeBoolean", "begin if 1 then ; end.", 1, 10, "got 'integer', expected 'boolean'"},
    {"DuplicateCaseLabel", "begin case 1 of 1: ; 0..2: ; end end.", 1, 22, "Duplicate case label"},
    {"AssignToConstant", "const K = 1; begin K := 2 end.", 1, 20, "Constant cannot be assigned: 'K'"},
    {"AssignToConstParameter", "procedure P(const a: integer); begin a := 2 end; begin end.", 1, 38,
     "Constant parameter cannot be assigned"},
    {"NestedProcedure", "procedure A;\n  procedure B; begin end;\nbegin end;\nbegin end.", 2, 3,
     "Nested procedures and functions are not supported"},
    {"UnsatisfiedForward", "procedure P; forward;\nbegin P end.", 1, 11, "Unsatisfied forward declaration: 'P'"},
    {"OperatorNotApplicable", "begin showtext('a' - 'b') end.", 1, 20, "Operator '-' not applicable to 'string' and 'string'"},
    {"NoAutomaticNumberToString", "begin showtext('n=' + 5) end.", 1, 21,
     "Operator '+' not applicable to 'string' and 'integer'"},
    {"EqualInsteadOfAssign", "var i: integer; begin i = 1 end.", 1, 25, "':=' expected but '=' found"},
    {"ColumnsCountCharacters", "begin showtext('\xC3\xA9'); ? end.", 1, 22, "Illegal character"},
    {"LinesCountedThroughComments", "{ a\n b }\nbegin\n  x\nend.", 4, 3, "Undeclared identifier: 'x'"},
    {"BadCharacterInNumber", "var i: integer; begin i := 12abc end.", 1, 28, "Invalid number"},
    {"IntegerTooLarge", "var i: integer; begin i := 99999999999999999999 end.", 1, 28, "Integer constant too large"},
    {"ConstantNeedsConstant", "var x: integer; const K = x; begin end.", 1, 27, "Constant expression expected"},
    {"NotOnString", "begin if not 'a' then end.", 1, 10, "Operator 'not' not applicable to 'string'"},
    {"EmptyText", "", 1, 1, "'begin' expected but end of file found"},
    {"ForNeedsIntegerVariable", "var d: double; begin for d := 1 to 2 do ; end.", 1, 26, "must be an integer variable"},
    {"TextAfterProgramEnd", "begin end x", 1, 11, "'.' expected but 'x' found"},
};
// Without the name generator the tests would be numbered, and inserting a row would rename those
// after it. With it, a case can be picked by a filter that ends in its name.
INSTANTIATE_TEST_SUITE_P(Script, ScriptCompileErrorTest, ::testing::ValuesIn(kCompileErrors),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScriptCompileErrorTest, OnlyTheFirstErrorIsReported) {
  const testing::ScriptOutcome r = testing::RunWithShowText("begin\n  x := 1;\n  y := 2\nend.");
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0].line, 2);
  EXPECT_EQ(r.messages[0].Display(), "Compile error at line 2, column 3: Undeclared identifier: 'x'");
}

// Uses the same row type as the compile tests, with outputBefore now taking part.
class ScriptRuntimeErrorTest : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ScriptRuntimeErrorTest, StopsWhereItWasAndKeepsEarlierOutput) {
  const ErrorCase& c = GetParam();
  const testing::ScriptOutcome r = testing::RunWithShowText(c.source);
  // A row with a typing mistake would fail to compile; stopping here with the messages shown keeps
  // that apart from a wrong run-time error.
  ASSERT_TRUE(r.compiled) << Describe(r);
  // Compiled and ok are separate results: a script that started and then stopped has the first but
  // not the second.
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(r.messages.size(), 1u);
  const ScriptMessage& m = r.messages[0];
  EXPECT_EQ(m.kind, ScriptMessage::Kind::RuntimeError);
  EXPECT_EQ(m.line, c.line) << Describe(r);
  EXPECT_EQ(m.column, c.column) << Describe(r);
  EXPECT_NE(m.text.find(c.message), std::string::npos) << Describe(r);
  // Compared in full, so output lost from before the error and output from statements after it
  // both fail the test.
  EXPECT_EQ(r.output, c.outputBefore);
}

const ErrorCase kRuntimeErrors[] = {
    {"IntegerDivisionByZero",
     "var a, b: integer;\nbegin\n  a := 1;\n  showtext('before');\n  b := a div (a - 1);\n  showtext('after')\nend.", 5,
     10, "Division by zero", "before\n"},
    {"ModByZero", "var a: integer; begin a := 5 mod a end.", 1, 30, "Division by zero"},
    {"RealDivisionByZero", "var z, x: double; begin showtext('1'); x := 1 / z; showtext('2') end.", 1, 47,
     "Division by zero", "1\n"},
    {"StrToIntBadText", "var i: integer; begin i := StrToInt('12a') end.", 1, 28, "'12a' is not a valid integer value"},
    {"StrToFloatBadText", "var d: double; begin d := StrToFloat('1,5') end.", 1, 27,
     "'1,5' is not a valid floating point value"},
    {"SqrtOfNegative", "var d: double; begin d := -1; d := Sqrt(d) end.", 1, 36, "Invalid floating point operation"},
    {"LnOfZero", "var d: double; begin d := Ln(d) end.", 1, 27, "Invalid floating point operation"},
    {"RoundOutOfRange", "var d: double; i: integer; begin d := 1e300; i := Round(d) end.", 1, 51,
     "has no integer value"},
    {"StringIndexOutOfRange", "var s: string; begin s := 'ab'; showtext(s[3]) end.", 1, 43, "Index 3 out of range 1..2"},
    {"ErrorInsideFunction",
     "function Inv(x: integer): integer;\nbegin\n  Result := 100 div x;\nend;\nbegin\n  showtext(IntToStr(Inv(4)));\n  "
     "showtext(IntToStr(Inv(0)))\nend.",
     3, 17, "Division by zero", "25\n"},
    {"FormatArgumentMismatch", "begin showtext(Format('%d', ['x'])) end.", 1, 16, "incompatible with argument"},
    {"ChrOutOfRange", "var i: integer; begin i := 300; showtext(Chr(i)) end.", 1, 42, "out of range 0..255"},
    {"OrdOfLongString", "var s: string; i: integer; begin s := 'ab'; i := Ord(s) end.", 1, 50, "single character"},
    {"ArrayIndexOutOfRange",
     "var a: array[1..3] of integer; i: integer;\nbegin\n  for i := 1 to 4 do\n  begin\n    a[i] := i;\n    "
     "showtext(IntToStr(a[i]))\n  end\nend.",
     5, 5, "Index 4 out of range 1..3", "1\n2\n3\n"},
    {"SecondIndexOutOfRange", "var m: array[1..2, 0..1] of double; begin showtext(FloatToStr(m[2, 2])) end.", 1, 63,
     "Index 2 out of range 0..1"},
};
// The prefix Script can be used again because the suite's own name follows it and keeps the full
// test names apart.
INSTANTIATE_TEST_SUITE_P(Script, ScriptRuntimeErrorTest, ::testing::ValuesIn(kRuntimeErrors),
                         [](const auto& info) { return std::string(info.param.name); });

// Follows values through three registered functions. The script gets 4 as the length of 'four',
// Twice changes n to 8 and s to 'abab' through its var parameters, and the last call receives
// both.
TEST(ScriptHostFunctionTest, DeclarationTextGivesNameParametersAndResult) {
  ScriptEngine engine;
  std::vector<std::string> calls;
  // RegisterFunction returns an error text on failure and nothing on success, so a false result is
  // the good one here.
  ASSERT_FALSE(engine.RegisterFunction("procedure drawtext(const x1,y1,z1 : double ; s : string)",
                                       [&](std::span<ScriptValue> a) {
                                         // The names x1,y1,z1 share one type but are three
                                         // parameters, which with s makes four.
                                         EXPECT_EQ(a.size(), 4u);
                                         // The script passes the integer n for a double parameter;
                                         // the value has already been converted when the host
                                         // function sees it.
                                         EXPECT_EQ(a[0].Type(), ScriptType::Real);
                                         calls.push_back(std::to_string(a[0].AsReal()) + "/" + a[3].AsString());
                                         return ScriptValue();
                                       }));
  // Extra spaces are accepted, and longint is taken as an integer type.
  ASSERT_FALSE(engine.RegisterFunction("function  inputinteger(message : string) : longint",
                                       [](std::span<ScriptValue> a) {
                                         return ScriptValue::Integer(static_cast<std::int64_t>(a[0].AsString().size()));
                                       }));
  // Assigning to an element of the span is how a host function changes a var parameter; the script
  // finds the new value in its variable after the call. The closing semicolon of the declaration
  // is optional.
  ASSERT_FALSE(engine.RegisterFunction("procedure twice(var n : integer; var s : string);", [](std::span<ScriptValue> a) {
    a[0] = ScriptValue::Integer(a[0].AsInteger() * 2);
    a[1] = ScriptValue::String(a[1].AsString() + a[1].AsString());
    return ScriptValue();
  }));
  // The calls are spelled InputInteger, Twice and DRAWTEXT while the declarations are in lower
  // case, so compiling also shows that letter case does not matter in names.
  ASSERT_TRUE(engine.Compile(
      "var n: integer; s: string;\nbegin\n  n := InputInteger('four');\n  s := 'ab';\n  Twice(n, s);\n  DRAWTEXT(n, 2, "
      "3, s)\nend."))
      << engine.FirstMessage();
  ASSERT_TRUE(engine.Execute()) << engine.FirstMessage();
  ASSERT_EQ(calls.size(), 1u);
  // The 8 prints as 8.000000 because std::to_string writes a double with six decimals.
  EXPECT_EQ(calls[0], "8.000000/abab");
}

// The refused texts lack a name, lack a function's result type, name an unknown type, or go on
// after the end of the declaration.
TEST(ScriptHostFunctionTest, BadDeclarationsAreRefused) {
  ScriptEngine engine;
  auto nop = [](std::span<ScriptValue>) { return ScriptValue(); };
  EXPECT_TRUE(engine.RegisterFunction("procedure (a : integer)", nop));
  EXPECT_TRUE(engine.RegisterFunction("function f(a : integer)", nop));
  EXPECT_TRUE(engine.RegisterFunction("procedure f(a : whatever)", nop));
  EXPECT_TRUE(engine.RegisterFunction("procedure f(a : integer) extra", nop));
  // Works although f was in the refused declarations above, so a failed registration does not
  // reserve the name.
  EXPECT_FALSE(engine.RegisterFunction("procedure f(a : integer)", nop));
  // Clashes with f in spite of the capital letter and the different parameter list: names ignore
  // case and cannot be overloaded.
  const auto twice = engine.RegisterFunction("procedure F", nop);
  ASSERT_TRUE(twice);
  EXPECT_NE(twice->find("already registered"), std::string::npos);
}

// The loop would call draw five times. Calls 1 and 2 are counted, call 3 returns an error value,
// and calls 4 and 5 never happen, so the count stays at 2.
TEST(ScriptHostFunctionTest, ErrorResultStopsTheScriptAtTheCall) {
  ScriptEngine engine;
  int drawn = 0;
  engine.RegisterFunction("procedure draw(n : integer)", [&](std::span<ScriptValue> a) {
    if (a[0].AsInteger() == 3) return ScriptValue::Error("bad value 3");
    ++drawn;
    return ScriptValue();
  });
  ASSERT_TRUE(engine.Compile("var i: integer;\nbegin\n  for i := 1 to 5 do\n    draw(i)\nend."));
  EXPECT_FALSE(engine.Execute());
  EXPECT_EQ(drawn, 2);
  EXPECT_EQ(engine.FirstMessage(), "Run-time error at line 4, column 5: bad value 3");
}

TEST(ScriptHostFunctionTest, ExceptionFromHostBecomesRunTimeError) {
  ScriptEngine engine;
  // The return type must be written out, since a body that only throws would be deduced as
  // returning void.
  engine.RegisterFunction("procedure boom", [](std::span<ScriptValue>) -> ScriptValue {
    throw std::runtime_error("device lost");
  });
  ASSERT_TRUE(engine.Compile("begin\n  boom\nend."));
  // The exception must not leave Execute: it is turned into a false result and a message that
  // carries its text and the line of the call.
  EXPECT_FALSE(engine.Execute());
  ASSERT_EQ(engine.Messages().size(), 1u);
  EXPECT_EQ(engine.Messages()[0].line, 2);
  EXPECT_NE(engine.Messages()[0].text.find("device lost"), std::string::npos);
}

// Each run has to add 1 to a zeroed n, giving '1' twice and so '11'. If variables survived between
// runs, the text would be '12'.
TEST(ScriptHostFunctionTest, ExecuteRunsFromAFreshStateEachTime) {
  ScriptEngine engine;
  std::string out;
  engine.RegisterFunction("procedure show(s : string)", [&](std::span<ScriptValue> a) {
    out += a[0].AsString();
    return ScriptValue();
  });
  ASSERT_TRUE(engine.Compile("var n: integer; begin n := n + 1; show(IntToStr(n)) end."));
  EXPECT_TRUE(engine.Execute());
  EXPECT_TRUE(engine.Execute());
  EXPECT_EQ(out, "11");
  // A failed Compile also discards the program that worked before; otherwise Execute would run the
  // old script again and return true.
  EXPECT_FALSE(engine.Compile("begin x end."));
  EXPECT_FALSE(engine.IsCompiled());
  EXPECT_FALSE(engine.Execute());
}

}  // namespace
}  // namespace tavorin
