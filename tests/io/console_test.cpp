// The console dialogue and the console line: the same bytes on standard
// output whether or not input and output share one connection.
#include "io/console.h"
#include "read/free-form.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <unistd.h>

#include "flux/caution.h"
#include "io/captured-output.h"

namespace {

// A console whose standard input is a file holding the typed lines and
// whose standard output is captured.
struct ConsoleFixture {
  CapturedOutput out;
  CapturedOutput in;
  Console console;

  ConsoleFixture(bool shared, const std::string& typed) {
    ssize_t written = ::pwrite(in.handle(), typed.data(), typed.size(), 0);
    (void)written;
    connectConsoleHandle(console.input, in.handle());
    connectConsoleOutput(console.output);
    console.output.handle = out.handle();
    console.shared = shared;
  }
};

constexpr const char* kDialogue[] = {"Form of output data: ", "  1 = ASCII ", "  2 = BINARY",
                                     "Enter 1 or 2: "};

std::int32_t runDialogue(Console& console, bool caution) {
  for (const char* text : kDialogue) writeFreeForm(console, text);
  std::int32_t IFORM = 0;
  const FreeFormItem items[] = {&IFORM};
  readConsoleFreeForm(console, items);
  if (caution) {
    HourResult result;
    result.IDAY = 182;
    result.IHOUR = 14;
    result.HO = 456.789f;
    writeCaution(console, result);
  }
  closeConsole(console);
  return IFORM;
}

TEST(Console, DialogueBytesAreTheSameSharedOrNot) {
  const std::string prompts =
      "Form of output data: \r\n  1 = ASCII \r\n  2 = BINARY\r\nEnter 1 or 2: \r\n";
  struct Case {
    bool caution;
    std::string bytes;
  };
  const Case cases[] = {
      {false, prompts},
      {true, prompts +
                 "CAUTION:  HO > 400 W/M^2 ON DAY 182 HOUR 14HO =    456.789  CHECK TEMPERATURES.\r\n"},
  };
  for (const auto& c : cases) {
    for (bool shared : {true, false}) {
      SCOPED_TRACE(testing::Message() << "caution " << c.caution << " shared " << shared);
      ConsoleFixture fixture(shared, "1\r\n");
      EXPECT_EQ(runDialogue(fixture.console, c.caution), 1);
      EXPECT_EQ(fixture.out.bytes(), c.bytes);
    }
  }
}

// Shared, the open line is closed before the read and the read leaves it
// closed; separate, the read does not touch it and the next record closes it.
TEST(Console, ReadClosesTheLineOnlyWhenShared) {
  for (bool shared : {true, false}) {
    SCOPED_TRACE(shared);
    ConsoleFixture fixture(shared, "2\r\n");
    writeFreeForm(fixture.console, "Enter 1 or 2: ");
    std::int32_t IFORM = 0;
    const FreeFormItem items[] = {&IFORM};
    readConsoleFreeForm(fixture.console, items);
    EXPECT_EQ(IFORM, 2);
    EXPECT_EQ(fixture.console.output.lineOpen, !shared);
    EXPECT_EQ(fixture.out.bytes(), shared ? "Enter 1 or 2: \r\n" : "Enter 1 or 2: ");
  }
}

// A read that fails after the shared line was closed leaves nothing for the
// end of the run: the bytes stay those of separate connections.
TEST(Console, FailedReadLeavesTheSameBytes) {
  for (bool shared : {true, false}) {
    SCOPED_TRACE(shared);
    ConsoleFixture fixture(shared, "");
    writeFreeForm(fixture.console, "Enter 1 or 2: ");
    std::int32_t IFORM = 0;
    const FreeFormItem items[] = {&IFORM};
    try {
      readConsoleFreeForm(fixture.console, items);
      ADD_FAILURE() << "no report";
    } catch (const RunReport& report) {
      EXPECT_EQ(report.code, "F6501");
      EXPECT_EQ(report.where, "READ(CON)");
    }
    closeConsole(fixture.console);
    EXPECT_EQ(fixture.out.bytes(), "Enter 1 or 2: \r\n");
  }
}

TEST(Console, FreeFormRecordKeepsTheConstantsBlanks) {
  ConsoleFixture fixture(false, "");
  writeFreeForm(fixture.console, "  padded  ");
  writeFreeForm(fixture.console, "");
  writeFreeForm(fixture.console, "1 not a control");
  closeConsole(fixture.console);
  EXPECT_EQ(fixture.out.bytes(), "  padded  \r\n\r\n1 not a control\r\n");
}

}  // namespace
