// The framing rule read backwards: bytes into logical records.
#include "output/binary-reader.h"

#include <cstdio>

#include "output/framing.h"

namespace {

// Checks the framing of a whole file held in memory and hands each logical record to a sink. The
// outer loop takes one record per turn until the end marker; the inner loop takes the segments of
// that record, comparing the length byte before the data with the one after it. The first mismatch
// ends the walk with its offset and a text of what was expected and found. readBinaryRecords runs
// the same walk with a sink that keeps copies.
std::string hexByte(std::uint8_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

std::string found(std::span<const std::uint8_t> bytes, std::size_t at) {
  return at < bytes.size() ? "found " + hexByte(bytes[at]) : "found the end of the file";
}

struct Walk {
  std::span<const std::uint8_t> bytes;
  std::size_t at{0};
  BinaryFileContents contents;

  // Moves the contents out, so the walk must not be used afterwards; callers return the result at
  // once.
  BinaryFileContents refuse(std::size_t offset, const std::string& expected) {
    contents.valid = false;
    contents.errorOffset = offset;
    contents.error = "expected " + expected + ", " + found(bytes, offset);
    return std::move(contents);
  }
};

}  // namespace

BinaryFileContents walkBinaryRecords(std::span<const std::uint8_t> bytes, RecordSink& sink) {
  Walk walk{bytes, 0, {}};
  if (bytes.empty() || bytes[0] != kFileMarker)
    return walk.refuse(0, "the file marker 0x4B");
  walk.at = 1;
  // The data of a record of several segments, gathered; a record of one
  // segment is handed over where it stands.
  std::vector<std::uint8_t> gathered;
  for (;;) {
    if (walk.at >= bytes.size() || bytes[walk.at] > kEndMarker)
      return walk.refuse(walk.at, "a length byte (0x00 to 0x81) or the end marker 0x82");
    if (bytes[walk.at] == kEndMarker) break;
    const std::size_t offset = walk.at;
    std::span<const std::uint8_t> data;
    gathered.clear();
    for (bool more = true; more;) {
      std::size_t start = walk.at;
      // The first segment has already passed the check above, so this refuses only a continuation.
      // An end marker here is an error, because the segment before it promised more data.
      if (start >= bytes.size() || bytes[start] >= kEndMarker)
        return walk.refuse(start, "a length byte (0x00 to 0x81) continuing the record at offset " +
                                      std::to_string(offset));
      std::uint8_t length = bytes[start];
      more = length == kContinuedSegment;
      std::size_t count = more ? kSegmentBytes : length;
      // With a length byte of 32 at offset 1, the data fill 2 to 33, the trailing byte stands at
      // 34 and the next record starts at 35.
      std::size_t trailing = start + 1 + count;
      if (trailing >= bytes.size())
        return walk.refuse(bytes.size(),
                           std::to_string(count) + " data bytes and the trailing length byte " +
                               hexByte(length) + " of the segment at offset " +
                               std::to_string(start));
      if (bytes[trailing] != length)
        return walk.refuse(trailing, "the trailing length byte " + hexByte(length) +
                                         " matching the leading one at offset " +
                                         std::to_string(start));
      data = bytes.subspan(start + 1, count);
      // Once a segment has been gathered, the last one must join it too, even though it announces
      // no more. The view is set again after each insert, since growing the vector may move its
      // bytes.
      if (more || !gathered.empty()) {
        gathered.insert(gathered.end(), data.begin(), data.end());
        data = gathered;
      }
      walk.at = trailing + 1;
    }
    if (!sink.record(offset, data)) {
      walk.contents.valid = false;
      return std::move(walk.contents);
    }
  }
  // The walk stands on the end marker here, so it must be the last byte of the file.
  if (walk.at + 1 != bytes.size())
    return walk.refuse(walk.at + 1, "the end of the file after the end marker");
  walk.contents.valid = true;
  return std::move(walk.contents);
}

BinaryFileContents readBinaryRecords(std::span<const std::uint8_t> bytes) {
  struct Keep final : RecordSink {
    std::vector<LogicalRecord> records;
    bool record(std::size_t offset, std::span<const std::uint8_t> data) override {
      // Copies the data, because the view may point into a buffer that the next record overwrites.
      records.push_back({offset, {data.begin(), data.end()}});
      return true;
    }
  } keep;
  BinaryFileContents contents = walkBinaryRecords(bytes, keep);
  // Done for a refused walk too, so the records found before the break are still returned.
  contents.records = std::move(keep.records);
  return contents;
}
