// Console records with their carriage control, and the text-file buffer.
#include "io/output-connection.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <string_view>
#include <unistd.h>

#include "io/captured-output.h"

namespace {

// Connects first and then points the unit at the capture, so records land in out. The capture has
// to outlive the writes made through the returned unit.
OutputConnection consoleOn(const CapturedOutput& out) {
  OutputConnection unit;
  connectConsoleOutput(unit);
  unit.handle = out.handle();
  return unit;
}

void writeRecord(OutputConnection& unit, std::string_view text) {
  startRecord(unit);
  appendText(unit, text);
  endRecord(unit);
}

// The first character of record is the carriage control and is not shown. lineOpen tells whether
// an earlier line still waits for its CR LF, and bytes is the full output expected.
struct ControlCase {
  std::string_view record;
  bool lineOpen;
  std::string_view bytes;
};

// A line is ended by the record after it, not by its own. With a line open, "0double" gives one CR
// LF to end that line and one for the blank line; with none open, only the latter. '+' returns to
// the start of the line without a feed, and an unknown or absent control acts like a blank. '1'
// gives the same bytes in both states.
constexpr ControlCase kControlCases[] = {
    {"1top", true, "\r\n\f\b \rtop"},
    {"1top", false, "\r\n\f\b \rtop"},
    {"0double", true, "\r\n\r\ndouble"},
    {"0double", false, "\r\ndouble"},
    {"+over", true, "\rover"},
    {"+over", false, "\rover"},
    {" single", true, "\r\nsingle"},
    {" single", false, "single"},
    {"Xother", true, "\r\nother"},
    {"Xother", false, "other"},
    {"", true, "\r\n"},
    {"", false, ""},
    {"1", false, "\r\n\f\b \r"},
};

TEST(ConsoleRecords, ControlCharacters) {
  for (const auto& c : kControlCases) {
    SCOPED_TRACE(testing::Message() << '"' << c.record << "\" open " << c.lineOpen);
    CapturedOutput out;
    OutputConnection unit = consoleOn(out);
    // Set by hand, since a real earlier record would add its own bytes to the capture.
    unit.lineOpen = c.lineOpen;
    writeRecord(unit, c.record);
    EXPECT_EQ(out.bytes(), c.bytes);
    // Even an empty record leaves its line open for the next one to end.
    EXPECT_TRUE(unit.lineOpen);
    EXPECT_FALSE(unit.controlTaken);
  }
}

TEST(ConsoleRecords, LineOpensWithTheFirstRecordAndClosesOnce) {
  CapturedOutput out;
  OutputConnection unit = consoleOn(out);
  writeRecord(unit, " first");
  writeRecord(unit, " second");
  closeLine(unit);
  // With the line already closed, this adds no second CR LF.
  closeLine(unit);
  EXPECT_EQ(out.bytes(), "first\r\nsecond\r\n");
  EXPECT_FALSE(unit.lineOpen);
}

// A record beyond the 132-byte buffer goes out in pieces; only its first
// character is a control character, even where a later piece starts with
// one.
TEST(ConsoleRecords, LongRecordTakesItsControlOnce) {
  std::string record = "0";
  while (record.size() < 300) record += static_cast<char>('a' + record.size() % 26);
  // 132 and 264 are multiples of the buffer size, so control characters are planted where a later
  // piece may start. They must come out as plain data.
  record[132] = '1';
  record[264] = '0';
  CapturedOutput out;
  OutputConnection unit = consoleOn(out);
  unit.lineOpen = true;
  startRecord(unit);
  // One character per call, so the buffer fills and empties between calls and controlTaken has to
  // hold across them.
  for (char c : record) appendText(unit, std::string_view(&c, 1));
  EXPECT_TRUE(unit.controlTaken);
  endRecord(unit);
  EXPECT_EQ(out.bytes(), "\r\n\r\n" + record.substr(1));
  EXPECT_FALSE(unit.controlTaken);

  // The control is looked for afresh in a new record: the blank is consumed and gives the CR LF.
  writeRecord(unit, " next");
  EXPECT_EQ(out.bytes(), "\r\n\r\n" + record.substr(1) + "\r\nnext");
}

TEST(ConsoleRecords, PendingBlanksComeBeforeTheNextCharactersOnly) {
  CapturedOutput out;
  OutputConnection unit = consoleOn(out);
  startRecord(unit);
  appendBlanks(unit, 1);
  appendText(unit, "ab");
  appendBlanks(unit, 3);
  appendText(unit, "c");
  appendBlanks(unit, 4);
  // 1 + 2 + 3 + 1 + 4 = 11: blanks count at once, although the last four are never written because
  // no character follows them. The first blank is taken as the control, which leaves "ab   c".
  EXPECT_EQ(unit.recordLength, 11);
  endRecord(unit);
  EXPECT_EQ(out.bytes(), "ab   c");
}

TEST(TextFileRecords, EndWithCrLfAndWaitInTheBuffer) {
  CapturedOutput out;
  OutputConnection unit;
  connectTextOutput(unit, out.handle(), "TOWER.ASC");
  // A text file has no carriage control: the leading '1' stays, and CR LF follows the record
  // instead of preceding the next.
  writeRecord(unit, "1 is no control here");
  EXPECT_EQ(out.bytes(), "");
  writeBuffer(unit);
  EXPECT_EQ(out.bytes(), "1 is no control here\r\n");
}

// A full buffer is written only when one more byte needs room.
TEST(TextFileRecords, FullBufferWaitsForTheNextByte) {
  CapturedOutput out;
  OutputConnection unit;
  connectTextOutput(unit, out.handle(), "TOWER.ASC");
  startRecord(unit);
  appendText(unit, std::string(1024, 'x'));
  EXPECT_EQ(out.bytes().size(), 0u);
  EXPECT_EQ(unit.count, 1024u);
  appendText(unit, "y");
  EXPECT_EQ(out.bytes(), std::string(1024, 'x'));
  // The 1024 bytes went out as one block, and "y" alone starts the next.
  EXPECT_EQ(unit.count, 1u);
  endRecord(unit);
  writeBuffer(unit);
  EXPECT_EQ(out.bytes(), std::string(1024, 'x') + "y\r\n");
}

struct WriteFailureCase {
  const char* device;
  int flags;
  const char* code;
};

// /dev/full refuses every write for lack of space; a file opened for
// reading only may not be written.
const WriteFailureCase kWriteFailures[] = {
    {"/dev/full", O_WRONLY, "F6422"},
    {"/dev/null", O_RDONLY, "F6421"},
};

TEST(TextFileRecords, RefusedBufferWriteLosesTheBuffer) {
  for (const auto& c : kWriteFailures) {
    SCOPED_TRACE(c.device);
    int handle = ::open(c.device, c.flags);
    ASSERT_GE(handle, 0);
    OutputConnection unit;
    connectTextOutput(unit, handle, "TOWER.ASC");
    startRecord(unit);
    // Exactly fills the buffer without writing, so the refusal can only come from the "y" below.
    // An exception here, outside the try, would fail the test.
    appendText(unit, std::string(1024, 'x'));
    try {
      appendText(unit, "y");
      // Not FAIL, which would return from the test and leave the handle open.
      ADD_FAILURE() << "no report";
    } catch (const RunReport& report) {
      EXPECT_EQ(report.code, c.code);
      EXPECT_EQ(report.where, "WRITE(TOWER.ASC)");
    }
    // The refused bytes are given up, not kept for another try.
    EXPECT_EQ(unit.count, 0u);
    unit.statement = StatementKind::Close;
    writeBuffer(unit);  // nothing is left to write, so nothing fails again
    ::close(handle);
  }
}

TEST(ConsoleRecords, FailedWriteIsNotRepeatedAtTheClosing) {
  int handle = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(handle, 0);
  OutputConnection unit;
  connectConsoleOutput(unit);
  unit.handle = handle;
  startRecord(unit);
  appendText(unit, " caution");
  try {
    // The short record waits in the buffer until here, so this is the first write the device sees.
    endRecord(unit);
    ADD_FAILURE() << "no report";
  } catch (const RunReport& report) {
    EXPECT_EQ(report.code, "F6422");
    EXPECT_EQ(report.where, "WRITE(CON)");
    EXPECT_EQ(report.message, "no space left on device");
  }
  EXPECT_TRUE(unit.writeFailed);
  unit.statement = StatementKind::Close;
  // A second attempt would throw outside the try and fail the test; writeFailed records that the
  // write was already refused.
  closeLine(unit);
  ::close(handle);
}

}  // namespace
