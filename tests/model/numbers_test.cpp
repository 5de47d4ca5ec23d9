#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <climits>
#include <random>
#include <string>
#include <vector>

#include "engine/model/numbers.h"

namespace tavorin {
namespace {

TEST(Numbers, FixedNotationNeverUsesExponentOrLocale) {
  // A comma locale must not leak into files or the screen.
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  struct Case {
    double value;
    int decimals;
    const char* text;
  };
  const Case cases[] = {
      {1.5, 16, "1.5000000000000000"},         {-2, 16, "-2.0000000000000000"}, {0.0000001, 16, "0.0000001000000000"},
      {263000, 16, "263000.0000000000000000"}, {12.3456, 3, "12.346"},          {12.3456, 0, "12"},
      {1e20, 2, "100000000000000000000.00"},   {-0.0004, 3, "0.000"},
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

// The standard library's fixed text of `v` with `d` decimals, with the sign
// of a negative value that rounds to zero dropped, as the program writes it.
std::string StandardFixed(double v, int d) {
  char buffer[400];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, d);
  std::string text(buffer, end);
  if (text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos) text.erase(0, 1);
  return text;
}

TEST(Numbers, FixedTextMatchesTheStandardLibraryAtEveryBinaryExponent) {
  // The formatter takes the fraction's bits as one 64-bit word down to 2^-11
  // and as a wider product below: every binary exponent either side of that
  // edge and up to 2^62, with random mantissas, the smallest and largest
  // mantissa, values next to half a unit of the last decimal, and exact
  // ties (decided by rounding to even), against std::to_chars.
  std::mt19937_64 rng(23);
  for (int exponent = -80; exponent <= 62; ++exponent) {
    std::vector<double> values;
    const double unit = std::ldexp(1.0, exponent);
    values.push_back(unit);                                                 // mantissa 1.0
    values.push_back(std::ldexp(double((1ull << 53) - 1), exponent - 52));  // the largest mantissa
    for (int i = 0; i < 60; ++i) values.push_back(std::ldexp(double(rng() >> 11 | 1ull << 52), exponent - 52));
    for (int d : {1, 3, 16}) {
      // The double nearest to k + 1/2 units of the d-th decimal.
      const double tie = (std::floor(unit * std::pow(10.0, d)) + 0.5) / std::pow(10.0, d);
      values.push_back(tie);
    }
    for (double v : values)
      for (double signed_v : {v, -v})
        for (int d : {0, 1, 2, 3, 8, 15, 16, 17, 18})
          ASSERT_EQ(FormatFixed(signed_v, d), StandardFixed(signed_v, d)) << signed_v << " with " << d;
  }
  // An odd multiple of 2^-k has exactly k decimals, the last a 5: written
  // with k - 1 decimals it is an exact tie, and with fewer or more it is not.
  for (int k = 1; k <= 64; ++k)
    for (std::uint64_t odd : {1ull, 3ull, 5ull, 12345677ull, (1ull << 52) - 1})
      for (int d = 0; d <= 18; ++d) {
        const double v = std::ldexp(static_cast<double>(odd), -k);
        ASSERT_EQ(FormatFixed(v, d), StandardFixed(v, d)) << v << " with " << d;
        ASSERT_EQ(FormatFixed(-v, d), StandardFixed(-v, d)) << -v << " with " << d;
      }
}

TEST(Numbers, DigitCountBoundariesFormatAsTheStandardLibrary) {
  // Whole parts and integers either side of every power of ten, where the
  // number of digits written changes, against std::to_chars.
  const auto standardInt = [](long long v) {
    char buffer[32];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, v).ptr);
  };
  std::vector<long long> integers = {0, LLONG_MIN, LLONG_MAX, LLONG_MIN + 1};
  for (int exponent = 0; exponent <= 18; ++exponent) {
    long long power = 1;
    for (int i = 0; i < exponent; ++i) power *= 10;
    for (long long v : {power - 1, power, power + 1}) integers.insert(integers.end(), {v, -v});
  }
  for (long long v : integers) {
    std::string text;
    AppendInt(text, v);
    EXPECT_EQ(text, standardInt(v));
    for (double fraction : {0.0, 0.5, 0.25, 0.999755859375, 0.123456789}) {
      const double real = static_cast<double>(v) + (v < 0 ? -fraction : fraction);
      for (int d : {0, 1, 3, 8, 9, 16, 17, 18})
        ASSERT_EQ(FormatFixed(real, d), StandardFixed(real, d)) << v << " + " << fraction << " with " << d;
    }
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
  for (const char* bad : {"", "abc", "1,5", "inf", "nan", "0x10", "1e", "1.5x", "-", ".", "1e999"}) {
    EXPECT_FALSE(ParseReal(bad).has_value()) << bad;
    // The readers' form leaves the value alone.
    double kept = 7.25;
    EXPECT_FALSE(ParseRealTo(bad, kept)) << bad;
    EXPECT_EQ(kept, 7.25) << bad;
  }
}

// Every road of the parser gives the double from_chars gives: any digit
// count (leading and trailing zeros included), dot position, sign and exponent.
TEST(Numbers, RealsReadAsTheGeneralParseReadsThem) {
  std::mt19937_64 rng(11);
  auto expectSame = [](const std::string& text) {
    double expected = 0;
    const std::string_view unsigned_ = text[0] == '+' ? std::string_view(text).substr(1) : std::string_view(text);
    const auto r = std::from_chars(unsigned_.data(), unsigned_.data() + unsigned_.size(), expected);
    const auto parsed = ParseReal(text);
    if (r.ec == std::errc::result_out_of_range) return;  // under- and overflow have rules of their own
    ASSERT_TRUE(parsed.has_value()) << text;
    ASSERT_EQ(std::signbit(*parsed), std::signbit(expected)) << text;
    ASSERT_EQ(*parsed, expected) << text;
  };
  for (int i = 0; i < 2000000; ++i) {
    const int digits = 1 + static_cast<int>(rng() % 30);
    std::string text = rng() % 2 ? "-" : "";
    const int dotAt = static_cast<int>(rng() % (digits + 1));
    const int leadingZeros = rng() % 4 == 0 ? static_cast<int>(rng() % 12) : 0;
    const int trailingZeros = rng() % 4 == 0 ? static_cast<int>(rng() % 20) : 0;
    for (int d = 0; d < digits; ++d) {
      if (d == dotAt) text += '.';
      const bool zero = d < leadingZeros || d >= digits - trailingZeros;
      text += zero ? '0' : static_cast<char>('0' + rng() % 10);
    }
    if (rng() % 8 == 0) text += "e" + std::to_string(static_cast<int>(rng() % 80) - 40);
    expectSame(text);
  }
  // The drawing file's 16 decimals of full-precision doubles, and GSI's zero-padded words.
  std::uniform_real_distribution<double> any(-2e7, 2e7);
  for (int i = 0; i < 500000; ++i) expectSame(FormatFixed(any(rng), 16));
  for (int i = 0; i < 100000; ++i) {
    const std::string digits = std::to_string(rng() % 10000000000000000ull);
    expectSame("+" + std::string(16 - digits.size(), '0') + digits);
  }
  // Exact midpoints between neighbouring doubles (long expansions that round to
  // even), cut to 16 decimals as the drawing file writes them, and nudged.
  for (int i = 0; i < 200000; ++i) {
    const double d = any(rng);
    const long double mid = (static_cast<long double>(d) + std::nextafter(d, 1e300)) / 2;
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%.40Lf", mid);
    std::string text = buffer;
    expectSame(text);
    expectSame(text.substr(0, text.find('.') + 17));
    text.back() = text.back() == '9' ? '8' : static_cast<char>(text.back() + 1);
    expectSame(text);
  }
  // Halfway cases, the edges of the exact range, subnormals and the largest values.
  for (const char* edge : {"9007199254740993",
                           "9007199254740992",
                           "9007199254740991",
                           "18014398509481985",
                           "1e22",
                           "1e23",
                           "9007199254740993e22",
                           "0.1",
                           "0.30000000000000004",
                           "2.2250738585072011e-308",
                           "4.9e-324",
                           "2.4703282292062328e-324",
                           "1.7976931348623157e308",
                           "1.7976931348623158e308",
                           "123456789012345678901234567890",
                           "0.000000000000000000000000000001",
                           "7.2057594037927933e16",
                           "00000000000000000000000000000012.5",
                           "1.00000000000000000000000000000001",
                           "0",
                           "-0",
                           "-0.000",
                           "+00012345678.900000000000000"})
    expectSame(edge);
}

// A value read from inside a larger text (a line of a file piece) ends where
// its view ends, though digits follow it there.
TEST(Numbers, RealsReadOnlyTheirOwnCharacters) {
  const std::string text = "-98765432109876543210.12345678901234567890123";
  for (std::size_t start : {0u, 1u, 3u, 9u})
    for (std::size_t length = 1; start + length <= text.size(); ++length) {
      const std::string_view view = std::string_view(text).substr(start, length);
      const std::string copy(view);
      const auto fromView = ParseReal(view);
      const auto fromCopy = ParseReal(copy);
      ASSERT_EQ(fromView.has_value(), fromCopy.has_value()) << copy;
      if (!fromCopy) continue;
      double expected = 0;
      std::from_chars(copy.data(), copy.data() + copy.size(), expected);
      ASSERT_EQ(*fromView, expected) << copy;
      ASSERT_EQ(*fromCopy, expected) << copy;
    }
}

TEST(Numbers, IntegersAndTokens) {
  EXPECT_EQ(ParseSignedInt("-12"), -12);
  EXPECT_FALSE(ParseSignedInt("12a").has_value());
  EXPECT_FALSE(ParseUnsignedInt("-1").has_value());
  for (const char* bad : {"", "12a", "-", "+", "99999999999999999999", "1 2"}) {
    long long signedKept = 5;
    unsigned long long unsignedKept = 6;
    EXPECT_FALSE(ParseSignedIntTo(bad, signedKept)) << bad;
    EXPECT_FALSE(ParseUnsignedIntTo(bad, unsignedKept)) << bad;
    EXPECT_EQ(signedKept, 5) << bad;
    EXPECT_EQ(unsignedKept, 6u) << bad;
  }
  EXPECT_EQ(FirstToken("  42 trailing words"), "42");
  EXPECT_EQ(TrimBlanks("\t P 1 "), "P 1");
  EXPECT_EQ(WithoutLineBreaks("a\r\nb\nc"), "a  b c");
}

}  // namespace
}  // namespace tavorin
