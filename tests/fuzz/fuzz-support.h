// Shared pieces of the fuzz targets: scratch files in memory, the table of
// reports the program may give, and the stop on a broken invariant.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "format/format.h"
#include "io/report.h"

namespace fuzz {

// Stops the fuzz run with a finding: libFuzzer keeps the input that led here.
[[noreturn]] void brokenInvariant(std::string_view what, std::string_view detail = {});

inline void require(bool holds, std::string_view what, std::string_view detail = {}) {
  if (!holds) brokenInvariant(what, detail);
}

// A private directory for this process, on /dev/shm when it exists, so
// that each input costs no disk traffic. Made once, removed at exit.
const std::string& scratchDirectory();

// Writes the file anew with exactly these bytes and returns its path.
std::string writeScratchFile(std::string_view name, std::string_view bytes);

// The message of an input/output error number as the report table words it,
// or empty when the number is not in the table.
std::string_view tabledIoMessage(int number);

// Checks that the report is an input/output report of one of the numbers,
// for the statement and connection given as "READ(TOWER.MET)", with its
// tabled message and status 1. Returns the number.
int requireIoReport(const RunReport& report, std::initializer_list<int> numbers,
                    std::string_view where);

// Checks that the report is one the program may give at all: an I/O report
// of the table, a mathematics function report, or a floating-point report,
// each with its wording and status.
void requireTabledReport(const RunReport& report);


// The Fw.d field of any 32-bit real: the exact reference layout for finite
// values, "1#INF", "1#NAN" or "1#IND" filled with periods for the others.
std::string expectedFixedField(float x, int w, int d);

// The Iw field: the decimal text right-justified, or w asterisks.
std::string expectedIntegerField(std::int32_t value, int w);

// The file as its records deliver it: a closing run of Ctrl-Z and NUL
// bytes is no data, and a last line without LF gets one.
std::string delivered(std::string_view file);

}  // namespace fuzz
