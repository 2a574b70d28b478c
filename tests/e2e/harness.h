// The whole-run harness: runs the built program in a fresh directory with
// given files and standard input, and collects everything it leaves behind.
#pragma once

#include <map>
#include <string>
#include <vector>

using FileSet = std::map<std::string, std::string>;  // name -> exact bytes

// How standard input reaches a program that is not at a terminal: from a
// file, as a redirection gives it; through a pipe or one end of a socket
// pair, the input written to the other end and that end then shut; or not
// at all, the handle closed.
enum class InputWay { File, Pipe, Socket, Closed };

struct RunSetup {
  FileSet files;          // present in the directory before the run
  std::string input;      // standard input, in full
  bool terminal{false};   // standard input and output are a terminal
  InputWay inputWay{InputWay::File};  // without a terminal
  std::vector<std::string> readOnly;  // files the run may not write
  // Further conditions of the host, for the failure paths.
  std::string program;    // run this program instead of the program under test
  std::vector<std::string> arguments;  // given to the program (a companion tool's)
  std::vector<std::string> environment;  // "NAME=value" added for the run
  FileSet links;          // symbolic links made in the directory: name -> target
  std::vector<std::string> noAccess;  // files the run may neither read nor write
  bool lockedDirectory{false};  // no file can be created in the directory
  long fileSizeLimit{-1};  // largest file the run may write (RLIMIT_FSIZE), if set
  long handleLimit{-1};    // highest handle number + 1 (RLIMIT_NOFILE), if set
  // When set, standard output is a pipe that keeps only this many bytes,
  // as "| head -c N" does; its reading end is closed once the program waits
  // for its answer (at once for 0), and standard input is given only then,
  // so every console write after the dialogue fails.
  long outputKept{-1};
  std::string outputDevice;  // standard output goes to this file instead, e.g. /dev/full
  bool traceCalls{false};  // the test build logs each platform call (calls)
  int timeLimit{60};       // seconds before the run is stopped as hung
};

struct RunOutcome {
  std::string output;  // standard output
  std::string errors;  // standard error
  int status{-1};      // exit status, or 128 + signal number
  FileSet files;       // every file in the directory after the run
  std::string calls;   // the test build's call log, with traceCalls
};

// The test build of the program, whose operating-system calls follow the
// fault plan given in its environment as TOWERFLUX_FAULTS.
extern const char* const kFaultyProgram;

// Runs the program under test: TOWERFLUX_E2E_PROGRAM if set, else the
// program of this build, prefixed by the words of TOWERFLUX_E2E_RUNNER (for
// example a Windows program under Wine, or node and a WebAssembly program)
// or, in a cross-build, by the emulator's. A cross-build starts the tools
// and the fault-injection build through the same words. With
// TOWERFLUX_E2E_TOOL_DIR set, the companion tools are that directory's, of
// the same names and ending as the program under test, through the runner
// as well.
RunOutcome runProgram(const RunSetup& setup);

// True when the program under test runs under a runner (an emulator or
// Wine), which makes every run much slower.
bool emulated();

// True when the run can use pseudo-terminals and unprivileged users, which
// some hosts of the program under test lack.
bool posixFacilities();

// What the run would need to give its program standard input the way the
// setup asks, when the host of that program lacks it; else empty.
std::string missingInputWay(const RunSetup& setup);

// True when the fault-injection build is a program under test: natively
// and in a cross-build, not for another host's program under a runner.
bool faultInjectionUnderTest();

// The host facility that this run needs and the program under the runner
// cannot be given (a Windows program under Wine has no POSIX terminal, Wine
// run by the superuser writes files whatever their mode, resource limits
// bind Wine's own process first, the fault-injection build is a program of
// this host), or empty when the run can be made as set up. A test that
// meets a non-empty answer skips with it.
std::string missingFacility(const RunSetup& setup);
