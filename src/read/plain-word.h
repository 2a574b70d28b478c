// Plain numeric fields of up to eight characters converted as one word of
// eight bytes: the quick form of parsePlainInteger and parsePlainReal.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "arithmetic/bit-cast.h"
#include "arithmetic/nearest-binary.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace plainword {

// The first character of a word in its lowest byte: true on the machines
// this program is built for; elsewhere every field takes the character by
// character conversion.
constexpr bool kAvailable = std::endian::native == std::endian::little;

// The kinds of a record's columns are found sixteen at a time where the
// machine has the instructions for it.
#if defined(__SSE2__) || defined(_M_X64)
#define TOWERFLUX_KINDS_BY_SIXTEEN 1
constexpr bool kKindsBySixteen = true;
#else
#define TOWERFLUX_KINDS_BY_SIXTEEN 0
constexpr bool kKindsBySixteen = false;
#endif

// The columns whose kinds are found at once.
constexpr unsigned kKindColumns = 64;

constexpr std::uint64_t kEachByte = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;
constexpr std::uint64_t kBlanks = kEachByte * ' ';

// Mantissas up to 2^24 and the powers of ten up to 10^8 are exact floats.
// For them one float division or multiplication rounds mantissa·10^exponent
// to the float that rounding it to the nearest double and then to the
// nearest float gives: the two roundings could differ only where the double
// lands on a point halfway between two floats that the exact value misses,
// and such a value (a mantissa below 2^24 over 10^k, k from 1 to 8) is
// never on such a point and always more than 2^-53 of its size away from
// one; a product is an exact double already. The tests try every such
// mantissa and exponent.
constexpr std::uint64_t kExactInFloat = std::uint64_t{1} << 24;
constexpr int kExactFloatPowers = 8;
inline constexpr std::array<float, kExactFloatPowers + 1> kFloatPowersOfTen = {
    1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f};

