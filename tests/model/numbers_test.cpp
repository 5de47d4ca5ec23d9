#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <random>

#include "engine/model/numbers.h"

namespace tavorin {
namespace {

TEST(Numbers, FixedNotationNeverUsesExponentOrLocale) {
  // A comma locale must not leak into files or the screen.
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  struct Case { double value; int decimals; const char* text; };
  const Case cases[] = {
      {1.5, 16, "1.5000000000000000"},       {-2, 16, "-2.0000000000000000"},
      {0.0000001, 16, "0.0000001000000000"}, {263000, 16, "263000.0000000000000000"},
      {12.3456, 3, "12.346"},                {12.3456, 0, "12"},
      {1e20, 2, "100000000000000000000.00"}, {-0.0004, 3, "0.000"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatFixed(c.value, c.decimals), c.text) << c.value;
  std::setlocale(LC_ALL, "C");
}

TEST(Numbers, SixteenDecimalsReadBackExactly) {
  // Survey-sized values, with few decimals and with full precision, through
  // every formatting path: what is written reads back as the same double
  // (the file's 16 decimals carry 17 significant digits from 1 upward).
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> any(-2e7, 2e7);
  for (int i = 0; i < 200000; ++i) {
    double v = any(rng);
    if (i % 3 == 0) v = std::round(v * 1000) / 1000;
    if (i % 5 == 0) v /= 1e4;
    if (std::fabs(v) < 1) continue;  // below 1, 16 decimals hold fewer than 17 digits
    const std::string text = FormatFixed(v, 16);
    ASSERT_EQ(text.size() - text.find('.') - 1, 16u) << text;
    ASSERT_EQ(ParseReal(text), v) << text;
  }
  EXPECT_EQ(FormatFixed(-500599.046, 16), "-500599.0459999999729916");
  EXPECT_EQ(FormatFixed(4500249.831, 10), "4500249.8310000002");  // the double's exact digits, rounded
  EXPECT_EQ(FormatFixed(12345678.5, 16), "12345678.5000000000000000");
  EXPECT_EQ(FormatFixed(0.125, 2), "0.12");  // ties round to even, as the exact expansion says
}

TEST(Numbers, FixedTextIsTheCorrectlyRoundedExpansion) {
  // The integer-arithmetic formatter writes exactly what the standard library's
  // correctly rounded fixed notation writes, for every magnitude and decimal count.
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> mantissa(-10, 10);
  std::uniform_int_distribution<int> exponent(-20, 19), decimals(0, 18);
  char buffer[1100];
  for (int i = 0; i < 300000; ++i) {
    double v = mantissa(rng) * std::pow(10.0, exponent(rng));
    if (i % 4 == 0) v = std::round(v * 1000) / 1000;
    if (i % 50 == 0) v = std::ldexp(1.0, -exponent(rng)) * (i % 100 == 0 ? 3 : 1) / 2;  // exact ties
    const int d = decimals(rng);
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, d);
    std::string expected(buffer, end);
    if (expected[0] == '-' && expected.find_first_not_of("0.", 1) == std::string::npos) expected.erase(0, 1);
    ASSERT_EQ(FormatFixed(v, d), expected) << v << " with " << d;
  }
}

TEST(Numbers, GeneralNotationIsShortest) {
  EXPECT_EQ(FormatGeneral(2), "2");
  EXPECT_EQ(FormatGeneral(0.5), "0.5");
  EXPECT_EQ(FormatGeneral(-12.25), "-12.25");
  EXPECT_EQ(FormatGeneral(0.1 + 0.2), "0.3");
}

TEST(Numbers, RealGrammar) {
  EXPECT_EQ(ParseReal("1.5"), 1.5);
  EXPECT_EQ(ParseReal("-2"), -2.0);
  EXPECT_EQ(ParseReal("+3."), 3.0);
  EXPECT_EQ(ParseReal(".5"), 0.5);
  EXPECT_EQ(ParseReal("-4.22994972382185e-014"), -4.22994972382185e-14);
  EXPECT_EQ(ParseReal("1E3"), 1000.0);
  for (const char* bad : {"", "abc", "1,5", "inf", "nan", "0x10", "1e", "1.5x", "-", "."})
    EXPECT_FALSE(ParseReal(bad).has_value()) << bad;
}

TEST(Numbers, ShortDecimalsReadAsTheGeneralParseReadsThem) {
  // Decimals of up to 15 digits take a shorter road; it must give the very
  // double from_chars gives, at every length, dot position and sign.
  std::mt19937_64 rng(11);
  for (int i = 0; i < 300000; ++i) {
    const int digits = 1 + static_cast<int>(rng() % 16);
    std::string text = rng() % 2 ? "-" : "";
    const int dotAt = static_cast<int>(rng() % (digits + 1));
    for (int d = 0; d < digits; ++d) {
      if (d == dotAt) text += '.';
      text += static_cast<char>('0' + rng() % 10);
    }
    double expected = 0;
    std::from_chars(text.data(), text.data() + text.size(), expected);
    const auto parsed = ParseReal(text);
    ASSERT_TRUE(parsed.has_value()) << text;
    ASSERT_EQ(std::signbit(*parsed), std::signbit(expected)) << text;
    ASSERT_EQ(*parsed, expected) << text;
  }
}

TEST(Numbers, IntegersAndTokens) {
  EXPECT_EQ(ParseSignedInt("-12"), -12);
  EXPECT_FALSE(ParseSignedInt("12a").has_value());
  EXPECT_FALSE(ParseUnsignedInt("-1").has_value());
  EXPECT_EQ(FirstToken("  42 trailing words"), "42");
  EXPECT_EQ(TrimBlanks("\t P 1 "), "P 1");
  EXPECT_EQ(WithoutLineBreaks("a\r\nb\nc"), "a  b c");
}

}  // namespace
}  // namespace tavorin
