// Plain numeric fields of up to eight characters converted as one word of
// eight bytes: the quick form of parsePlainInteger and parsePlainReal.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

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
};

// The value of a field of a record whose kinds judgeKinds found Plain, as
// the bits of its integer or float; skip as given to kindsOf.
inline std::uint32_t fieldFromKinds(const ColumnKinds& kinds, unsigned skip, const KindsField& f) {
  const bool minus = (kinds.minus >> f.first & f.columns) != 0;
  std::uint64_t values = load(reinterpret_cast<const char*>(kinds.values) + skip + f.word) & f.keep;
  if (f.integer) {
    // At most eight digits: far below 2^31. A minus alone is 0.
    const auto magnitude = static_cast<std::uint32_t>(wordDigits(values));
    return minus ? 0u - magnitude : magnitude;
  }
  // The place of the point, or the width for none; the highest bit only
  // shows that there is a lowest.
  const auto place = static_cast<unsigned>(
      std::countr_zero(kinds.points >> f.first | f.end | std::uint64_t{1} << 63));
  values = pointTakenOut(values, f.before[place]);
  // At most seven digits (judgeKinds leaves a real field of eight digits
  // aside): an exact float, divided by an exact power of ten (see
  // kExactInFloat). A minus turns the sign bit, as negation does.
  const float digits = static_cast<float>(static_cast<std::int32_t>(wordDigits(values)));
  const float stored = digits / f.divisors[place];
  return std::bit_cast<std::uint32_t>(stored) ^ (minus ? 0x80000000u : 0u);
}

// The field of width characters (1 to 8) that starts first columns into
// the record, read by itself: load and shift place the field's eight-byte
// word as fieldWord does, below the bytes under the field.
struct ColumnField {
  unsigned first;
  unsigned width;
  unsigned load;
  unsigned shift;
  std::uint64_t below;
};

}  // namespace plainword
