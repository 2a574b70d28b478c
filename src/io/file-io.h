// File operations shared by the connections: opening with the program's
// fallbacks, and block writes and cuts that raise the run's reports.
#pragma once

#include <cstddef>
#include <string_view>

#include "io/platform.h"
#include "io/report.h"

// Opens an existing input file for reading. Raises F6416 (no such file or
// directory), F6417 (no handle left) or F6414 (any other refusal, a
// directory among them) naming OPEN and the file.
platform::Handle openInputFile(const char* name);

// The report of an input that cannot be connected, from the errno of the
// refusal: FileNotFound, TooManyOpenFiles, else AccessNotAllowed.
IoError openFailureNumber(int err);

struct OpenedOutput {
  platform::Handle handle{platform::kNoHandle};
  bool created{false};  // the file did not exist and was created empty
};

// Connects an output file: an existing one is opened for reading and
// writing without change (else for reading only, else for writing only), a
// missing one is created. Writes nothing. Raises F6417 or F6414 naming OPEN.
OpenedOutput openOutputFile(const char* name);

// The report of a refused write or cut: DeviceFull, ReadOnly for a file that
// may not be written, WriteFault for any other fault.
IoError writeFailureNumber(int err);

// Writes all n bytes. A write that stores only part of them is continued;
// one that then stores nothing is a full device (F6422). Failures raise the
// report naming the statement kind and the file.
void writeBlock(platform::Handle handle, const char* data, std::size_t n,
                StatementKind kind, std::string_view name);

// Cuts the file to length 0 at its start; a refusal raises the write report
// (a file connected for reading only gives F6421).
void cutFile(platform::Handle handle, StatementKind kind, std::string_view name);
