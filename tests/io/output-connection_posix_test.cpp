// Refused writes of the text-file buffer and of the console, on the devices
// of a POSIX host that refuse them.
#include "io/output-connection.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace {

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
    appendText(unit, std::string(1024, 'x'));
    try {
      appendText(unit, "y");
      ADD_FAILURE() << "no report";
    } catch (const RunReport& report) {
      EXPECT_EQ(report.code, c.code);
      EXPECT_EQ(report.where, "WRITE(TOWER.ASC)");
    }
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
    endRecord(unit);
    ADD_FAILURE() << "no report";
  } catch (const RunReport& report) {
    EXPECT_EQ(report.code, "F6422");
    EXPECT_EQ(report.where, "WRITE(CON)");
    EXPECT_EQ(report.message, "no space left on device");
  }
  EXPECT_TRUE(unit.writeFailed);
  unit.statement = StatementKind::Close;
  closeLine(unit);
  ::close(handle);
}

}  // namespace
