// Record delivery: the bytes a text file and the redirected console deliver,
// the end of the input, and refused reads.
#include "io/input-connection.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "io/report.h"
#include "io/scratch-input.h"

namespace {

using namespace std::string_literals;

// Every byte the unit delivers until the end of the input.
std::string deliverAll(InputConnection& unit) {
  std::string bytes;
  // The value is compared with kEndOfFile as an int, before the cast to char, so a data byte is
  // never taken for the end. The closing LF that the unit supplies is collected like a stored one.
  for (int c = nextByte(unit); c != kEndOfFile; c = nextByte(unit)) bytes += static_cast<char>(c);
  return bytes;
}

// The byte fields are std::string rather than char pointers, so a NUL inside them counts as data.
struct DeliveryCase {
  const char* name;
  std::string stored;
  std::string delivered;
};

// Must stay above kFileCases, whose entries are built from it at start-up in order of definition.
const std::string kBlock(1024, 'x');

// A run of NUL and Ctrl-Z is dropped only where nothing follows it, and a last line without LF
// gets one: "ab" 1A 00 1A gives "ab" LF. Literals with a NUL need the s suffix, or they would be
// cut there. "b\n" stands apart from "\x1A" because b is a hex digit and would join the escape.
const DeliveryCase kFileCases[] = {
    {"empty file", "", ""},
    {"complete lines", "ab\ncd\n", "ab\ncd\n"},
    {"last line without LF", "ab\ncd", "ab\ncd\n"},
    {"CR stays for the reader", "ab\r\ncd\r", "ab\r\ncd\r\n"},
    {"Ctrl-Z run at the end", "ab\n\x1A\x1A", "ab\n"},
    {"NUL and Ctrl-Z run after a line without LF", "ab\x1A\0\x1A"s, "ab\n"},
    {"only padding", "\x1A\0"s, ""},
    {"Ctrl-Z and NUL inside are data", "a\x1A\0b\n"s, "a\x1A\0b\n"s},
    {"padding before the last line is data", "a\n\x1A\x1A\nb"s, "a\n\x1A\x1A\nb\n"s},
    {"block full of data, then padding", kBlock + "\x1A", kBlock + "\n"},
    {"padding across a block end, then data", std::string(1020, 'x') + std::string(10, '\x1A') + "y",
     std::string(1020, 'x') + std::string(10, '\x1A') + "y\n"},
    {"padding of several blocks, then data", "a" + std::string(3000, '\0') + "\x1A" + "b\n",
     "a" + std::string(3000, '\0') + "\x1A" + "b\n"},
    {"padding of several blocks at the end", "a\n" + std::string(3000, '\x1A'), "a\n"},
    {"data ends on a block end", kBlock + std::string(1024, '\x1A'), kBlock + "\n"},
    {"line longer than a block", std::string(5000, 'y') + "\n", std::string(5000, 'y') + "\n"},
};

TEST(TextFileDelivery, DeliversStoredBytesWithoutEndPadding) {
  for (const auto& c : kFileCases) {
    SCOPED_TRACE(c.name);
    ScratchInput input(c.stored, ScratchInput::As::TextFile);
    EXPECT_EQ(deliverAll(input.unit), c.delivered);
    EXPECT_TRUE(input.unit.atEnd);
    // Asking again after the end has to give the end again, not a second supplied LF.
    EXPECT_EQ(nextByte(input.unit), kEndOfFile);
  }
}

TEST(TextFileDelivery, SkipRecordStopsAfterLfOrAtTheEnd) {
  // 1500 bytes make the first skip run past one 1024-byte block before it finds its LF.
  ScratchInput input(std::string(1500, 'a') + "\nb\nc", ScratchInput::As::TextFile);
  EXPECT_EQ(skipRecord(input.unit), '\n');
  EXPECT_EQ(nextByte(input.unit), 'b');
  EXPECT_EQ(skipRecord(input.unit), '\n');
  EXPECT_EQ(skipRecord(input.unit), '\n');  // the supplied LF ends the last line
  EXPECT_EQ(skipRecord(input.unit), kEndOfFile);
}

TEST(TextFileDelivery, RefusedReadIsReported) {
  ScratchInput input("data\n", ScratchInput::As::TextFile, "TOWER.MET");
  ::close(input.unit.handle);
  // The handle is swapped before the first byte is asked for, so the read itself meets a
  // descriptor open for writing only. ScratchInput closes the new handle in its destructor.
  input.unit.handle = ::open(input.path().c_str(), O_WRONLY);
  try {
    nextByte(input.unit);
    FAIL() << "no report";
  } catch (const RunReport& r) {
    EXPECT_EQ(r.code, "F6500");
    EXPECT_EQ(r.where, "READ(TOWER.MET)");
  }
}

TEST(ConsoleDelivery, RedirectedInputHasNoSuppliedLfNorPaddingRule) {
  ScratchInput input("ab\ncd\x1A", ScratchInput::As::Console);
  EXPECT_FALSE(input.unit.terminal);
  EXPECT_EQ(input.unit.name, "CON");
  // The same bytes in a text file would lose the Ctrl-Z and gain an LF.
  EXPECT_EQ(deliverAll(input.unit), "ab\ncd\x1A");
  EXPECT_TRUE(input.unit.atEnd);
}

TEST(ConsoleDelivery, CtrlZBeforeCrLfEndsTheInput) {
  ScratchInput input("12\x1A\r\n", ScratchInput::As::Console);
  try {
    // The report comes with the first byte asked for: neither '1' nor '2' is delivered before it.
    nextByte(input.unit);
    FAIL() << "no report";
  } catch (const RunReport& r) {
    EXPECT_EQ(r.code, "F6501");
    EXPECT_EQ(r.where, "READ(CON)");
  }
}

TEST(ConsoleDelivery, RedirectedStatementEndSkipsThroughLf) {
  // Redirected reads take 132 bytes at a time, not lines: the skip has to
  // go on across refills to the LF.
  ScratchInput input("1" + std::string(300, ' ') + "\n2\n", ScratchInput::As::Console);
  // The first line has 302 bytes with its LF, so the LF arrives only with the third read of 132.
  EXPECT_EQ(nextByte(input.unit), '1');
  endConsoleStatement(input.unit, false);
  EXPECT_EQ(nextByte(input.unit), '2');
  EXPECT_EQ(nextByte(input.unit), '\n');
  endConsoleStatement(input.unit, true);  // the line end is already passed
  EXPECT_EQ(nextByte(input.unit), kEndOfFile);
}

}  // namespace