inline std::uint64_t load(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// The bytes 0 to count - 1 of a word, count from 0 to 7.
constexpr std::uint64_t lowBytes(unsigned count) { return (std::uint64_t{1} << (8 * count)) - 1; }

// A field of one to eight characters inside record as one word, its last
// character in the highest byte and blanks before its first: read with the
// bytes of record before the field, or at the start of a record with those
// after it. False when neither is possible.
inline bool fieldWord(std::string_view text, std::string_view record, std::uint64_t& word) {
  const std::size_t n = text.size();
  if (!kAvailable || n == 0 || n > 8) return false;
  if (n == 8) {
    word = load(text.data());
    return true;
  }
  const auto before = static_cast<std::size_t>(text.data() - record.data());
  const auto pad = static_cast<unsigned>(8 - n);
  if (before >= pad) {
    word = load(text.data() - pad);
  } else if (record.size() - before >= 8) {
    word = load(text.data()) << (8 * pad);
  } else {
    return false;
  }
  word = (word & ~lowBytes(pad)) | (kBlanks & lowBytes(pad));
  return true;
}

// The shape of a word in the plain form: blanks, the last of them perhaps a
// minus, then digits with at most one point.
struct Shape {
  std::uint64_t values;  // the word with each digit turned into its value
  std::uint64_t others;  // the high bit of each byte that holds no digit
  std::uint64_t point;   // the high bit of the point's byte, or 0
  bool minus;
};

// False when the word is not blanks, perhaps a minus, then digits with at
// most one point: a plus, a tab, an exponent or anything else takes the
// character by character conversion.
inline bool wordShape(std::uint64_t word, Shape& shape) {
  // Digits become their values; every other character turns the high bit
  // of its byte on in others. The lead is every byte before the first digit
  // or point.
  const std::uint64_t x = word ^ (kEachByte * '0');
  const std::uint64_t others = (((x & ~kHighBits) + kEachByte * (0x80 - 10)) | x) & kHighBits;
  const std::uint64_t y = x ^ (kEachByte * ('.' ^ '0'));
  const std::uint64_t point = ~(((y & ~kHighBits) + ~kHighBits) | y) & kHighBits;
  const std::uint64_t lead = ((others ^ point) >> 7) * 0xFF;
  // The lead is the bytes from the lowest up, and at most one point follows.
  if (((lead & (lead + 1)) | (point & (point - 1))) != 0) return false;
  const std::uint64_t marks = (word ^ kBlanks) & lead;  // 0 in each blank
  const std::uint64_t last = lead ^ (lead >> 8);       // the lead's last byte
  shape.minus = marks != 0;
  if (shape.minus && marks != (last & kEachByte * ('-' ^ ' '))) return false;
  shape.values = x;
  shape.others = others;
  shape.point = point;
  return true;
}

// Eight digit values, the first in the lowest byte, as one number: each
// step multiplies every group by its power of ten and adds it to the group
// after it in one product (no group passes its width), then keeps the
// pairs, the fours and the eight that result.
inline std::uint64_t wordDigits(std::uint64_t values) {
  std::uint64_t v = (values * (10 * 0x100 + 1)) >> 8 & 0x00FF00FF00FF00FFu;
  v = (v * (100 * 0x10000 + 1)) >> 16 & 0x0000FFFF0000FFFFu;
  return (v * (10000 * 0x100000000u + 1)) >> 32;
}

// Digit values with the point's byte (0) taken out: the digits before it,
// the bytes of before, move up into its byte.
inline std::uint64_t pointTakenOut(std::uint64_t values, std::uint64_t before) {
  return values + (values & before) * 0xFF;
}

// The digits of a shape as one number, the bytes that hold no digit read
// as 0, a point taken out.
inline std::uint64_t shapeDigits(const Shape& shape) {
  const std::uint64_t values = shape.values & ~((shape.others >> 7) * 0xFF);
  if (shape.point == 0) return wordDigits(values);
  return wordDigits(pointTakenOut(values, (shape.point >> 7) - 1));
}

// An integer field of this shape as parsePlainInteger takes it, or false.
inline bool integerFromShape(const Shape& shape, std::int32_t& value) {
  if (shape.point != 0) return false;
  // At most eight digits: far below 2^31. A minus alone is 0.
  const auto magnitude = static_cast<std::int32_t>(shapeDigits(shape));
  value = shape.minus ? -magnitude : magnitude;
  return true;
}

// A real of these digits with decimals after its point, or false where
// one float operation does not give it.
inline bool realFromDigits(std::uint64_t mantissa, long decimals, int scaleFactor, bool minus,
                           float& value) {
  const long exponent = -decimals - scaleFactor;
  if (mantissa > kExactInFloat || exponent < -kExactFloatPowers || exponent > kExactFloatPowers)
    return false;
  const float digits = static_cast<float>(static_cast<std::int32_t>(mantissa));
  const float stored =
      exponent < 0 ? digits / kFloatPowersOfTen[static_cast<std::size_t>(-exponent)]
                   : digits * kFloatPowersOfTen[static_cast<std::size_t>(exponent)];
  value = minus ? -stored : stored;
  return true;
}

// A real field of this shape as parsePlainReal takes it, or false.
inline bool realFromShape(const Shape& shape, int impliedDecimals, int scaleFactor,
                          float& value) {
  if (shape.others == kHighBits) return false;  // no digit
  const long decimals =
      shape.point != 0 ? 7 - std::countr_zero(shape.point) / 8 : impliedDecimals;
  return realFromDigits(shapeDigits(shape), decimals, scaleFactor, shape.minus, value);
}

// An integer field as parsePlainInteger takes it, or false.
inline bool integerFromWord(std::uint64_t word, std::int32_t& value) {
  Shape shape;
  return wordShape(word, shape) && integerFromShape(shape, value);
}

// A real field without exponent as parsePlainReal takes it, or false.
inline bool realFromWord(std::uint64_t word, int impliedDecimals, int scaleFactor, float& value) {
  Shape shape;
  return wordShape(word, shape) && realFromShape(shape, impliedDecimals, scaleFactor, value);
}

// The float of a plain real from its digits as an integer, its decimal
// exponent and its sign: the decimal rounded once to the nearest double,
// then to the nearest float; no digits but zeros give a zero of the sign.
// False where only the general conversion can give it (or where it
// overflows, which the full rules report).
inline bool plainValue(std::uint64_t mantissa, long exponent, bool negative, float& value) {
  float stored = 0.0f;
  if (floatOfNearestDoubleAtOnce(mantissa, exponent, stored)) {
    // A decimal fraction far from a halfway point: no division.
  } else if (mantissa != 0) {
    double result = 0.0;
    if (!nearestDoubleAtOnce(mantissa, exponent, result) || result > 0x1.fffffep+127) return false;
    stored = static_cast<float>(result);
  }
  value = negative ? -stored : stored;
  return true;
}

// A real field of nine to sixteen characters as two words, first with its
// first eight bytes and second with the rest, blanks standing in before
// its first character: the plain form with an exponent, as an E field of a
// tower record holds it (blanks, perhaps a sign, digits with at most one
// point, then an exponent letter E, e, D or d, a sign and two digits, its
// last four characters), or without one (blanks, perhaps a sign, digits
// with at most one point). Gives what parsePlainReal gives such a text, or
// false for any other, and then the caller takes parsePlainReal.
//   Both forms below look at the same characters; the first serves every
// machine, the second finds the kinds of all sixteen at once where the
// machine has the instructions for it. The tests hold each to
// parsePlainReal.
struct WideExponent {
  bool given;
  bool below;     // its sign is a minus
  long written;   // its two digits
};

// The exponent in the last four bytes, when they are one.
inline WideExponent wideExponent(std::uint64_t second) {
  const auto byte = [&](unsigned k) { return static_cast<unsigned>(second >> (8 * k) & 0xFF); };
  const unsigned letter = byte(4) | 0x20, sign = byte(5);
  const unsigned tens = byte(6) - '0', ones = byte(7) - '0';
  return {(letter == 'e' || letter == 'd') && (sign == '+' || sign == '-') && tens <= 9 &&
              ones <= 9,
          sign == '-', static_cast<long>(tens * 10 + ones)};
}

// The value once the shape is known: the digit values of the sixteen
// slots in low and high, the point's slot (16 for none), slots the
// mantissa's slots, the last of them ending the mantissa.
inline bool wideValue(std::uint64_t low, std::uint64_t high, unsigned point, unsigned slots,
                      const WideExponent& e, bool minus, int impliedDecimals, int scaleFactor,
                      float& value) {
  long decimals = impliedDecimals;
  if (point < 8) {
    low = pointTakenOut(low, lowBytes(point));
    decimals = static_cast<long>(slots - 1 - point);
  } else if (point < 16) {
    high = pointTakenOut(high, lowBytes(point - 8)) + (low >> 56);
    low <<= 8;
    decimals = static_cast<long>(slots - 1 - point);
  }
  // Twelve slots: the last four are the high word's first four.
  const std::uint64_t mantissa = slots == 12
                                     ? wordDigits(low) * 10000u + wordDigits(high << 32)
                                     : wordDigits(low) * 100000000u + wordDigits(high);
  const long exponent = -decimals + (e.given ? (e.below ? -e.written : e.written) : -scaleFactor);
  return plainValue(mantissa, exponent, minus, value);
}

// Word by word: each word looked at as wordShape looks at one.
inline bool realFromWideWordsByWords(std::uint64_t first, std::uint64_t second,
                                     int impliedDecimals, int scaleFactor, float& value) {
  const WideExponent e = wideExponent(second);
  // The mantissa's slots: those of an exponent form after four blanks, so
  // that the lead of blanks and a sign is the first word's, or runs from
  // it into the second when the first is all lead.
  const std::uint64_t w0 = e.given ? first << 32 | (kBlanks >> 32) : first;
  const std::uint64_t w1 = e.given ? first >> 32 | second << 32 : second;
  const auto shapeOf = [](std::uint64_t w, std::uint64_t& values, std::uint64_t& others,
                          std::uint64_t& point) {
    const std::uint64_t x = w ^ (kEachByte * '0');
    others = (((x & ~kHighBits) + kEachByte * (0x80 - 10)) | x) & kHighBits;
    const std::uint64_t y = x ^ (kEachByte * ('.' ^ '0'));
    point = ~(((y & ~kHighBits) + ~kHighBits) | y) & kHighBits;
    values = x & ~((others >> 7) * 0xFF);
    return ((others ^ point) >> 7) * 0xFF;  // neither digit nor point
  };
  std::uint64_t values0, others0, point0, values1, others1, point1;
  const std::uint64_t lead0 = shapeOf(w0, values0, others0, point0);
  const std::uint64_t lead1 = shapeOf(w1, values1, others1, point1);
  // The lead comes first, then nothing but digits and at most one point,
  // with a digit among them.
  const bool allLead0 = lead0 == ~std::uint64_t{0};
  bool plain = (lead0 & (lead0 + 1)) == 0 && (allLead0 ? (lead1 & (lead1 + 1)) == 0 : lead1 == 0) &&
               (point0 & (point0 - 1)) == 0 && (point1 & (point1 - 1)) == 0 &&
               (point0 == 0 || point1 == 0) && (others0 & others1) != kHighBits;
  // Blanks in the lead, its last byte perhaps a sign.
  const std::uint64_t last0 = lead1 == 0 ? lead0 ^ (lead0 >> 8) : 0;
  const std::uint64_t last1 = lead1 ^ (lead1 >> 8);
  const std::uint64_t marks0 = (w0 ^ kBlanks) & lead0, marks1 = (w1 ^ kBlanks) & lead1;
  const std::uint64_t marks = marks0 | marks1, last = last0 | last1;
  const bool minus = marks != 0 && marks == (last & kEachByte * ('-' ^ ' '));
  plain &= (marks0 & ~last0) == 0 && (marks1 & ~last1) == 0 &&
           (marks == 0 || minus || marks == (last & kEachByte * ('+' ^ ' ')));
  // At most fifteen digits, leading zeros counted, as parsePlainReal takes:
  // sixteen would be every slot.
  plain &= (others0 | others1) != 0;
  if (!plain) return false;
  const unsigned point = point0 != 0   ? static_cast<unsigned>(std::countr_zero(point0)) / 8
                         : point1 != 0 ? 8 + static_cast<unsigned>(std::countr_zero(point1)) / 8
                                       : 16;
  return wideValue(values0, values1, point, 16, e, minus, impliedDecimals, scaleFactor, value);
}

#if TOWERFLUX_KINDS_BY_SIXTEEN
// The kinds of all sixteen bytes at once, one bit a byte; the point taken
// out and the digits gathered four slots at a time in the vector.
inline bool realFromWideWordsBySixteen(std::uint64_t first, std::uint64_t second,
                                       int impliedDecimals, int scaleFactor, float& value) {
  const __m128i c = _mm_set_epi64x(static_cast<long long>(second), static_cast<long long>(first));
  const __m128i v = _mm_sub_epi8(c, _mm_set1_epi8('0'));
  const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(9)), v);
  const auto bits = [](__m128i m) { return static_cast<unsigned>(_mm_movemask_epi8(m)); };
  const unsigned allDigits = bits(digit);
  const unsigned points = bits(_mm_cmpeq_epi8(c, _mm_set1_epi8('.')));
  const unsigned blanks = bits(_mm_cmpeq_epi8(c, _mm_set1_epi8(' ')));
  const unsigned minuses = bits(_mm_cmpeq_epi8(c, _mm_set1_epi8('-')));
  const unsigned signs = minuses | bits(_mm_cmpeq_epi8(c, _mm_set1_epi8('+')));
  // An exponent is a letter, a sign and two digits in the last four slots.
  const unsigned letter = static_cast<unsigned>(second >> 32 & 0xFF) | 0x20;
  const bool given = (allDigits >> 14) == 3 && (signs >> 13 & 1) != 0 &&
                     (letter == 'e' || letter == 'd');
  const unsigned slots = given ? 12 : 16, span = 0xFFFFu >> (given ? 4 : 0);
  const unsigned digits = allDigits & span, inPoints = points & span;
  // The lead of blanks, its last perhaps a sign, then nothing but digits
  // and at most one point, with a digit among them.
  const unsigned body = digits | inPoints;
  const unsigned lead = (body & (0u - body)) - 1;  // the slots before the first digit or point
  const unsigned last = (lead + 1) >> 1;          // the lead's last slot, or 0
  // At most fifteen digits, leading zeros counted, as parsePlainReal takes:
  // sixteen would be every slot.
  if (digits == 0 || (body | lead) != span || (inPoints & (inPoints - 1)) != 0 ||
      ((blanks & lead) | (signs & last)) != lead || digits == 0xFFFF)
    return false;
  // The digits before the point move up into its slot; then pairs, and
  // fours, of slots as numbers.
  __m128i values = _mm_and_si128(v, digit);
  const auto high = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_srli_si128(values, 8)));
  long decimals = impliedDecimals;
  if (inPoints != 0) {
    const int point = std::countr_zero(inPoints);
    const __m128i before =
        _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(point)),
                       _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
    values = _mm_or_si128(_mm_andnot_si128(before, values),
                          _mm_slli_si128(_mm_and_si128(values, before), 1));
    decimals = static_cast<long>(slots) - 1 - point;
  }
  if (given) values = _mm_and_si128(values, _mm_set_epi32(0, -1, -1, -1));
  const __m128i pairs = _mm_add_epi16(_mm_mullo_epi16(_mm_and_si128(values, _mm_set1_epi16(0xFF)),
                                                      _mm_set1_epi16(10)),
                                      _mm_srli_epi16(values, 8));
  const __m128i fours = _mm_madd_epi16(pairs, _mm_set1_epi32(1 << 16 | 100));
  const auto low4 = static_cast<std::uint64_t>(_mm_cvtsi128_si64(fours));
  const auto high4 = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_srli_si128(fours, 8)));
  std::uint64_t mantissa = ((low4 & 0xFFFFFFFF) * 10000 + (low4 >> 32)) * 10000 + (high4 & 0xFFFFFFFF);
  if (!given) mantissa = mantissa * 10000 + (high4 >> 32);
  const long written = static_cast<long>((high >> 48 & 0xFF) * 10 + (high >> 56));
  const long exponent =
      -decimals + (given ? ((minuses >> 13 & 1) != 0 ? -written : written) : -scaleFactor);
  return plainValue(mantissa, exponent, (minuses & last) != 0, value);
}
#endif

