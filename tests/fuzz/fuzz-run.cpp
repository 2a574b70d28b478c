// Fuzz target: the whole run on arbitrary KVBMET.INP and TOWER.MET bytes.
//
// The run is made in this process: the fuzzer works in a scratch directory
// of its own, and for each run standard input, output and error are
// redirected with dup2 to scratch files and restored afterwards. The
// program keeps no state between runs, so one process serves every input.
//
// Input: byte 0 chooses how the answer is typed and whether an input file
// is missing or stale output files stand in the directory; bytes 1 and 2
// give the length of KVBMET.INP; the rest is KVBMET.INP, then TOWER.MET.
// Each input is run twice, answering 1 and then 2.
//
// Invariants:
// - the run ends with status 0 and nothing on the standard error stream,
//   or with exactly one report of the table and that report's status;
// - standard output is empty when an input file could not be opened, and
//   otherwise the four dialogue lines, one caution line per hour whose HO
//   is above 400, and the closing CR LF;
// - TOWER.ASC is whole 72-byte lines, TOWER.BIN the marker, whole 34-byte
//   framed records and the end marker; a stale file is unchanged when no
//   hour was written;
// - both answers end alike, write the same number of hours, and each ASCII
//   line is the I5, I5, 6F10.3 layout of its binary record's values; each
//   caution line shows its hour's IDAY, IHOUR and HO.
#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "driver/run.h"
#include "format/format.h"
#include "fuzz-support.h"
#include "io/report.h"

namespace {

struct Streams {
  int input, output, error;
};

// The fuzzer's own standard streams, kept while a run has them redirected.
const Streams& savedStreams() {
  static const Streams saved = [] {
    Streams s{::dup(0), ::dup(1), ::dup(2)};
    // Sanitizer findings inside a run must still reach the fuzzer's log.
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(s.error)));
    return s;
  }();
  return saved;
}

std::string readFile(const std::string& path, bool& exists) {
  std::ifstream in(path, std::ios::binary);
  exists = static_cast<bool>(in);
  std::ostringstream bytes;
  if (exists) bytes << in.rdbuf();
  return bytes.str();
}

struct Run {
  int status{0};
  std::string output, errors;
  bool asciiExists{false}, binaryExists{false};
  std::string ascii, binary;
};

struct Setup {
  std::string answer;
  std::string control, tower;
  bool controlMissing{false}, towerMissing{false};
  bool staleOutputs{false};
};

const std::string kStaleAscii = "stale ascii\r\n";
const std::string kStaleBinary = std::string("\x4B\x20stale", 7);

void redirect(int fd, const std::string& path, int flags) {
  const int opened = ::open(path.c_str(), flags, 0644);
  fuzz::require(opened >= 0, "scratch stream opened", path);
  ::dup2(opened, fd);
  ::close(opened);
}

Run runOnce(const Setup& setup) {
  const Streams& saved = savedStreams();
  const std::string& dir = fuzz::scratchDirectory();
  for (const char* name : {"KVBMET.INP", "TOWER.MET", "TOWER.ASC", "TOWER.BIN"})
    std::filesystem::remove(dir + "/" + name);
  if (!setup.controlMissing) fuzz::writeScratchFile("KVBMET.INP", setup.control);
  if (!setup.towerMissing) fuzz::writeScratchFile("TOWER.MET", setup.tower);
  if (setup.staleOutputs) {
    fuzz::writeScratchFile("TOWER.ASC", kStaleAscii);
    fuzz::writeScratchFile("TOWER.BIN", kStaleBinary);
  }
  fuzz::writeScratchFile("answer", setup.answer);

  redirect(0, dir + "/answer", O_RDONLY);
  redirect(1, dir + "/stdout", O_WRONLY | O_CREAT | O_TRUNC);
  redirect(2, dir + "/stderr", O_WRONLY | O_CREAT | O_TRUNC);
  Run run;
  run.status = runTowerflux();
  ::dup2(saved.input, 0);
  ::dup2(saved.output, 1);
  ::dup2(saved.error, 2);

  bool exists = false;
  run.output = readFile(dir + "/stdout", exists);
  run.errors = readFile(dir + "/stderr", exists);
  run.ascii = readFile(dir + "/TOWER.ASC", run.asciiExists);
  run.binary = readFile(dir + "/TOWER.BIN", run.binaryExists);
  return run;
}

