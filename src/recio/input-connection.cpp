// Record delivery for text files and the console (stand-in until the real
// delivery lands).
#include "recio/input-connection.h"

#include "recio/file-io.h"

// Connects a unit to a text file or to standard input and delivers its bytes one at a time from
// the unit's buffer. The connect functions set the kind, name and handle that nextByte and
// closeInput go by. nextByte refills the buffer once position has caught up with end.
void connectInputFile(InputConnection& unit, const char* name) {
  unit.kind = InputKind::TextFile;
  unit.name = name;
  unit.handle = openInputFile(name);
}

void connectConsoleInput(InputConnection& unit) {
  unit.kind = InputKind::Console;
  unit.name = "CON";
  unit.handle = platform::kStandardInput;
  unit.terminal = platform::isTerminal(platform::kStandardInput);
}

int nextByte(InputConnection& unit) {
  if (unit.position == unit.end) {
    std::size_t size = unit.kind == InputKind::Console ? 132 : unit.buffer.size();
    long n = platform::readSome(unit.handle, unit.buffer.data(), size);
    if (n < 0) raiseIoFailure(6500, StatementKind::Read, unit.name);
    if (n == 0) {
      unit.atEnd = true;
      return kEndOfFile;
    }
    unit.position = 0;
    unit.end = static_cast<std::size_t>(n);
  }
  // Going through unsigned char keeps byte 0xFF at 255, apart from kEndOfFile.
  return static_cast<unsigned char>(unit.buffer[unit.position++]);
}

void closeInput(InputConnection& unit) {
  if (unit.handle == platform::kNoHandle || unit.kind == InputKind::Console) return;
  platform::Handle handle = unit.handle;
  // Cleared before the close is tried, so even after a failure a second call returns at once.
  unit.handle = platform::kNoHandle;
  if (platform::closeHandle(handle) != 0)
    raiseIoFailure(6500, StatementKind::Close, unit.name);
}
