// The failures of the public face: the program's own reports, output files
// that break their layout, and files the face cannot write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

namespace towerflux {

// A failure with which the program itself would end its run: the report as
// it reaches the standard error stream and the exit status the run ends with.
// A value the face refuses before the program would see it is not one of
// these: that is a std::invalid_argument naming the value.
struct RunError : std::exception {
  std::string code;        // "F6103", "M6103"
  std::string text;        // the report's bytes, exactly as the program writes them
  int exitStatus{1};
  std::int64_t index{-1};  // the hour (from 0) the run stopped at; -1 for none
  std::string summary;     // the report on one line, "run-time error M6103: MATH - ..."

  const char* what() const noexcept override { return summary.c_str(); }
};

// An output file that is no TOWER.ASC or TOWER.BIN from some point on.
struct DamagedOutput : std::exception {
  std::int64_t record{0};  // from 1: the hourly record that breaks the layout
  std::size_t offset{0};   // the byte where the expected content is missing
  std::string message;     // "record 3, byte 69: expected ..."

  const char* what() const noexcept override { return message.c_str(); }
};

// A file the face itself reads or writes whole and cannot (a control file
// or tower data file is read by the program's reader, whose refusals are
// RunErrors).
struct FileError : std::exception {
  std::string path;
  int errorNumber{0};   // the system's errno
  std::string reason;   // the system's words for it
  std::string message;  // "PATH: reason"

  const char* what() const noexcept override { return message.c_str(); }
};

}  // namespace towerflux