inline bool realFromWideWords(std::uint64_t first, std::uint64_t second, int impliedDecimals,
                              int scaleFactor, float& value) {
#if TOWERFLUX_KINDS_BY_SIXTEEN
  return realFromWideWordsBySixteen(first, second, impliedDecimals, scaleFactor, value);
#else
  return realFromWideWordsByWords(first, second, impliedDecimals, scaleFactor, value);
#endif
}

// A field of nine to sixteen characters inside record as the two words of
// realFromWideWords: read with the bytes of record before the field, or at
// the start of a record with those after it. False when neither is
// possible.
inline bool fieldWideWords(std::string_view text, std::string_view record, std::uint64_t& first,
                           std::uint64_t& second) {
  const std::size_t n = text.size();
  if (!kAvailable || n < 9 || n > 16) return false;
  const auto before = static_cast<std::size_t>(text.data() - record.data());
  const auto pad = static_cast<unsigned>(16 - n);
  if (before >= pad) {
    first = load(text.data() - pad);
    second = load(text.data() - pad + 8);
  } else if (record.size() - before >= 16) {
    const std::uint64_t a = load(text.data()), b = load(text.data() + 8);
    // pad is 1 to 7 here.
    second = b << (8 * pad) | a >> (64 - 8 * pad);
    first = a << (8 * pad);
  } else {
    return false;
  }
  first = (first & ~lowBytes(pad)) | (kBlanks & lowBytes(pad));
  return true;
}

