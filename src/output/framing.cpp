// Framing of logical records into segments.
#include "output/framing.h"

#include <cstring>

std::size_t frameRecord(std::span<const std::uint8_t> data,
                        std::span<std::uint8_t> out) {
  std::size_t at = 0;
  // A record of exactly 128 bytes is one closing segment of length 0x80:
  // only a remainder of more than 128 bytes takes a continued segment.
  while (data.size() > kSegmentBytes) {
    out[at] = kContinuedSegment;
    std::memcpy(&out[at + 1], data.data(), kSegmentBytes);
    out[at + 1 + kSegmentBytes] = kContinuedSegment;
    at += kSegmentBytes + 2;
    data = data.subspan(kSegmentBytes);
  }
  if (!data.empty()) std::memcpy(&out[at + 1], data.data(), data.size());
  return at + frameInPlace(&out[at], data.size());
}
