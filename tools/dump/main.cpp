// towerflux-dump: shows the hourly records of a TOWER.BIN or a TOWER.ASC as
// comma-separated text, and draws them on request.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "common/command-line.h"
#include "dump/csv.h"
#include "dump/input-files.h"
#include "dump/svg.h"
#include "dump/years.h"
#include "towerflux/error.h"
#include "towerflux/files.h"
#include "towerflux/output.h"

namespace {

// Reads one output file whole, decodes it as far as its layout holds and writes one CSV line per
// record, with a drawing when --svg asks for one. parseOptions fills an Options, and chooseFile
// fills in the file when the command line names none; both return -1 to go on, and main passes any
// other value out as the exit status. The Drawing is opened before the input is read, so each
// later path must end in its write or its drop. Once records are being shown, a failure only sets
// the status to 1, so the CSV, the drawing and the closing message are each still tried.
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
    "  --year YYYY   begin each line with the end of its hour as an ISO 8601\n"
    "                time, the first day of the records in year YYYY\n"
    "  --svg SVGFILE also draw HO and DTHDZ against the day\n"
    "  --help        show this help and exit\n"
    "  --version     show the version and exit\n"
    "\n"
    "Exit status: 0 when the whole file was read, 1 when it could not be read\n"
    "or breaks its layout (the records before the break are still shown),\n"
    "2 for a command line that is not understood.\n";

// An empty svg means no drawing. An empty file means that none was named, which sends main to
// chooseFile; "-" stands for standard input.
struct Options {
  CsvValues values{CsvValues::Decimal};
  std::string svg;
  std::string file;
  std::int32_t year{0};  // 0: no time column
};

// The whole text must be digits: from_chars stops at the first character it cannot use, so "1999x"
// leaves end short of the text's end and is refused. The year may already be overwritten when this
// returns false, so a caller must not go on with it.
bool parseYear(std::string_view text, std::int32_t& year) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), year);
  return !text.empty() && error == std::errc() && end == text.data() + text.size() &&
         year >= 1 && year <= 9999;
}

