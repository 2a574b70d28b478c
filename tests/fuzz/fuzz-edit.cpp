// Fuzz target: Iw and Fw.d editing of arbitrary bit patterns.
//
// Input: 4 bytes of a 32-bit real, 4 bytes of a 32-bit integer, then w and
// d (w 1 to 120, d 0 to 127).
//
// Invariants:
// - Fw.d of a finite real is the independent exact layout (the exact binary
//   value, half-up rounding to 16 and then to min(e + d, 7) significant
//   digits, the point, the digits, asterisks when too wide);
// - Fw.d of an infinity or not-a-number is "1#INF", "1#NAN" or "1#IND"
//   without sign, filled with periods to w and cut to w;
// - Iw is the decimal text right-justified, or w asterisks;
// - the text editors give the field less its leading blanks, never more
//   than w characters;
// - the hourly line laid out at once is its eight fields laid out one by
//   one, with the real in each of the six value positions beside its
//   neighbours or the halfway point of its third decimal, and with IDAY and
//   IHOUR the integer and its complement or the integer brought to a few
//   digits.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz-support.h"
#include "write/edit-output.h"

namespace {

std::string describe(std::uint32_t bits, int w, int d) {
  char text[64];
  std::snprintf(text, sizeof text, "bits %08X F%d.%d", bits, w, d);
  return text;
}

// The field from a text editor: w minus its length leading blanks.
void requireTextMatches(const std::string& field, const char* text, std::size_t length, int w,
                        const std::string& shown) {
  fuzz::require(length <= static_cast<std::size_t>(w), "text no longer than the field", shown);
  const std::string fromText =
      std::string(static_cast<std::size_t>(w) - length, ' ') + std::string(text, length);
  fuzz::require(fromText == field, "text editor and field editor agree", shown);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 10) return 0;
  std::uint32_t bits;
  std::int32_t integer;
  std::memcpy(&bits, data, 4);
  std::memcpy(&integer, data + 4, 4);
  const int w = 1 + data[8] % 120;
  const int d = data[9] % 128;
  float x;
  std::memcpy(&x, &bits, sizeof x);

  const std::string shown = describe(bits, w, d);
  const std::string field = editFixed(x, w, d);
  const std::string expected = fuzz::expectedFixedField(x, w, d);
  fuzz::require(field == expected, "Fw.d equals the exact reference",
                shown + ": <" + field + "> expected <" + expected + ">");
  std::vector<char> text(static_cast<std::size_t>(w) + 1, '\x7f');
  const std::size_t length = editFixedText(x, w, d, text.data());
  fuzz::require(text[static_cast<std::size_t>(w)] == '\x7f', "Fw.d writes at most w characters",
                shown);
  requireTextMatches(field, text.data(), length, w, shown);

  const std::string shownInteger = "integer " + std::to_string(integer) + " I" + std::to_string(w);
  const std::string integerField = editInteger(integer, w);
  fuzz::require(integerField == fuzz::expectedIntegerField(integer, w), "Iw equals the reference",
                shownInteger + ": <" + integerField + ">");
  std::fill(text.begin(), text.end(), '\x7f');
  const std::size_t integerLength = editIntegerText(integer, w, text.data());
  fuzz::require(text[static_cast<std::size_t>(w)] == '\x7f', "Iw writes at most w characters",
                shownInteger);
  requireTextMatches(integerField, text.data(), integerLength, w, shownInteger);

  // Each value position holds x in turn, its neighbours a little off it,
  // then the halfway point of x's third decimal and the reals either side
  // of it. IDAY and IHOUR are the integer and its complement, then the
  // integer brought to the values of one to four digits that the line
  // lays out without the general editor.
  const float half = (std::floor(x * 1000.0f) + 0.5f) / 1000.0f;
  const std::array<float, 3> halves = {half, std::nextafter(half, 0.0f),
                                       std::nextafter(half, 1e30f)};
  const std::int32_t small = static_cast<std::int32_t>(static_cast<std::uint32_t>(integer) % 11001u) - 1000;
  const std::string shownLine = describe(bits, 10, 3) + " " + shownInteger + " hourly line";
  for (int pass = 0; pass < 2; ++pass) {
    const std::int32_t IDAY = pass == 0 ? integer : small;
    const std::int32_t IHOUR = pass == 0 ? ~integer : -small;
    for (std::size_t at = 0; at < 6; ++at) {
      std::array<float, 6> values;
      for (std::size_t i = 0; i < 6; ++i) {
        if (pass == 0) {
          values[i] = i == at ? x : std::nextafter(x, i % 2 ? 0.0f : 1e30f);
        } else {
          values[i] = i == at ? x : halves[i % 3];
        }
      }
      char line[71];
      line[70] = '\x7f';
      editHourlyLine(IDAY, IHOUR, values, line);
      fuzz::require(line[70] == '\x7f', "the hourly line is 70 characters", shownLine);
      std::string expectedLine = editInteger(IDAY, 5) + editInteger(IHOUR, 5);
      for (float v : values) expectedLine += editFixed(v, 10, 3);
      fuzz::require(std::string(line, 70) == expectedLine, "the hourly line is its fields",
                    shownLine + ": <" + std::string(line, 70) + "> expected <" + expectedLine + ">");
    }
  }
  return 0;
}
