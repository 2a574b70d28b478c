// towerflux-check: reads KVBMET.INP and TOWER.MET as the program would,
// computes every hour, writes no output file, and tells what the run would
// give and where it would stop.
#include <string>
#include <string_view>

#include "check/check-run.h"
#include "common/command-line.h"

namespace {

constexpr std::string_view kTool = "towerflux-check";

constexpr std::string_view kHelp =
    "Usage: towerflux-check [OPTION]... [CONTROL-FILE [TOWER-FILE]]\n"
    "Read a control file and a tower data file as towerflux would, compute\n"
    "every hour and tell what the run would give, without asking anything and\n"
    "without writing an output file.\n"
    "\n"
    "CONTROL-FILE defaults to KVBMET.INP and TOWER-FILE to TOWER.MET, in the\n"
    "current directory. Reports name the files as the program does.\n"
    "\n"
    "  --help        show this help and exit\n"
    "  --version     show the version and exit\n"
    "\n"
    "Exit status: 0 when the run would end normally, 1 when it would end with\n"
    "a report, 2 for a command line that is not understood.\n";

}  // namespace

int main(int argc, char** argv) {
  CheckPaths paths;
  int files = 0;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view word = argv[i];
    if (!optionsEnded && word == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && word == "--help") {
      return writeOutput(kHelp) ? 0 : 1;
    } else if (!optionsEnded && word == "--version") {
      return writeOutput(versionText(kTool)) ? 0 : 1;
    } else if (!optionsEnded && word.size() > 1 && word.starts_with("-")) {
      return refuseUsage(kTool, "unknown option '" + std::string(word) + "'");
    } else if (word.empty()) {
      return refuseUsage(kTool, "a file name is empty");
    } else if (files == 2) {
      return refuseUsage(kTool, "at most two files: the control file and the tower data file");
    } else {
      (files++ == 0 ? paths.control : paths.tower) = std::string(word);
    }
  }
  const CheckOutcome outcome = checkRun(paths);
  if (!writeOutput(outcome.text)) {
    writeError(kTool, "cannot write the standard output");
    return 1;
  }
  return outcome.normalEnd ? 0 : 1;
}
