// Whole files of the public face.
#include "api/whole-files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "io/report.h"
#include "io/whole-file.h"
#include "towerflux/error.h"

namespace towerflux {

namespace {

[[noreturn]] void fail(const std::string& path, int number, const std::string& reason) {
  FileError error;
  error.path = path;
  error.errorNumber = number;
  error.message = path + ": " + reason;
  throw error;
}

// A name beside path that no file has yet, with the file made under it.
std::FILE* createBeside(const std::string& path, std::string& name) {
  for (int n = 0;; ++n) {
    name = path + ".part" + (n == 0 ? "" : std::to_string(n));
    // "x": created here or refused, never an existing file taken over.
    if (std::FILE* file = std::fopen(name.c_str(), "wbx")) return file;
    if (errno != EEXIST || n == 99) fail(path, errno, std::strerror(errno));
  }
}

}  // namespace

std::string readFileBytes(const std::string& path) {
  std::string bytes, reason;
  errno = 0;
  if (!readWholeFile(path, bytes, reason)) fail(path, errno, reason);
  return bytes;
}

void replaceFile(const std::string& path, std::string_view bytes,
                 const std::function<void(const std::string&)>& verify) {
  std::string part;
  std::FILE* file = createBeside(path, part);
  struct RemoveUnlessKept {
    const std::string& name;
    bool kept{false};
    ~RemoveUnlessKept() {
      if (!kept) std::remove(name.c_str());
    }
  } guard{part};
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const int writeError = errno;
  if (std::fclose(file) != 0 || !written) {
    const int number = written ? errno : writeError;
    fail(path, number, std::strerror(number));
  }
  if (verify) verify(part);
  std::error_code error;
  std::filesystem::rename(part, path, error);
  if (error) fail(path, error.value(), error.message());
  guard.kept = true;
}

ProgramInput::ProgramInput(const std::string& path, const char* name) {
  try {
    connectInputFile(unit_, path.c_str());
  } catch (RunReport& report) {
    report.where = std::string("OPEN(") + name + ")";
    throw;
  }
  unit_.name = name;
}

ProgramInput::~ProgramInput() {
  try {
    closeInput(unit_);
  } catch (const RunReport&) {
    // Only a close asked for tells of its failure.
  }
}

}  // namespace towerflux
