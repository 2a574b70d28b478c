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
};

TEST(PlainWord, FieldsAnywhereInTheirRecord) {
  for (const auto& c : kFieldCases) expectSameAsCharacters(c.text, c.decimals, c.scale);
}

// Random fields of the characters that matter around the word's rules, and
// random tower fields, each wherever it may stand.
TEST(PlainWord, RandomFieldsAnywhereInTheirRecord) {
  std::mt19937_64 random(8);
  const char kAlphabet[] = "      +--..0123456789E\t,9";
  std::uniform_int_distribution<std::size_t> letter(0, sizeof kAlphabet - 2), length(1, 9);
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

}  // namespace
