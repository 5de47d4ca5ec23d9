#include "engine/model/numbers.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavorin {

namespace {

// 128-bit products for exact decimal expansion (a compiler extension of GCC and Clang).
__extension__ typedef unsigned __int128 Uint128;

constexpr std::uint64_t kPow10U[] = {1ull,
                                     10ull,
                                     100ull,
                                     1000ull,
                                     10000ull,
                                     100000ull,
                                     1000000ull,
                                     10000000ull,
                                     100000000ull,
                                     1000000000ull,
                                     10000000000ull,
                                     100000000000ull,
                                     1000000000000ull,
                                     10000000000000ull,
                                     100000000000000ull,
                                     1000000000000000ull,
                                     10000000000000000ull,
                                     100000000000000000ull,
                                     1000000000000000000ull,
                                     10000000000000000000ull};

// Eight decimal digits of n < 10^8, leading zeros included, as the bytes of
// one 64-bit word in text order, from a few multiplications on its lanes: the
// halves of four digits, then their pairs, then single digits (each quotient
// is exact for the lane's range).
inline std::uint64_t EightDigits(std::uint32_t n) {
  const std::uint64_t high = n / 10000u;
  std::uint64_t v = high | (static_cast<std::uint64_t>(n - high * 10000u) << 32);
  const std::uint64_t hundreds = ((v * 10486u) >> 20) & 0x0000007F0000007Full;
  v = hundreds | ((v - hundreds * 100u) << 16);
  const std::uint64_t tens = ((v * 103u) >> 10) & 0x000F000F000F000Full;
  v = tens | ((v - tens * 10u) << 8);
  return v | 0x3030303030303030ull;
}

// The digits' words are laid out for a little-endian machine: the lowest byte comes first in memory.
static_assert(std::endian::native == std::endian::little);
inline void Store8(char* p, std::uint64_t v) { std::memcpy(p, &v, 8); }

// The digits of n < 10^8 without leading zeros (one for 0).
inline int DigitCount8(std::uint32_t n) {
  // bit_width * 1233 / 4096 is floor(log10) of the smallest value of that width, or one less.
  const int guess = (std::bit_width(n | 1u) * 1233) >> 12;
  return guess + 1 - (n < kPow10U[guess]);
}

// The decimal digits of n without leading zeros (one "0" for 0); the end.
// Writes up to 8 bytes at `p` for n < 10^8, 20 above.
inline char* PutWhole(char* p, std::uint64_t n) {
  if (n >= 100000000u) return std::to_chars(p, p + 20, n).ptr;
  if (n < 10) {
    *p = static_cast<char>('0' + n);
    return p + 1;
  }
  const int digits = DigitCount8(static_cast<std::uint32_t>(n));
  // The first byte in memory is the word's lowest: shift the leading zeros out.
  Store8(p, EightDigits(static_cast<std::uint32_t>(n)) >> (8 * (8 - digits)));
  return p + digits;
}

#if defined(__SSE2__)
// Sixteen decimal digits of high * 10^8 + low (each below 10^8), leading
// zeros included, at `p`, both runs of eight side by side in one vector:
// each run is cut into two halves of four digits, every half repeated over
// four 16-bit lanes and divided by 1000, 100, 10 and 1 at once (a multiply
// by a rounded-up reciprocal, then a second one that performs the shift),
// which leaves a, ab, abc, abcd per half; each lane minus ten times its left
// neighbour is one digit.
inline void PutSixteenDigits(char* p, std::uint32_t high, std::uint32_t low) {
  const __m128i runs = _mm_set_epi64x(static_cast<long long>(low), static_cast<long long>(high));
  // runs / 10000 in each 64-bit lane: the product by ceil(2^45 / 10^4), shifted down 45.
  const __m128i upper = _mm_srli_epi64(_mm_mul_epu32(runs, _mm_set1_epi32(static_cast<int>(0xD1B71759u))), 45);
  const __m128i lower = _mm_sub_epi32(runs, _mm_mul_epu32(upper, _mm_set1_epi32(10000)));
  // 32-bit lanes: upper(high), lower(high), upper(low), lower(low), each below 10^4.
  const __m128i halves = _mm_or_si128(upper, _mm_slli_epi64(lower, 32));
  // Every half over four 16-bit lanes: the high run's in the first vector, the low run's in the second.
  // Times 4, so that the reciprocals below keep enough bits (below 40000, still one 16-bit lane).
  const __m128i pairs = _mm_slli_epi16(_mm_packs_epi32(halves, halves), 2);  // h0 h1 h2 h3 h0 h1 h2 h3
  const __m128i repeated = _mm_unpacklo_epi16(pairs, pairs);                 // h0 h0 h1 h1 h2 h2 h3 h3
  const __m128i first = _mm_unpacklo_epi32(repeated, repeated);              // h0 x4, h1 x4
  const __m128i second = _mm_unpackhi_epi32(repeated, repeated);             // h2 x4, h3 x4
  // (4h * r) >> 16 then (* s) >> 16: h / 1000, h / 100, h / 10 and h, rounded down.
  const __m128i reciprocals = _mm_setr_epi16(8389, 5243, 13108, -32768, 8389, 5243, 13108, -32768);
  const __m128i shifts = _mm_setr_epi16(1 << 7, 1 << 11, 1 << 13, -32768, 1 << 7, 1 << 11, 1 << 13, -32768);
  const auto digits = [&](__m128i v) {
    const __m128i prefixes = _mm_mulhi_epu16(_mm_mulhi_epu16(v, reciprocals), shifts);
    return _mm_sub_epi16(prefixes, _mm_slli_epi64(_mm_mullo_epi16(prefixes, _mm_set1_epi16(10)), 16));
  };
  const __m128i text = _mm_add_epi8(_mm_packus_epi16(digits(first), digits(second)), _mm_set1_epi8('0'));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), text);
}
#else
inline void PutSixteenDigits(char* p, std::uint32_t high, std::uint32_t low) {
  Store8(p, EightDigits(high));
  Store8(p + 8, EightDigits(low));
}
#endif

