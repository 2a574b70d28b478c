// Stand-in free-form reading until the full rules land: blank- or
// comma-separated values, one statement per line.
#include "recio/free-form.h"

#include <string>

#include "recio/number-text.h"
#include "recio/report.h"

// Each value is gathered byte by byte as text, then converted by its item's type; line ends
// separate values as blanks do.
void readFreeForm(InputConnection& unit, std::span<const FreeFormItem> items) {
  for (const auto& item : items) {
    std::string text;
    for (;;) {
      int c = nextByte(unit);
      if (c == kEndOfFile) raiseIoFailure(6501, StatementKind::Read, unit.name);
      bool separator = c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r';
      // While text is empty separators are passed over, and the one that ends a value is consumed
      // with it: "1,,2 " gives 1 and 2, with no empty value between.
      if (separator && !text.empty()) break;
      if (!separator) text += static_cast<char>(c);
    }
    int error = 0;
    if (auto* i = std::get_if<std::int32_t*>(&item)) error = parseInteger(text, **i);
    if (auto* f = std::get_if<float*>(&item)) error = parseReal(text, 0, 0, **f);
    if (error != 0) raiseIoFailure(error, StatementKind::Read, unit.name);
  }
  for (;;) {
    int c = nextByte(unit);
    if (c == kEndOfFile || c == '\n') break;
  }
}
