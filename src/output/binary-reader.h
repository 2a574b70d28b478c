// Reading TOWER.BIN back into its logical records by the framing rule, with
// a refusal that names where the file breaks the rule. Used by tools that
// inspect the file, not by the run: it raises no report.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct LogicalRecord {
  std::size_t offset{0};            // of its first length byte in the file
  std::vector<std::uint8_t> data;   // the data bytes of all its segments
};

struct BinaryFileContents {
  std::vector<LogicalRecord> records;  // every record read before any refusal
  bool valid{false};
  std::size_t errorOffset{0};  // where the expected byte was not found
  std::string error;           // what was expected there and what was found
};

// Walks the bytes of a whole file: the file marker, the records, the end
// marker and nothing after it.
BinaryFileContents readBinaryRecords(std::span<const std::uint8_t> bytes);

// Takes the logical records of a walk one by one, as they are found.
class RecordSink {
 public:
  // offset: of the record's first length byte; data: its data bytes, valid
  // during the call only. Returning false stops the walk there.
  virtual bool record(std::size_t offset, std::span<const std::uint8_t> data) = 0;

 protected:
  ~RecordSink() = default;
};

// The same walk, each record handed to the sink instead of kept: the
// contents returned hold no records. When the sink stops the walk, valid is
// false and error empty.
BinaryFileContents walkBinaryRecords(std::span<const std::uint8_t> bytes, RecordSink& sink);
