// Test helper: a fresh directory under the system's temporary directory,
// removed with everything in it when the test is done; and a test that
// works inside one, for the writers that make their files in the current
// directory. Standard C++ only, so every host builds the tests that use it.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

class ScratchDirectory {
 public:
  ScratchDirectory() {
    // A name no other test, nor another run of the suite beside this one,
    // has taken: drawn at random and tried until one is free.
    static std::mt19937_64 names{std::random_device{}()};
    const std::filesystem::path top = std::filesystem::temp_directory_path();
    for (;;) {
      path_ = top / ("towerflux-" + std::to_string(names() % 1000000000000u));
      if (std::filesystem::create_directory(path_)) return;
    }
  }

  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  const std::filesystem::path& path() const { return path_; }

  // Puts a file of these bytes, exactly, into the directory; returns its path.
  std::string place(std::string_view name, std::string_view bytes) const {
    const std::string file = (path_ / name).string();
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
  }

 private:
  std::filesystem::path path_;
};

// The current directory is a scratch directory while this lives, and the
// one before it again afterwards (a directory still current could not be
// removed on every host).
class InScratchDirectory {
 public:
  InScratchDirectory() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory_.path());
  }
  InScratchDirectory(const InScratchDirectory&) = delete;
  InScratchDirectory& operator=(const InScratchDirectory&) = delete;
  ~InScratchDirectory() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
  ScratchDirectory directory_;
};
