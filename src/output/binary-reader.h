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
