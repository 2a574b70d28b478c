// A temporary file that stands in for standard output or an output file, so
// a test can read back every byte written to its handle.
#pragma once

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "io/platform.h"

class CapturedOutput {
 public:
  CapturedOutput() {
    const char* dir = std::getenv("TMPDIR");
    path_ = std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/towerflux-out-XXXXXX";
    handle_ = ::mkstemp(path_.data());
  }
  ~CapturedOutput() {
    if (handle_ >= 0) ::close(handle_);
    ::unlink(path_.c_str());
  }
  CapturedOutput(const CapturedOutput&) = delete;
  CapturedOutput& operator=(const CapturedOutput&) = delete;

  platform::Handle handle() const { return handle_; }

  std::string bytes() const {
    std::string all;
    char block[4096];
    off_t at = 0;
    for (;;) {
      ssize_t n = ::pread(handle_, block, sizeof block, at);
      if (n <= 0) break;
      all.append(block, static_cast<std::size_t>(n));
      at += n;
    }
    return all;
  }

 private:
  std::string path_;
  int handle_{-1};
};
