// The console: standard input and standard output, the dialogue's
// free-form records and the line that output leaves open.
#pragma once

#include <string_view>

#include "io/input-connection.h"
#include "io/output-connection.h"

struct Console {
  InputConnection input;
  OutputConnection output;
  // Standard input and standard output are both the terminal: the two
  // directions are one connection with one line state, and reading closes
  // the open output line. Otherwise the output line is left for the next
  // record or the end of the run to close; the bytes are the same.
  bool shared{false};
};

// Connects standard input and standard output as the console, named "CON".
void connectConsole(Console& console);

// One free-form record holding the character constant exactly: a leading
// blank for single spacing, then the constant.
void writeFreeForm(Console& console, std::string_view constant);

// Before a console read: CR LF when the connection is shared and the line is
// open. The line is then no longer open.
void closeConsoleLine(Console& console);

// At the end of the run, after the files: CR LF when the line is open.
void closeConsole(Console& console);
