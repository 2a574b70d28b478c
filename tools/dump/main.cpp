// towerflux-dump: shows the hourly records of a TOWER.BIN or a TOWER.ASC as
// comma-separated text, and draws them on request.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/command-line.h"
#include "dump/csv.h"
#include "dump/svg.h"
#include "output/output-file.h"

namespace {

constexpr std::string_view kTool = "towerflux-dump";

constexpr std::string_view kHelp =
    "Usage: towerflux-dump [OPTION]... [FILE]\n"
    "Show the hourly records of a towerflux output file as CSV.\n"
    "\n"
    "FILE is a TOWER.BIN or a TOWER.ASC, told apart by their first byte (a\n"
    "TOWER.BIN begins with 0x4B; a TOWER.ASC may have lines ending with LF\n"
    "alone). Without FILE, the TOWER.BIN or TOWER.ASC of the current\n"
    "directory, whichever of the two is there; - reads standard input.\n"
    "\n"
    "  --hex         show every field as the hexadecimal digits of its 32 bits\n"
    "  --svg SVGFILE also draw HO and DTHDZ against the day\n"
    "  --help        show this help and exit\n"
    "  --version     show the version and exit\n"
    "\n"
    "Exit status: 0 when the whole file was read, 1 when it could not be read\n"
    "or breaks its layout (the records before the break are still shown),\n"
    "2 for a command line that is not understood.\n";

struct Options {
  CsvValues values{CsvValues::Decimal};
  std::string svg;
  std::string file;
};

// Returns -1 when the run goes on, else the exit status.
int parseOptions(int argc, char** argv, Options& options) {
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view word = argv[i];
    if (!optionsEnded && word == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && word == "--help") {
      return writeOutput(kHelp) ? 0 : 1;
    } else if (!optionsEnded && word == "--version") {
      return writeOutput(versionText(kTool)) ? 0 : 1;
    } else if (!optionsEnded && word == "--hex") {
      options.values = CsvValues::Bits;
    } else if (!optionsEnded && word == "--svg") {
      if (i + 1 == argc) return refuseUsage(kTool, "option '--svg' needs a file name");
      options.svg = argv[++i];
      if (options.svg.empty()) return refuseUsage(kTool, "option '--svg' needs a file name");
    } else if (!optionsEnded && word.starts_with("--svg=")) {
      options.svg = std::string(word.substr(6));
      if (options.svg.empty()) return refuseUsage(kTool, "option '--svg' needs a file name");
    } else if (!optionsEnded && word.size() > 1 && word.starts_with("-")) {
      return refuseUsage(kTool, "unknown option '" + std::string(word) + "'");
    } else if (options.file.empty()) {
      options.file = std::string(word);
      if (options.file.empty()) return refuseUsage(kTool, "the file name is empty");
    } else {
      return refuseUsage(kTool, "only one file can be shown at a time");
    }
  }
  return -1;
}

// The output file of the current directory when none is named.
int chooseFile(Options& options) {
  std::error_code ignored;
  bool binary = std::filesystem::exists("TOWER.BIN", ignored);
  bool ascii = std::filesystem::exists("TOWER.ASC", ignored);
  if (binary && ascii)
    return refuseUsage(kTool, "both TOWER.BIN and TOWER.ASC are here; name the one to show");
  if (!binary && !ascii) {
    writeError(kTool, "neither TOWER.BIN nor TOWER.ASC is here");
    return 1;
  }
  options.file = binary ? "TOWER.BIN" : "TOWER.ASC";
  return -1;
}

bool writeFile(const std::string& path, const std::string& text) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  return std::fclose(out) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (int status = parseOptions(argc, argv, options); status >= 0) return status;
  if (options.file.empty())
    if (int status = chooseFile(options); status >= 0) return status;

  std::string bytes, reason;
  if (options.file == "-" ? !readStandardInput(bytes, reason)
                          : !readWholeFile(options.file, bytes, reason)) {
    writeError(kTool, options.file + ": cannot read: " + reason);
    return 1;
  }
  const DumpedFile file = readOutputFile(bytes);
  if (file.lineFeedsOnly)
    writeError(kTool, options.file + ": lines end with LF alone, not CR LF as the program "
                                     "writes them; read so");

  std::string text = csvHeader();
  for (const DumpedHour& hour : file.hours) text += csvLine(hour, options.values);
  int status = 0;
  if (!writeOutput(text)) {
    writeError(kTool, "cannot write the standard output");
    status = 1;
  }
  if (!options.svg.empty() &&
      !writeFile(options.svg, drawSvg(file.hours, options.file))) {
    writeError(kTool, options.svg + ": cannot write the drawing");
    status = 1;
  }
  if (!file.valid) {
    writeError(kTool, options.file + ": byte offset " + std::to_string(file.errorOffset) + ": " +
                          file.error +
                          (file.hours.empty()       ? std::string("; no record before it")
                           : file.hours.size() == 1 ? std::string("; 1 record before it shown")
                                                    : "; " + std::to_string(file.hours.size()) +
                                                          " records before it shown"));
    status = 1;
  }
  return status;
}