// Parses the standard error stream as exactly one report.
RunReport parseReport(const std::string& errors) {
  const std::string head = "\r\nrun-time error ";
  fuzz::require(errors.starts_with(head), "a report starts with CR LF and its title", errors);
  const std::size_t firstEnd = errors.find("\r\n", head.size());
  fuzz::require(firstEnd != std::string::npos, "a report has two lines", errors);
  const std::string title = errors.substr(head.size(), firstEnd - head.size());
  RunReport report;
  report.code = title.substr(0, 5);
  if (title.size() > 5) {
    fuzz::require(title.compare(5, 2, ": ") == 0, "the code is followed by its place", errors);
    report.where = title.substr(7);
  }
  const std::string rest = errors.substr(firstEnd + 2);
  fuzz::require(rest.starts_with("- ") && rest.ends_with("\r\n"), "a report's second line",
                errors);
  report.message = rest.substr(2, rest.size() - 4);
  fuzz::require(report.message.find('\n') == std::string::npos, "exactly one report", errors);
  return report;
}

struct Hour {
  std::int32_t IDAY, IHOUR;
  float values[6];  // CARRY, U2, THB12, THB03, DTHDZ, HO
};

std::vector<Hour> binaryHours(const Run& run, const Setup& setup) {
  std::vector<Hour> hours;
  if (!run.binaryExists) return hours;
  const std::string& b = run.binary;
  if (setup.staleOutputs && b == kStaleBinary) return hours;
  fuzz::require(b.size() >= 2 && (b.size() - 2) % 34 == 0, "TOWER.BIN is whole records");
  fuzz::require(static_cast<unsigned char>(b.front()) == 0x4B, "TOWER.BIN file marker");
  fuzz::require(static_cast<unsigned char>(b.back()) == 0x82, "TOWER.BIN end marker");
  for (std::size_t at = 1; at + 34 <= b.size() - 1; at += 34) {
    fuzz::require(b[at] == 0x20 && b[at + 33] == 0x20, "TOWER.BIN record framing");
    Hour h;
    std::memcpy(&h.IDAY, b.data() + at + 1, 4);
    std::memcpy(&h.IHOUR, b.data() + at + 5, 4);
    std::memcpy(h.values, b.data() + at + 9, 24);
    hours.push_back(h);
  }
  return hours;
}

std::size_t asciiLines(const Run& run, const Setup& setup) {
  if (!run.asciiExists) return 0;
  const std::string& a = run.ascii;
  if (setup.staleOutputs && a == kStaleAscii) return 0;
  fuzz::require(a.size() % 72 == 0, "TOWER.ASC is whole lines");
  for (std::size_t at = 0; at < a.size(); at += 72) {
    fuzz::require(a.compare(at + 70, 2, "\r\n") == 0, "TOWER.ASC lines end with CR LF");
    // Digits, signs, points and asterisks, or the names of values that
    // are not numbers (an A or Z field can read any bit pattern).
    fuzz::require(a.find_first_not_of(" -.0123456789*#INFAD", at) >= at + 70,
                  "TOWER.ASC lines hold only fields");
  }
  return a.size() / 72;
}

const std::string kDialogue =
    "Form of output data: \r\n  1 = ASCII \r\n  2 = BINARY\r\nEnter 1 or 2: ";

std::string cautionLine(const Hour& h) {
  return "\r\nCAUTION:  HO > 400 W/M^2 ON DAY " + fuzz::expectedIntegerField(h.IDAY, 3) +
         " HOUR " + fuzz::expectedIntegerField(h.IHOUR, 2) +
         "HO = " + fuzz::expectedFixedField(h.values[5], 10, 3) + "  CHECK TEMPERATURES.";
}

