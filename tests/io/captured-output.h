// A scratch file that stands in for standard output or an output file, so
// a test can read back every byte written to its handle.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "io/platform.h"
#include "io/scratch-directory.h"

class CapturedOutput {
 public:
  CapturedOutput() : path_((directory_.path() / "captured").string()) {
    platform::createNew(path_.c_str(), handle_);
  }
  ~CapturedOutput() {
    if (handle_ != platform::kNoHandle) platform::closeHandle(handle_);
  }
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;

  platform::Handle handle() const { return handle_; }

  // What the file holds now: the handle's writes reach it unbuffered.
  std::string bytes() const {
    std::ifstream file(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

 private:
  ScratchDirectory directory_;
  std::string path_;
  platform::Handle handle_{platform::kNoHandle};
};
