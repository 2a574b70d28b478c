// The output files' bytes through the program's own writers, and their
// hourly records through its reader.
#include "towerflux/output.h"

#include <cmath>
#include <stdexcept>

#include "api/face-records.h"
#include "api/whole-files.h"
#include "output/ascii-file.h"
#include "output/binary-file.h"
#include "output/output-file.h"
#include "write/shortest-real.h"

namespace towerflux {

namespace {

// The program computes no value that is not a finite number, so it never
// writes one.
void refuseUnwritten(std::span<const OutputHour> hours) {
  // The names run in the same order as the values array below, since one index k picks both the
  // value tested and the column named in the refusal.
  static constexpr const char* kNames[6] = {"CARRY", "U2", "THB12", "THB03", "DTHDZ", "HO"};
  for (std::size_t i = 0; i < hours.size(); ++i) {
    const OutputHour& h = hours[i];
    const float values[6] = {h.CARRY, h.U2, h.THB12, h.THB03, h.DTHDZ, h.HO};
    for (int k = 0; k < 6; ++k)
      if (!std::isfinite(values[k]))
        throw std::invalid_argument("row " + std::to_string(i) + ", column " + kNames[k] +
                                    ": " + shortestReal(values[k]) +
                                    " is not a finite number, which the program never writes");
  }
}

// One body serves both writers: File needs only connect, writeRecord and close. The string is
// declared before the file, so the file is destroyed first, while the string it was connected to
// still exists.
template <typename File>
std::string fileBytes(std::span<const OutputHour> hours, std::size_t perHour) {
  std::string bytes;
  // Only room, not a limit: 10 hours at 72 bytes reserve 722.
  bytes.reserve(perHour * hours.size() + 2);
  File file;
  file.connect(bytes);
  for (const OutputHour& hour : hours) file.writeRecord(programHour(hour));
  file.close();
  return bytes;
}

}  // namespace

std::string outputBytes(std::span<const OutputHour> hours, OutputForm form) {
  // Every row is tested before the first is written, so a bad value in the last row throws before
  // any bytes are made.
  refuseUnwritten(hours);
  // Made in storage, a file meets no report.
  return form == OutputForm::Binary ? fileBytes<BinaryOutputFile>(hours, 34)
                                    : fileBytes<AsciiOutputFile>(hours, 72);
}

void writeOutput(std::span<const OutputHour> hours, OutputForm form, const std::string& path) {
  // The bytes are complete before replaceFile starts, so a refused value throws with no file
  // created. The empty verify means the new file is renamed without being read back.
  replaceFile(path, outputBytes(hours, form), {});
}

// A damaged file is no exception here: the hours read before the fault stay in contents, and
// whole, errorOffset and error tell how the reading ended. readOutput turns that into a throw.
OutputReading readOutputAsFarAsItHolds(std::string_view bytes) {
  OutputReading reading;
  OutputContents& contents = reading.contents;
  contents.form = formOf(bytes) == ::OutputForm::Binary ? OutputForm::Binary : OutputForm::Ascii;
  // The hours go straight into the face's records, room made for them at
  // once: a TOWER.BIN has 34 bytes an hour, a TOWER.ASC 72.
  struct Hours final : HourSink {
    OutputContents& contents;
    explicit Hours(OutputContents& c) : contents(c) {}
    void hour(const DumpedHour& dumped) override {
      contents.hours.push_back(faceHour(dumped.hour));
      if (contents.form == OutputForm::Ascii) contents.unknown.push_back(dumped.unknown);
    }
  } hours(contents);
  // The divisor for the text form is one less than its 72 bytes, so the room errs on the large
  // side: 7200 bytes reserve 101 places for 100 hours.
  const std::size_t perHour = contents.form == OutputForm::Binary ? 34 : 71;
  contents.hours.reserve(bytes.size() / perHour);
  if (contents.form == OutputForm::Ascii) contents.unknown.reserve(bytes.size() / perHour);
  // The leading :: is needed: inside this namespace the plain name finds the overload that takes a
  // path.
  const DumpedFile file = ::readOutputFile(bytes, hours);
  contents.lineFeedsOnly = file.lineFeedsOnly;
  reading.whole = file.valid;
  reading.errorOffset = file.errorOffset;
  reading.error = file.error;
  return reading;
}

OutputContents readOutput(std::string_view bytes) {
  OutputReading reading = readOutputAsFarAsItHolds(bytes);
  if (!reading.whole) {
    DamagedOutput damaged;
    // Records count from 1, so with three hours read the damaged one is record 4.
    damaged.record = static_cast<std::int64_t>(reading.contents.hours.size()) + 1;
    damaged.offset = reading.errorOffset;
    damaged.message = "hourly record " + std::to_string(damaged.record) + ", byte " +
                      std::to_string(damaged.offset) + ": " + reading.error;
    throw damaged;
  }
  // The move is written out because contents is a member, not a local variable, and would
  // otherwise be copied.
  return std::move(reading.contents);
}

OutputContents readOutputFile(const std::string& path) { return readOutput(readFileBytes(path)); }

std::string shortestDecimal(float value) { return shortestReal(value); }

}  // namespace towerflux