// The correctly rounded fixed-point text of `value` (ties to even), as
// std::to_chars would write it, for the common case of up to 18 decimals and
// values below 2^63, with integer arithmetic only: the whole part is exact,
// and the fraction m * 2^-s times 10^decimals is an exact 128-bit product.
// Writes at `p`, which has room for 48 bytes; the end, or nullptr when the value is not such a case.
char* WriteFixedExact(char* p, double value, int decimals) {
  if (decimals > 18) return nullptr;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
  const int field = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | (field ? std::uint64_t{1} << 52 : 0);
  const int shift = field ? 1075 - field : 1074;  // |value| = mantissa * 2^-shift
  // Values of 2^63 and above are left to the general road.
  if (shift < -10) return nullptr;
  std::uint64_t whole = 0;
  std::uint64_t q = 0;  // the decimals, rounded
  if (shift <= 0) {
    whole = mantissa << -shift;
  } else if (shift <= 64) {
    // Most values: the fraction's bits fit one 64-bit word F (fraction = F * 2^-64),
    // so F * 10^decimals is the decimals in its upper word and what is cut in its lower.
    whole = shift < 64 ? mantissa >> shift : 0;
    const std::uint64_t fraction = shift < 64 ? mantissa << (64 - shift) : mantissa;
    const Uint128 product = static_cast<Uint128>(fraction) * kPow10U[decimals];
    q = static_cast<std::uint64_t>(product >> 64);
    const std::uint64_t rest = static_cast<std::uint64_t>(product);
    constexpr std::uint64_t kHalf = std::uint64_t{1} << 63;
    // Ties go to the even last digit: of the fraction, or of the whole part without decimals.
    const bool odd = decimals > 0 ? (q & 1) != 0 : (whole & 1) != 0;
    if (rest > kHalf || (rest == kHalf && odd)) ++q;
  } else {
    // Below 2^-11: the fraction m * 2^-s times 10^decimals as one 128-bit product.
    const Uint128 product = static_cast<Uint128>(mantissa) * kPow10U[decimals];
    if (shift < 120) {
      q = static_cast<std::uint64_t>(product >> shift);
      const Uint128 rest = product & ((static_cast<Uint128>(1) << shift) - 1);
      const Uint128 half = static_cast<Uint128>(1) << (shift - 1);
      const bool odd = decimals > 0 ? (q & 1) != 0 : false;
      if (rest > half || (rest == half && odd)) ++q;
    }
  }
  if (q >= kPow10U[decimals]) {
    q -= kPow10U[decimals];
    ++whole;
  }
  if ((bits >> 63) != 0 && (whole != 0 || q != 0)) *p++ = '-';
  p = PutWhole(p, whole);
  if (decimals > 0) {
    *p++ = '.';
    if (decimals == 16) {
      // The drawing file's reals: two runs of eight digits.
      const std::uint64_t high = q / 100000000u;
      PutSixteenDigits(p, static_cast<std::uint32_t>(high), static_cast<std::uint32_t>(q - high * 100000000u));
    } else {
      // Three runs of eight digits hold any q below 10^18; the last `decimals` are the fraction.
      char digits[24];
      const std::uint64_t high = q / 10000000000000000u;
      const std::uint64_t rest = q - high * 10000000000000000u;
      const std::uint64_t middle = rest / 100000000u;
      Store8(digits, EightDigits(static_cast<std::uint32_t>(high)));
      PutSixteenDigits(digits + 8, static_cast<std::uint32_t>(middle),
                       static_cast<std::uint32_t>(rest - middle * 100000000u));
      std::memcpy(p, digits + 24 - decimals, static_cast<std::size_t>(decimals));
    }
    p += decimals;
  }
  return p;
}

