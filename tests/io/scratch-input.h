// Test helper: input connections over scratch files of given bytes, as a
// text file or as redirected console input, removed when the test ends.
#pragma once

#include <string>
#include <string_view>

#include "io/input-connection.h"
#include "io/platform.h"
#include "io/scratch-directory.h"

class ScratchInput {
 public:
  enum class As { TextFile, Console };

  // The connection reports under the name shown (a file name, or "CON").
  ScratchInput(std::string_view bytes, As as, const char* name = "KVBMET.INP")
      : path_(directory_.place(name, bytes)) {
    if (as == As::TextFile) {
      connectInputFile(unit, path_.c_str());
      unit.name = name;
    } else {
      platform::Handle handle = platform::kNoHandle;
      platform::openExisting(path_.c_str(), platform::Access::ReadOnly, handle);
      connectConsoleHandle(unit, handle);
    }
  }

  ScratchInput(const ScratchInput&) = delete;
  ScratchInput& operator=(const ScratchInput&) = delete;

  ~ScratchInput() {
    if (unit.handle != platform::kNoHandle) platform::closeHandle(unit.handle);
  }

  const std::string& path() const { return path_; }

  InputConnection unit;

 private:
  ScratchDirectory directory_;
  std::string path_;
};
