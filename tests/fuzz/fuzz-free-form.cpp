// Fuzz target: free-form reading of arbitrary bytes, and the integer and
// real texts it stands on.
//
// Input: byte 0 chooses how many items (0 to 8) and byte 1 their kinds
// (bit set: real); bytes 2 and 3 give a filler length, bytes 4 to 7 the
// implied decimals and scale factor for the texts; the rest is the file.
//
// Invariants:
// - a statement either returns or raises one report of the free-form
//   numbers, for READ and the unit, worded as tabled;
// - after a statement that returns, the unit stands at the start of a
//   record of the file;
// - the outcome (values, report, the bytes left) is the same wherever the
//   data falls in the 1024-byte blocks of the file: it is read once as it
//   is and once after a filler record that shifts it;
// - through the console the statement gives the same kind of outcome;
// - every blank- or comma-separated text of the data converts as the
//   independent reading of its form says.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz-support.h"
#include "io/input-connection.h"
#include "io/report.h"
#include "number-reference.h"
#include "read/free-form.h"
#include "read/number-text.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::initializer_list<int> kFreeFormNumbers = {
    6501, 6500, 6100, 6101, 6302, 6303, 6102, 6103, 6104, 6502, 6503, 6504};

struct Outcome {
  std::vector<std::uint32_t> bits;  // each item's bit pattern after the read
  std::string code;                 // empty when the read returned
  std::string rest;                 // the bytes the unit still delivers
};

std::uint32_t bitsOf(float f) {
  std::uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

Outcome readStatement(InputConnection& unit, int count, unsigned kinds, bool skipFiller,
                      std::string_view where) {
  std::vector<std::int32_t> integers(static_cast<std::size_t>(count), -77);
  std::vector<float> reals(static_cast<std::size_t>(count), -77.0f);
  std::vector<FreeFormItem> items;
  for (int i = 0; i < count; ++i) {
    if (kinds & (1u << i)) {
      items.emplace_back(&reals[static_cast<std::size_t>(i)]);
    } else {
      items.emplace_back(&integers[static_cast<std::size_t>(i)]);
    }
  }
  Outcome outcome;
  try {
    if (skipFiller) fuzz::require(skipRecord(unit) == '\n', "filler record skipped");
    readFreeForm(unit, items);
  } catch (const RunReport& report) {
    fuzz::requireIoReport(report, kFreeFormNumbers, where);
    outcome.code = report.code;
  }
  for (int i = 0; i < count; ++i) {
    const auto k = static_cast<std::size_t>(i);
    outcome.bits.push_back((kinds & (1u << i)) ? bitsOf(reals[k])
                                                : static_cast<std::uint32_t>(integers[k]));
  }
  if (outcome.code.empty() || unit.kind == InputKind::TextFile) {
    try {
      for (int c; (c = nextByte(unit)) != kEndOfFile;) outcome.rest += static_cast<char>(c);
    } catch (const RunReport& report) {
      fuzz::requireIoReport(report, {6501, 6500}, where);
      outcome.rest += "<" + report.code + ">";
    }
  }
  return outcome;
}

void checkTexts(std::string_view data, int impliedDecimals, int scaleFactor) {
  std::size_t start = 0;
  int checked = 0;
  while (start <= data.size() && checked < 32) {
    std::size_t stop = data.find_first_of(" ,\t\r\n/*", start);
    if (stop == std::string_view::npos) stop = data.size();
    std::string_view text = data.substr(start, stop - start);
    start = stop + 1;
    ++checked;

    const IntegerExpectation ie = referenceInteger(text);
    std::int32_t integer = -77;
    const int integerError = static_cast<int>(parseInteger(text, integer));
    const std::string shown = "text <" + std::string(text) + ">";
    if (ie.errors.empty()) {
      fuzz::require(integerError == 0, "integer text converts", shown);
      fuzz::require(integer == ie.value, "integer value", shown);
    } else {
      fuzz::require(ie.errors.count(integerError) == 1, "integer text error",
                    shown + " gave " + std::to_string(integerError));
      fuzz::require(integer == -77, "integer left unchanged on error", shown);
    }

    const RealExpectation re = referenceReal(text, impliedDecimals, scaleFactor);
    float real = -77.0f;
    const int realError = static_cast<int>(parseReal(text, impliedDecimals, scaleFactor, real));
    const std::string shownReal = shown + " d " + std::to_string(impliedDecimals) + " k " +
                                  std::to_string(scaleFactor);
    if (re.errors.empty()) {
      fuzz::require(realError == 0, "real text converts",
                    shownReal + " gave " + std::to_string(realError));
      fuzz::require(real == re.value, "real value",
                    shownReal + " gave " + std::to_string(real) + " expected " +
                        std::to_string(re.value));
    } else {
      fuzz::require(re.errors.count(realError) == 1, "real text error",
                    shownReal + " gave " + std::to_string(realError));
      fuzz::require(bitsOf(real) == bitsOf(-77.0f), "real left unchanged on error", shownReal);
    }
  }
}

int smallSigned(const std::uint8_t* p) {
  // Mostly small shifts, now and then the extremes of a 32-bit number.
  const auto raw = static_cast<std::int16_t>(p[0] | (p[1] << 8));
  if (raw == INT16_MIN) return INT32_MIN;
  if (raw == INT16_MAX) return INT32_MAX;
  return raw % 64;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  const int count = data[0] % 9;
  const unsigned kinds = data[1];
  const std::size_t filler = static_cast<std::size_t>(data[2] | (data[3] << 8)) % 2100;
  const int impliedDecimals = smallSigned(data + 4) & 0x7fffffff;
  const int scaleFactor = smallSigned(data + 6);
  const std::string_view file(reinterpret_cast<const char*>(data + 8), size - 8);

  const std::string plainPath = fuzz::writeScratchFile("KVBMET.INP", file);
  InputConnection plain;
  connectInputFile(plain, plainPath.c_str());
  plain.name = "KVBMET.INP";
  const Outcome first = readStatement(plain, count, kinds, false, "READ(KVBMET.INP)");
  closeInput(plain);

  const std::string bytes = fuzz::delivered(file);
  if (first.code.empty()) {
    const std::size_t used = bytes.size() - first.rest.size();
    fuzz::require(first.rest.size() <= bytes.size() && bytes.substr(used) == first.rest,
                  "the bytes left are the end of the file");
    fuzz::require(used == 0 || bytes[used - 1] == '\n',
                  "a statement ends on a record boundary");
  }

  std::string shiftedFile(filler, 'x');
  shiftedFile += '\n';
  shiftedFile.append(file);
  const std::string shiftedPath = fuzz::writeScratchFile("KVBMET.INP", shiftedFile);
  InputConnection shifted;
  connectInputFile(shifted, shiftedPath.c_str());
  shifted.name = "KVBMET.INP";
  const Outcome second = readStatement(shifted, count, kinds, true, "READ(KVBMET.INP)");
  closeInput(shifted);
  fuzz::require(first.code == second.code, "report independent of block position",
                first.code + " / " + second.code);
  fuzz::require(first.bits == second.bits, "values independent of block position");
  fuzz::require(first.rest == second.rest, "bytes left independent of block position");

  // Redirected console input reads 132 bytes at a time and may end at a
  // Ctrl-Z; its report, if any, names the console.
  const int handle = ::open(plainPath.c_str(), O_RDONLY);
  fuzz::require(handle >= 0, "console scratch opened");
  InputConnection console;
  connectConsoleHandle(console, handle);
  readStatement(console, count, kinds, false, "READ(CON)");
  ::close(handle);

  checkTexts(file, impliedDecimals, scaleFactor);
  return 0;
}