// The first columns of a record sorted by kind, one bit a column (the
// first in bit 0), and the value of each digit column (0 in the others):
// what the fields of a record cut by widths need to be read as words,
// found for all of them at once. The values start kLeadRoom bytes in, so
// that the word of a field at the record's start is loaded inside them.
constexpr unsigned kLeadRoom = 16;

struct ColumnKinds {
  std::uint64_t digits{0};
  std::uint64_t points{0};
  std::uint64_t blanks{0};
  std::uint64_t minus{0};
  alignas(16) unsigned char values[kLeadRoom + kKindColumns];
};

// Whether kindsOf serves this machine. Elsewhere the fields take their
// words one by one.
constexpr bool kKindsAvailable = kAvailable && kKindsBySixteen;

#if TOWERFLUX_KINDS_BY_SIXTEEN
// One bit for each of the sixteen bytes of a comparison's result, placed
// at the columns from k on.
inline std::uint64_t columnBits(__m128i matched, unsigned k) {
  return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(matched))) << k;
}
#endif

// Sorts the columns of the kKindColumns bytes at window, of which the
// record's are those from skip on: its first column lands in bit 0 and at
// values[kLeadRoom + skip]. The bytes after the record's columns that this
// reads only fill the higher bits.
inline void kindsOf(const char* window, unsigned skip, ColumnKinds& kinds) {
#if TOWERFLUX_KINDS_BY_SIXTEEN
  const __m128i zero = _mm_set1_epi8('0');
  const __m128i nine = _mm_set1_epi8(9);
  const __m128i point = _mm_set1_epi8('.');
  const __m128i blank = _mm_set1_epi8(' ');
  const __m128i minus = _mm_set1_epi8('-');
  _mm_store_si128(reinterpret_cast<__m128i*>(kinds.values), _mm_setzero_si128());
  std::uint64_t digits = 0, points = 0, blanks = 0, minuses = 0;
  for (unsigned k = 0; k < kKindColumns; k += 16) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window + k));
    const __m128i v = _mm_sub_epi8(c, zero);
    const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(v, nine), v);
    _mm_store_si128(reinterpret_cast<__m128i*>(kinds.values + kLeadRoom + k),
                    _mm_and_si128(v, digit));
    digits |= columnBits(digit, k);
    points |= columnBits(_mm_cmpeq_epi8(c, point), k);
    blanks |= columnBits(_mm_cmpeq_epi8(c, blank), k);
    minuses |= columnBits(_mm_cmpeq_epi8(c, minus), k);
  }
  kinds.digits = digits >> skip;
  kinds.points = points >> skip;
  kinds.blanks = blanks >> skip;
  kinds.minus = minuses >> skip;
