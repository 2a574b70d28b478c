// Line ends, comment marks, decimal commas and tabs in the text of a file.
#include "check/causes.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool separatesNumbers(char c) { return c == ' ' || c == '\t' || c == ';'; }

}  // namespace

void LineEndScan::feed(std::string_view bytes) {
  for (char c : bytes) {
    // A CR is judged only when the next byte arrives, and afterCR_ carries it from one piece to
    // the next, so a CR LF split between two calls does not count as lone.
    if (afterCR_ && c != '\n') {
      if (loneCRs_++ == 0) {
        firstLine_ = lineFeeds_ + 1;
        // column_ does not count the current byte yet, so it still stands at the CR: in "a\rb" the
        // b finds it at 2.
        firstColumn_ = column_;
      }
    }
    afterCR_ = c == '\r';
    if (c == '\n') {
      ++lineFeeds_;
      column_ = 0;
      lastLineHoldsData_ = false;
      continue;
    }
    ++column_;
    // A run of Ctrl-Z and NUL bytes is data once another byte follows it;
    // one that ends the file is not.
    if (c != '\x1A' && c != '\0') lastLineHoldsData_ = true;
  }
}

std::int64_t commentColumn(std::string_view record) {
  const std::size_t first = record.find_first_not_of(" \t");
  if (first == std::string_view::npos) return 0;
  const char c = record[first];
  return c == '#' || c == '!' || c == ';' ? static_cast<std::int64_t>(first) + 1 : 0;
}

// The text returned is a view into record, valid only while the record's storage lives.
NumberText decimalComma(std::string_view record) {
  std::size_t at = 0;
  while (at < record.size()) {
    while (at < record.size() && separatesNumbers(record[at])) ++at;
    const std::size_t start = at;
    while (at < record.size() && !separatesNumbers(record[at])) ++at;
    const std::string_view token = record.substr(start, at - start);
    std::size_t i = token.starts_with('+') || token.starts_with('-') ? 1 : 0;
    const std::size_t digitsFrom = i;
    while (i < token.size() && isDigit(token[i])) ++i;
    // Also passes over the empty token left by trailing separators, and "5,", where nothing
    // follows the comma.
    if (i == digitsFrom || i + 1 >= token.size() || token[i] != ',') continue;
    const std::size_t decimals = ++i;
    while (i < token.size() && isDigit(token[i])) ++i;
    // In "1,2,3" the digits stop at the second comma, short of the token's end, so it is not
    // taken.
    if (i == token.size() && i > decimals)
      return {static_cast<std::int64_t>(start) + 1, token};
  }
  return {};
}

std::int64_t tabColumn(std::string_view record) {
  const std::size_t tab = record.find('\t');
  return tab == std::string_view::npos ? 0 : static_cast<std::int64_t>(tab) + 1;
}
