// The whole-run harness: runs the built program in a fresh directory with
// given files and standard input, and collects everything it leaves behind.
#pragma once

#include <map>
#include <string>
#include <vector>

using FileSet = std::map<std::string, std::string>;  // name -> exact bytes

struct RunSetup {
  FileSet files;          // present in the directory before the run
  std::string input;      // standard input, in full
  bool terminal{false};   // standard input and output are a terminal
  std::vector<std::string> readOnly;  // files the run may not write
  // Another program of this build (a companion tool) and its arguments; an
  // empty program is the program under test.
  std::string program;
  std::vector<std::string> arguments;
};

struct RunOutcome {
  std::string output;  // standard output
  std::string errors;  // standard error
  int status{-1};      // exit status, or 128 + signal number
  FileSet files;       // every file in the directory after the run
};

// Runs the program under test: TOWERFLUX_E2E_PROGRAM if set, else the
// program of this build, prefixed by the words of TOWERFLUX_E2E_RUNNER (for
// example a Windows program under an emulator). A setup that names its own
// program runs that one as it is, followed by its arguments.
RunOutcome runProgram(const RunSetup& setup);

// True when the run can use pseudo-terminals and unprivileged users, which
// some hosts of the program under test lack.
bool posixFacilities();
