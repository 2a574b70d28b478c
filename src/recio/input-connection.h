// The input connection of one unit: a text file or the console, delivering
// the bytes of its records.
#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "recio/platform.h"

enum class InputKind { Console, TextFile };

struct InputConnection {
  InputKind kind{InputKind::TextFile};
  std::string name;  // as a report shows it: the file name, or "CON"
  platform::Handle handle{platform::kNoHandle};
  std::array<char, 1024> buffer{};  // the console uses its first 132 bytes
  std::size_t position{0};          // next byte to deliver
  std::size_t end{0};               // one past the last valid byte
  bool atEnd{false};                // the end of the file has been met
  bool terminal{false};             // console: standard input is a terminal
  // Further delivery state (the trailing Ctrl-Z/NUL run, the supplied last
  // LF) belongs here too.
};

constexpr int kEndOfFile = -1;

// Connects a text file that must already exist (statement OPEN; F6416,
// F6414, F6417).
void connectInputFile(InputConnection& unit, const char* name);

// Connects standard input as the console, named "CON".
void connectConsoleInput(InputConnection& unit);

// The next byte of the unit (0 to 255), or kEndOfFile when a byte is needed
// and none is left, which also sets atEnd. A refused read raises F6500, an
// overlong terminal line F6407 (statement READ, the unit's name).
int nextByte(InputConnection& unit);

// Closes a text file at the end of the run (statement CLOSE).
void closeInput(InputConnection& unit);
