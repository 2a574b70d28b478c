// Free-form reading: values, separators, nulls, repeat counts and the
// statement's record boundaries.
#include "read/free-form.h"

#include <string>

#include "io/input-cursor.h"
#include "io/report.h"
#include "read/number-text.h"

namespace {

enum class Separator { Blank, Comma, Slash };
enum class ValueForm { Plain, Quoted, Pair };

// The state of one free-form read statement; nothing of it outlives the
// statement.
struct FreeFormRead {
  InputConnection& unit;
  InputCursor cursor;
  Separator lastSeparator{Separator::Comma};
  std::int32_t pendingRepeats{0};
  std::string valueText;  // the current constant, kept for its repeats
  ValueForm form{ValueForm::Plain};
  bool recordEnded{false};  // the last value ended at its record's end, already passed

  explicit FreeFormRead(InputConnection& connection) : unit(connection), cursor(connection) {}

  [[noreturn]] void fail(IoError number) const {
    raiseIoFailure(number, StatementKind::Read, unit.name);
  }

  // A byte that the items need; the end of the input here ends the run.
  int take() {
    int c = cursor.takeByte();
    if (c == kEndOfFile) fail(IoError::EndOfFile);
    return c;
  }

  void readValue();
  void readQuoted();
  void readPair();
  void store(const FreeFormItem& item) const;
};

// Takes the characters of one value, up to and including the separator that
// ends it. On return the value text is empty for a null value.
void FreeFormRead::readValue() {
  valueText.clear();
  form = ValueForm::Plain;
  recordEnded = false;
  // A count of 1 leaves nothing pending, and the value then reads as if it
  // had no count at all: "1* 5" is 5, and a second "*" after it is a count.
  bool countGiven = false;
  for (;;) {
    int c = take();
    switch (c) {
      case '\n':
        // The record end counts as a blank. A value ended by it has passed
        // its record, so the end of the statement must not skip another one;
        // that holds also for the nulls of an "r*" that stands last on its
        // line.
        if (valueText.empty() && !countGiven) continue;
        recordEnded = true;
        lastSeparator = Separator::Blank;
        return;
      case ' ':
      case '\t':
        if (valueText.empty() && !countGiven) continue;
        lastSeparator = Separator::Blank;
        return;
      case ',':
        // "1 , 2" is two values: the comma joins the blank before it.
        if (valueText.empty() && !countGiven && lastSeparator == Separator::Blank) {
          lastSeparator = Separator::Comma;
          continue;
        }
        lastSeparator = Separator::Comma;
        return;
      case '/':
        lastSeparator = Separator::Slash;
        return;
      case '*': {
        if (countGiven) fail(IoError::MultipleRepeat);
        std::int32_t count = 0;
        if (IoError error = parseInteger(valueText, count); error != IoError::None) fail(error);
        if (count <= 0) fail(IoError::RepeatNotPositive);
        pendingRepeats = count - 1;
        countGiven = count > 1;
        valueText.clear();
        continue;
      }
      case '\'':
        if (valueText.empty()) {
          readQuoted();
          return;
        }
        break;
      case '(':
        if (valueText.empty()) {
          readPair();
          return;
        }
        break;
      default:
        break;
    }
    valueText.push_back(static_cast<char>(c));
  }
}

// A quoted constant runs to the next single apostrophe, two standing for
// one, across record ends. Only numeric items are read, so the value ends
// with it: its conversion is refused.
void FreeFormRead::readQuoted() {
  form = ValueForm::Quoted;
  for (;;) {
    if (take() != '\'') continue;
    // The byte after the apostrophe decides whether it was doubled. Unless
    // it is one, the value ends here and its conversion is refused at once,
    // so nothing reads on after this byte: it is taken as it stands, a CR
    // too, without passing the rest of its record.
    if (nextByte(unit) != '\'') return;
  }
}

// A pair in parentheses runs to its ")"; blanks and record ends inside it
// are passed over, commas belong to it.
void FreeFormRead::readPair() {
  form = ValueForm::Pair;
  for (;;) {
    if (take() == ')') return;
  }
}

void FreeFormRead::store(const FreeFormItem& item) const {
  if (form != ValueForm::Plain) fail(IoError::InvalidNumber);
  IoError error = IoError::None;
  if (auto* integer = std::get_if<std::int32_t*>(&item)) {
    error = parseInteger(valueText, **integer);
  } else {
    error = parseReal(valueText, 0, 0, *std::get<float*>(item));
  }
  if (error != IoError::None) fail(error);
}

}  // namespace

void readFreeForm(InputConnection& unit, std::span<const FreeFormItem> items) {
  FreeFormRead read(unit);
  for (const FreeFormItem& item : items) {
    if (read.pendingRepeats > 0) {
      // The constant again, converted anew for this item; a null again
      // leaves the item as it is.
      --read.pendingRepeats;
      if (!read.valueText.empty() || read.form != ValueForm::Plain) read.store(item);
      continue;
    }
    if (read.lastSeparator == Separator::Slash) break;
    read.readValue();
    if (!read.valueText.empty() || read.form != ValueForm::Plain) read.store(item);
  }
  // Pending repeats are forgotten, and values left on the line are never
  // read: the next statement starts on a new record.
  if (unit.kind == InputKind::Console) {
    endConsoleStatement(unit, read.recordEnded);
  } else if (!read.recordEnded) {
    read.cursor.passRecord();
  }
}

void readConsoleFreeForm(Console& console, std::span<const FreeFormItem> items) {
  closeConsoleLine(console);
  readFreeForm(console.input, items);
  // The user's Enter has moved the cursor to a new line.
  if (console.shared) console.output.lineOpen = false;
}
