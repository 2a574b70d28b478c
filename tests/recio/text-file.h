// A text file in a fresh temporary directory, for feeding records to the
// readers through a real connection.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "recio/input-connection.h"

class TextFile {
 public:
  explicit TextFile(std::string_view contents) {
    char directory[] = "/tmp/towerflux-test-XXXXXX";
    if (mkdtemp(directory) == nullptr) std::abort();
    directory_ = directory;
    path_ = directory_ + "/data.txt";
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    if (f == nullptr) std::abort();
    std::fwrite(contents.data(), 1, contents.size(), f);
    std::fclose(f);
  }
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;
  ~TextFile() {
    closeInput(unit);
    std::remove(path_.c_str());
    rmdir(directory_.c_str());
  }

  // Connects the file and gives the connection the name its reports show.
  InputConnection& connect(const char* name) {
    connectInputFile(unit, path_.c_str());
    unit.name = name;
    return unit;
  }

  InputConnection unit;

 private:
  std::string directory_;
  std::string path_;
};
