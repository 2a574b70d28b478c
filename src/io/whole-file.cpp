// Whole files read at once.
#include "io/whole-file.h"

#include <cerrno>
#include <cstring>

// Reads a stream to its end in chunks of 64 KiB; the path version opens the file in binary mode,
// so no byte is translated, and closes it whether or not the reading succeeded.
bool readAllOf(std::FILE* file, std::string& bytes, std::string& reason) {
  bytes.clear();
  char chunk[65536];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, n);
  // fread returns 0 both at the end and on an error; only the error flag tells them apart.
  bool failed = std::ferror(file) != 0;
  if (failed) reason = std::strerror(errno);
  return !failed;
}

bool readWholeFile(const std::string& path, std::string& bytes, std::string& reason) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    reason = std::strerror(errno);
    return false;
  }
  bool read = readAllOf(file, bytes, reason);
  std::fclose(file);
  return read;
}
