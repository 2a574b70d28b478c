// The word conversion of plain fields against the character by character
// one, wherever a field stands in its record, and the float arithmetic it
// rests on against the double rounding of the full rules.
#include "read/plain-word.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>

#include "read/number-text.h"

namespace {

constexpr std::int32_t kUntouched = -999999;
constexpr float kUntouchedReal = -999999.0f;

std::uint32_t bitsOf(float value) { return std::bit_cast<std::uint32_t>(value); }

// Every mantissa up to 2^24 with every exponent from -8 to 8: one float
// operation gives the float that the nearest double rounded once more does.
TEST(PlainWord, FloatArithmeticIsTheDoubleRounding) {
  constexpr double kPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
  for (int k = 0; k <= plainword::kExactFloatPowers; ++k) {
    SCOPED_TRACE(k);
    const float power = plainword::kFloatPowersOfTen[static_cast<std::size_t>(k)];
    ASSERT_EQ(static_cast<double>(power), kPowers[k]);
    std::uint32_t divisions = 0, products = 0;  // mantissas that disagree
    for (std::uint32_t m = 1; m <= plainword::kExactInFloat; ++m) {
      const float digits = static_cast<float>(m);
      divisions += bitsOf(digits / power) != bitsOf(static_cast<float>(m / kPowers[k]));
      products += bitsOf(digits * power) != bitsOf(static_cast<float>(m * kPowers[k]));
    }
    EXPECT_EQ(divisions, 0u);
    EXPECT_EQ(products, 0u);
  }
}

// The record that holds a field: at its start, after other characters, at
// its end, or the field alone.
enum class Place { Start, Middle, End, Alone };

struct Placed {
  std::string record;
  std::size_t at;
};

Placed placeField(const std::string& text, Place place, char neighbour) {
  const std::string around(9, neighbour);
  switch (place) {
    case Place::Start: return {text + around, 0};
    case Place::Middle: return {around + text + around, around.size()};
    case Place::End: return {around + text, around.size()};
    case Place::Alone: break;
  }
  return {text, 0};
}

// The windowed conversions give what the character ones give for the text
// alone, take it as the full rules do, and leave the item when they decline.
void expectSameAsCharacters(const std::string& text, int decimals, int scale) {
  for (Place place : {Place::Start, Place::Middle, Place::End, Place::Alone}) {
    for (char neighbour : {'7', '-', '.', ' ', ','}) {
      const Placed placed = placeField(text, place, neighbour);
      const std::string_view record(placed.record);
      const std::string_view field = record.substr(placed.at, text.size());
      SCOPED_TRACE('"' + text + "\" in \"" + placed.record + "\" d " + std::to_string(decimals) +
                   " k " + std::to_string(scale));

      std::int32_t byWord = kUntouched, byCharacter = kUntouched;
      ASSERT_EQ(parsePlainInteger(field, record, byWord), parsePlainInteger(text, byCharacter));
      ASSERT_EQ(byWord, byCharacter);

      float realByWord = kUntouchedReal, realByCharacter = kUntouchedReal;
      ASSERT_EQ(parsePlainReal(field, record, decimals, scale, realByWord),
                parsePlainReal(text, decimals, scale, realByCharacter));
      ASSERT_EQ(bitsOf(realByWord), bitsOf(realByCharacter));
    }
  }
}

// Fields the word takes and fields it must hand on: blanks, signs, points,
// zeros, exponents, tabs, more than eight characters, mantissas either side
// of 2^24 and values near halfway between floats.
struct FieldCase {
  const char* text;
  int decimals;
  int scale;
};

constexpr FieldCase kFieldCases[] = {
    {"  300.00", 2, 0}, {"    3.00", 2, 0}, {"  -12.25", 2, 0}, {"-1234.56", 2, 0},
    {"   -0.00", 2, 0}, {"      -0", 2, 0}, {"   -.000", 2, 0}, {"      0.", 2, 0},
    {"      5.", 2, 0}, {"      .5", 2, 0}, {"       -", 2, 0}, {"       .", 2, 0},
    {"      -.", 2, 0}, {"        ", 2, 0}, {" 1234567", 2, 0}, {"12345678", 0, 0},
    {"16777216", 0, 0}, {"16777217", 0, 0}, {"16777217", 3, 0}, {"1.6777217", 0, 0},
    {"9999.999", 0, 0}, {"0.333333", 0, 0}, {"  .33333", 0, 0}, {"0000.001", 0, 0},
    {"  +3.00", 2, 0}, {" - 3.00", 2, 0}, {"--3.00", 2, 0}, {" 3.00 ", 2, 0},
    {"3 ", 0, 0}, {" 1.2.3", 2, 0}, {"  1e5", 2, 0}, {" 1.5E+2", 2, 0},
    {"  1.5d2", 2, 0}, {"\t 3.00", 2, 0}, {" \t3.00", 2, 0}, {"3,00", 2, 0},
    {"1", 0, 0}, {"-1", 0, 0}, {"12", 3, 0}, {"  300.00", 2, 3},
    {"  300.00", 2, -3}, {"  300.00", 2, 40}, {"  300.00", 2, -40}, {"12345678", 9, 0},
    {"      12", 99, 0}, {"      12", -99, 0}, {"12345678", -2, 0}, {"  300.00", 2, -9},
    {"    300.00", 2, 0}, {"         1", 0, 0}, {"\x80" "2.00", 2, 0}, {"  3.00\xff", 2, 0},
    {"  3:00", 2, 0}, {"  3/00", 2, 0}, {"  3*00", 2, 0}, {"  3^00", 2, 0},
    // Fields of nine to sixteen characters, read as two words: the E form
    // of a tower record and its neighbours, fields without an exponent, and
    // what the words hand on (an exponent of another shape, a blank or
    // letter inside, two points, a sign after the lead, too many digits,
    // an overflow, a value below the floats).
    {"  0.29315000E+03", 8, 0}, {" -0.29315000E+03", 8, 0}, {"  0.00000000E+00", 8, 0},
    {" -0.00000000E+00", 8, 0}, {"  2.93150000D+02", 8, 0}, {"  0.29315000e-03", 8, 0},
    {"  0.29315000d+03", 8, 0}, {" +0.29315000E+03", 8, 0}, {"   .29315000E+03", 8, 0},
    {"   293150000E-06", 8, 0}, {"  29315000.E-05", 8, 0}, {"0.123456789012E5", 8, 0},
    {"123456789012E+01", 8, 0}, {"  0.99999999E+39", 8, 0}, {"  0.99999999E-45", 8, 0},
    {"  0.10000000E+23", 8, 0}, {"  0.10000000E-22", 8, 0}, {"  0.29315000E+3 ", 8, 0},
    {"0.29315000E+03  ", 8, 0}, {"  0.29315000E03", 8, 0}, {"  0.29315000+E03", 8, 0},
    {"  0.2931 000E+03", 8, 0}, {"  0.2931.000E+03", 8, 0}, {"  -0.2931000E+0-", 8, 0},
    {"  0.29315000E*03", 8, 0}, {"  0.29315000F+03", 8, 0}, {"  0-29315000E+03", 8, 0},
    {"  .E+03", 8, 0}, {"      -.E+03", 8, 0}, {"  E+03", 8, 0}, {"	0.29315000E+03", 8, 0},
    {"    300.00", 2, 0}, {"  -12345.678", 2, 0}, {"1234567890123456", 0, 0},
    {"9007199254740993", 0, 0}, {"   9007199254740992", 0, 0}, {" 123456789.", 2, 3},
    {"  -0.0000000000", 2, 0}, {"  16777217.0", 0, 0}, {"          .5", 0, -2},
};

TEST(PlainWord, FieldsAnywhereInTheirRecord) {
  for (const auto& c : kFieldCases) expectSameAsCharacters(c.text, c.decimals, c.scale);
}

// Random fields of the characters that matter around the word's rules, and
// random tower fields, each wherever it may stand.
TEST(PlainWord, RandomFieldsAnywhereInTheirRecord) {
  std::mt19937_64 random(8);
  const char kAlphabet[] = "      +--..0123456789E\t,9";
  std::uniform_int_distribution<std::size_t> letter(0, sizeof kAlphabet - 2), length(1, 17);
  std::uniform_int_distribution<int> d(0, 4), k(-10, 10), digit(0, 9);
  for (int i = 0; i < 20000; ++i) {
    std::string text;
    for (std::size_t n = length(random); n > 0; --n) text += kAlphabet[letter(random)];
    expectSameAsCharacters(text, d(random), k(random));

    std::string tower(8, ' ');
    const int point = std::uniform_int_distribution<int>(1, 7)(random);
    const int first = std::uniform_int_distribution<int>(0, point)(random);
    for (int j = first; j < 8; ++j)
      tower[static_cast<std::size_t>(j)] = j == point ? '.' : static_cast<char>('0' + digit(random));
    if (first > 0 && digit(random) < 4) tower[static_cast<std::size_t>(first - 1)] = '-';
    expectSameAsCharacters(tower, 2, 0);
  }
}

// Random E fields of sixteen characters and their near misses, the kinds of
// a wide field taken word by word and sixteen at a time: each form gives
// what parsePlainReal gives the field, or declines, and the two forms
// decline alike. Mantissas of every length and point, exponents of every
// sign and size, signs and blanks, and one character changed to any byte.
TEST(PlainWord, WideFieldsByWordsAndBySixteen) {
  std::mt19937_64 random(16);
  std::uniform_int_distribution<int> digit(0, 9), count(0, 16), coin(0, 3), byte(0, 255),
      d(0, 9), k(-3, 3);
  std::size_t compared = 0, taken = 0;
  for (int i = 0; i < 200000; ++i) {
    std::string mantissa;
    for (int n = count(random); n > 0; --n) mantissa += static_cast<char>('0' + digit(random));
    if (coin(random) != 0)
      mantissa.insert(std::uniform_int_distribution<std::size_t>(0, mantissa.size())(random), ".");
    if (coin(random) == 0) mantissa.insert(0, coin(random) < 2 ? "-" : "+");
    std::string text = mantissa;
    if (coin(random) != 0) {
      text += "EeDd"[coin(random)];
      text += coin(random) < 2 ? '-' : '+';
      text += static_cast<char>('0' + digit(random));
      text += static_cast<char>('0' + digit(random));
    }
    if (text.size() > 16) continue;
    text.insert(0, 16 - text.size(), ' ');
    if (coin(random) == 0)
      text[std::uniform_int_distribution<std::size_t>(0, 15)(random)] = static_cast<char>(byte(random));
    const std::size_t width = std::uniform_int_distribution<std::size_t>(9, 16)(random);
    const std::string field = text.substr(16 - width);
    const std::string record = "12" + field + "34567890123456";
    std::uint64_t first = 0, second = 0;
    ASSERT_TRUE(plainword::fieldWideWords(std::string_view(record).substr(2, width), record,
                                          first, second));
    const int decimals = d(random), scale = k(random);
    float expected = kUntouchedReal;
    const bool plain = parsePlainReal(field, decimals, scale, expected);
    SCOPED_TRACE('"' + field + "\" d " + std::to_string(decimals) + " k " + std::to_string(scale));
    float byWords = kUntouchedReal;
    const bool wordsTook =
        plainword::realFromWideWordsByWords(first, second, decimals, scale, byWords);
    if (wordsTook) {
      ASSERT_TRUE(plain);
      ASSERT_EQ(bitsOf(byWords), bitsOf(expected));
      ++taken;
    }
#if TOWERFLUX_KINDS_BY_SIXTEEN
    float bySixteen = kUntouchedReal;
    ASSERT_EQ(plainword::realFromWideWordsBySixteen(first, second, decimals, scale, bySixteen),
              wordsTook);
    if (wordsTook) {
      ASSERT_EQ(bitsOf(bySixteen), bitsOf(expected));
    }
#endif
    ++compared;
  }
  // Many of the fields are the plain form, and taken.
  EXPECT_GT(taken, compared / 4);
}

}  // namespace
