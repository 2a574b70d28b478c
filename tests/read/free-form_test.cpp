// Free-form reading through text files, redirected console input and a real
// terminal: values, separators, nulls, repeats, record boundaries, errors.
#include "read/free-form.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "io/report.h"
#include "io/scratch-input.h"

namespace {

using namespace std::string_literals;

// Each table row holds an input, the statements to run on it, and the values and report code
// expected. runTable opens a fresh input for a row and hands it to runStatements, which runs group
// after group on the one unit, so a group starts where the one before it left the input. Items are
// preset to sentinel values, and those still unchanged after the read show as "~" in the outcome.
// The terminal cases go another way: a child process reads a pseudo-terminal and sends what it got
// back through a pipe.
constexpr std::int32_t kUntouched = -999999;
constexpr float kUntouchedReal = -999999.0f;

struct Outcome {
  std::string values;  // statements separated by "|", items by " ", "~" untouched
  std::string code;    // report code, empty when none
  std::string where;
};

// to_chars gives the shortest digits that read back as the same float, so a table can expect
// "0.01" instead of the longer decimal value of the nearest float. It writes no terminating NUL,
// hence the string is built from both ends.
std::string renderReal(float value) {
  if (value == kUntouchedReal) return "~";
  char text[32];
  auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

// Runs one free-form statement per "|"-separated group of item letters
// ("i" integer, "r" real), in order on the same unit, until a report.
Outcome runStatements(InputConnection& unit, std::string_view statements) {
  Outcome outcome;
  std::size_t start = 0;
  for (;;) {
    std::size_t bar = statements.find('|', start);
    // Without a further bar, npos as the length takes the rest of the text. "ii|i" gives "ii" and
    // then "i"; "|i" gives an empty group first, which still runs a statement, one without items.
    std::string_view kinds = statements.substr(start, bar == std::string_view::npos ? bar : bar - start);
    // Both vectors have their full size before pointers to their elements go into the items, so
    // those pointers stay valid. Position i uses one of the two slots, chosen by its letter.
    std::vector<std::int32_t> integers(kinds.size(), kUntouched);
    std::vector<float> reals(kinds.size(), kUntouchedReal);
    std::vector<FreeFormItem> items;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      if (kinds[i] == 'i') {
        items.emplace_back(&integers[i]);
      } else {
        items.emplace_back(&reals[i]);
      }
    }
    try {
      readFreeForm(unit, items);
    } catch (const RunReport& r) {
      outcome.code = r.code;
      outcome.where = r.where;
    }
    // The values are rendered after a report too, so a row can tell which items were set before
    // the failure: "2*1.5" read as "ri" gives "1.5 ~" together with F6101.
    for (std::size_t i = 0; i < kinds.size(); ++i) {
      if (i > 0) outcome.values += ' ';
      if (kinds[i] == 'i') {
        outcome.values += integers[i] == kUntouched ? "~" : std::to_string(integers[i]);
      } else {
        outcome.values += renderReal(reals[i]);
      }
    }
    if (!outcome.code.empty() || bar == std::string_view::npos) return outcome;
    outcome.values += '|';
    start = bar + 1;
  }
}

// Both a failing row's code and the values set before it are checked. The place is not part of a
// row, since it is the same for a whole table and is passed to runTable.
struct ReadCase {
  const char* name;
  std::string input;
  const char* statements;
  const char* values;
  const char* code;  // "" when the statements read without a report
};

void runTable(const ReadCase* cases, std::size_t count, ScratchInput::As as, const char* where) {
  for (std::size_t i = 0; i < count; ++i) {
    const ReadCase& c = cases[i];
    SCOPED_TRACE(c.name);
    // A new input for every row keeps the read position and any unread text of one case out of the
    // next.
    ScratchInput input(c.input, as);
    Outcome outcome = runStatements(input.unit, c.statements);
    EXPECT_EQ(outcome.values, c.values);
    EXPECT_EQ(outcome.code, c.code);
    if (!outcome.code.empty()) {
      EXPECT_EQ(outcome.where, where);
    }
  }
}

// A comma directly after a value, even across blanks or a line end, only separates, so "1\n,2"
// gives 1 and 2. A comma with no value since the last comma or since the start of the statement
// stands for a null: "1, ,2" gives "1 ~ 2". After a slash the remaining items keep their values,
// and the next statement starts on the following line, here with 9.
const ReadCase kSeparatorsAndNulls[] = {
    {"blanks", "1 2  3\n", "iii", "1 2 3", ""},
    {"commas", "1,2,3\n", "iii", "1 2 3", ""},
    {"tabs", "\t1\t2 \t3\n", "iii", "1 2 3", ""},
    {"blank then comma", "1 ,2\n", "ii", "1 2", ""},
    {"comma then blank", "1, 2\n", "ii", "1 2", ""},
    {"blanks around a comma", "1 , 2\n", "ii", "1 2", ""},
    {"null between commas", "0.01,,10.0,20.0\n", "rrrr", "0.01 ~ 10 20", ""},
    {"null after comma and blank", "1, ,2\n", "iii", "1 ~ 2", ""},
    {"null after blank-joined comma", "1 , , 2\n", "iii", "1 ~ 2", ""},
    {"leading comma is a null", ",5\n", "ii", "~ 5", ""},
    {"blank before leading comma", "  ,5\n", "ii", "~ 5", ""},
    {"trailing comma leaves no null", "1,\n2\n", "ii", "1 2", ""},
    {"line end then comma", "1\n,2\n", "ii", "1 2", ""},
    {"slash keeps the rest", "1 2 3/ 4 5\n9\n", "iiiiiii|i", "1 2 3 ~ ~ ~ ~|9", ""},
    {"slash alone", "/\n", "ii", "~ ~", ""},
    {"slash after a comma", "1,/\n", "iii", "1 ~ ~", ""},
    {"values over several lines", "1\n\n  \n2\n3\n", "iii", "1 2 3", ""},
};

TEST(FreeFormSeparators, BlanksCommasSlashesAndNulls) {
  runTable(kSeparatorsAndNulls, std::size(kSeparatorsAndNulls), ScratchInput::As::TextFile,
           "READ(KVBMET.INP)");
}

// The count 65537 shows that the full number is used: cut to 16 bits it would be 1, and "65537*5
// 9" would give "5 9" instead of "5 5". A count of one vanishes, so in "3 1*,4" the comma merely
// ends the 3 and no null arises, whereas "2*," yields two nulls. Repeats left over when a
// statement ends do not reach the next one: "3*7" fills two items and the second statement reads
// 8.
const ReadCase kRepeats[] = {
    {"constant repeated", "4*1.5\n", "rrrr", "1.5 1.5 1.5 1.5", ""},
    {"nulls repeated, then values", "2*,10.0,20.0\n", "rrrr", "~ ~ 10 20", ""},
    {"nulls ended by a blank", "2* 5\n", "iii", "~ ~ 5", ""},
    {"nulls ended by a slash", "2*/ 7\n", "iii", "~ ~ ~", ""},
    {"converted anew for each type", "2*7\n", "ri", "7 7", ""},
    {"constant wrong for a later item", "2*1.5\n", "ri", "1.5 ~", "F6101"},
    {"pending repeats are forgotten", "3*7\n8\n", "ii|i", "7 7|8", ""},
    {"repeat spanning a line end", "1 2*\n5\n", "iii", "1 ~ ~", ""},
    {"nulls last on the line keep the next line", "2*\n9\n", "ii|i", "~ ~|9", ""},
    {"count of one is as if absent", "1* 5\n", "i", "5", ""},
    {"count of one before a joined comma", "3 1*,4\n6\n", "iii", "3 4 6", ""},
    {"second count after a count of one", "1*2*3\n", "ii", "3 3", ""},
    {"counts are not cut to 16 bits", "65537*5 9\n", "ii", "5 5", ""},
    {"largest count", "2147483647*1\n", "ii", "1 1", ""},
    {"radix count", "#2*4\n", "ii", "4 4", ""},
    {"count too large", "2147483648*1\n", "i", "~", "F6100"},
    {"zero count", "0*5\n", "i", "~", "F6502"},
    {"negative count", "-2*5\n", "i", "~", "F6502"},
    {"empty count", "*5\n", "i", "~", "F6502"},
    {"two counts", "2*3*4\n", "i", "~", "F6503"},
    {"count not an integer", "2.5*3\n", "r", "~", "F6101"},
    {"quoted constant after a count", "2*'a'\n", "ii", "~ ~", "F6504"},
};

TEST(FreeFormRepeats, CountsConstantsAndTheirErrors) {
  runTable(kRepeats, std::size(kRepeats), ScratchInput::As::TextFile, "READ(KVBMET.INP)");
}

// A radix mark without a number before it means base 16, so "#10" is 16, while "8#17" is 1*8+7 =
// 15. A lone sign reads as zero. The largest float is rendered as 3.4028235e+38, yet that same
// number as input lies just above the range and gives F6104, which is why the row that must
// succeed spells it 3.4028234E38.
const ReadCase kValues[] = {
    {"integer forms", "+7 - #10 8#17 2147483647\n", "iiiii", "7 0 16 15 2147483647", ""},
    {"long integer with leading zeros", std::string(400, '0') + "42\n", "i", "42", ""},
    {"point in an integer", "3.0\n", "i", "~", "F6101"},
    {"exponent in an integer", "3E0\n", "i", "~", "F6101"},
    {"letter for an integer", "x\n", "i", "~", "F6101"},
    {"next statement at the end of the file", "1\n", "i|i", "1|~", "F6501"},
    {"integer too large", "2147483648\n", "i", "~", "F6100"},
    {"most negative integer", "-2147483648\n", "i", "~", "F6100"},
    {"two radix marks", "#1#2\n", "i", "~", "F6302"},
    {"bad radix", "40#1\n", "i", "~", "F6303"},
    {"quoted constant", "'1'\n", "i", "~", "F6504"},
    {"quoted constant with doubled apostrophe", "'it''s' 5\n", "i", "~", "F6504"},
    {"parenthesised pair", "( 1 ,\n 2 )\n", "r", "~", "F6504"},
    {"real spellings", "1.5E2 1.5e2 1.5D2 1.5+2 150\n", "rrrrr", "150 150 150 150 150", ""},
    {"real without point", "12 2.5D-1 -\n", "rrr", "12 0.25 0", ""},
    {"real range", "3.4028234E38 1E-50\n", "rr", "3.4028235e+38 0", ""},
    {"real overflow", "3.4028235E38\n", "r", "~", "F6104"},
    {"real exponent without digits", "1.5 1.5E\n", "rr", "1.5 ~", "F6103"},
    {"two points", "1.2.3\n", "r", "~", "F6103"},
    {"two points before a digit", "..5\n", "r", "~", "F6102"},
    {"real too long", std::string(101, '1') + "\n", "r", "~", "F6103"},
};

TEST(FreeFormValues, IntegerAndRealTexts) {
  runTable(kValues, std::size(kValues), ScratchInput::As::TextFile, "READ(KVBMET.INP)");
}

// What follows a CR up to the line feed is not data, so "1 2\r3\n4" skips the 3 and takes 4 from
// the next line. When the data runs out, the items already filled keep their new values and only
// the last one shows "~".
const ReadCase kRecords[] = {
    {"heights over two lines, slots from the third", "0.01 2.0\n10.0 20.0\n1 2 3 4 5 6 7\n",
     "rrrr|iiiiiii", "0.01 2 10 20|1 2 3 4 5 6 7", ""},
    {"values left on the line are never read", "0.01,2.0,10.0,20.0,99.0\n7\n", "rrrr|i",
     "0.01 2 10 20|7", ""},
    {"CR LF line ends", "1 2\r\n3\r\n", "ii|i", "1 2|3", ""},
    {"CR ends the data of a record", "1\rjunk 5\n2\n", "ii", "1 2", ""},
    {"CR inside a value's line", "1 2\r3\n4\n", "iii", "1 2 4", ""},
    {"statement without items passes a record", "skip\n5\n", "|i", "|5", ""},
    {"data ends in the middle of the heights", "0.01 2.0 10.0\n", "rrrr", "0.01 2 10 ~", "F6501"},
};

TEST(FreeFormRecords, StatementsStartAndEndOnRecords) {
  runTable(kRecords, std::size(kRecords), ScratchInput::As::TextFile, "READ(KVBMET.INP)");
}

// Only a run of padding at the very end of the file is dropped; a Ctrl-Z with more text after it
// is read as a character and fails as an integer. The s suffix keeps the NULs in the input, since
// a plain literal would end at the first one.
const ReadCase kFileEndings[] = {
    {"last line without LF", "5\n6", "i|i", "5|6", ""},
    {"last value without LF", "1 2", "ii", "1 2", ""},
    {"trailing Ctrl-Z", "5\n6\x1A\x1A", "i|i|i", "5|6|~", "F6501"},
    {"trailing NUL and Ctrl-Z", "5\n6\0\x1A\0"s, "i|i", "5|6", ""},
    {"Ctrl-Z inside a value is data", "5 \x1A 6\n", "ii", "5 ~", "F6101"},
    {"Ctrl-Z run before more lines is data", "1\n\x1A\x1A\n2\n", "i|i", "1|~", "F6101"},
    {"empty file", "", "i", "~", "F6501"},
    {"file of Ctrl-Z only", "\x1A", "i", "~", "F6501"},
};

TEST(FreeFormFileEndings, PaddingAndMissingLastLf) {
  runTable(kFileEndings, std::size(kFileEndings), ScratchInput::As::TextFile, "READ(KVBMET.INP)");
}

// Two rows differ from text files: a last line without a line feed gives F6501 here, although a
// file holding "1 2" reads well, and a Ctrl-Z last on its line counts as the end of input. The
// rows with 300 and 200 blanks show that the 130 character limit of a typed line does not apply to
// redirected input.
const ReadCase kRedirectedConsole[] = {
    {"answer", "1\n", "i", "1", ""},
    {"rest of the line is dropped", "1 2 3\n4\n", "i|i", "1|4", ""},
    {"leading comma leaves the answer", ",5\n7\n", "i|i", "~|7", ""},
    {"nulls last on the line", "2*\n9\n", "ii|i", "~ ~|9", ""},
    {"empty lines are waited past", "\n\n1\n", "i", "1", ""},
    {"long redirected line", "1" + std::string(300, ' ') + "2\n3\n", "i|i", "1|3", ""},
    {"value spanning refills", std::string(200, ' ') + "42\n", "i", "42", ""},
    {"letter for the answer", "x\n", "i", "~", "F6101"},
    {"no input", "", "i", "~", "F6501"},
    {"input ends inside the value", "1", "i", "~", "F6501"},
    {"Ctrl-Z last on the line", "\x1A\r\n", "i", "~", "F6501"},
};

TEST(FreeFormConsole, RedirectedInput) {
  runTable(kRedirectedConsole, std::size(kRedirectedConsole), ScratchInput::As::Console,
           "READ(CON)");
}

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
    // If the console is not recognised as a terminal, this prefix makes the comparison fail and
    // names the cause, even when the values are right.
    std::string told = console.terminal ? "" : "not a terminal ";
    try {
      for (int i = 0; i < statements; ++i) {
        std::int32_t value = kUntouched;
        FreeFormItem item{&value};
        readFreeForm(console, {&item, 1});
        told += (value == kUntouched ? "~" : std::to_string(value)) + " ";
      }
    } catch (const RunReport& r) {
      told += r.code + " " + r.where;
    }
    // All results go out in one write at the end, so a child killed by its alarm tells nothing.
    // Leaving through _exit keeps the forked copy from running the test program's exit handlers or
    // flushing its buffered output a second time.
    ssize_t written = ::write(report[1], told.data(), told.size());
    ::_exit(written < 0 ? 1 : 0);
  }
  ::close(slave);
  ::close(report[1]);
  ssize_t sent = ::write(master, typed.data(), typed.size());
  (void)sent;
  std::string told;
  char piece[256];
  // The loop ends when read returns 0, which needs every write end of the pipe closed: the parent
  // has closed its own copy above, and the child's goes when it exits.
  for (;;) {
    pollfd wait{report[0], POLLIN, 0};
    // The 30 second limit exceeds the child's 20 second alarm, so a stuck child normally ends
    // first. Should it still be alive, the kill below lets waitpid return.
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

// The texts end in a blank after each value but not after a report, as the child appends them. In
// the last row the empty line gives no value and no null, so the single statement goes on to the
// 4.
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