// The standard library's fixed notation at `out` (room for FixedRoom(decimals)),
// without the sign of a negative value that rounds to zero; the end.
char* WriteFixedGeneral(char* out, double value, int decimals) {
  auto [end, ec] = std::to_chars(out, out + FixedRoom(decimals), value, std::chars_format::fixed, decimals);
  if (ec != std::errc()) {
    *out = '0';
    return out + 1;
  }
  // A negative value that rounds to zero prints as "-0.00": drop the sign.
  const std::string_view text(out, static_cast<std::size_t>(end - out));
  if (text.size() > 1 && text[0] == '-' && text.find_first_not_of("0.", 1) == std::string_view::npos) {
    std::memmove(out, out + 1, text.size() - 1);
    --end;
  }
  return end;
}

}  // namespace

char* WriteFixed(char* out, double value, int decimals) {
  if (decimals < 0) decimals = 0;
  if (!std::isfinite(value)) value = 0.0;  // a file must never hold "inf" or "nan"
  if (char* end = WriteFixedExact(out, value, decimals)) return end;
  return WriteFixedGeneral(out, value, decimals);
}

char* WriteInt(char* out, long long value) {
  std::uint64_t magnitude = static_cast<std::uint64_t>(value);
  if (value < 0) {
    *out++ = '-';
    magnitude = std::uint64_t{0} - magnitude;
  }
  return PutWhole(out, magnitude);
}

void AppendFixed(std::string& out, double value, int decimals) {
  if (decimals < 0) decimals = 0;
  if (!std::isfinite(value)) value = 0.0;  // a file must never hold "inf" or "nan"
  char text[48];
  if (char* end = WriteFixedExact(text, value, decimals)) {
    out.append(text, end);
    return;
  }
  std::string buffer(FixedRoom(decimals), '\0');
  buffer.resize(static_cast<std::size_t>(WriteFixedGeneral(buffer.data(), value, decimals) - buffer.data()));
  out.append(buffer);
}

std::string FormatFixed(double value, int decimals) {
  std::string out;
  AppendFixed(out, value, decimals);
  return out;
}

void AppendInt(std::string& out, long long value) {
  char text[kIntRoom];
  out.append(text, WriteInt(text, value));
}

