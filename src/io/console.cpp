// Console connection, its records of constants and the console line.
#include "io/console.h"

#include "io/platform.h"

void connectConsole(Console& console) {
  connectConsoleInput(console.input);
  connectConsoleOutput(console.output);
  console.shared = platform::isTerminal(platform::kStandardInput) &&
                   platform::isTerminal(platform::kStandardOutput);
}

void writeFreeForm(Console& console, std::string_view constant) {
  OutputConnection& unit = console.output;
  unit.statement = StatementKind::Write;
  startRecord(unit);
  appendBlanks(unit, 1);
  appendText(unit, constant);
  endRecord(unit);
}

// The CR LF is written here and the line counted closed at once, so that a
// read that then fails leaves nothing for the end of the run to close: the
// bytes on standard output stay those of separate connections, which close
// the same line at the end of the run instead.
void closeConsoleLine(Console& console) {
  if (!console.shared) return;
  console.output.statement = StatementKind::Write;
  closeLine(console.output);
}

void closeConsole(Console& console) {
  console.output.statement = StatementKind::Close;
  closeLine(console.output);
}