#else
  (void)window, (void)skip, (void)kinds;
#endif
}

// The columns of a record that end a numeric field before its width: a
// comma, or the CR or LF that ends the record's data, one bit a column,
// found for the kKindColumns bytes at window as kindsOf finds kinds.
struct ColumnStops {
  std::uint64_t commas{0};
  std::uint64_t ends{0};  // CR and LF
};

inline void stopsOf(const char* window, unsigned skip, ColumnStops& stops) {
#if TOWERFLUX_KINDS_BY_SIXTEEN
  const __m128i comma = _mm_set1_epi8(',');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  std::uint64_t commas = 0, ends = 0;
  for (unsigned k = 0; k < kKindColumns; k += 16) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window + k));
    commas |= columnBits(_mm_cmpeq_epi8(c, comma), k);
    ends |= columnBits(_mm_or_si128(_mm_cmpeq_epi8(c, cr), _mm_cmpeq_epi8(c, lf)), k);
  }
  stops.commas = commas >> skip;
  stops.ends = ends >> skip;
#else
  (void)window, (void)skip, (void)stops;
#endif
}

// Whether a comma stands among the sixteen bytes at at.
inline bool commaInSixteen(const char* at) {
#if TOWERFLUX_KINDS_BY_SIXTEEN
  const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(c, _mm_set1_epi8(','))) != 0;
