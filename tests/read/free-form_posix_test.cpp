// Free-form reading of the console from a real terminal: each read is one
// typed line, which must fit the console's buffer.
#include "read/free-form.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "io/input-connection.h"
#include "io/report.h"

namespace {

// The reading happens in a child process and the typing in its parent, because the console under
// test is the standard input of the process that reads it. The child gathers values, or the code
// and place of a report, into one string and sends it back through a pipe, and the test compares
// that string with the table. An alarm in the child and a poll limit in the parent keep a read
// that waits for more input from hanging the run.
constexpr std::int32_t kUntouched = -999999;

// Types the text at a pseudo-terminal that is the standard input of a child
// process, which reads one integer per statement from the console and tells
// what it got.
std::string typeAtTerminal(const std::string& typed, int statements) {
  int master = -1, slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return "no pseudo-terminal";
  termios modes{};
  ::tcgetattr(slave, &modes);
  // With echo on, the terminal would send the typed text back to the master side, which nothing
  // here reads.
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  ::tcsetattr(slave, TCSANOW, &modes);
  int report[2];
  if (::pipe(report) != 0) return "no pipe";

  pid_t child = ::fork();
  if (child == 0) {
    ::close(master);
    ::close(report[0]);
    ::dup2(slave, 0);
    ::alarm(20);
    InputConnection console;
    connectConsoleInput(console);
    std::string told = console.terminal ? "" : "not a terminal ";
    try {
      for (int i = 0; i < statements; ++i) {
        std::int32_t value = kUntouched;
        FreeFormItem item{&value};
        readFreeForm(console, {&item, 1});
        // A read that throws skips this line, so a failed statement adds just its code and place
        // after the values of earlier statements.
        told += (value == kUntouched ? "~" : std::to_string(value)) + " ";
      }
    } catch (const RunReport& r) {
      told += r.code + " " + r.where;
    }
    ssize_t written = ::write(report[1], told.data(), told.size());
    ::_exit(written < 0 ? 1 : 0);
  }
  ::close(slave);
  ::close(report[1]);
  ssize_t sent = ::write(master, typed.data(), typed.size());
  (void)sent;
  std::string told;
  char piece[256];
  for (;;) {
    pollfd wait{report[0], POLLIN, 0};
    // This limit is longer than the child's 20 second alarm: a stuck child dies first, its pipe
    // end closes, and read returns 0 with nothing told.
    if (::poll(&wait, 1, 30000) <= 0) break;
    ssize_t n = ::read(report[0], piece, sizeof piece);
    if (n <= 0) break;
    told.append(piece, static_cast<std::size_t>(n));
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(report[0]);
  ::close(master);
  return told;
}

struct TerminalCase {
  const char* name;
  std::string typed;
  int statements;
  const char* told;
};

// The "2" counts towards the length: with 129 blanks it makes 130 characters and fits, and one
// blank more brings F6407. The line feed is not counted.
const TerminalCase kTerminalCases[] = {
    {"answer", "1\n", 1, "1 "},
    {"line of 130 characters fits", "2" + std::string(129, ' ') + "\n", 1, "2 "},
    {"line of 131 characters overflows", "2" + std::string(130, ' ') + "\n", 1, "F6407 READ(CON)"},
    {"much longer line", std::string(200, '3') + "\n", 1, "F6407 READ(CON)"},
    {"rest of the typed line is dropped", "1 2\n3\n", 2, "1 3 "},
    {"leading comma leaves the answer", ",5\n7\n", 2, "~ 7 "},
    {"empty line is waited past", "\n4\n", 1, "4 "},
};

TEST(FreeFormConsole, TypedAtATerminal) {
  for (const auto& c : kTerminalCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(typeAtTerminal(c.typed, c.statements), c.told);
  }
}

}  // namespace
