// Control files and tower data recognised by their first lines.
#include "dump/input-files.h"

#include <cstddef>
#include <vector>

namespace {

// The first few lines, without their line ends (LF, CR LF or CR alone).
std::vector<std::string_view> firstLines(std::string_view bytes, std::size_t count) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  std::vector<std::string_view> lines;
  while (!bytes.empty() && lines.size() < count) {
    const std::size_t end = bytes.find_first_of("\r\n");
    lines.push_back(bytes.substr(0, end));
    if (end == std::string_view::npos) break;
    bytes.remove_prefix(end + (bytes.substr(end).starts_with("\r\n") ? 2 : 1));
  }
  return lines;
}

bool separates(char c) { return c == ' ' || c == '\t' || c == ',' || c == ';'; }

// How many numbers a line holds when it holds nothing else, or 0.
std::size_t numbersIn(std::string_view line) {
  std::size_t numbers = 0;
  bool inNumber = false, digit = false;
  for (char c : line) {
    if (separates(c)) {
      inNumber = false;
      continue;
    }
    const bool isDigit = c >= '0' && c <= '9';
    if (!isDigit && std::string_view("+-.EeDd").find(c) == std::string_view::npos) return 0;
    digit = digit || isDigit;
    if (!inNumber) ++numbers;
    inNumber = true;
  }
  return digit ? numbers : 0;
}

// The 70 characters of an hour of TOWER.ASC before its line end.
constexpr std::size_t kAsciiData = 70;

}  // namespace

InputFile inputFileOf(std::string_view bytes) {
  const std::vector<std::string_view> lines = firstLines(bytes, 6);
  if (lines.empty()) return InputFile::None;
  // The heights and slots may stand over several lines before the format.
  for (std::size_t k = 1; k < lines.size() && numbersIn(lines[0]) > 0; ++k) {
    const std::size_t first = lines[k].find_first_not_of(" \t");
    if (first != std::string_view::npos && lines[k][first] == '(') return InputFile::Control;
    if (numbersIn(lines[k]) == 0) break;
  }
  if (numbersIn(lines[0]) >= 3 && lines[0].size() != kAsciiData) return InputFile::Tower;
  return InputFile::None;
}