std::string FormatGeneral(double value) {
  if (!std::isfinite(value)) return "0";
  if (value == 0.0) return "0";
  std::array<char, 64> buffer{};
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general, 15);
  if (ec != std::errc()) return "0";
  return std::string(buffer.data(), end);
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Powers of ten that a double holds exactly.
constexpr double kPow10D[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The general parse, for what the short road cannot take: more than 19
// significant digits, a mantissa above 2^53, a far exponent. `text` has passed
// the grammar check of the scan already.
bool ParseRealSlow(std::string_view text, double& out) {
  if (text[0] == '+') text.remove_prefix(1);
  double value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ptr != text.data() + text.size()) return false;
  if (ec == std::errc::result_out_of_range) {
    // Underflow reads as 0; overflow is not a usable coordinate.
    bool negativeExponent = text.find("e-") != std::string_view::npos || text.find("E-") != std::string_view::npos;
    if (!negativeExponent) return false;
    out = 0.0;
    return true;
  }
  if (ec != std::errc()) return false;
  out = value;
  return true;
}

// Eight characters from p as the bytes of a word, the first in the low byte,
// each XOR '0' so that a digit reads as its value 0-9. Characters past `end`
// read as NUL, which is no digit. Nothing outside [begin, end) is read: near
// the end the word is the text's last eight characters moved down.
std::uint64_t LoadDigitWord(const char* p, const char* begin, const char* end) {
  constexpr std::uint64_t kZeros = 0x3030303030303030ull;
  const std::ptrdiff_t left = end - p;
  std::uint64_t word = 0;
  if (left >= 8) {
    std::memcpy(&word, p, 8);  // little-endian: the first character is the low byte
  } else if (left <= 0) {
    return kZeros;
  } else if (end - begin >= 8) {
    std::memcpy(&word, end - 8, 8);
    word >>= 8 * (8 - left);
  } else {
    for (std::ptrdiff_t i = left - 1; i >= 0; --i) word = word << 8 | static_cast<unsigned char>(p[i]);
  }
  return word ^ kZeros;
}

// How many of the word's bytes, from the low one, are digits (0-8).
int LeadingDigitBytes(std::uint64_t word) {
  // A byte above 9 gets its high bit set by adding 0x76 or has it already.
  // A carry out of a non-digit byte only reaches the bytes above the first
  // non-digit, which do not count.
  const std::uint64_t notDigit = ((word + 0x7676767676767676ull) | word) & 0x8080808080808080ull;
  return notDigit == 0 ? 8 : std::countr_zero(notDigit) >> 3;
}

// The value of the word's first k digit bytes (1 <= k <= 8), the first the
// most significant: three multiply-and-add steps join neighbouring digits
// into pairs, pairs into fours and fours into the eight.
std::uint64_t DigitBytesValue(std::uint64_t word, int k) {
  word <<= 8 * (8 - k);  // the digits not taken leave; zeros lead
  word = word * 10 + (word >> 8);
  constexpr std::uint64_t kPairs = 0x000000FF000000FFull;
  return (((word & kPairs) * (100 + (1000000ull << 32))) + (((word >> 16) & kPairs) * (1 + (10000ull << 32)))) >> 32;
}

// The significant digits of a real gathered so far: up to 19 of them, and
// whether a digit that is not zero was cut after those.
struct RealDigits {
  std::uint64_t mantissa = 0;
  int seen = 0;    // digits read
  int folded = 0;  // digits folded into the mantissa (the rest were cut)
  bool cut = false;
};

// The digits of n without leading zeros (none for 0).
int DigitCount(std::uint64_t n) {
  // bit_width * 1233 / 4096 is floor(log10) of the smallest value of that width, or one less.
  const int guess = (static_cast<int>(std::bit_width(n)) * 1233) >> 12;
  return guess + (n >= kPow10U[guess]);
}

