// The ASCII output file: connecting, cutting at the first line, buffering.
#include "output/ascii-file.h"

#include "io/file-io.h"
#include "write/write-formatted.h"

void AsciiOutputFile::connect() {
  OpenedOutput opened = openOutputFile(kName);
  connectTextOutput(unit_, opened.handle, kName);
  connected_ = true;
  writing_ = opened.created;
}

void AsciiOutputFile::connect(std::string& memory) {
  connectMemoryOutput(unit_, memory, kName);
  connected_ = true;
  writing_ = true;
}

void AsciiOutputFile::writeRecord(const HourResult& result) {
  if (!writing_) {
    // The old contents go only now, whatever their length; a file that may
    // not be written (connected for reading only) is refused here.
    cutFile(unit_.handle, StatementKind::Write, unit_.name);
    writing_ = true;
  }
  const float values[] = {result.CARRY, result.U2,    result.THB12,
                          result.THB03, result.DTHDZ, result.HO};
  writeHourlyLine(unit_, result.IDAY, result.IHOUR, values);
}

void AsciiOutputFile::close() {
  if (!connected_) return;
  connected_ = false;
  unit_.statement = StatementKind::Close;
  if (writing_) {
    writing_ = false;
    writeBuffer(unit_);
  }
  if (unit_.memory) return;
  platform::Handle handle = unit_.handle;
  unit_.handle = platform::kNoHandle;
  int err = platform::closeHandle(handle);
  if (err != 0) raiseIoFailure(writeFailureNumber(err), StatementKind::Close, unit_.name);
}