#else
  (void)at;
  return false;
#endif
}

// The value of a field of n characters (0 to 8) that starts first columns
// into the record, read from the kinds of its columns as wordShape and the
// field conversions would read its word with blanks before it: perhaps a
// minus first, then digits with at most one point; no point in an integer
// field, a digit in a real one. False where the field is not of that form
// or the real of its digits is not one float operation away.
inline bool integerFromKinds(const ColumnKinds& kinds, unsigned skip, unsigned first, unsigned n,
                             std::int32_t& value) {
  const std::uint64_t columns = (std::uint64_t{1} << n) - 1;
  const unsigned at = first & 63;  // n is 0 where first is past the columns
  const std::uint64_t digits = kinds.digits >> at & columns;
  const bool minus = (kinds.minus >> at & columns & 1) != 0;
  if ((digits | static_cast<std::uint64_t>(minus)) != columns) return false;
  const std::uint64_t keep = n == 0 ? 0 : ~lowBytes(8 - n);
  const auto magnitude = static_cast<std::int32_t>(wordDigits(
      load(reinterpret_cast<const char*>(kinds.values) + kLeadRoom + skip + first + n - 8) & keep));
  value = minus ? -magnitude : magnitude;
  return true;
}

inline bool realFromKinds(const ColumnKinds& kinds, unsigned skip, unsigned first, unsigned n,
                          int impliedDecimals, int scaleFactor, float& value) {
  const std::uint64_t columns = (std::uint64_t{1} << n) - 1;
  const unsigned at = first & 63;
  const std::uint64_t digits = kinds.digits >> at & columns;
  const std::uint64_t points = kinds.points >> at & columns;
  const bool minus = (kinds.minus >> at & columns & 1) != 0;
  if ((digits | points | static_cast<std::uint64_t>(minus)) != columns || digits == 0 ||
      (points & (points - 1)) != 0)
    return false;
  std::uint64_t values =
      load(reinterpret_cast<const char*>(kinds.values) + kLeadRoom + skip + first + n - 8) &
      ~lowBytes(8 - n);
  long decimals = impliedDecimals;
  if (points != 0) {
    const auto place = static_cast<unsigned>(std::countr_zero(points));
    decimals = static_cast<long>(n - 1 - place);
    values = pointTakenOut(values, lowBytes(8 - n + place));
  }
  return realFromDigits(wordDigits(values), decimals, scaleFactor, minus, value);
}

