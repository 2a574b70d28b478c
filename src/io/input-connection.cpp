// Record delivery for text files and the console.
#include "io/input-connection.h"

#include "io/file-io.h"
#include "io/report.h"

namespace {

constexpr std::size_t kConsoleRead = 132;
constexpr char kCtrlZ = 0x1A;

bool isEndPadding(char c) { return c == kCtrlZ || c == '\0'; }

[[noreturn]] void failRead(const InputConnection& unit, IoError number) {
  raiseIoFailure(number, StatementKind::Read, unit.name);
}

int nextConsoleByte(InputConnection& unit) {
  long n = platform::readSome(unit.handle, unit.buffer.data(), kConsoleRead);
  if (n < 0) failRead(unit, IoError::ReadRefused);
  if (n == 0) {
    unit.atEnd = true;
    return kEndOfFile;
  }
  const auto count = static_cast<std::size_t>(n);
  const char* bytes = unit.buffer.data();
  // A typed line must fit the buffer together with its CR LF, so at most 130
  // characters. A terminal here ends the line with LF alone; a full buffer
  // that does not end with CR LF therefore holds an overlong line.
  if (unit.terminal && count == kConsoleRead &&
      !(bytes[count - 2] == '\r' && bytes[count - 1] == '\n'))
    failRead(unit, IoError::TerminalOverflow);
  // Ctrl-Z typed last on a line, before its CR LF, ends the console input;
  // the rest of that line is never read.
  if (count >= 3 && bytes[count - 3] == kCtrlZ) failRead(unit, IoError::EndOfFile);
  unit.position = 0;
  unit.end = count;
  return static_cast<unsigned char>(unit.buffer[unit.position++]);
}

int deliverHeldByte(InputConnection& unit) {
  const auto c = static_cast<unsigned char>(unit.heldRun[unit.heldPosition++]);
  unit.lastByte = c;
  if (unit.heldPosition == unit.heldRun.size()) {
    unit.heldRun.clear();
    unit.heldPosition = 0;
    unit.deliveringHeld = false;
    unit.position = 0;
    unit.end = unit.blockAfterHeld;
  }
  return c;
}

// Reads blocks once the buffered data are used up, until one holds data or
// the file ends: afterwards a held run is being delivered, or the buffer
// holds the next data from position 0, or the file has ended.
void fillAfterBuffer(InputConnection& unit) {
  // The data of the buffered block is used up; its closing Ctrl-Z/NUL run
  // waits until the file shows whether anything else follows it.
  if (unit.end > 0) unit.lastByte = static_cast<unsigned char>(unit.buffer[unit.end - 1]);
  unit.heldRun.append(unit.buffer.data() + unit.end, unit.blockEnd - unit.end);
  unit.position = unit.end = unit.blockEnd = 0;

  while (!unit.noMoreData) {
    long n = platform::readSome(unit.handle, unit.buffer.data(), unit.buffer.size());
    if (n < 0) failRead(unit, IoError::ReadRefused);
    if (n == 0) {
      unit.noMoreData = true;
      return;
    }
    const auto count = static_cast<std::size_t>(n);
    std::size_t dataEnd = count;
    while (dataEnd > 0 && isEndPadding(unit.buffer[dataEnd - 1])) --dataEnd;
    if (dataEnd == 0) {
      unit.heldRun.append(unit.buffer.data(), count);
      continue;
    }
    unit.blockEnd = count;
    if (!unit.heldRun.empty()) {
      // Data follows the held run, so the run was data too, and comes first.
      unit.deliveringHeld = true;
      unit.heldPosition = 0;
      unit.blockAfterHeld = dataEnd;
      return;
    }
    unit.end = dataEnd;
    return;
  }
}

int nextFileByte(InputConnection& unit) {
  if (unit.deliveringHeld) return deliverHeldByte(unit);
  fillAfterBuffer(unit);
  if (unit.deliveringHeld) return deliverHeldByte(unit);
  if (unit.position < unit.end) return static_cast<unsigned char>(unit.buffer[unit.position++]);

  // The file has ended: a run held at its end is no data, and a last line
  // without LF is completed by one.
  unit.heldRun.clear();
  if (unit.lastByte != kEndOfFile && unit.lastByte != '\n') {
    unit.lastByte = '\n';
    return '\n';
  }
  unit.atEnd = true;
  return kEndOfFile;
}

}  // namespace

void connectInputFile(InputConnection& unit, const char* name) {
  unit.kind = InputKind::TextFile;
  unit.name = name;
  unit.handle = openInputFile(name);
}

void connectInputHandle(InputConnection& unit, const char* name, platform::Handle handle) {
  unit.kind = InputKind::TextFile;
  unit.name = name;
  unit.handle = handle;
}

void connectConsoleInput(InputConnection& unit) {
  connectConsoleHandle(unit, platform::kStandardInput);
}

void connectConsoleHandle(InputConnection& unit, platform::Handle handle) {
  unit.kind = InputKind::Console;
  unit.name = "CON";
  unit.handle = handle;
  unit.terminal = platform::isTerminal(handle);
}

bool fillBeforeRecord(InputConnection& unit) {
  if (unit.kind != InputKind::TextFile || unit.atEnd || unit.deliveringHeld ||
      unit.position < unit.end)
    return false;
  fillAfterBuffer(unit);
  return !unit.deliveringHeld && unit.position < unit.end;
}

int nextByteAfterBuffer(InputConnection& unit) {
  if (unit.atEnd) return kEndOfFile;
  if (unit.kind == InputKind::Console) return nextConsoleByte(unit);
  return nextFileByte(unit);
}

int skipRecord(InputConnection& unit) {
  for (;;) {
    // Most records end within the buffer: look for the LF there first.
    while (unit.position < unit.end) {
      if (unit.buffer[unit.position++] == '\n') return '\n';
    }
    int c = nextByteAfterBuffer(unit);
    if (c == '\n' || c == kEndOfFile) return c;
  }
}

void endConsoleStatement(InputConnection& unit, bool lineEndPassed) {
  if (unit.terminal) {
    unit.position = unit.end;
    return;
  }
  if (!lineEndPassed) skipRecord(unit);
}

void closeInput(InputConnection& unit) {
  if (unit.handle == platform::kNoHandle || unit.kind == InputKind::Console) return;
  platform::Handle handle = unit.handle;
  unit.handle = platform::kNoHandle;
  if (platform::closeHandle(handle) != 0)
    raiseIoFailure(IoError::ReadRefused, StatementKind::Close, unit.name);
}
