// The binary output file TOWER.BIN (unit 10): the file marker, one framed
// 32-byte record per hour and the end marker, written in 1024-byte blocks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "flux/records.h"
#include "io/platform.h"
#include "io/report.h"

class BinaryOutputFile {
 public:
  static constexpr std::size_t kBlockBytes = 1024;

  static constexpr const char* kName = "TOWER.BIN";

  BinaryOutputFile() = default;
  // Gives the handle back without writing anything: a writer left unclosed
  // loses what its block still holds, like a run stopped from outside.
  ~BinaryOutputFile();
  BinaryOutputFile(const BinaryOutputFile&) = delete;
  BinaryOutputFile& operator=(const BinaryOutputFile&) = delete;

  // Opens an existing file in place or creates a new one; writes nothing.
  // A refusal raises the open report naming OPEN.
  void connect();
  // Makes the file in storage instead: its bytes, those a run writes into a
  // new TOWER.BIN, are appended to memory.
  void connect(std::string& memory);
  // Places one framed hourly record in the block, the file marker before
  // the first one; an existing file is cut to length 0 at its first record.
  // A refused cut or block write raises its report naming WRITE.
  void writeRecord(const HourResult& result);
  // Ends the file (marker if still pending, end marker, last block) when
  // this run writes it, then closes it. Failures raise naming CLOSE.
  void close();

 private:
  // The end of a file this run writes: the marker if still pending, the end
  // marker and the last block.
  void finish();
  void place(std::span<const std::uint8_t> bytes, StatementKind kind);
  void writeBlockOut(std::size_t count, StatementKind kind);

  platform::Handle handle_{platform::kNoHandle};
  std::array<std::uint8_t, kBlockBytes> block_{};
  std::size_t count_{0};
  bool markerPending_{false};
  bool writing_{false};
  // Set while a cut or block write is under way and left set when it is
  // refused: the run then ends, and its closing leaves the file alone.
  bool refused_{false};
  std::string* memory_{nullptr};  // the file made in storage, if it is
};