// Reads the run of digits at p (in the text [begin, end)) into `digits`,
// eight at a time; the end of the run.
[[gnu::always_inline]] inline const char* GatherDigits(const char* p, const char* begin, const char* end,
                                                       RealDigits& digits) {
  for (;;) {
    const std::uint64_t word = LoadDigitWord(p, begin, end);
    const int k = LeadingDigitBytes(word);
    if (k == 0) return p;
    // Keep as many as the mantissa can take below 10^19.
    const int take = std::min(k, 19 - DigitCount(digits.mantissa));
    if (take > 0) digits.mantissa = digits.mantissa * kPow10U[take] + DigitBytesValue(word, take);
    if (take < k) {
      const int rest = k - take;
      const std::uint64_t restMask = rest == 8 ? ~0ull : (1ull << (8 * rest)) - 1;
      digits.cut |= ((word >> (8 * take)) & restMask) != 0;
    }
    digits.seen += k;
    digits.folded += take;
    p += k;
    if (k < 8) return p;
  }
}

// The double nearest the binary number `whole` * 2^-shift, where `whole` has
// more significant bits than a double holds and `sticky` says that bits below
// it were dropped (not all zero); half-way rounds to even. The result is a
// normal double (the callers' ranges never leave it).
double RoundBinary(std::uint64_t whole, bool sticky, int shift) {
  const int extra = static_cast<int>(std::bit_width(whole)) - 53;  // bits beyond a double's 53
  const std::uint64_t half = std::uint64_t{1} << (extra - 1);
  const std::uint64_t rest = whole & ((half << 1) - 1);
  std::uint64_t significand = whole >> extra;
  if (rest > half || (rest == half && (sticky || (significand & 1) != 0))) ++significand;
  int exponent = extra - shift;  // value = significand * 2^exponent
  if (significand == std::uint64_t{1} << 53) {
    significand >>= 1;
    ++exponent;
  }
  constexpr std::uint64_t kFraction = (std::uint64_t{1} << 52) - 1;
  const auto biased = static_cast<std::uint64_t>(1023 + 52 + exponent);
  return std::bit_cast<double>(biased << 52 | (significand & kFraction));
}

// The quotient and remainder of high:low / divisor, where high < divisor.
std::uint64_t DivideWide(std::uint64_t high, std::uint64_t low, std::uint64_t divisor, std::uint64_t& remainder) {
#if defined(__x86_64__)
  std::uint64_t quotient = 0;
  __asm__("divq %[d]" : "=a"(quotient), "=d"(remainder) : "a"(low), "d"(high), [d] "rm"(divisor) : "cc");
  return quotient;
#else
  const Uint128 n = (Uint128{high} << 64) | low;
  remainder = static_cast<std::uint64_t>(n % divisor);
  return static_cast<std::uint64_t>(n / divisor);
#endif
}

// mantissa * 10^exponent (plus a fraction of a unit of the mantissa when
// `cut`, which then holds 19 digits) rounded to a double by exact integer
// arithmetic, for exponents of -19 to 19, into `out`; false outside them and
// in the rare case where the digits cut could decide the rounding.
bool IntegerRound(std::uint64_t mantissa, int exponent, bool cut, double& out) {
  if (mantissa == 0 || exponent < -19 || exponent > 19) return false;
  if (exponent >= 0) {
    // The digits cut span 10^exponent units of the product: only the units
    // digit (exponent 0) lies below every rounding boundary.
    if (cut && exponent > 0) return false;
    const Uint128 product = Uint128{mantissa} * kPow10U[exponent];
    const auto high = static_cast<std::uint64_t>(product >> 64), low = static_cast<std::uint64_t>(product);
    const int bits = static_cast<int>(high != 0 ? 64 + std::bit_width(high) : std::bit_width(low));
    if (bits <= 53) {
      out = static_cast<double>(low);  // exact
      return true;
    }
    const int drop = bits - 55;
    if (drop <= 0) {
      out = RoundBinary(low, cut, 0);
      return true;
    }
    const std::uint64_t whole = static_cast<std::uint64_t>(product >> drop);
    const bool dropped = (product & ((Uint128{1} << drop) - 1)) != 0;
    out = RoundBinary(whole, dropped || cut, -drop);
    return true;
  }
  // Scaled so that the quotient has 55 or 56 bits (more when the mantissa is
  // far larger than the divisor): mantissa * 2^shift / 10^-exponent.
  const std::uint64_t divisor = kPow10U[-exponent];
  const int shift =
      std::max(0, 55 - static_cast<int>(std::bit_width(mantissa)) + static_cast<int>(std::bit_width(divisor)));
  const Uint128 scaled = Uint128{mantissa} << shift;
  std::uint64_t remainder = 0;
  const std::uint64_t quotient =
      DivideWide(static_cast<std::uint64_t>(scaled >> 64), static_cast<std::uint64_t>(scaled), divisor, remainder);
  const double value = RoundBinary(quotient, remainder != 0 || cut, shift);
  // The digits cut add under 2^shift / divisor to the quotient, less than one
  // unit (the mantissa has 19 digits): the value may pass quotient + 1 only
  // when the remainder is that close to the divisor, and then decides
  // nothing as long as quotient + 1 rounds alike.
  if (cut && Uint128{remainder} + (Uint128{1} << shift) >= divisor && RoundBinary(quotient + 1, true, shift) != value)
    return false;
  out = value;
  return true;
}

}  // namespace