// Returns -1 when the run goes on, else the exit status.
int parseOptions(int argc, char** argv, Options& options) {
  // After "--" every option test fails, so a word such as "-x" is taken as the file name.
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view word = argv[i];
    if (!optionsEnded && word == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && word == "--help") {
      // Words are handled in order, so --help acts as soon as it is reached: a mistake before it
      // is refused first, and one after it is never seen.
      return writeOutput(kHelp) ? 0 : 1;
    } else if (!optionsEnded && word == "--version") {
      return writeOutput(versionText(kTool)) ? 0 : 1;
    } else if (!optionsEnded && word == "--hex") {
      options.values = CsvValues::Bits;
    } else if (!optionsEnded && word == "--svg") {
      if (i + 1 == argc) return refuseUsage(kTool, "option '--svg' needs a file name");
      // The next word is taken whatever it looks like, so "--svg --hex" draws to a file named
      // "--hex".
      options.svg = argv[++i];
      if (options.svg.empty()) return refuseUsage(kTool, "option '--svg' needs a file name");
    } else if (!optionsEnded && (word == "--year" || word.starts_with("--year="))) {
      // The value starts after the seven characters of "--year=". The size test keeps a bare
      // "--year", six characters long, from asking substr for a position past its end, which would
      // throw.
      std::string_view value = word.size() > 6 ? word.substr(7) : std::string_view();
      if (word == "--year") value = i + 1 < argc ? std::string_view(argv[++i]) : value;
      if (!parseYear(value, options.year))
        return refuseUsage(kTool, "option '--year' needs a year from 1 to 9999");
    } else if (!optionsEnded && word.starts_with("--svg=")) {
      options.svg = std::string(word.substr(6));
      if (options.svg.empty()) return refuseUsage(kTool, "option '--svg' needs a file name");
    } else if (!optionsEnded && word.size() > 1 && word.starts_with("-")) {
      return refuseUsage(kTool, "unknown option '" + std::string(word) + "'");
    } else if (options.file.empty()) {
      // A lone "-" gets here too, because the test for unknown options wants more than one
      // character.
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
  // With an error code given, exists answers false instead of throwing, so a name that cannot be
  // looked up counts as not there.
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

// The drawing's file, opened before anything is read or shown so that a
// file that cannot be written is told at once. It is opened to append,
// which changes nothing of a file that is there, and cut only when the
// drawing is written; one that the dump made and never wrote goes again.
struct Drawing {
  std::string path;
  std::FILE* file{nullptr};
  bool made{false};

  // Whether the file is there must be asked before fopen, since opening to append creates it and
  // made would then always be false.
  bool open(std::string& reason) {
    std::error_code ignored;
    made = !std::filesystem::exists(path, ignored);
    file = std::fopen(path.c_str(), "ab");
    if (!file) reason = std::strerror(errno);
    return file != nullptr;
  }
  bool write(const std::string& text, std::string& reason) {
    // freopen closes the old stream even when it fails, so file is null then and must not be
    // closed again. Mode "wb" is what cuts the old content.
    file = std::freopen(path.c_str(), "wb", file);
    bool written = file && std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Buffered bytes may reach the disk only at the close, so a failed fclose counts as a failed
    // write.
    if (file && std::fclose(file) != 0) written = false;
    if (!written) reason = std::strerror(errno);
    file = nullptr;
    return written;
  }
  // Does nothing when no drawing was opened or after write, which leaves file null, so main can
  // call it without asking whether --svg was given. A file that was there before stays, with its
  // content unchanged.
  void drop() {
    if (!file) return;
    std::fclose(file);
    file = nullptr;
    if (made) std::remove(path.c_str());
  }
};

// The kind must not be None: whatever is not Control is described as tower data.
std::string inputFileMessage(InputFile kind, const std::string& name) {
  return name + ": this looks like " +
         (kind == InputFile::Control ? std::string("a control file (KVBMET.INP)")
                                     : std::string("tower data (TOWER.MET)")) +
         ", an input of towerflux, not one of its output files TOWER.BIN or TOWER.ASC; "
         "towerflux-check tells what a run on it would give";
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (int status = parseOptions(argc, argv, options); status >= 0) return status;
  if (options.file.empty())
    if (int status = chooseFile(options); status >= 0) return status;

  Drawing drawing{options.svg};
  if (!options.svg.empty()) {
    // The file system compares the two, so another path or a link to the same file is caught as
    // well. A drawing that does not exist yet gives an error and false, and the run goes on.
    std::error_code ignored;
    if (options.file != "-" && std::filesystem::equivalent(options.svg, options.file, ignored))
      return refuseUsage(kTool, "the drawing would replace " + options.file +
                                    ", the file to be shown; name another for --svg");
    std::string reason;
    if (!drawing.open(reason)) {
      writeError(kTool, options.svg + ": cannot write the drawing: " + reason);
      return 1;
    }
  }

  std::string bytes, reason;
  try {
    bytes = options.file == "-" ? towerflux::readStandardInputBytes()
                                : towerflux::readFileBytes(options.file);
  } catch (const towerflux::FileError& error) {
    drawing.drop();
    writeError(kTool, options.file + ": cannot read: " + error.reason);
    return 1;
  }
  const towerflux::OutputReading reading = towerflux::readOutputAsFarAsItHolds(bytes);
  const towerflux::OutputContents& file = reading.contents;
  // Only a file that breaks before its first record is tested for being an input file. One with
  // records is shown, and its break is reported at the end.
  if (!reading.whole && file.hours.empty())
    if (const InputFile input = inputFileOf(bytes); input != InputFile::None) {
      drawing.drop();
      writeError(kTool, inputFileMessage(input, options.file));
      return 1;
    }
  if (file.lineFeedsOnly)
    writeError(kTool, options.file + ": lines end with LF alone, not CR LF as the program "
                                     "writes them; read so");

  std::string text = csvHeader(options.year > 0);
  YearCount years;
  for (std::size_t k = 0; k < file.hours.size(); ++k) {
    const towerflux::OutputHour& hour = file.hours[k];
    // An empty list means that every field of every record is known. Otherwise each record has a
    // mask with one bit per field, bit 0 for IDAY and bit 1 for IHOUR.
    const std::uint8_t unknown = file.unknown.empty() ? 0 : file.unknown[k];
    if (options.year > 0) {
      // A day that is not known, or names none (the 0 of an empty record),
      // leaves the count of the years where it was.
      const bool dayKnown = (unknown & 1u) == 0, hourKnown = (unknown & 2u) == 0;
      // Without the range test, days 350, 0, 351 would count a new year at the 0, as the fall is
      // more than 300. With --year 1999, day 365 followed by day 1 raises years to 1, and hourEnd
      // gets 2000.
      if (dayKnown && hour.IDAY >= 1 && hour.IDAY <= 366) years.next(hour.IDAY);
      if (dayKnown && hourKnown) text += hourEnd(options.year + years.years, hour.IDAY, hour.IHOUR);
      // The comma is added even when the time is left out, so that the fields after it stay in
      // their columns.
      text += ',';
    }
    text += csvLine(hour, unknown, options.values);
  }
  int status = 0;
  if (!writeOutput(text)) {
    writeError(kTool, "cannot write the standard output");
    status = 1;
  }
  if (!options.svg.empty() && !drawing.write(drawSvg(file, options.file), reason)) {
    writeError(kTool, options.svg + ": cannot write the drawing: " + reason);
    status = 1;
  }
  // This comes after the CSV and the drawing, so the count in the message is of records already
  // handed out.
  if (!reading.whole) {
    writeError(kTool, options.file + ": byte offset " + std::to_string(reading.errorOffset) +
                          ": " + reading.error +
                          (file.hours.empty()       ? std::string("; no record before it")
                           : file.hours.size() == 1 ? std::string("; 1 record before it shown")
                                                    : "; " + std::to_string(file.hours.size()) +
                                                          " records before it shown"));
    status = 1;
  }
  return status;
}
