// Integer and fixed-point editing: layout of sign, blanks, point and digits.
#include "write/edit-output.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "arithmetic/bit-cast.h"
#include "write/decimal-digits.h"

namespace {

constexpr std::array<std::uint64_t, 17> kPowersOfTen = [] {
  std::array<std::uint64_t, 17> powers{};
  std::uint64_t power = 1;
  for (auto& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

// The digits a fixed-point field shows: the integer kept of keptCount
// digits, then "0" up to s significant digits, with n of them before the
// point (n of zero or less: -n zeros stand between the point and them).
struct FieldDigits {
  std::uint64_t kept{0};
  int keptCount{0};
  std::int64_t n{0};
  std::int64_t s{0};
};

// Fields that show at most this many digits are written from one integer.
constexpr std::int64_t kDirectDigits = 16;

// A 32-bit real carries no more than 7 significant digits to a field.
constexpr std::int64_t kCarriedDigits = 7;

std::int64_t carriedDigits(std::int64_t s) { return s < kCarriedDigits ? s : kCarriedDigits; }

// Rounding up k kept digits may carry out of the first: "1" and k zeros.
void carryOut(FieldDigits& f, std::int64_t k) {
  if (f.kept != kPowersOfTen[static_cast<std::size_t>(k)]) return;
  f.keptCount = static_cast<int>(k) + 1;
  ++f.n;
  ++f.s;
}

// The rounding of the field straight from the binary value m·2^-P, for the
// reals from 1e-5 up to 2^23 and up to 9 decimals (nearly every real an
// output field meets); false for the others, which take the decimal digits.
//   The field rounds half up at its k-th significant digit the 16-digit
// decimal value, itself rounded half up from the exact one. With u the unit
// of the k-th digit and v that of the 16th, it rounds up exactly when the
// exact remainder below u is at least u/2 - v/2. In this range the 16-digit
// value never rounds up to the next power of ten (that would need a binary
// fraction below 10^-16 of the value, and these reals have at most 40
// fraction bits), so the digits before the point are those of the exact
// value.
bool roundDirectly(float x, int d, FieldDigits& f) {
  const float magnitude = std::fabs(x);
  if (!(magnitude >= 1e-5f && magnitude < 8388608.0f) || d < 0 || d > 9) return false;
  const std::uint32_t bits = bitCast<std::uint32_t>(x);
  const std::uint64_t m = (bits & 0x7FFFFFu) | 0x800000u;
  const int P = 150 - static_cast<int>((bits >> 23) & 0xFF);  // 1 to 40
  const std::uint64_t one = std::uint64_t{1} << P;

  // e: the digits before the point, or minus the zeros right after it.
  std::int64_t e = 1;
  if (const std::uint64_t whole = m >> P; whole > 0) {
    while (whole >= kPowersOfTen[static_cast<std::size_t>(e)]) ++e;
  } else {
    e = 0;
    while (m * kPowersOfTen[static_cast<std::size_t>(1 - e)] < one) --e;
  }
  if (e + d < 0) return false;
  f.n = e;
  f.s = e + d;
  const std::int64_t k = carriedDigits(f.s);
  const std::uint64_t scaled = m * kPowersOfTen[static_cast<std::size_t>(k - e)];
  const std::uint64_t below = scaled & (one - 1);
  const std::uint64_t steps = kPowersOfTen[static_cast<std::size_t>(16 - k)];
  using Wide = unsigned __int128;
  const bool up = static_cast<Wide>(2 * below) * steps >= static_cast<Wide>(steps - 1) << P;
  f.kept = (scaled >> P) + (up ? 1 : 0);
  f.keptCount = static_cast<int>(k);
  carryOut(f, k);
  return true;
}

// The rounding of the field from the value's decimal digits: half up at the
// last digit the field carries.
FieldDigits roundDecimal(float x, int d) {
  const DecimalDigits D = decimalDigits(x);
  FieldDigits f;
  f.n = D.exponent;
  f.s = f.n + d;
  if (f.s < 0) {
    // Too small to show a digit: the field shows zeros only.
    f.n = -d;
    f.s = 0;
    return f;
  }
  const std::int64_t k = carriedDigits(f.s);
  if (D.count <= k) {
    f.kept = D.digits;
    f.keptCount = D.count;
    return f;
  }
  const std::uint64_t withNext = D.digits / kPowersOfTen[static_cast<std::size_t>(D.count - k - 1)];
  f.kept = withNext / 10 + (withNext % 10 >= 5 ? 1 : 0);
  f.keptCount = static_cast<int>(k);
  carryOut(f, k);
  return f;
}

// Writes the last count digits of value backwards from end, two at a time,
// and drops them from value; returns where they begin.
char* lastDigits(std::uint64_t& value, std::int64_t count, char* end) {
  static constexpr char kPairs[] =
      "0001020304050607080910111213141516171819202122232425262728293031323334353637383940414243444546474849"
      "5051525354555657585960616263646566676869707172737475767778798081828384858687888990919293949596979899";
  for (; count >= 2; count -= 2) {
    const std::size_t pair = static_cast<std::size_t>(value % 100) * 2;
    value /= 100;
    end -= 2;
    end[0] = kPairs[pair];
    end[1] = kPairs[pair + 1];
  }
  if (count == 1) {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return end;
}

// The blanks that right-justify a text of length characters in w columns;
// returns where the text begins.
char* blanksBefore(char* field, int w, std::int64_t length) {
  for (std::int64_t i = length; i < w; ++i) *field++ = ' ';
  return field;
}

std::size_t asterisks(int w, char* text) {
  if (w <= 0) return 0;
  std::memset(text, '*', static_cast<std::size_t>(w));
  return static_cast<std::size_t>(w);
}

// The values that are not finite numbers show a fixed mark with periods,
// never blanks, after it. The indefinite value is the quiet not-a-number
// that invalid arithmetic delivers: sign set, top fraction bit only.
std::size_t notFinite(float x, int w, char* text) {
  const char* mark = "1#INF";
  if (std::isnan(x))
    mark = bitCast<std::uint32_t>(x) == 0xFFC00000u ? "1#IND" : "1#NAN";
  for (int i = 0; i < w; ++i) text[i] = i < 5 ? mark[i] : '.';
  return w > 0 ? static_cast<std::size_t>(w) : 0;
}

// With justify set, the text goes behind the w - length blanks that the
// field owes, so that the whole field is written in place.
std::size_t editIntegerInto(std::int32_t value, int w, char* text, bool justify) {
  std::uint64_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value)
                                      : static_cast<std::uint32_t>(value);
  int digits = 1;
  while (digits < 10 && magnitude >= kPowersOfTen[static_cast<std::size_t>(digits)]) ++digits;
  int length = digits + (value < 0 ? 1 : 0);
  if (length > w) return asterisks(w, text);
  if (justify) text = blanksBefore(text, w, length);
  char* out = lastDigits(magnitude, digits, text + length);
  if (value < 0) *--out = '-';
  return static_cast<std::size_t>(length);
}

// Lays out the field of w characters from the digits it shows: the sign,
// the digits before the point (or a lone "0" when it shows none at all),
// the point and d decimals; or w asterisks when they do not fit.
std::size_t layOutFixed(const FieldDigits& f, bool negative, int w, int d, char* text,
                        bool justify) {
  const std::int64_t n = f.n;
  const std::int64_t length =
      (negative ? 1 : 0) + (n > 0 ? n : (n == 0 && f.s == 0 ? 1 : 0)) + 1 + d;
  if (length > w) return asterisks(w, text);
  if (justify) text = blanksBefore(text, w, length);

  // The shown digits are kept followed by zeros; the zeros join kept while
  // all of them fit one integer.
  std::uint64_t kept = f.kept;
  std::int64_t keptLeft = f.keptCount;
  std::int64_t zeros = f.s - f.keptCount;
  if (f.s <= kDirectDigits) {
    kept *= kPowersOfTen[static_cast<std::size_t>(zeros)];
    keptLeft = f.s;
    zeros = 0;
  }
  // The last count shown digits, written backwards from end: zeros after
  // the kept digits, the kept digits, then zeros before them.
  auto shownDigits = [&](std::int64_t count, char* end) {
    for (; count > 0 && zeros > 0; --count, --zeros) *--end = '0';
    const std::int64_t fromKept = count < keptLeft ? count : keptLeft;
    end = lastDigits(kept, fromKept, end);
    keptLeft -= fromKept;
    for (count -= fromKept; count > 0; --count) *--end = '0';
    return end;
  };
  char* out = shownDigits(d, text + length);
  *--out = '.';
  if (n > 0) {
    out = shownDigits(n, out);
  } else if (n == 0 && f.s == 0) {
    *--out = '0';
  }
  if (negative) *--out = '-';
  return static_cast<std::size_t>(length);
}

std::size_t editFixedInto(float x, int w, int d, char* text, bool justify) {
  if (!std::isfinite(x)) return notFinite(x, w, text);
  FieldDigits f;
  if (!roundDirectly(x, d, f)) f = roundDecimal(x, d);
  return layOutFixed(f, std::signbit(x) && x != 0 && f.kept != 0, w, d, text, justify);
}

}  // namespace

std::size_t editIntegerText(std::int32_t value, int w, char* text) {
  return editIntegerInto(value, w, text, false);
}

std::size_t editFixedText(float x, int w, int d, char* text) {
  return editFixedInto(x, w, d, text, false);
}

void editIntegerField(std::int32_t value, int w, char* field) {
  editIntegerInto(value, w, field, true);
}

void editFixedField(float x, int w, int d, char* field) {
  editFixedInto(x, w, d, field, true);
}

std::string editInteger(std::int32_t value, int w) {
  std::string field(w > 0 ? static_cast<std::size_t>(w) : 0, ' ');
  editIntegerField(value, w, field.data());
  return field;
}

std::string editFixed(float x, int w, int d) {
  std::string field(w > 0 ? static_cast<std::size_t>(w) : 0, ' ');
  editFixedField(x, w, d, field.data());
  return field;
}

namespace {

// Four columns of a field, in text order.
using Columns = std::array<char, 4>;

// Whole parts and integers below this come out of the tables below.
constexpr std::uint32_t kTabled = 1000;

struct ColumnTables {
  // [v] and [kTabled + v]: v right-justified in four columns, without and
  // with a minus before its first digit. 0 shows no digit, as the whole
  // part of an F field does: "    " and "   -".
  std::array<Columns, 2 * kTabled> whole;
  // [v]: the point and the three decimals of v.
  std::array<Columns, kTabled> decimals;
};

constexpr ColumnTables kColumns = [] {
  ColumnTables tables{};
  for (std::uint32_t v = 0; v < kTabled; ++v) {
    Columns& plain = tables.whole[v];
    Columns& withSign = tables.whole[kTabled + v];
    plain.fill(' ');
    withSign.fill(' ');
    int at = 3;
    for (std::uint32_t rest = v; rest > 0; rest /= 10, --at) {
      plain[at] = static_cast<char>('0' + rest % 10);
      withSign[at] = plain[at];
    }
    withSign[at] = '-';
    tables.decimals[v] = {'.', static_cast<char>('0' + v / 100), static_cast<char>('0' + v / 10 % 10),
                          static_cast<char>('0' + v % 10)};
  }
  return tables;
}();

// The decimal digits of two numbers below 10^4 at once, four to each:
// first in bytes 0 to 3, second in bytes 4 to 7, the leading digit of each
// in its lowest byte, every byte 0 to 9. Each step splits every lane of the
// word into two lanes of half its width, quotient below and remainder
// above; the products never reach the next lane, so one multiplication
// serves all of them.
std::uint64_t digitBytes(std::uint32_t first, std::uint32_t second) {
  std::uint64_t x = first | std::uint64_t{second} << 32;
  // floor(v / 100) = floor(v · 5243 / 2^19) for every v below 43699.
  const std::uint64_t hundreds = (x * 5243 >> 19) & 0x0000007F0000007Fu;
  x = hundreds | (x - 100 * hundreds) << 16;
  // floor(v / 10) = floor(v · 103 / 2^10) for every v below 100.
  const std::uint64_t tens = (x * 103 >> 10) & 0x000F000F000F000Fu;
  return tens | (x - 10 * tens) << 8;
}

constexpr std::uint64_t kZeros = 0x3030303030303030u;

// The low count bytes of word, in text order.
void storeBytes(char* at, std::uint64_t word, std::size_t count) {
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(at, &word, count);
  } else {
    for (std::size_t i = 0; i < count; ++i) at[i] = static_cast<char>(word >> (8 * i));
  }
}

// The stored bits of the least real that F10.3 shows as ".001": the first
// whose exact value m·2^-P reaches 0.0005, that is 2000·m >= 2^P.
constexpr std::uint32_t kFirstShownBits = [] {
  auto shows = [](std::uint32_t bits) {
    const std::uint64_t m = (bits & 0x7FFFFFu) | 0x800000u;
    const int P = 150 - static_cast<int>(bits >> 23);
    return 2000 * m >= std::uint64_t{1} << P;
  };
  // From the pattern of 0.0005f, which the two walks settle either way.
  std::uint32_t bits = 0x3A03126Fu;
  while (shows(bits - 1)) --bits;
  while (!shows(bits)) ++bits;
  return bits;
}();

// Columns 2 to 10 of F10.3 for k thousandths with a whole part of four
// digits: the sign or a blank, then "wwww.ddd", the three decimals behind
// the leading zero that their four-digit lane always has, which becomes
// the point.
void layOutThousandths(std::uint32_t k, bool negative, char* field) {
  const std::uint64_t point = std::uint64_t{'0' ^ '.'} << 32;
  field[1] = negative ? '-' : ' ';
  storeBytes(field + 2, (digitBytes(k / 1000, k % 1000) + kZeros) ^ point, 8);
}

// F10.3 of a value below 10^4 in magnitude: its field shows at most seven
// digits, so the cap on significant digits never applies, and the digits are
// the exact value rounded half up at the third decimal. The 16-digit value
// the rounding starts from decides no differently here: with x = m·2^-P,
// x·1000 lies at least 2^-P from every halfway point it does not hit, and
// 2^-P > x·2^-24, which is many times half a unit of the 16th digit of x
// counted in units of the third decimal. So the field is read off
// x·1000 + 1/2, and it always fits its ten columns: at most four digits
// before the point, and the sign. All ten columns are written. False for
// the other values, which take editFixedField.
bool editSmallF10_3(float x, char* field) {
  const std::uint32_t bits = bitCast<std::uint32_t>(x);
  // The magnitudes of reals order as their bit patterns do, and those of
  // 10^4 and more, infinities and not-a-numbers among them, take the
  // general editor.
  const std::uint32_t magnitude = bits & 0x7FFFFFFFu;
  if (magnitude >= bitCast<std::uint32_t>(10000.0f)) return false;
  // The thousandths, floor(|x|·1000 + 1/2), in double arithmetic. |x|·1000
  // is exact there (a 24-bit significand times 1000), and rounding the sum cannot carry it
  // up to the integer n above it: that needs n less the sum to be at most
  // half the spacing of doubles below n, n·2^-53. With x = m·2^-P (P of 10
  // and more) n less the sum is a multiple of 2^-P. When |x|·1000 is 1/2 or
  // more, n < 4·|x|·1000 < 2^36·2^-P, so that spacing is far below 2^-P;
  // below 1/2 the sum falls short of n = 1 by at least 1/4, or else |x| is
  // at least 2^-12, P at most 35 and the shortfall at least 2^-35. A
  // denormal converts exactly and gives 0. The run keeps the default
  // rounding to nearest throughout.
  const auto kept = static_cast<std::uint32_t>(std::fabs(static_cast<double>(x)) * 1000.0 + 0.5);
  // A value that shows ".000" takes no sign, negative zero among them: the
  // minus goes only with a magnitude of at least the first real that shows
  // ".001".
  const std::uint32_t negative = bits >= (0x80000000u | kFirstShownBits) ? 1 : 0;
  field[0] = ' ';
  field[1] = ' ';
  if (kept < kTabled * 1000) {
    // Nearly every value: the whole part and the decimals as two texts.
    const std::uint32_t whole = kept / 1000;
    const std::uint32_t decimals = kept - whole * 1000;
    std::memcpy(field + 2, kColumns.whole[whole + kTabled * negative].data(), 4);
    std::memcpy(field + 6, kColumns.decimals[decimals].data(), 4);
  } else {
    layOutThousandths(kept, negative, field);
  }
  return true;
}

void editF10_3(float x, char* field) {
  if (!editSmallF10_3(x, field)) editFixedField(x, 10, 3, field);
}

// I5 of 0 or of a value of four digits, else the general editor (five
// digits fit only without a sign; six never). A zero keeps its digit.
void editWideI5(std::int32_t value, char* field) {
  if (value == 0) {
    std::memcpy(field, "    0", 5);
  } else if (value >= 1000 && value < 10000) {
    field[0] = ' ';
    storeBytes(field + 1, digitBytes(static_cast<std::uint32_t>(value), 0) + kZeros, 4);
  } else {
    editIntegerField(value, 5, field);
  }
}

// I5 of a value of one to three digits, with or without a sign, from the
// table; the others elsewhere.
void editI5(std::int32_t value, char* field) {
  const std::uint32_t magnitude =
      value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
  if (magnitude - 1 < kTabled - 1) {
    field[0] = ' ';
    std::memcpy(field + 1, kColumns.whole[magnitude + (value < 0 ? kTabled : 0)].data(), 4);
    return;
  }
  editWideI5(value, field);
}

}  // namespace

void editHourlyLine(std::int32_t IDAY, std::int32_t IHOUR, std::span<const float, 6> values,
                    char* line) {
  // Every field, the fast ones and the general editors alike, writes all of
  // its columns, blanks included.
  editI5(IDAY, line);
  editI5(IHOUR, line + 5);
  for (std::size_t i = 0; i < 6; ++i) editF10_3(values[i], line + 10 + 10 * i);
}
