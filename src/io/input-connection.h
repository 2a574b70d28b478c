// The input connection of one unit: a text file or the console, delivering
// the bytes of its records.
//
// A record is the bytes up to and including the next LF; a CR ends the data
// of a record, and what follows it up to the LF belongs to no value (the
// readers apply that rule, the connection delivers the raw bytes).
//
// A text file delivers its bytes as stored, with two exceptions: a run of
// Ctrl-Z (0x1A) and NUL bytes that reaches the end of the file is not data,
// and a last line without LF gets one, so that it is a complete record. Such
// bytes elsewhere in the file are ordinary data.
//
// The console reads standard input, at most 132 bytes per read. From a
// terminal each read is one typed line.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "io/platform.h"

enum class InputKind { Console, TextFile };

constexpr int kEndOfFile = -1;

struct InputConnection {
  InputKind kind{InputKind::TextFile};
  std::string name;  // as a report shows it: the file name, or "CON"
  platform::Handle handle{platform::kNoHandle};
  std::array<char, 1024> buffer{};  // the console uses its first 132 bytes
  std::size_t position{0};          // next byte to deliver
  std::size_t end{0};               // one past the last byte known to be data
  bool atEnd{false};                // the end of the file has been met
  bool terminal{false};             // console: standard input is a terminal
  // Records the readers have begun on this unit, so the number of the one
  // being read: what a user is told to look at when a record breaks.
  std::int64_t records{0};

  // Text files only. The bytes from end to blockEnd are a Ctrl-Z/NUL run
  // that closes the block read last; whether they are data is known only
  // once a later block shows a byte of another kind, or the file ends.
  std::size_t blockEnd{0};
  std::string heldRun;            // such runs of earlier blocks, still undecided
  bool deliveringHeld{false};     // the held run proved to be data and goes out first
  std::size_t heldPosition{0};
  std::size_t blockAfterHeld{0};  // the data end of the block that follows it
  int lastByte{kEndOfFile};       // the last byte delivered before the buffer
  bool noMoreData{false};         // the file has ended; only a supplied LF may follow
};

// Connects a text file that must already exist (statement OPEN; F6416,
// F6414, F6417).
void connectInputFile(InputConnection& unit, const char* name);

// Connects a handle already open for reading as a text file of that name,
// which the unit then closes.
void connectInputHandle(InputConnection& unit, const char* name, platform::Handle handle);

// Connects standard input as the console, named "CON".
void connectConsoleInput(InputConnection& unit);

// Connects any readable handle as the console, named "CON"; terminal is
// taken from the handle. Standard input is the one the program uses.
void connectConsoleHandle(InputConnection& unit, platform::Handle handle);

// A text file whose buffered data are used up at a record boundary: reads
// the next block as the delivery of the record's first byte would, and
// delivers nothing. True when the buffer then holds data from its position
// on; otherwise the next delivery goes on from where this left it (a held
// run, the end of the file), as it would have without this. Raises as that
// delivery would.
bool fillBeforeRecord(InputConnection& unit);

// The next byte once the buffered ones are used up: refills the buffer (or
// delivers a held run, or the supplied LF), or returns kEndOfFile.
int nextByteAfterBuffer(InputConnection& unit);

// The next byte of the unit (0 to 255), or kEndOfFile when a byte is needed
// and none is left, which also sets atEnd. Raises, naming READ and the unit:
// F6500 when the system refuses the read; on the console F6407 for a
// terminal line that does not fit the 132-byte buffer with its CR LF, and
// F6501 for a read whose third-last byte is Ctrl-Z.
inline int nextByte(InputConnection& unit) {
  if (unit.position < unit.end) return static_cast<unsigned char>(unit.buffer[unit.position++]);
  return nextByteAfterBuffer(unit);
}

// Passes over the rest of the current record up to and including its LF.
// Returns '\n', or kEndOfFile when the input ends first.
int skipRecord(InputConnection& unit);

// Ends a console read statement so that the next one waits for a new line.
// On a terminal the rest of the typed line still in the buffer is dropped;
// with redirected input the rest of the line is skipped up to and including
// its LF, unless lineEndPassed says the statement has already passed it. The
// end of the input met while skipping is left for the next statement.
void endConsoleStatement(InputConnection& unit, bool lineEndPassed);

// Closes a text file at the end of the run (statement CLOSE).
void closeInput(InputConnection& unit);