// Where the fields of a plan lie among its columns, one bit a column: what
// one look at a record's kinds needs to tell whether every field is plain.
struct ColumnLayout {
  std::uint64_t columns{0};    // the plan's columns
  std::uint64_t starts{0};     // the first column of each field
  std::uint64_t realLasts{0};  // the last column of each real field
  // sameField[j]: the columns whose 2^j columns before them lie in their
  // field.
  std::uint64_t sameField[3]{};
  // Points the quick conversion leaves to the word by word one: every
  // point of an integer field (which then reports), and those that give a
  // real field more decimals than one float division serves.
  std::uint64_t pointsAside{0};
  // The first column of each real field of eight: where it holds a digit,
  // eight digits may pass 2^24.
  std::uint64_t longStarts{0};
  // The columns of the real fields, and of their points where the format's
  // decimals put them (set is false where some real field has no such
  // place, or one its divisor does not serve): a record whose points are
  // exactly these converts each field with its place known.
  std::uint64_t realColumns{0};
  std::uint64_t formatPoints{0};
  bool formatPointsSet{false};
};

enum class Kinds {
  NotPlain,  // some field is not in the plain form
  Aside,     // plain, perhaps, but the fields need their words one by one
  Plain,     // every field converts by fieldFromKinds
};

// The shape of every field at once, as wordShape and the field conversions
// would find it field by field: blanks, perhaps a minus, then digits with at
// most one point; no point in an integer field; a digit in a real one.
inline Kinds judgeKinds(const ColumnKinds& kinds, const ColumnLayout& layout) {
  const std::uint64_t all = layout.columns;
  const std::uint64_t starts = layout.starts;
  const std::uint64_t lead = (kinds.blanks | kinds.minus) & all;  // neither digit nor point
  const std::uint64_t points = kinds.points & all;
  // Every column a digit, point, blank or minus; in each field the blanks
  // and a minus come before the first digit or point, the minus last of
  // them.
  bool plain = ((kinds.digits | points | lead) & all) == all &&
               (lead & ~starts & ~(lead << 1)) == 0 &&
               (kinds.minus & (lead >> 1) & ~(starts >> 1)) == 0;
  // The columns after a point within its field: none holds another.
  std::uint64_t after = points << 1 & ~starts;
  after |= after << 1 & layout.sameField[0];
  after |= after << 2 & layout.sameField[1];
  after |= after << 4 & layout.sameField[2];
  // A real field without a digit ends in its lead, or in a point that
  // stands first or after the lead.
  const std::uint64_t noDigit = layout.realLasts & (lead | (points & ((lead << 1) | starts)));
  plain &= ((points & after) | noDigit) == 0;
  if (!plain) return Kinds::NotPlain;
  return ((points & layout.pointsAside) | (kinds.digits & layout.longStarts)) != 0 ? Kinds::Aside
                                                                                  : Kinds::Plain;
}

// The bytes below a point in the word of a field, by the point's byte; the
// place after the word stands for no point.
inline constexpr std::array<std::uint64_t, 9> kBeforePoint = {
    lowBytes(0), lowBytes(1), lowBytes(2), lowBytes(3), lowBytes(4),
    lowBytes(5), lowBytes(6), lowBytes(7), 0};

