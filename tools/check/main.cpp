// towerflux-check: reads KVBMET.INP and TOWER.MET as the program would,
// computes every hour, writes no output file, and tells what the run would
// give, where it would stop and which data look wrong.
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

#include "common/command-line.h"
#include "towerflux/check.h"

namespace {

// Turns the command line into options, runs one check and sends its texts to the standard streams.
// Arguments are handled from left to right, and the first one that is not understood ends the
// program with the usage status before any file is checked. After the check the requested views go
// to standard output, then the findings to standard error, then the account to standard output.
// The exit status comes last, from the outcome and the strict flag.
constexpr std::string_view kTool = "towerflux-check";

// Ends with a heading on purpose: --help appends the list of limits straight after it.
constexpr std::string_view kHelpStart =
    "Usage: towerflux-check [OPTION]... [CONTROL-FILE [TOWER-FILE]]\n"
    "Read a control file and a tower data file as towerflux would, compute\n"
    "every hour and tell what the run would give, without asking anything and\n"
    "without writing an output file. Data the program would read without a\n"
    "report but that look wrong (empty fields, short or empty records, numbers\n"
    "running into the next field, gaps in the hours, values outside plausible\n"
    "ranges, missing-value codes, swapped slots, spikes, stuck sensors, winds\n"
    "off the logarithmic profile, temperatures or heat fluxes no atmosphere\n"
    "gives) are warned of on standard error as\n"
    "FILE:LINE:COLUMN: warning: MESSAGE [KIND], with the likely cause where\n"
    "the data show it (line ends, comment lines, decimal commas, tabs, units).\n"
    "\n"
    "CONTROL-FILE defaults to KVBMET.INP and TOWER-FILE to TOWER.MET, in the\n"
    "current directory; a TOWER-FILE of - reads the standard input. Reports\n"
    "name the files as the program does.\n"
    "\n"
    "  --range NAME=LOW:HIGH  the plausible range of T0..T3 (K, default\n"
    "                200:340), U1, U2 (m/s, 0:60), Z0 (m, 1e-05:5) or Z1..Z3\n"
    "                (m, 0.1:1000); may be given more than once\n"
    "  --limit NAME=VALUE  a limit of the physical checks (below); may be given\n"
    "                more than once\n"
    "  --records N, --records A-B  show the hours read from those records (lines),\n"
    "                each value with its columns and the quantity it feeds\n"
    "  --hour DAY HOUR  show every step of the computation of that hour\n"
    "  --strict      exit with status 1 when there is a warning\n"
    "  --quiet       print the warnings and the error only, no summary (what\n"
    "                --records and --hour ask for is still shown)\n"
    "  --help        show this help and exit\n"
    "  --version     show the version and exit\n"
    "\n"
    "Exit status: 0 when the run would end normally, 1 when it would end with\n"
    "a report (or, with --strict, when there is a warning), 2 for a command\n"
    "line that is not understood.\n"
    "\n"
    "The limits of the physical checks, with their defaults:\n";

// Accepts a text only when the number takes up all of it: "12x", "+5", " 5" and values too large
// for the type are refused. After a refusal value may already have changed, as "12x" stores 12, so
// callers must not use it then.
template <typename Whole>
bool parseWhole(std::string_view text, Whole& value) {
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// "N" or "A-B", records counted from 1.
bool parseRecords(std::string_view text, towerflux::CheckOptions& options) {
  // The first dash splits the text, so a negative number cannot be given: "-5" has an empty first
  // part, and "3--7" reads as 3 and -7, which the order test below refuses.
  const std::size_t dash = text.find('-');
  std::int64_t first = 0, last = 0;
  if (dash == std::string_view::npos) {
    if (!parseWhole(text, first)) return false;
    last = first;
  } else if (!parseWhole(text.substr(0, dash), first) ||
             !parseWhole(text.substr(dash + 1), last)) {
    return false;
  }
  // The options are set only after this test, so a refused text leaves them as they were.
  if (first < 1 || last < first) return false;
  options.firstRecord = first;
  options.lastRecord = last;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string control = "KVBMET.INP", tower = "TOWER.MET";
  towerflux::CheckOptions options;
  bool strict = false, quiet = false;
  // Counts the file names taken: the first replaces the control file, the second the tower file,
  // and a third is refused.
  int files = 0;
  // Once "--" has been seen, later words are file names even when they begin with a dash.
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view word = argv[i];
    if (!optionsEnded && word == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && word == "--help") {
      // Answers at once, so arguments after it are not looked at, while a bad one before it has
      // already been refused.
      return writeOutput(std::string(kHelpStart) + towerflux::checkLimitList()) ? 0 : 1;
    } else if (!optionsEnded && word == "--version") {
      return writeOutput(versionText(kTool)) ? 0 : 1;
    } else if (!optionsEnded && word == "--strict") {
      strict = true;
    } else if (!optionsEnded && word == "--quiet") {
      quiet = true;
    } else if (!optionsEnded && word == "--records") {
      // The test for a last argument must come first, since the second half steps i onto the value
      // and reads it.
      if (i + 1 == argc || !parseRecords(argv[++i], options))
        return refuseUsage(kTool, "option '--records' needs a record number N or a range A-B");
    } else if (!optionsEnded && word == "--hour") {
      // Both values must exist: with argc = 4 and the option at i = 2, i + 2 is 4 and the line is
      // refused. The values are read without moving i, which then skips both.
      if (i + 2 >= argc || !parseWhole(argv[i + 1], options.IDAY) ||
          !parseWhole(argv[i + 2], options.IHOUR))
        return refuseUsage(kTool, "option '--hour' needs a day and an hour: --hour DAY HOUR");
      options.traceWanted = true;
      i += 2;
    } else if (!optionsEnded && word == "--range") {
      if (i + 1 == argc) return refuseUsage(kTool, "option '--range' needs NAME=LOW:HIGH");
      const std::string range = argv[++i];
      // An empty problem text means the range is accepted; repeated options are kept in the order
      // given.
      if (std::string problem = towerflux::rangeProblem(range); !problem.empty())
        return refuseUsage(kTool, problem);
      options.ranges.push_back(range);
    } else if (!optionsEnded && word == "--limit") {
      if (i + 1 == argc) return refuseUsage(kTool, "option '--limit' needs NAME=VALUE");
      const std::string limit = argv[++i];
      if (std::string problem = towerflux::limitProblem(limit); !problem.empty())
        return refuseUsage(kTool, problem);
      // Kept as text, like the ranges, once limitProblem has found nothing to object to.
      options.limits.push_back(limit);
    } else if (!optionsEnded && word.size() > 1 && word.starts_with("-")) {
      // A lone "-" is one character long, so it passes this test and can be taken as the tower
      // file.
      return refuseUsage(kTool, "unknown option '" + std::string(word) + "'");
    } else if (word.empty()) {
      return refuseUsage(kTool, "a file name is empty");
    } else if (files == 2) {
      return refuseUsage(kTool, "at most two files: the control file and the tower data file");
    } else {
      (files++ == 0 ? control : tower) = std::string(word);
    }
  }
  // Decided after the loop, when the tower name is final; a control file named "-" gets no such
  // treatment.
  options.towerFromStandardInput = tower == "-";
  const towerflux::CheckResult outcome = towerflux::check(control, tower, options);
  // Written whether or not --quiet is given, because the user asked for these views by option.
  if (!writeOutput(outcome.views)) {
    writeError(kTool, "cannot write the standard output");
    return 1;
  }
  writeErrorText(outcome.findingLines);
  if (!quiet && !writeOutput(outcome.account)) {
    writeError(kTool, "cannot write the standard output");
    return 1;
  }
  // A run that would stop gives 1 with or without --strict. With a normal end, three warnings give
  // 0, or 1 under --strict.
  if (!outcome.normalEnd) return 1;
  return strict && outcome.warnings > 0 ? 1 : 0;
}
