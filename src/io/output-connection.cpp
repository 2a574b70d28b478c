// Records of the console and of text files, and their carriage control.
#include "io/output-connection.h"

#include <algorithm>
#include <cstring>

#include "io/file-io.h"

namespace {

// A memory connection is served first, so its missing handle is never used. An empty piece returns
// before writeFailed is touched.
void writeOut(OutputConnection& unit, const char* data, std::size_t n) {
  if (n == 0) return;
  if (unit.memory) {
    unit.memory->append(data, n);
    return;
  }
  // Only a normal return from writeBlock clears this; a report raised there leaves it set, and
  // closeLine then writes nothing.
  unit.writeFailed = true;
  writeBlock(unit.handle, data, n, unit.statement, unit.name);
  unit.writeFailed = false;
}

// A console record's first character is never shown: it picks how the
// console advances before the rest of the record.
void writeConsolePiece(OutputConnection& unit) {
  // A record longer than the buffer goes out in pieces, and only the first begins with the control
  // character. Of 200 characters, the first piece of 132 shows 131 and the second shows all 68.
  if (unit.controlTaken) {
    writeOut(unit, unit.buffer.data(), unit.count);
  } else {
    std::string_view control = controlBytes(unit.buffer[0], unit.lineOpen);
    writeOut(unit, control.data(), control.size());
    // Needs a count of at least 1, since the unsigned count - 1 would wrap at 0.
    writeOut(unit, unit.buffer.data() + 1, unit.count - 1);
    unit.controlTaken = true;
    unit.lineOpen = true;
  }
}

// The buffer is emptied before it is written: if the write fails, its bytes
// are lost and the closing finds nothing more to write.
void emptyBuffer(OutputConnection& unit) {
  if (unit.kind == OutputKind::Console) {
    writeConsolePiece(unit);
    unit.count = 0;
  } else {
    std::size_t n = unit.count;
    unit.count = 0;
    writeOut(unit, unit.buffer.data(), n);
  }
}

// Leaves recordLength alone: appendBlanks counted these blanks when they became owed.
void placeBlanks(OutputConnection& unit, std::size_t n) {
  while (n > 0) {
    if (unit.count == unit.capacity) emptyBuffer(unit);
    std::size_t take = std::min(n, unit.capacity - unit.count);
    std::memset(unit.buffer.data() + unit.count, ' ', take);
    unit.count += take;
    n -= take;
  }
}

}  // namespace

void connectConsoleOutput(OutputConnection& unit) {
  unit = OutputConnection{};
  unit.kind = OutputKind::Console;
  unit.name = "CON";
  unit.handle = platform::kStandardOutput;
  unit.capacity = kConsoleBufferSize;
}

void connectTextOutput(OutputConnection& unit, platform::Handle handle, std::string_view name) {
  unit = OutputConnection{};
  unit.kind = OutputKind::TextFile;
  unit.name = std::string(name);
  unit.handle = handle;
  unit.capacity = kFileBufferSize;
}

void connectMemoryOutput(OutputConnection& unit, std::string& memory, std::string_view name) {
  connectTextOutput(unit, platform::kNoHandle, name);
  // Set after connectTextOutput, which resets the whole connection. The string is not owned and
  // must outlive its use here.
  unit.memory = &memory;
}

void appendBlanks(OutputConnection& unit, std::size_t n) {
  unit.pendingBlanks = static_cast<std::uint16_t>(unit.pendingBlanks + n);
  unit.recordLength = static_cast<std::uint16_t>(unit.recordLength + n);
}

// With 3 blanks owed, "AB" places 5 bytes but adds only 2 to recordLength. Empty text still places
// the owed blanks.
void appendText(OutputConnection& unit, std::string_view text) {
  if (unit.pendingBlanks > 0) {
    placeBlanks(unit, unit.pendingBlanks);
    unit.pendingBlanks = 0;
  }
  unit.recordLength = static_cast<std::uint16_t>(unit.recordLength + text.size());
  const char* data = text.data();
  std::size_t n = text.size();
  while (n > 0) {
    // With 1020 of 1024 bytes filled, 10 more go in as 4, then a write, then 6.
    if (unit.count == unit.capacity) emptyBuffer(unit);
    std::size_t take = std::min(n, unit.capacity - unit.count);
    std::memcpy(unit.buffer.data() + unit.count, data, take);
    unit.count += take;
    data += take;
    n -= take;
  }
}

// Text wider than the field is appended whole, never cut; "123" in width 6 owes 3 blanks.
void appendField(OutputConnection& unit, std::string_view text, std::size_t width) {
  if (width > text.size()) appendBlanks(unit, width - text.size());
  appendText(unit, text);
}

void endRecord(OutputConnection& unit) {
  // Blanks still owed at the end of a record precede nothing and are
  // dropped.
  unit.pendingBlanks = 0;
  if (unit.kind == OutputKind::TextFile) {
    appendText(unit, "\r\n");
  } else {
    // An empty record gets a blank as its control character, so it still ends an open line. Once a
    // piece has gone out, none is added.
    if (unit.count == 0 && !unit.controlTaken) {
      unit.buffer[0] = ' ';
      unit.count = 1;
    }
    // No line end follows the record: the next record's control bytes or closeLine supply it.
    writeConsolePiece(unit);
    unit.count = 0;
    unit.controlTaken = false;
    unit.lineOpen = true;
  }
  startRecord(unit);
}

void writeBuffer(OutputConnection& unit) { emptyBuffer(unit); }

void closeLine(OutputConnection& unit) {
  if (!unit.lineOpen || unit.writeFailed) return;
  writeOut(unit, "\r\n", 2);
  unit.lineOpen = false;
}

// An open line needs one CR LF just to leave it, so '0' gives two there and one otherwise, a blank
// line either way. '+' returns to the start of the same line. Unlisted characters act like a
// blank.
std::string_view controlBytes(char control, bool lineOpen) {
  switch (control) {
    case '1': return "\r\n\f\b \r";
    case '0': return lineOpen ? "\r\n\r\n" : "\r\n";
    case '+': return "\r";
    default: return lineOpen ? "\r\n" : "";
  }
}