bool ParseRealTo(std::string_view text, double& out) {
  // One pass over the text checks the grammar ([sign] digits [. digits]
  // [e [sign] digits], a digit in the mantissa) and gathers up to 19
  // significant digits, eight at a time. Leading zeros (GSI pads its words
  // with them) add nothing to the mantissa, and zeros cut after the 19th
  // change nothing. A value whose digits fit 2^53 with a power of ten up to
  // 1e22 is one exact multiplication or division of two exact doubles, so
  // correctly rounded; a longer one (the 16 decimals of a full-precision
  // double) is rounded from an exact integer product or quotient.
  // Only what is left goes to from_chars. Every road gives the double
  // from_chars gives.
  const char* p = text.data();
  const char* const end = p + text.size();
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  RealDigits digits;
  p = GatherDigits(p, text.data(), end, digits);
  const int wholeUnfolded = digits.seen - digits.folded;
  const int wholeFolded = digits.folded;
  if (p < end && *p == '.') p = GatherDigits(p + 1, text.data(), end, digits);
  if (digits.seen == 0) return false;
  if (p < end) {
    // Only an exponent may follow the mantissa.
    if (*p != 'e' && *p != 'E') return false;
    ++p;
    if (p < end && (*p == '+' || *p == '-')) ++p;
    if (p == end) return false;
    for (; p < end; ++p)
      if (!IsDigit(*p)) return false;
    return ParseRealSlow(text, out);
  }
  // value = (mantissa + the digits cut) * 10^exponent
  const std::uint64_t mantissa = digits.mantissa;
  const int exponent = wholeUnfolded - (digits.folded - wholeFolded);
  constexpr std::uint64_t kExactMantissa = 1ull << 53;
  if (!digits.cut && mantissa <= kExactMantissa && exponent >= -22 && exponent <= 22) {
    double value = static_cast<double>(mantissa);
    value = exponent < 0 ? value / kPow10D[-exponent] : value * kPow10D[exponent];
    out = negative ? -value : value;
    return true;
  }
  if (double value = 0; IntegerRound(mantissa, exponent, digits.cut, value)) {
    out = negative ? -value : value;
    return true;
  }
  return ParseRealSlow(text, out);
}

bool ParseSignedIntTo(std::string_view text, long long& out) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty() || (text[0] == '-' && text.size() == 1)) return false;
  long long value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size()) return false;
  out = value;
  return true;
}

bool ParseUnsignedIntTo(std::string_view text, unsigned long long& out) {
  if (text.empty() || !IsDigit(text[0])) return false;
  unsigned long long value = 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || ptr != text.data() + text.size()) return false;
  out = value;
  return true;
}

std::string_view FirstToken(std::string_view line) {
  size_t b = 0;
  while (b < line.size() && (line[b] == ' ' || line[b] == '\t')) ++b;
  size_t e = b;
  while (e < line.size() && line[e] != ' ' && line[e] != '\t') ++e;
  return line.substr(b, e - b);
}

std::string_view TrimBlanks(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  return text.substr(b, e - b);
}

std::string WithoutLineBreaks(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '\r' || c == '\n') c = ' ';
  return out;
}

}  // namespace tavorin
