// The ASCII output file TOWER.ASC: one fixed-column line per hour.
#pragma once

#include <string>

#include "flux/records.h"
#include "io/output-connection.h"

class AsciiOutputFile {
 public:
  static constexpr const char* kName = "TOWER.ASC";

  // Opens TOWER.ASC, or creates it empty; writes nothing. An existing file
  // keeps its contents until the first line.
  void connect();
  // Makes the file in storage instead: its bytes, those a run writes into a
  // new TOWER.ASC, are appended to memory.
  void connect(std::string& memory);

  // Places one 72-byte line: IDAY and IHOUR in I5, CARRY, U2, THB12, THB03,
  // DTHDZ and HO in F10.3, then CR LF. The first line of a file that existed
  // before the run cuts it to length 0.
  void writeRecord(const HourResult& result);

  // Writes what the buffer holds and closes the file. A file that this run
  // has not written is closed without a byte written.
  void close();

 private:
  OutputConnection unit_;
  bool connected_{false};
  // Set by connecting when it created the file, else by the first line;
  // cleared by the closing.
  bool writing_{false};
};
