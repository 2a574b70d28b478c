// The framing of a logical record in TOWER.BIN: length-marked segments of at
// most 128 data bytes, and the two marker bytes around the records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The file's first byte; it stands before the first record.
inline constexpr std::uint8_t kFileMarker = 0x4B;
// The file's last byte; it stands where another record would begin.
inline constexpr std::uint8_t kEndMarker = 0x82;
// The length byte of a full segment that another segment of the same record
// follows. Length bytes 0x00 to 0x80 end their record.
inline constexpr std::uint8_t kContinuedSegment = 0x81;
inline constexpr std::size_t kSegmentBytes = 128;

// The stored size of a logical record of n data bytes: every segment adds
// its two length bytes, and even an empty record has one segment.
constexpr std::size_t framedSize(std::size_t n) {
  std::size_t segments = n == 0 ? 1 : (n + kSegmentBytes - 1) / kSegmentBytes;
  return n + 2 * segments;
}

// Frames a record of at most 128 data bytes where it stands: out[1] to
// out[n] already hold its data, and the length byte goes to out[0] and
// out[n + 1]. Returns framedSize(n).
inline std::size_t frameInPlace(std::uint8_t* out, std::size_t n) {
  const auto length = static_cast<std::uint8_t>(n);
  out[0] = length;
  out[n + 1] = length;
  return n + 2;
}

// Writes the segments of one logical record to the front of out, which must
// hold at least framedSize(data.size()) bytes, and returns the count
// written.
std::size_t frameRecord(std::span<const std::uint8_t> data,
                        std::span<std::uint8_t> out);
