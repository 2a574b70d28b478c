// The hourly records of TOWER.BIN by its framing, of TOWER.ASC by its
// columns.
#include "output/output-file.h"

#include <charconv>
#include <cstdio>
#include <span>

#include "arithmetic/nearest-binary.h"
#include "output/binary-hour.h"
#include "output/binary-reader.h"
#include "output/framing.h"

namespace {

// Two fields of 5 columns and six of 10 fill columns 1 to 70; CR LF takes the last two bytes.
constexpr std::size_t kLineBytes = 72;

// Hours reach the sink while the walk is still running, so a file refused further on has already
// delivered the hours before the break.
DumpedFile readBinary(std::string_view bytes, HourSink& sink) {
  DumpedFile file;
  file.form = OutputForm::Binary;
  std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                     bytes.size());
  // Each record decoded as the walk finds it: a file of a million hours
  // keeps no record of its own.
  struct Hours final : RecordSink {
    DumpedFile& file;
    HourSink& sink;
    Hours(DumpedFile& f, HourSink& s) : file(f), sink(s) {}
    bool record(std::size_t offset, std::span<const std::uint8_t> record) override {
      // The framing holds records of any length; an hour has exactly 32 bytes.
      if (record.size() != kHourDataBytes) {
        file.errorOffset = offset;
        file.error = "expected an hourly record of 32 data bytes, found a record of " +
                     std::to_string(record.size());
        return false;
      }
      // decodeHourResult is given a bare pointer without a length, so the size check above has to
      // come first. The 0 marks every field as known: asterisks occur only in the text form.
      sink.hour({decodeHourResult(record.data()), 0});
      return true;
    }
  } hours(file, sink);
  const BinaryFileContents contents = walkBinaryRecords(data, hours);
  // A record of the wrong length has filled in file already; returning here keeps that offset and
  // message from being overwritten by the walk's own result, and valid stays false.
  if (!file.error.empty()) return file;
  file.valid = contents.valid;
  file.errorOffset = contents.errorOffset;
  file.error = contents.error;
  return file;
}

// True for an empty text as well; the caller passes fields of 5 or 10 columns.
bool allAsterisks(std::string_view text) {
  return text.find_first_not_of('*') == std::string_view::npos;
}

// Leading blanks, an optional "-", digits: the I5 field of the line.
bool parseIntegerField(std::string_view text, std::int32_t& value) {
  std::size_t at = text.find_first_not_of(' ');
  if (at == std::string_view::npos) return false;
  text.remove_prefix(at);
  // from_chars accepts "-" but no "+", and reports a value outside 32 bits as an error. Requiring
  // end at the last column refuses "  1 2" and trailing blanks.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// Leading blanks, an optional "-", digits, "." and three decimals: the F10.3
// field of the line, read as the nearest 32-bit real.
bool parseRealField(std::string_view text, float& value) {
  std::size_t at = text.find_first_not_of(' ');
  if (at == std::string_view::npos) return false;
  text.remove_prefix(at);
  const bool negative = text.starts_with('-');
  std::string_view digits = text.substr(negative ? 1 : 0);
  std::size_t point = digits.find('.');
  // The point and three decimals make four characters: in "12.345" the size is 6 and the point is
  // at 2.
  if (point == std::string_view::npos || digits.size() - point != 4) return false;
  // At most nine digits in the ten columns: the thousandths as an integer.
  std::uint64_t thousandths = 0;
  // Only the first point is skipped; a second one fails the digit test. ".500" passes, as no digit
  // is required before the point.
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i == point) continue;
    if (digits[i] < '0' || digits[i] > '9') return false;
    thousandths = thousandths * 10 + static_cast<unsigned>(digits[i] - '0');
  }
  // "-12.345" arrives here as 12345 with exponent -3; the sign is put back afterwards because the
  // integer is unsigned.
  const float magnitude = nearestFloat(thousandths, -3);
  value = negative ? -magnitude : magnitude;
  return true;
}

std::string quoted(std::string_view text) {
  std::string q = "\"";
  // Taken as unsigned, a byte such as 0xE9 prints as \xE9; a negative char would be widened to
  // eight hex digits.
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      q.push_back(static_cast<char>(c));
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      q += escape;
    }
  }
  return q + "\"";
}

