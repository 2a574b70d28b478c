// The run driver: the program's fixed sequence from the first connection to
// the exit status.
#include "driver/run.h"

#include <csignal>
#include <cstdint>
#include <new>
#include <span>
#include <string_view>
#include <vector>

#include "driver/control.h"
#include "flux/caution.h"
#include "flux/hour.h"
#include "io/console.h"
#include "io/input-connection.h"
#include "io/report.h"
#include "output/ascii-file.h"
#include "output/binary-file.h"
#include "read/free-form.h"

namespace {

constexpr int kControlUnit = 3;
constexpr int kTowerUnit = 4;
constexpr int kAsciiUnit = 9;
constexpr int kBinaryUnit = 10;

// Every connection of the run lives here from its connecting to the end of
// the run. The file units are closed in the order in which they were
// connected; the console is closed last.
struct UnitTable {
  Console console;
  InputConnection control;  // unit 3, KVBMET.INP
  InputConnection tower;    // unit 4, TOWER.MET
  AsciiOutputFile ascii;    // unit 9, TOWER.ASC
  BinaryOutputFile binary;  // unit 10, TOWER.BIN
  std::vector<int> connected;
  // The statement under way, for the one report that no statement raises
  // itself: storage running out in the middle of it.
  StatementKind statement{StatementKind::Open};
  std::string_view statementName;
};

void startStatement(UnitTable& units, StatementKind kind, std::string_view name) {
  units.statement = kind;
  units.statementName = name;
}

std::string_view unitName(int unit) {
  switch (unit) {
    case kControlUnit: return kControlFileName;
    case kTowerUnit: return kTowerFileName;
    case kAsciiUnit: return AsciiOutputFile::kName;
    case kBinaryUnit: return BinaryOutputFile::kName;
  }
  return "";
}

constexpr std::string_view kDialogue[] = {
    "Form of output data: ",
    "  1 = ASCII ",
    "  2 = BINARY",
    "Enter 1 or 2: ",
};

// Reads the answer to the output-form question. Only 1 and 2 have a
// meaning: anything else, an empty answer included, is refused here, before
// an output file is connected.
std::int32_t askOutputForm(Console& console) {
  for (auto line : kDialogue) writeFreeForm(console, line);
  std::int32_t IFORM = 0;
  const FreeFormItem items[] = {&IFORM};
  readConsoleFreeForm(console, items);
  if (IFORM != 1 && IFORM != 2)
    raiseIoFailure(IoError::BadOutputForm, StatementKind::Read, console.input.name);
  return IFORM;
}

void runHours(UnitTable& units) {
  // The unit table's list of connections has room for all of them before
  // the first: a unit that is connected is always closed.
  startStatement(units, StatementKind::Open, unitName(kControlUnit));
  units.connected.reserve(3);
  connectInputFile(units.control, kControlFileName);
  units.connected.push_back(kControlUnit);
  startStatement(units, StatementKind::Open, unitName(kTowerUnit));
  connectInputFile(units.tower, kTowerFileName);
  units.connected.push_back(kTowerUnit);

  startStatement(units, StatementKind::Write, units.console.output.name);
  const std::int32_t IFORM = askOutputForm(units.console);
  startStatement(units, StatementKind::Open, unitName(IFORM == 1 ? kAsciiUnit : kBinaryUnit));
  if (IFORM == 1) {
    units.ascii.connect();
    units.connected.push_back(kAsciiUnit);
  } else {
    units.binary.connect();
    units.connected.push_back(kBinaryUnit);
  }

  const RunConstants constants = makeRunConstants();
  ControlData control;
  startStatement(units, StatementKind::Read, unitName(kControlUnit));
  readControlData(units.control, control);
  TowerReader reader(units.tower, control);

  // The names the hourly statements give a report are settled before the
  // first hour; each hour only points the unit table at them.
  const std::string_view towerName = unitName(kTowerUnit);
  const bool binary = IFORM == 2;
  const std::string_view outputName = unitName(binary ? kBinaryUnit : kAsciiUnit);
  ControlTerms terms;
  HourRecord record;
  for (;;) {
    startStatement(units, StatementKind::Read, towerName);
    if (!reader.readTowerRecord(record)) break;
    const HourResult result = computeHour(constants, control, terms, record);
    if (needsCaution(result)) {
      startStatement(units, StatementKind::Write, units.console.output.name);
      writeCaution(units.console, result);
    }
    startStatement(units, StatementKind::Write, outputName);
    if (binary) {
      units.binary.writeRecord(result);
    } else {
      units.ascii.writeRecord(result);
    }
  }
}

void closeUnit(UnitTable& units, int unit) {
  switch (unit) {
    case kControlUnit: closeInput(units.control); break;
    case kTowerUnit: closeInput(units.tower); break;
    case kAsciiUnit: units.ascii.close(); break;
    case kBinaryUnit: units.binary.close(); break;
  }
}

// The end of every run, normal or after a report: each file unit is closed
// in connection order, a failing close is reported and the others are still
// closed, then the console line is closed.
int closeRun(UnitTable& units, int status) {
  for (int unit : units.connected) {
    try {
      closeUnit(units, unit);
    } catch (const RunReport& report) {
      writeReport(report);
      status = 1;
    } catch (const std::bad_alloc&) {
      writeIoReport(IoError::NoHeapSpace, StatementKind::Close, unitName(unit));
      status = 1;
    }
  }
  try {
    closeConsole(units.console);
  } catch (const RunReport& report) {
    writeReport(report);
    status = 1;
  } catch (const std::bad_alloc&) {
    writeIoReport(IoError::NoHeapSpace, StatementKind::Close, units.console.output.name);
    status = 1;
  }
  return status;
}

}  // namespace

int runTowerflux() {
#ifdef SIGPIPE
  // A closed standard output must end the run with a report and closed
  // files, not kill the process with records still in its buffers.
  std::signal(SIGPIPE, SIG_IGN);
#endif
#ifdef SIGXFSZ
  // Likewise a limit on the size of files: the write that meets it is
  // refused as by a full device and reported.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  UnitTable units;
  connectConsole(units.console);
  int status = 0;
  try {
    runHours(units);
  } catch (const RunReport& report) {
    writeReport(report);
    status = report.exitStatus;
  } catch (const std::bad_alloc&) {
    // Written from its parts: building a report needs storage too.
    writeIoReport(IoError::NoHeapSpace, units.statement, units.statementName);
    status = 1;
  }
  return closeRun(units, status);
}
