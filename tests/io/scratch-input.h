// Test helper: input connections over scratch files of given bytes, as a
// text file or as redirected console input, removed when the test ends.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "io/input-connection.h"

class ScratchInput {
 public:
  enum class As { TextFile, Console };

  // The connection reports under the name shown (a file name, or "CON").
  ScratchInput(std::string_view bytes, As as, const char* name = "KVBMET.INP") {
    std::string pattern = (std::filesystem::temp_directory_path() / "towerflux-XXXXXX").string();
    directory_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    path_ = directory_ + "/" + name;
    int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      ssize_t written = ::write(fd, bytes.data(), bytes.size());
      (void)written;
      ::close(fd);
    }
    if (as == As::TextFile) {
      connectInputFile(unit, path_.c_str());
      unit.name = name;
    } else {
      connectConsoleHandle(unit, ::open(path_.c_str(), O_RDONLY));
    }
  }

  ScratchInput(const ScratchInput&) = delete;
  ScratchInput& operator=(const ScratchInput&) = delete;

  ~ScratchInput() {
    if (unit.handle >= 0) ::close(unit.handle);
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }

  const std::string& path() const { return path_; }

  InputConnection unit;

 private:
  std::string directory_;
  std::string path_;
};
