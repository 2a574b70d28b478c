// The writer of TOWER.BIN.
#include "output/binary-file.h"

#include <algorithm>
#include <cstring>

#include "io/file-io.h"
#include "output/binary-hour.h"
#include "output/framing.h"

BinaryOutputFile::~BinaryOutputFile() {
  if (handle_ != platform::kNoHandle) platform::closeHandle(handle_);
}

void BinaryOutputFile::connect() {
  OpenedOutput opened = openOutputFile(kName);
  handle_ = opened.handle;
  // A file made by this run is this run's from the start; one found in
  // place keeps its contents until the first record is written.
  writing_ = opened.created;
  markerPending_ = true;
  count_ = 0;
}

void BinaryOutputFile::connect(std::string& memory) {
  memory_ = &memory;
  writing_ = true;
  markerPending_ = true;
  count_ = 0;
}

void BinaryOutputFile::writeRecord(const HourResult& result) {
  // Only the first record finds the marker pending, and only it may still
  // have the file to cut: the hours after it test one flag.
  if (markerPending_) {
    if (!writing_) {
      refused_ = true;
      cutFile(handle_, StatementKind::Write, kName);
      refused_ = false;
      writing_ = true;
    }
    place({&kFileMarker, 1}, StatementKind::Write);
    markerPending_ = false;
  }
  constexpr std::size_t kFramed = framedSize(kHourDataBytes);
  static_assert(kHourDataBytes <= kSegmentBytes, "an hour is one segment");
  if (kBlockBytes - count_ >= kFramed) {
    // The usual case: the record encoded and framed where the block holds
    // it.
    std::uint8_t* at = &block_[count_];
    encodeHourResult(result, at + 1);
    count_ += frameInPlace(at, kHourDataBytes);
    return;
  }
  // The record that meets the end of the block is placed in two parts.
  std::array<std::uint8_t, kFramed> framed;
  frameRecord(encodeHourResult(result), framed);
  place(framed, StatementKind::Write);
}

void BinaryOutputFile::close() {
  if (memory_) {
    // A file in storage ends as a file does, with no handle to give back.
    finish();
    memory_ = nullptr;
    return;
  }
  if (handle_ == platform::kNoHandle) return;
  // The handle is given back even when the last block is refused and the
  // report leaves this function early.
  struct CloseOnLeaving {
    platform::Handle& handle;
    ~CloseOnLeaving() {
      if (handle != platform::kNoHandle) platform::closeHandle(handle);
      handle = platform::kNoHandle;
    }
  } guard{handle_};
  finish();
  platform::Handle handle = handle_;
  handle_ = platform::kNoHandle;
  int err = platform::closeHandle(handle);
  if (err != 0) raiseIoFailure(writeFailureNumber(err), StatementKind::Close, kName);
}

void BinaryOutputFile::finish() {
  if (!writing_ || refused_) return;
  if (markerPending_) {
    place({&kFileMarker, 1}, StatementKind::Close);
    markerPending_ = false;
  }
  place({&kEndMarker, 1}, StatementKind::Close);
  writeBlockOut(count_, StatementKind::Close);
  writing_ = false;
}

void BinaryOutputFile::place(std::span<const std::uint8_t> bytes, StatementKind kind) {
  while (!bytes.empty()) {
    // A full block waits until a further byte needs its room.
    if (count_ == kBlockBytes) writeBlockOut(kBlockBytes, kind);
    std::size_t n = std::min(kBlockBytes - count_, bytes.size());
    std::memcpy(&block_[count_], bytes.data(), n);
    count_ += n;
    bytes = bytes.subspan(n);
  }
}

void BinaryOutputFile::writeBlockOut(std::size_t count, StatementKind kind) {
  // The block is emptied first: a refused write loses its bytes rather
  // than offering them to the file again.
  count_ = 0;
  if (memory_) {
    memory_->append(reinterpret_cast<const char*>(block_.data()), count);
    return;
  }
  refused_ = true;
  writeBlock(handle_, reinterpret_cast<const char*>(block_.data()), count, kind, kName);
  refused_ = false;
}
