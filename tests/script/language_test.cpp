// Every statement form, the operators and their precedence, and the built-ins,
// each as a small script with the text it shows.

#include <gtest/gtest.h>

#include <ostream>

#include <cctype>

#include "script/script_test_support.h"

namespace tavorin {
namespace {

// Runs small scripts through the script engine and compares the text they show with the text
// expected. Four tables of these records hold the scripts, and one parameterised test body serves
// them all: it takes a record, wraps bare statements into a main block where needed, runs the
// result, then checks compilation, run and output in that order. The fixture keeps no state
// between cases, so a new behaviour needs only a new record in the fitting table. The records hold
// plain pointers to string literals, which live as long as the program, so copying a record leaves
// nothing dangling.
struct Case {
  // Becomes the last part of the gtest name, so it must consist of letters and digits and be
  // unique within its table; gtest stops the run on a duplicate or a bad character.
  const char* name;
  // Either a whole program with its own begin, as declarations need, or bare statements such as
  // showtext(IntToStr(2 + 3 * 4)), which the test body wraps.
  const char* source;
  // The whole text the run must show. Each showtext call ends its text with a newline, so every
  // expected line needs one too, including the last.
  const char* output;
};
// Test listings and failures name the case instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Wraps statements into a main block.
std::string Main(const char* statements) { return std::string("begin\n") + statements + "\nend."; }

// Has no members, since the record from GetParam is all a case needs. The leading :: picks gtest's
// namespace even where tavorin has a testing namespace of its own, which a plain testing would
// find first.
class ScriptLanguageTest : public ::testing::TestWithParam<Case> {};

// Each record becomes a separate test, so one failing script does not hide the others. The first
// two checks end the test when they fail, because output from a script that did not compile or did
// not finish says little about the feature under test.
TEST_P(ScriptLanguageTest, ShowsExpectedText) {
  const Case& c = GetParam();
  // A copy made just for the search below. The script runs with its letters as written, because
  // case matters inside string literals such as 'Point 1a'.
  std::string lower = c.source;
  // std::tolower needs a value that fits unsigned char, or EOF. A plain char above 127 may be
  // negative and give undefined behaviour, hence the inner cast.
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // The word begin marks a complete program, also as BEGIN in CaseInsensitiveNames, which is why
  // the lowered copy is searched. This is a plain substring search: bare statements with begin
  // inside a string or a longer word would count as a whole program and run without the wrapper.
  const std::string source = lower.find("begin") != std::string::npos ? std::string(c.source) : Main(c.source);
  // No ScriptLimits is passed, so the cases run under the default limits.
  const testing::ScriptOutcome r = testing::RunWithShowText(source);
  // The message list is tested for emptiness before its first entry is read, so a failure without
  // messages still prints the script.
  ASSERT_TRUE(r.compiled) << (r.messages.empty() ? "" : r.messages[0].Display()) << "\n" << source;
  // A script can compile and still end in a run-time error. The tables hold only scripts that must
  // finish normally, and leaving through exit counts as normal, as in ExitFromMainProgram.
  ASSERT_TRUE(r.ok) << (r.messages.empty() ? "" : r.messages[0].Display());
  // An exact match, so spacing, number of digits and number of lines all matter.
  EXPECT_EQ(r.output, c.output) << source;
}

// Several records fix choices that are easy to break. ForBoundsEvaluatedOnce sets n to 10 inside a
// loop up to n = 3 and still counts 3 passes, so the bound is read once.
// AppendSeesTheValueBeforeACallChangesIt expects old!, so the left operand is read before Touch
// assigns s. ContinueInRepeatChecksCondition ends with i = 5 and n = 1, because continue goes on
// to the until test. In CaseValuesRangesElse the else part runs up to end, so 0, 6 and 7 each add
// a dash and a dot. Locals start at zero or empty on each call.
const Case kStatements[] = {
    {"Assignment", "var i: integer; begin i := 5; showtext(IntToStr(i)) end.", "5\n"},
    {"ProgramHeaderAndUses",
     "program Survey;\nuses SysUtils, Math;\nvar s: string;\nbegin\n  s := 'ok';\n  showtext(s);\nend.", "ok\n"},
    {"MissingFinalDot", "begin showtext('x') end", "x\n"},
    {"IfElse", "var i: integer; begin i := 3; if i > 2 then showtext('big') else showtext('small') end.", "big\n"},
    {"IfWithoutElse", "begin if 1 > 2 then showtext('no'); showtext('after') end.", "after\n"},
    {"DanglingElseBindsInner",
     "begin if true then if false then showtext('a') else showtext('b') end.", "b\n"},
    {"NestedBlocks", "begin begin begin showtext('deep') end end end.", "deep\n"},
    {"ForTo", "var i: integer; s: string; begin for i := 1 to 5 do s := s + IntToStr(i); showtext(s) end.",
     "12345\n"},
    {"ForDownto", "var i: integer; s: string; begin for i := 3 downto 1 do s := s + IntToStr(i); showtext(s) end.",
     "321\n"},
    {"ForEmptyRange", "var i, n: integer; begin for i := 5 to 1 do n := n + 1; showtext(IntToStr(n)) end.", "0\n"},
    {"ForBoundsEvaluatedOnce",
     "var i, n, k: integer; begin n := 3; for i := 1 to n do begin n := 10; k := k + 1 end; showtext(IntToStr(k)) end.",
     "3\n"},
    {"ForVariableKeepsLastValue", "var i: integer; begin for i := 1 to 4 do ; showtext(IntToStr(i)) end.", "4\n"},
    {"While", "var i: integer; begin i := 1; while i < 100 do i := i * 2; showtext(IntToStr(i)) end.", "128\n"},
    {"RepeatRunsAtLeastOnce",
     "var i: integer; begin i := 10; repeat i := i + 1; showtext(IntToStr(i)) until i > 5 end.", "11\n"},
    {"RepeatSeveralStatements",
     "var i, s: integer; begin repeat i := i + 1; s := s + i until i = 4; showtext(IntToStr(s)) end.", "10\n"},
    {"CaseValuesRangesElse",
     "var i: integer; s: string;\nbegin\n  for i := 0 to 7 do\n    case i of\n      1: s := s + 'a';\n      2, 3: s := s + "
     "'b';\n      4..5: s := s + 'c';\n    else\n      s := s + '-';\n      s := s + '.';\n    end;\n  "
     "showtext(s)\nend.",
     "-.abbcc-.-.\n"},
    {"CaseWithoutElseNoMatch", "var i: integer; begin i := 9; case i of 1: showtext('one') end; showtext('done') end.",
     "done\n"},
    {"CaseOtherwise", "begin case 5 of 1: showtext('one'); otherwise showtext('other') end end.", "other\n"},
    {"CaseOnConstantsAndExpressions",
     "const A = 2; var i: integer; begin i := 3; case i + 1 of A: showtext('2'); A * 2: showtext('4') end end.",
     "4\n"},
    {"BreakAndContinue",
     "var i: integer; s: string; begin for i := 1 to 10 do begin if i mod 2 = 0 then continue; if i > 7 then "
     "break; s := s + IntToStr(i) end; showtext(s) end.",
     "1357\n"},
    {"BreakInWhileAndRepeat",
     "var i: integer; begin while true do begin i := i + 1; if i = 3 then break end; repeat i := i + 1; if i = 6 "
     "then break until false; showtext(IntToStr(i)) end.",
     "6\n"},
    {"ContinueInRepeatChecksCondition",
     "var i, n: integer; begin repeat i := i + 1; if i < 5 then continue; n := n + 1 until i >= 5; "
     "showtext(IntToStr(i) + ' ' + IntToStr(n)) end.",
     "5 1\n"},
    {"ExitFromMainProgram", "begin showtext('a'); exit; showtext('b') end.", "a\n"},
    {"ProcedureWithValueParameters",
     "procedure Show(const a: integer; b: string);\nbegin\n  showtext(b + IntToStr(a));\nend;\nbegin Show(4, "
     "'n=') end.",
     "n=4\n"},
    {"VarParameters",
     "procedure Swap(var a, b: integer);\nvar t: integer;\nbegin t := a; a := b; b := t end;\nvar x, y: "
     "integer;\nbegin x := 1; y := 2; Swap(x, y); showtext(IntToStr(x) + IntToStr(y)) end.",
     "21\n"},
    {"VarParameterStringAndReal",
     "procedure Grow(var s: string; var r: double); begin s := s + '!'; r := r * 2 end;\nvar t: string; d: "
     "double;\nbegin t := 'hi'; d := 1.25; Grow(t, d); Grow(t, d); showtext(t + ' ' + FloatToStr(d)) end.",
     "hi!! 5\n"},
    {"VarParameterPassedOn",
     "procedure Inner(var n: integer); begin n := n + 1 end;\nprocedure Outer(var n: integer); begin Inner(n); "
     "Inner(n) end;\nvar k: integer;\nbegin Outer(k); showtext(IntToStr(k)) end.",
     "2\n"},
    {"ValueParameterIsACopy",
     "procedure P(n: integer; s: string); begin n := 99; s := 'changed' end;\nvar k: integer; t: string;\nbegin k "
     ":= 1; t := 'same'; P(k, t); showtext(IntToStr(k) + t) end.",
     "1same\n"},
    {"FunctionResultVariable",
     "function Twice(x: double): double;\nbegin\n  Result := 2 * x;\nend;\nbegin showtext(FloatToStr(Twice(1.5))) end.",
     "3\n"},
    {"FunctionNameAssignment",
     "function Sign(x: integer): integer;\nbegin\n  if x < 0 then Sign := -1 else if x = 0 then Sign := 0 else Sign "
     ":= 1;\nend;\nbegin showtext(IntToStr(Sign(-5)) + IntToStr(Sign(0)) + IntToStr(Sign(7))) end.",
     "-101\n"},
    {"FunctionNameReadsResult",
     "function Sum(n: integer): integer;\nvar i: integer;\nbegin Sum := 0; for i := 1 to n do Sum := Sum + i end;\nbegin "
     "showtext(IntToStr(Sum(4))) end.",
     "10\n"},
    {"ExitWithValue",
     "function Find(n: integer): string;\nbegin\n  if n > 2 then Exit('big');\n  Result := 'small';\nend;\nbegin "
     "showtext(Find(1) + Find(3)) end.",
     "smallbig\n"},
    {"ExitLeavesProcedure",
     "procedure P; begin showtext('in'); exit; showtext('never') end;\nbegin P; P() end.", "in\nin\n"},
    {"RecursionFactorial",
     "function Fact(n: integer): integer;\nbegin if n <= 1 then Result := 1 else Result := n * Fact(n - 1) "
     "end;\nbegin showtext(IntToStr(Fact(10))) end.",
     "3628800\n"},
    {"RecursionFibonacci",
     "function Fib(n: integer): integer;\nbegin if n < 2 then Fib := n else Fib := Fib(n - 1) + Fib(n - 2) "
     "end;\nbegin showtext(IntToStr(Fib(20))) end.",
     "6765\n"},
    {"RecursionWithLocalStrings",
     "function Rev(s: string): string;\nvar first: string;\nbegin\n  if Length(s) <= 1 then Result := s\n  else "
     "begin first := Copy(s, 1, 1); Result := Rev(Copy(s, 2, Length(s) - 1)) + first end;\nend;\nbegin "
     "showtext(Rev('survey')) end.",
     "yevrus\n"},
    {"ForwardDeclarationMutualRecursion",
     "function IsOdd(n: integer): boolean; forward;\nfunction IsEven(n: integer): boolean;\nbegin if n = 0 then "
     "Result := true else Result := IsOdd(n - 1) end;\nfunction IsOdd(n: integer): boolean;\nbegin if n = 0 then "
     "Result := false else Result := IsEven(n - 1) end;\nbegin showtext(BoolToStr(IsEven(10)) + "
     "BoolToStr(IsOdd(7))) end.",
     "TrueTrue\n"},
    {"LocalsShadowGlobals",
     "var x: integer;\nprocedure P; var x: integer; begin x := 5 end;\nbegin x := 1; P; showtext(IntToStr(x)) end.",
     "1\n"},
    {"ProcedureChangesGlobal",
     "var total: double;\nprocedure Add(v: double); begin total := total + v end;\nbegin Add(1); Add(2.5); "
     "showtext(FloatToStr(total)) end.",
     "3.5\n"},
    {"LocalVariablesStartEmpty",
     "procedure P; var n: integer; s: string; begin showtext(IntToStr(n) + '[' + s + ']'); n := 7; s := 'x' "
     "end;\nbegin P; P end.",
     "0[]\n0[]\n"},
    {"FunctionCalledAsStatement",
     "var n: integer;\nfunction Bump: integer; begin n := n + 1; Result := n end;\nbegin Bump; Bump(); "
     "showtext(IntToStr(n)) end.",
     "2\n"},
    {"Constants",
     "const N = 3; Name = 'pt'; Half = 0.5; Flag = true; Big = N * 1000 + 1;\nbegin showtext(Name + IntToStr(N) + "
     "FloatToStr(Half) + BoolToStr(Flag) + IntToStr(Big)) end.",
     "pt30.5True3001\n"},
    {"TypedConstant", "const Scale: double = 2; begin showtext(FloatToStr(Scale / 4)) end.", "0.5\n"},
    {"InitializedGlobal", "var n: integer = 41; begin n := n + 1; showtext(IntToStr(n)) end.", "42\n"},
    {"LocalConst",
     "procedure P; const K = 'local'; begin showtext(K) end; begin P end.", "local\n"},
    {"IncDec",
     "var i: integer; begin Inc(i); Inc(i, 10); Dec(i, 3); Dec(i); showtext(IntToStr(i)) end.", "7\n"},
    {"StringIndexReadAndWrite",
     "var s: string; begin s := 'abc'; s[2] := 'X'; showtext(s + s[3] + s[1]) end.", "aXcca\n"},
    {"StringAppendInPlaceKeepsOrder",
     "var s: string; begin s := 'a'; s := s + 'b' + s; s := s + IntToStr(Length(s)); showtext(s) end.", "aba3\n"},
    {"AppendSeesTheValueBeforeACallChangesIt",
     "var s: string;\nfunction Touch: string; begin s := 'changed'; Result := '!' end;\nbegin s := 'old'; s := s + "
     "Touch; showtext(s) end.",
     "old!\n"},
    {"CaseInsensitiveNames",
     "VAR Count: Integer; BEGIN count := 2; COUNT := Count * 3; ShowText(IntToStr(cOuNt)) END.", "6\n"},
    {"Comments",
     "begin { brace comment }\n  (* star\n comment *) showtext('a'); // line comment\n  showtext('b' {inline}) "
     "end.",
     "a\nb\n"},
    {"StringLiteralsQuotesAndCodes", "begin showtext('it''s'#65#$42) end.", "it'sAB\n"},
    {"EmptyStatementsAreFine", "begin ; ; showtext('x');; end.", "x\n"},
    {"ExtendedTypeNames",
     "var a: longint; b: int64; c: real; d: single; e: char; f: boolean;\nbegin a := 1; b := 2; c := 0.5; d := "
     "0.25; e := 'z'; f := a < b; showtext(IntToStr(a + b) + FloatToStr(c + d) + e + BoolToStr(f)) end.",
     "30.75zTrue\n"},
};
// Gives names such as Statements/ScriptLanguageTest.ShowsExpectedText/ForTo, which can be picked
// with --gtest_filter. Without the lambda gtest would number the cases, and inserting a record
// would shift the names after it.
INSTANTIATE_TEST_SUITE_P(Statements, ScriptLanguageTest, ::testing::ValuesIn(kStatements),
                         [](const auto& info) { return std::string(info.param.name); });

// Records without a var part are bare statements that rely on the wrapper. Division truncates
// toward zero and the remainder takes the sign of the dividend: -7 div 2 is -3 and -7 mod 3 is -1.
// In the short-circuit cases x is 0, so 10 div x must not be evaluated. On integers and, or, xor
// and not work bit by bit: 12 and 10 is 8, not 0 is -1. In binary reals 0.1 + 0.2 lies slightly
// above 0.3, so that comparison is true. Adding 1 to the largest 64-bit integer must wrap to a
// negative value.
const Case kOperators[] = {
    {"MulBeforeAdd", "showtext(IntToStr(2 + 3 * 4))", "14\n"},
    {"Parentheses", "showtext(IntToStr((2 + 3) * 4))", "20\n"},
    {"LeftToRightSubtraction", "showtext(IntToStr(10 - 4 - 3))", "3\n"},
    {"DivAndModTruncateTowardZero",
     "showtext(IntToStr(7 div 2) + ' ' + IntToStr(-7 div 2) + ' ' + IntToStr(7 mod 3) + ' ' + IntToStr(-7 mod 3))",
     "3 -3 1 -1\n"},
    {"SlashIsAlwaysReal", "showtext(FloatToStr(7 / 2) + ' ' + FloatToStr(6 / 3))", "3.5 2\n"},
    {"IntegerPromotesToReal", "showtext(FloatToStr(1 + 0.5) + ' ' + FloatToStr(3 * 0.5) + ' ' + FloatToStr(2 - 0.25))",
     "1.5 1.5 1.75\n"},
    {"UnaryMinus", "showtext(IntToStr(-2 * -3) + ' ' + FloatToStr(-(1.5)) + ' ' + IntToStr(- - 4))", "6 -1.5 4\n"},
    {"BooleanOperatorsAndPrecedence",
     "var a, b: boolean; begin a := true; b := false; showtext(BoolToStr(a and not b) + BoolToStr(a and b or a) + "
     "BoolToStr(a xor a) + BoolToStr((1 < 2) and (3 > 2))) end.",
     "TrueTrueFalseTrue\n"},
    {"AndShortCircuits",
     "var x: integer; begin x := 0; if (x <> 0) and (10 div x > 1) then showtext('no') else showtext('safe') end.",
     "safe\n"},
    {"OrShortCircuits",
     "var x: integer; begin x := 0; if (x = 0) or (10 div x > 1) then showtext('safe') end.", "safe\n"},
    {"BitwiseOnIntegers",
     "showtext(IntToStr(12 and 10) + ' ' + IntToStr(12 or 3) + ' ' + IntToStr(6 xor 3) + ' ' + IntToStr(1 shl 4) + ' ' "
     "+ IntToStr(256 shr 2) + ' ' + IntToStr(not 0))",
     "8 15 5 16 64 -1\n"},
    {"Comparisons",
     "showtext(BoolToStr(1 = 1) + BoolToStr(1 <> 1) + BoolToStr(2 < 3) + BoolToStr(2 > 3) + BoolToStr(3 <= 3) + "
     "BoolToStr(2 >= 3))",
     "TrueFalseTrueFalseTrueFalse\n"},
    {"MixedComparison", "showtext(BoolToStr(1 = 1.0) + BoolToStr(2 < 2.5) + BoolToStr(0.1 + 0.2 > 0.3))",
     "TrueTrueTrue\n"},
    {"StringComparison",
     "showtext(BoolToStr('abc' < 'abd') + BoolToStr('a' = 'a') + BoolToStr('B' < 'a') + BoolToStr('x' <> 'y'))",
     "TrueTrueTrueTrue\n"},
    {"BooleanComparison", "showtext(BoolToStr(false < true) + BoolToStr(true = (1 > 0)))", "TrueTrue\n"},
    {"StringConcatenation", "var s: string; begin s := 'P' + IntToStr(12) + '-' + 'x'; showtext(s) end.", "P12-x\n"},
    {"IntegerArithmeticWrapsInsteadOfCrashing",
     "var i: integer; begin i := 9223372036854775807; i := i + 1; showtext(BoolToStr(i < 0)) end.", "True\n"},
    {"HexLiterals", "showtext(IntToStr($FF + $10))", "271\n"},
    {"RealLiterals", "showtext(FloatToStr(1.5e3) + ' ' + FloatToStr(2E-2) + ' ' + FloatToStr(0.125))", "1500 0.02 0.125\n"},
};
// The prefix must differ from those of the other tables, since they all share one fixture.
// ValuesIn takes its own copy of the records, and info.param refers to one of those copies.
INSTANTIATE_TEST_SUITE_P(Operators, ScriptLanguageTest, ::testing::ValuesIn(kOperators),
                         [](const auto& info) { return std::string(info.param.name); });

// FloatToStr shows up to 15 significant digits and drops trailing zeros, so Sqrt(2) ends in 731,
// not 7310. Rounding differs by routine: FormatFloat takes a half away from zero (2.5 gives 3,
// -0.25 gives -0.3), while Round takes the even neighbour (2.5 gives 2, 3.5 gives 4).
// 0.49999999999999994 must round to 0; adding 0.5 and truncating would give 1. String positions
// start at 1: Pos of 've' in 'survey' is 4, and 0 means not found or an empty search text.
// StrToInt accepts surrounding spaces and reads $10 as 16.
const Case kBuiltins[] = {
    {"IntToStr", "showtext(IntToStr(-42))", "-42\n"},
    {"FloatToStr",
     "showtext(FloatToStr(0.1) + ' ' + FloatToStr(100) + ' ' + FloatToStr(1/3) + ' ' + FloatToStr(1e20) + ' ' + "
     "FloatToStr(-1.5e-7))",
     "0.1 100 0.333333333333333 1E20 -1.5E-7\n"},
    {"StrToInt", "showtext(IntToStr(StrToInt('123') + StrToInt(' -7 ') + StrToInt('$10')))", "132\n"},
    {"StrToFloat", "showtext(FloatToStr(StrToFloat('2.5') + StrToFloat('1e1') + StrToFloat('-0.5')))", "12\n"},
    {"FormatFloat",
     "showtext(FormatFloat('0.000', 3.14159) + ' ' + FormatFloat('0.00', 2) + ' ' + FormatFloat('#,##0.00', "
     "1234567.891) + ' ' + FormatFloat('0.##', 2.5) + ' ' + FormatFloat('000', 7) + ' ' + FormatFloat('0', 2.5) + FormatFloat('0.0', -0.25))",
     "3.142 2.00 1,234,567.89 2.5 007 3-0.3\n"},
    {"FormatFloatNegativeZero", "showtext(FormatFloat('0.00', -0.001))", "0.00\n"},
    {"FormatFloatAtMost18Decimals", "showtext(FormatFloat('0.' + StringOfChar('0', 500), 0.5))",
     "0.500000000000000000\n"},
    {"Format",
     "showtext(Format('%d points, %.3f m, %s', [12, 1234.5, 'ok']) + '|' + Format('%5d|%-4s|%x|%%', [42, 'ab', 255]) "
     "+ '|' + Format('%.2f', [3]))",
     "12 points, 1234.500 m, ok|   42|ab  |FF|%|3.00\n"},
    {"FormatNoArguments", "showtext(Format('plain', []))", "plain\n"},
    {"Length", "showtext(IntToStr(Length('') + Length('abc')))", "3\n"},
    {"Copy",
     "showtext(Copy('surveyor', 1, 6) + '|' + Copy('surveyor', 7, 100) + '|' + Copy('abc', 5, 1) + '|' + Copy('abc', "
     "0, 2))",
     "survey|or||ab\n"},
    {"Pos", "showtext(IntToStr(Pos('ve', 'survey')) + IntToStr(Pos('x', 'survey')) + IntToStr(Pos('', 'a')))", "400\n"},
    {"UpperLowerCase", "showtext(UpperCase('Point 1a') + LowerCase('ABC-d'))", "POINT 1Aabc-d\n"},
    {"Trim", "showtext('[' + Trim('  a b  ') + '][' + TrimLeft('  x ') + '][' + TrimRight(' y  ') + ']')",
     "[a b][x ][ y]\n"},
    {"ChrOrdStringOfChar", "showtext(Chr(65) + IntToStr(Ord('a')) + StringOfChar('-', 3))", "A97---\n"},
    {"AbsAndSqrKeepTheType",
     "showtext(IntToStr(Abs(-3)) + ' ' + FloatToStr(Abs(-2.5)) + ' ' + IntToStr(Sqr(7)) + ' ' + FloatToStr(Sqr(1.5)))",
     "3 2.5 49 2.25\n"},
    {"Sqrt", "showtext(FloatToStr(Sqrt(16)) + ' ' + FloatToStr(Sqrt(2)))", "4 1.4142135623731\n"},
    {"Trigonometry",
     "showtext(FormatFloat('0.000000', Sin(Pi / 6)) + ' ' + FormatFloat('0.000000', Cos(Pi / 3)) + ' ' + "
     "FormatFloat('0.000000', Tan(Pi / 4)) + ' ' + FormatFloat('0.000000', ArcTan(1) * 4))",
     "0.500000 0.500000 1.000000 3.141593\n"},
    {"PiWithAndWithoutParentheses", "showtext(FloatToStr(Pi) + ' ' + FloatToStr(Pi()))",
     "3.14159265358979 3.14159265358979\n"},
    {"MoreMath",
     "showtext(FormatFloat('0.0000', ArcTan2(1, 1)) + ' ' + FloatToStr(Exp(0)) + ' ' + FloatToStr(Ln(1)) + ' ' + "
     "FloatToStr(Power(2, 10)) + ' ' + FloatToStr(RadToDeg(Pi)) + ' ' + FormatFloat('0.0000', DegToRad(180)))",
     "0.7854 1 0 1024 180 3.1416\n"},
    {"RoundHalfToEven",
     "showtext(IntToStr(Round(2.5)) + IntToStr(Round(3.5)) + IntToStr(Round(-2.5)) + IntToStr(Round(2.6)) + "
     "IntToStr(Round(-2.6)) + IntToStr(Round(0.49999999999999994)))",
     "24-23-30\n"},
    {"TruncIntFrac",
     "showtext(IntToStr(Trunc(2.9)) + ' ' + IntToStr(Trunc(-2.9)) + ' ' + FloatToStr(Int(-2.75)) + ' ' + "
     "FloatToStr(Frac(-2.75)))",
     "2 -2 -2 -0.75\n"},
    {"OddMinMax",
     "showtext(BoolToStr(Odd(3)) + BoolToStr(Odd(-4)) + IntToStr(Min(3, -2)) + IntToStr(Max(3, 8)) + "
     "FloatToStr(Max(1, 2.5)))",
     "TrueFalse-282.5\n"},
    {"UserRoutineShadowsBuiltin",
     "function Max(a, b: integer): integer; begin Result := 99 end;\nbegin showtext(IntToStr(Max(1, 2))) end.",
     "99\n"},
};
// Low, High and Length follow the declared range: array[0..N - 1] with N = 4 has length 4, and
// bounds may be negative. Indexes can be written m[3][2] or m[2, 1], and High(m) refers to the
// first dimension. Value parameters and assignment copy the whole array: Fill makes 2, 4, 6, Spoil
// sets its own p[1] to 100 and shows 110, and the caller's sum stays 12. In Walk each call needs
// its own mine, because it is read after the inner call returns: 10 + 9 + ... + 1 = 55.
const Case kArrays[] = {
    {"ElementsLowHighLength",
     "var a: array[1..5] of integer; i, s: integer;\nbegin\n  for i := 1 to 5 do a[i] := i * i;\n  for i := Low(a) to "
     "High(a) do s := s + a[i];\n  showtext(IntToStr(s) + ' ' + IntToStr(Length(a)) + ' ' + IntToStr(a[Low(a) + "
     "1]))\nend.",
     "55 5 4\n"},
    {"ElementsStartEmpty",
     "var a: array[0..2] of double; s: array[-1..1] of string; b: array[1..2] of boolean;\nbegin showtext(FloatToStr(a[2]) "
     "+ '[' + s[-1] + ']' + BoolToStr(b[2])) end.",
     "0[]False\n"},
    {"StringAndRealElements",
     "var names: array[0..2] of string; xs: array[0..2] of double;\nbegin\n  names[1] := 'north'; xs[2] := 1.5;\n  "
     "names[1][1] := 'N';\n  showtext(names[1] + names[1][2] + FloatToStr(xs[2] * 2))\nend.",
     "Northo3\n"},
    {"TwoDimensions",
     "var m: array[1..3, 1..2] of integer; i, j: integer;\nbegin\n  for i := 1 to 3 do for j := 1 to 2 do m[i, j] := i * "
     "10 + j;\n  showtext(IntToStr(m[3][2]) + ' ' + IntToStr(m[2, 1]) + ' ' + IntToStr(High(m)))\nend.",
     "32 21 3\n"},
    {"ArrayOfArrayType",
     "type TRow = array[1..2] of double; TGrid = array[1..2] of TRow;\nvar g: TGrid;\nbegin g[2][1] := 5; g[1, 2] := 7; "
     "showtext(FloatToStr(g[2, 1] + g[1][2])) end.",
     "12\n"},
    {"TypeAlias", "type TCoord = double; var x: TCoord; begin x := 2; showtext(FloatToStr(x / 4)) end.", "0.5\n"},
    {"ArraysAsParameters",
     "type TPts = array[1..3] of double;\nprocedure Fill(var p: TPts; v: double);\nvar i: integer;\nbegin for i := 1 to 3 "
     "do p[i] := v * i end;\nfunction Sum(const p: TPts): double;\nvar i: integer;\nbegin Result := 0; for i := 1 to 3 "
     "do Result := Result + p[i] end;\nprocedure Spoil(p: TPts); begin p[1] := 100; showtext(FloatToStr(Sum(p))) "
     "end;\nvar a: TPts;\nbegin Fill(a, 2); Spoil(a); showtext(FloatToStr(Sum(a))) end.",
     "110\n12\n"},
    {"StringArrayParameters",
     "type TNames = array[1..2] of string;\nprocedure Shout(var n: TNames); begin n[1] := UpperCase(n[1]) end;\nfunction "
     "Joined(n: TNames): string; begin n[2] := n[2] + '!'; Result := n[1] + ' ' + n[2] end;\nvar a: TNames;\nbegin "
     "a[1] := 'pt'; a[2] := 'b'; Shout(a); showtext(Joined(a) + ' ' + a[2]) end.",
     "PT b! b\n"},
    {"ArrayAssignmentCopies",
     "var a, b: array[1..2] of integer; s, t: array[1..2] of string;\nbegin b[1] := 1; b[2] := 2; a := b; b[1] := 9; s[1] := "
     "'x'; t := s; s[1] := 'y';\n showtext(IntToStr(a[1] + a[2]) + t[1]) end.",
     "3x\n"},
    {"ElementsAsVarArguments",
     "procedure Swap(var x, y: integer); var t: integer; begin t := x; x := y; y := t end;\nvar a: array[1..3] of "
     "integer;\nbegin a[1] := 1; a[2] := 2; Swap(a[1], a[2]); Inc(a[3], 5); Dec(a[3]);\n showtext(IntToStr(a[1]) + "
     "IntToStr(a[2]) + IntToStr(a[3])) end.",
     "214\n"},
    {"LocalArraysInRecursion",
     "function Walk(n: integer): integer;\nvar mine: array[1..3] of integer;\nbegin\n  mine[1] := n;\n  if n > 0 then "
     "Result := Walk(n - 1) + mine[1] else Result := 0;\nend;\nbegin showtext(IntToStr(Walk(10))) end.",
     "55\n"},
    {"ConstantBounds",
     "const N = 4; type TV = array[0..N - 1] of integer; var v: TV; i: integer;\nbegin for i := 0 to N - 1 do v[i] := i; "
     "showtext(IntToStr(v[N - 1]) + IntToStr(Length(TV))) end.",
     "34\n"},
};
// A table runs only through such a call, as nothing else refers to it; a further table needs its
// own call with a new prefix.
INSTANTIATE_TEST_SUITE_P(Arrays, ScriptLanguageTest, ::testing::ValuesIn(kArrays),
                         [](const auto& info) { return std::string(info.param.name); });

// Stands after the arrays although its table comes before them. The table only has to be declared
// above this point; the place affects just the order in which the cases are listed and run.
INSTANTIATE_TEST_SUITE_P(Builtins, ScriptLanguageTest, ::testing::ValuesIn(kBuiltins),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavorin
