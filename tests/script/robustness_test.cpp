// Runaway scripts, deep nesting and garbage input end with a message, never
// with a hang or a crash.

#include <gtest/gtest.h>

#include <random>

#include "script/script_test_support.h"

namespace tavorin {
namespace {

using testing::RunWithShowText;

// Feeds the script engine programs that would never finish or would exhaust a resource, lowering a
// ScriptLimits field where a test needs a small bound. Source that is nested too deeply must be
// refused while compiling; endless loops, recursion and growth must end in a run-time error. The
// fuzz tests send a sample script, whole, cut or altered, and random text through ExpectContained,
// which checks the shape of the outcome instead of its content.
TEST(ScriptRobustnessTest, EndlessLoopStopsWhenTheBudgetIsSpent) {
  ScriptLimits limits;
  limits.operationBudget = 100'000;
  const auto r = RunWithShowText("var i: integer;\nbegin\n  showtext('start');\n  while true do\n    i := i + 1\nend.", limits);
  ASSERT_TRUE(r.compiled);
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_NE(r.messages[0].text.find("more operations than allowed"), std::string::npos);
  EXPECT_EQ(r.messages[0].line, 4);
  EXPECT_EQ(r.output, "start\n");
}

// A pass through an empty body and a bare call must also use up budget, or these scripts would
// never stop. Only the kind of error is checked, since the endless procedure may meet either the
// budget or the depth limit.
TEST(ScriptRobustnessTest, EmptyLoopBodiesAndRepeatAlsoCount) {
  ScriptLimits limits;
  limits.operationBudget = 10'000;
  for (const char* source : {"begin while true do ; end.", "begin repeat until false end.",
                             "var i: integer; begin for i := 1 to 9223372036854775807 do ; end.",
                             "procedure P; begin P end; begin P end."}) {
    const auto r = RunWithShowText(source, limits);
    ASSERT_TRUE(r.compiled) << source;
    EXPECT_FALSE(r.ok) << source;
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].kind, ScriptMessage::Kind::RuntimeError);
  }
}

TEST(ScriptRobustnessTest, DefaultBudgetAllowsAHundredMillionOperations) {
  EXPECT_GE(ScriptLimits{}.operationBudget, 100'000'000);
}

TEST(ScriptRobustnessTest, EndlessRecursionEndsInAClearError) {
  const auto r = RunWithShowText(
      "function Down(n: integer): integer;\nbegin\n  Result := Down(n + 1) + 1;\nend;\nbegin\n  showtext(IntToStr(Down(0)))\nend.");
  ASSERT_TRUE(r.compiled);
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_NE(r.messages[0].text.find("Stack overflow"), std::string::npos) << r.messages[0].Display();
  EXPECT_EQ(r.messages[0].line, 3);
}

// Depth(1000) needs 1001 calls open at once, down to Depth(0), so the default depth limit must
// allow at least that many.
TEST(ScriptRobustnessTest, RecursionWithinTheLimitRuns) {
  const auto r = RunWithShowText(
      "function Depth(n: integer): integer;\nbegin if n = 0 then Result := 0 else Result := Depth(n - 1) + 1 "
      "end;\nbegin showtext(IntToStr(Depth(1000))) end.");
  ASSERT_TRUE(r.ok) << r.messages[0].Display();
  EXPECT_EQ(r.output, "1000\n");
}

TEST(ScriptRobustnessTest, CallDepthLimitIsHonoured) {
  ScriptLimits limits;
  // Depth(49) opens exactly 50 calls, from 49 down to 0, and passes; Depth(50) would need a 51st.
  // The pair pins the limit to the exact call.
  limits.maxCallDepth = 50;
  const char* source =
      "function Depth(n: integer): integer;\nbegin if n = 0 then Result := 0 else Result := Depth(n - 1) + 1 "
      "end;\nbegin showtext(IntToStr(Depth(49))); showtext(IntToStr(Depth(50))) end.";
  const auto r = RunWithShowText(source, limits);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.output, "49\n");
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_NE(r.messages[0].text.find("more than 50 deep"), std::string::npos);
}

TEST(ScriptRobustnessTest, LocalArraysInEndlessRecursionRunOutOfRoomCleanly) {
  ScriptLimits limits;
  // Each call needs 100,000 elements, so about ten calls use up the room, far below the default
  // call depth.
  limits.maxLocalVariables = 1'000'000;
  const auto r = RunWithShowText(
      "procedure P(n: integer);\nvar big: array[1..100000] of double;\nbegin\n  big[n] := n;\n  P(n + 1)\nend;\nbegin P(1) end.",
      limits);
  ASSERT_TRUE(r.compiled) << r.messages[0].Display();
  EXPECT_FALSE(r.ok);
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_NE(r.messages[0].text.find("Out of memory for local variables"), std::string::npos) << r.messages[0].Display();
  EXPECT_EQ(r.messages[0].line, 5);
}

// A parser that calls itself for each parenthesis would overflow the C++ stack here, so the depth
// has to be bounded during parsing.
TEST(ScriptRobustnessTest, DeepParenthesesAreACompileError) {
  const std::string source = "var i: integer; begin i := " + std::string(100'000, '(') + "1" +
                             std::string(100'000, ')') + " end.";
  const auto r = RunWithShowText(source);
  ASSERT_FALSE(r.compiled);
  EXPECT_NE(r.messages[0].text.find("Nesting too deep"), std::string::npos);
}

TEST(ScriptRobustnessTest, DeepBlocksAndUnaryChainsAreCompileErrors) {
  std::string blocks = "begin ";
  for (int i = 0; i < 50'000; ++i) blocks += "begin ";
  EXPECT_FALSE(RunWithShowText(blocks).compiled);
  std::string ifs = "begin ";
  for (int i = 0; i < 50'000; ++i) ifs += "if true then ";
  // With its ending added this text is complete, so only its depth can make it fail.
  EXPECT_FALSE(RunWithShowText(ifs + "showtext('x') end.").compiled);
  const std::string nots = "var b: boolean; begin b := " + [] {
    std::string s;
    for (int i = 0; i < 50'000; ++i) s += "not ";
    return s;
  }() + "true end.";
  const auto r = RunWithShowText(nots);
  ASSERT_FALSE(r.compiled);
  EXPECT_NE(r.messages[0].text.find("Nesting too deep"), std::string::npos);
}

// A flat chain has no brackets, yet it is bounded too, with a message of its own. 300 additions
// must still run, while 200,000 must be refused.
TEST(ScriptRobustnessTest, LongOperatorChainIsBoundedButOrdinaryOnesCompile) {
  std::string ok = "var i: integer; begin i := 0";
  for (int i = 0; i < 300; ++i) ok += " + i";
  ok += "; showtext(IntToStr(i)) end.";
  EXPECT_TRUE(RunWithShowText(ok).ok);

  std::string chain = "var i: integer; begin i := 0";
  for (int i = 0; i < 200'000; ++i) chain += "+i";
  const auto r = RunWithShowText(chain + " end.");
  ASSERT_FALSE(r.compiled);
  EXPECT_NE(r.messages[0].text.find("Expression too complex"), std::string::npos);
}

// Holds the other side of the nesting limit: 150 levels must be accepted, so the limit cannot be
// tightened below that.
TEST(ScriptRobustnessTest, NestingJustBelowTheLimitCompilesAndRuns) {
  const std::string source = "var i: integer; begin i := " + std::string(150, '(') + "1" + std::string(150, ')') +
                             "; showtext(IntToStr(i)) end.";
  const auto r = RunWithShowText(source);
  ASSERT_TRUE(r.ok) << r.messages[0].Display();
  EXPECT_EQ(r.output, "1\n");
}

TEST(ScriptRobustnessTest, RunawayStringGrowthStops) {
  ScriptLimits limits;
  // The string doubles on each pass and reaches 2 to the power 20 = 1,048,576 characters after 20
  // passes, so the length limit acts long before the default operation budget.
  limits.maxStringLength = 1 << 20;
  const auto r = RunWithShowText("var s: string; begin s := 'x'; while true do s := s + s end.", limits);
  ASSERT_TRUE(r.compiled);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.messages[0].text.find("String too long"), std::string::npos);
}

TEST(ScriptRobustnessTest, BuildingALongTextStaysFast) {
  // 200,000 appends would be quadratic without in-place appending.
  const auto r = RunWithShowText(
      "var s: string; i: integer; begin for i := 1 to 200000 do s := s + 'ab'; showtext(IntToStr(Length(s))) end.");
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.output, "400000\n");
}

// ---- Fuzzing: any text compiles or fails with one positioned message, and
// whatever compiles runs to its end or to one run-time error. -----------------

const char* const kSample = R"(program Sample;
const N = 5; Name = 'pt';
type TRow = array[1..N] of double;
var i, j: integer; x, y: double; s: string; ok: boolean; row: TRow;
function Dist(const x1, y1, x2, y2: double): double;
begin
  Result := Sqrt(Sqr(x2 - x1) + Sqr(y2 - y1));
end;
procedure Bump(var n: integer; step: integer);
begin
  n := n + step;
  if n > 100 then exit;
end;
begin
  s := '';
  for i := 1 to N do
  begin
    x := i * 1.5; y := i div 2; row[i] := x;
    case i mod 3 of
      0: s := s + 'a';
      1, 2: s := s + Format('%d;', [i]);
    else
      s := s + '?';
    end;
    j := 0;
    while j < i do Bump(j, 2);
    repeat Dec(j) until j <= 0;
    ok := (x > y) and not (s = '') or (Pos('a', s) > 0);
    if ok then showtext(Name + IntToStr(i) + ' ' + FormatFloat('0.00', Dist(0, 0, row[i], y)))
    else showtext(UpperCase(Copy(s, 1, 3)));
  end;
end.
)";

// Accepts any text and expects one message if it fails to compile or to run, and none if it ends
// normally. It must return void, because a failing ASSERT_EQ leaves by a plain return, which also
// keeps messages[0] below from being read on an empty list.
void ExpectContained(const std::string& text) {
  ScriptLimits limits;
  // An altered script may loop forever; a small budget ends such a run quickly, which matters over
  // thousands of inputs.
  limits.operationBudget = 20'000;
  const auto r = RunWithShowText(text, limits);
  if (!r.compiled || !r.ok) {
    ASSERT_EQ(r.messages.size(), 1u);
  } else {
    EXPECT_TRUE(r.messages.empty());
  }
  if (!r.compiled) {
    EXPECT_GE(r.messages[0].line, 1);
    EXPECT_GE(r.messages[0].column, 1);
  }
}

TEST(ScriptFuzzTest, TheSampleItselfRuns) {
  const auto r = RunWithShowText(kSample);
  ASSERT_TRUE(r.ok) << r.messages[0].Display();
  // For i = 3, x is 4.5 and y is 3 div 2 = 1, so Dist gives the root of 21.25, shown as 4.61. ok
  // is true on each pass, so the UpperCase branch shows nothing.
  EXPECT_EQ(r.output, "pt1 1.50\npt2 3.16\npt3 4.61\npt4 6.32\npt5 7.76\n");
}

TEST(ScriptFuzzTest, EveryTruncationOfAScriptIsContained) {
  const std::string sample = kSample;
  // Goes from the empty text to the full sample, both included, so cuts also fall inside strings,
  // numbers and open blocks.
  for (std::size_t n = 0; n <= sample.size(); ++n) ExpectContained(sample.substr(0, n));
}

TEST(ScriptFuzzTest, RandomBytesAreContained) {
  // A fixed seed repeats the same inputs on each run, so a failure can be reproduced.
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> byte(0, 255), length(0, 400);
  for (int k = 0; k < 2000; ++k) {
    std::string text(static_cast<std::size_t>(length(rng)), '\0');
    for (char& ch : text) ch = static_cast<char>(byte(rng));
    ExpectContained(text);
  }
}

TEST(ScriptFuzzTest, MutatedScriptsAreContained) {
  std::mt19937 rng(7);
  const std::string sample = kSample;
  const std::string alphabet = "();:=.,[]'#{}+-*/<>0123456789 \nabeginendvarifthenelse$";
  std::uniform_int_distribution<std::size_t> where(0, sample.size() - 1), what(0, alphabet.size() - 1);
  std::uniform_int_distribution<int> edits(1, 6), kind(0, 2);
  for (int k = 0; k < 3000; ++k) {
    std::string text = sample;
    for (int e = edits(rng); e > 0; --e) {
      // Edits change the length, so a position drawn for the sample is folded into the current
      // text, which must not be empty here.
      const std::size_t at = where(rng) % text.size();
      switch (kind(rng)) {
        // Removes 1 to 7 characters: at = 10 gives 1 + 3 = 4. Near the end, erase takes just what
        // is left.
        case 0: text.erase(at, 1 + at % 7); break;
        case 1: text.insert(at, 1, alphabet[what(rng)]); break;
        default: text[at] = alphabet[what(rng)]; break;
      }
      // Keeps the modulo of the next edit from dividing by zero.
      if (text.empty()) text = "x";
    }
    ExpectContained(text);
  }
}

TEST(ScriptFuzzTest, RandomTokenSoupIsContained) {
  const char* const words[] = {"begin", "end", "var", "x", "y", ":", ":=", ";", "(", ")", "integer", "string", "if",
                               "then", "else", "while", "do", "for", "to", "1", "2.5", "'s'", "+", "*", "div",
                               "not", "and", "=", "<", "repeat", "until", "case", "of", "..", ",", "procedure",
                               "function", "P", "Result", "exit", "break", "showtext", "IntToStr", "[", "]", ".",
                               "array", "type", "a", "a[1]", "a[x, y]", "[1..3]", "High(a)"};
  std::mt19937 rng(99);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(words) - 1);
  std::uniform_int_distribution<int> length(1, 60);
  for (int k = 0; k < 3000; ++k) {
    // These declarations let part of the soup get past name lookup instead of stopping at the
    // first unknown word.
    std::string text = "var x, y: integer; s: string; a: array[1..3] of integer;\nbegin\n";
    for (int n = length(rng); n > 0; --n) text += std::string(words[pick(rng)]) + " ";
    ExpectContained(text + "\nend.");
  }
}

}  // namespace
}  // namespace tavorin