// A field of one to eight characters as the kinds convert it.
struct KindsField {
  std::uint64_t keep;     // the field's bytes in the word that ends with it
  std::uint64_t end;      // the bit after its columns, from its first
  std::uint64_t columns;  // its columns, from its first
  // kBeforePoint from the field's first byte in its word on, by the place
  // of its point.
  const std::uint64_t* before;
  std::uint8_t first;     // its first column
  std::uint8_t word;      // where that word starts in ColumnKinds::values, skip left out
  bool integer;
  // A real field's power of ten for its point at each place, and at its
  // width for a field without one: 10^0 to 10^kExactFloatPowers, what its
  // digits are divided by.
  float divisors[9];
  // For the point where the format's decimals put it: the bytes below it
  // in the field's word, and the divisor.
  std::uint64_t formatBefore{0};
  float formatDivisor{1.0f};
};

// The value of a field of a record whose kinds judgeKinds found Plain, as
// the bits of its integer or float; skip as given to kindsOf.
// The digit values of a field of a record whose kinds judgeKinds found
// Plain, and whether it holds a minus; skip as given to kindsOf.
inline std::uint64_t fieldValues(const ColumnKinds& kinds, unsigned skip, const KindsField& f,
                                 bool& minus) {
  minus = (kinds.minus >> f.first & f.columns) != 0;
  return load(reinterpret_cast<const char*>(kinds.values) + skip + f.word) & f.keep;
}

// The bits of the float of a real field's digit values, its point taken out
// with before and its digits divided by divisor. At most seven digits
// (judgeKinds leaves a real field of eight digits aside): an exact float,
// divided by an exact power of ten (see kExactInFloat). A minus turns the
// sign bit, as negation does.
inline std::uint32_t realFromValues(std::uint64_t values, bool minus, std::uint64_t before,
                                    float divisor) {
  const float digits =
      static_cast<float>(static_cast<std::int32_t>(wordDigits(pointTakenOut(values, before))));
  const float stored = digits / divisor;
  return bitCast<std::uint32_t>(stored) ^ (minus ? 0x80000000u : 0u);
}

// The value of a field of a record whose kinds judgeKinds found Plain, as
// the bits of its integer or float; skip as given to kindsOf.
inline std::uint32_t fieldFromKinds(const ColumnKinds& kinds, unsigned skip, const KindsField& f) {
  bool minus = false;
  const std::uint64_t values = fieldValues(kinds, skip, f, minus);
  if (f.integer) {
    // At most eight digits: far below 2^31. A minus alone is 0.
    const auto magnitude = static_cast<std::uint32_t>(wordDigits(values));
    return minus ? 0u - magnitude : magnitude;
  }
  // The place of the point, or the width for none; the highest bit only
  // shows that there is a lowest.
  const auto place = static_cast<unsigned>(
      std::countr_zero(kinds.points >> f.first | f.end | std::uint64_t{1} << 63));
  return realFromValues(values, minus, f.before[place], f.divisors[place]);
}

// fieldFromKinds of a real field whose point stands where the format's
// decimals put it (ColumnLayout::formatPoints): the same value, with the
// place known.
inline std::uint32_t formatRealFromKinds(const ColumnKinds& kinds, unsigned skip,
                                         const KindsField& f) {
  bool minus = false;
  const std::uint64_t values = fieldValues(kinds, skip, f, minus);
  return realFromValues(values, minus, f.formatBefore, f.formatDivisor);
}

// The field of width characters (1 to 8, or 9 to 16 for a wide real field)
// that starts first columns into the record, read by itself: load and shift
// place the field's eight-byte word as fieldWord does, or its sixteen bytes
// as fieldWideWords does; below is the bytes under the field in its (first)
// word.
struct ColumnField {
  unsigned first;
  unsigned width;
  unsigned load;
  unsigned shift;
  std::uint64_t below;
  bool wide;
};

// The two words of a wide field at record, as ColumnField places them.
inline void wideWordsAt(const char* record, const ColumnField& f, std::uint64_t& first,
                        std::uint64_t& second) {
  const std::uint64_t a = load(record + f.load), b = load(record + f.load + 8);
  first = f.shift == 0 ? a : a << f.shift;
  second = f.shift == 0 ? b : b << f.shift | a >> (64 - f.shift);
  first = (first & ~f.below) | (kBlanks & f.below);
}

}  // namespace plainword