void checkRun(const Run& run, const Setup& setup, const char* which) {
  const std::string answer = std::string("answer ") + which;
  if (run.status == 0) {
    fuzz::require(run.errors.empty(), "a run of status 0 writes no report", answer);
  } else {
    // The table gives each report its status: the run must end with it.
    RunReport report = parseReport(run.errors);
    report.exitStatus = run.status;
    fuzz::requireTabledReport(report);
  }
  const bool opened = !setup.controlMissing && !setup.towerMissing;
  if (!opened) {
    fuzz::require(run.output.empty(), "nothing on the console without both input files");
    fuzz::require(run.status == 1 && run.errors.find("F6416: OPEN(") != std::string::npos,
                  "a missing input file is reported at its opening", run.errors);
  } else {
    fuzz::require(run.output.starts_with(kDialogue), "the dialogue comes first", answer);
    fuzz::require(run.output.ends_with("\r\n"), "the console line is closed at the end", answer);
  }
  if (!setup.staleOutputs) {
    fuzz::require(!(run.asciiExists && run.binaryExists), "one output file at most", answer);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  static const bool ready = [] {
    savedStreams();
    std::filesystem::current_path(fuzz::scratchDirectory());
    return true;
  }();
  (void)ready;

  static constexpr const char* kAnswers[] = {
      "%\n", "%\r\n", "%", " % ,9\n", "+%\n", "%\x1a\r\n", "x%\n", "\n\n%/\n",
  };
  const unsigned options = data[0];
  const std::string answerForm = kAnswers[options % 8];
  Setup setup;
  setup.controlMissing = (options & 0x78) == 0x08;
  setup.towerMissing = (options & 0x78) == 0x10;
  setup.staleOutputs = (options & 0x80) != 0;
  const std::size_t body = size - 3;
  const std::size_t controlSize =
      body == 0 ? 0 : static_cast<std::size_t>(data[1] | (data[2] << 8)) % (body + 1);
  setup.control.assign(reinterpret_cast<const char*>(data + 3), controlSize);
  setup.tower.assign(reinterpret_cast<const char*>(data + 3 + controlSize), body - controlSize);

  Run runs[2];
  for (int form = 0; form < 2; ++form) {
    setup.answer = answerForm;
    setup.answer.replace(setup.answer.find('%'), 1, form == 0 ? "1" : "2");
    runs[form] = runOnce(setup);
    checkRun(runs[form], setup, form == 0 ? "1" : "2");
  }
  const Run& ascii = runs[0];
  const Run& binary = runs[1];
  fuzz::require(ascii.status == binary.status, "both answers end with the same status",
                ascii.errors + " / " + binary.errors);
  const std::string asciiReport = ascii.errors;
  fuzz::require(asciiReport == binary.errors, "both answers end with the same report",
                ascii.errors + " / " + binary.errors);

  const std::vector<Hour> hours = binaryHours(binary, setup);
  const std::size_t lines = asciiLines(ascii, setup);
  fuzz::require(lines == hours.size(), "both answers write the same hours",
                std::to_string(lines) + " / " + std::to_string(hours.size()));
  if (setup.staleOutputs && hours.empty()) {
    if (ascii.asciiExists) fuzz::require(ascii.ascii == kStaleAscii, "stale TOWER.ASC unchanged");
    if (binary.binaryExists)
      fuzz::require(binary.binary == kStaleBinary, "stale TOWER.BIN unchanged");
  }
  std::string cautions;
  for (std::size_t k = 0; k < hours.size(); ++k) {
    const Hour& h = hours[k];
    std::string line = fuzz::expectedIntegerField(h.IDAY, 5) + fuzz::expectedIntegerField(h.IHOUR, 5);
    for (float v : h.values) line += fuzz::expectedFixedField(v, 10, 3);
    line += "\r\n";
    fuzz::require(ascii.ascii.compare(k * 72, 72, line) == 0,
                  "the ASCII line is the layout of the binary record",
                  "hour " + std::to_string(k + 1) + ": <" + ascii.ascii.substr(k * 72, 70) +
                      "> expected <" + line.substr(0, 70) + ">");
    if (h.values[5] > 400.0f) cautions += cautionLine(h);
  }
  if (!ascii.output.empty()) {
    fuzz::require(ascii.output == binary.output, "both answers show the same console bytes");
    const std::string middle =
        ascii.output.substr(kDialogue.size(), ascii.output.size() - kDialogue.size() - 2);
    fuzz::require(middle == cautions,
                  "one caution line per hour above 400", "console <" + middle + ">");
  }
  return 0;
}