DumpedFile readAscii(std::string_view bytes, HourSink& sink) {
  DumpedFile file;
  file.form = OutputForm::Ascii;
  auto refuse = [&](std::size_t offset, std::string error) {
    file.errorOffset = offset;
    file.error = std::move(error);
    return file;
  };
  // The first line tells the line end of the whole file.
  file.lineFeedsOnly = bytes.size() > kLineBytes - 2 && bytes[kLineBytes - 2] == '\n';
  const std::size_t lineBytes = file.lineFeedsOnly ? kLineBytes - 1 : kLineBytes;
  const std::string_view lineEnd = file.lineFeedsOnly ? "\n" : "\r\n";
  for (std::size_t start = 0; start < bytes.size(); start += lineBytes) {
    const std::string lineName = "line " + std::to_string(start / lineBytes + 1);
    // The last line needs its line end too. This test comes before any column is cut, so the
    // substr calls below stay within a full line.
    if (bytes.size() - start < lineBytes)
      return refuse(bytes.size(), "expected the rest of the " + std::to_string(lineBytes) +
                                      " bytes of " + lineName +
                                      ", found the end of the file after " +
                                      std::to_string(bytes.size() - start));
    std::string_view line = bytes.substr(start, lineBytes);
    if (line.substr(70) != lineEnd)
      return refuse(start + 70,
                    std::string("expected ") +
                        (file.lineFeedsOnly ? "LF in column 71" : "CR LF in columns 71-72") +
                        " of " + lineName + ", found " + quoted(line.substr(70)));
    DumpedHour dumped;
    std::int32_t* integers[] = {&dumped.hour.IDAY, &dumped.hour.IHOUR};
    float* reals[] = {&dumped.hour.CARRY, &dumped.hour.U2,    &dumped.hour.THB12,
                      &dumped.hour.THB03, &dumped.hour.DTHDZ, &dumped.hour.HO};
    for (int k = 0; k < 8; ++k) {
      // For k = 4 (THB12) first is 10 + 10 * 2 = 30, which is columns 31-40.
      const std::size_t first = k < 2 ? 5 * k : 10 + 10 * (k - 2);
      const std::size_t width = k < 2 ? 5 : 10;
      std::string_view text = line.substr(first, width);
      bool read = allAsterisks(text);
      if (read) {
        // The number itself is left unset; only the bit tells, so k = 3 adds 8 for U2.
        dumped.unknown |= static_cast<std::uint8_t>(1u << k);
      } else {
        read = k < 2 ? parseIntegerField(text, *integers[k]) : parseRealField(text, *reals[k - 2]);
      }
      if (!read)
        return refuse(start + first,
                      "expected " + std::string(kFieldNames[k]) + " as " +
                          (k < 2 ? "an integer" : "a number with three decimals") +
                          " or asterisks in columns " + std::to_string(first + 1) + "-" +
                          std::to_string(first + width) + " of " + lineName + ", found " +
                          quoted(text));
    }
    // Reached only when all eight fields have been read: a refused line hands over no partial
    // hour.
    sink.hour(dumped);
  }
  file.valid = true;
  return file;
}

}  // namespace

OutputForm formOf(std::string_view bytes) {
  return !bytes.empty() && static_cast<std::uint8_t>(bytes[0]) == kFileMarker ? OutputForm::Binary
                                                                              : OutputForm::Ascii;
}

DumpedFile readOutputFile(std::string_view bytes, HourSink& sink) {
  return formOf(bytes) == OutputForm::Binary ? readBinary(bytes, sink) : readAscii(bytes, sink);
}

DumpedFile readOutputFile(std::string_view bytes) {
  struct Keep final : HourSink {
    std::vector<DumpedHour> hours;
    void hour(const DumpedHour& h) override { hours.push_back(h); }
  } keep;
  DumpedFile file = readOutputFile(bytes, keep);
  // Done for a refused file as well, so the hours before the break are returned along with the
  // error.
  file.hours = std::move(keep.hours);
  return file;
}
