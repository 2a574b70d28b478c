// The output connection of one unit, the console or a text file: the
// characters of its records collected in a buffer and written out.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "io/platform.h"
#include "io/report.h"

enum class OutputKind { Console, TextFile };

constexpr std::size_t kConsoleBufferSize = 132;
constexpr std::size_t kFileBufferSize = 1024;

struct OutputConnection {
  OutputKind kind{OutputKind::TextFile};
  std::string name;  // as a report shows it: the file name, or "CON"
  platform::Handle handle{platform::kNoHandle};
  std::array<char, kFileBufferSize> buffer{};  // the console uses 132 bytes
  std::size_t capacity{kFileBufferSize};
  std::size_t count{0};              // bytes placed and not yet written
  std::uint16_t recordLength{0};     // of the current record, pending blanks included
  std::uint16_t pendingBlanks{0};    // owed before the next characters
  bool lineOpen{false};              // console: a record is shown on the current line
  bool controlTaken{false};          // console: this record's control bytes are out
  // Set while a write is under way and left set when it raised a report, so
  // the closing at the end of the run does not fail on the same handle again.
  bool writeFailed{false};
  // The statement whose writes may fail: WRITE, or CLOSE at the end of the run.
  StatementKind statement{StatementKind::Write};
  // When set, what would be written to the handle is appended here instead:
  // a file's bytes made in storage, the same bytes a run writes.
  std::string* memory{nullptr};
};

// Standard output as console output, named "CON", line not open.
void connectConsoleOutput(OutputConnection& unit);

// An opened text file with its 1024-byte buffer, empty.
void connectTextOutput(OutputConnection& unit, platform::Handle handle, std::string_view name);

// A text file made in storage: its bytes are appended to memory.
void connectMemoryOutput(OutputConnection& unit, std::string& memory, std::string_view name);

// A new record: nothing placed, nothing owed.
inline void startRecord(OutputConnection& unit) {
  unit.recordLength = 0;
  unit.pendingBlanks = 0;
}

// Blanks owed to the record; they are placed only when characters follow.
void appendBlanks(OutputConnection& unit, std::size_t n);

// The owed blanks, then the characters. A full buffer is written out only
// when a further byte needs room.
void appendText(OutputConnection& unit, std::string_view text);

// A right-justified field of width characters: the blanks that width leaves
// beside text are owed, then text is appended.
void appendField(OutputConnection& unit, std::string_view text, std::size_t width);

// Room for the next width characters of the record straight in the buffer,
// when the buffer has that room and no blanks are owed; the characters then
// count as placed, and the caller fills all of them. nullptr otherwise.
inline char* reserveField(OutputConnection& unit, std::size_t width) {
  if (unit.pendingBlanks != 0 || width > unit.capacity - unit.count) return nullptr;
  char* room = unit.buffer.data() + unit.count;
  unit.count += width;
  unit.recordLength = static_cast<std::uint16_t>(unit.recordLength + width);
  return room;
}

// A text file's record gets CR LF and stays in the buffer; a console record
// goes out at once behind the control bytes its first character calls for.
void endRecord(OutputConnection& unit);

// Writes what a text file's buffer holds (at its closing).
void writeBuffer(OutputConnection& unit);

// Ends an open console line with CR LF; a line that is not open, or whose
// last write failed, gets nothing.
void closeLine(OutputConnection& unit);

// The bytes that the control character of a console record calls for.
std::string_view controlBytes(char control, bool lineOpen);
