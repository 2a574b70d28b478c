// Whole files of the public face.
#include "api/whole-files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "io/platform.h"
#include "io/report.h"
#include "io/whole-file.h"
#include "towerflux/error.h"

namespace towerflux {

namespace {

[[noreturn]] void fail(const std::string& path, int number, const std::string& reason) {
  FileError error;
  error.path = path;
  error.errorNumber = number;
  error.reason = reason;
  error.message = path + ": " + reason;
  throw error;
}

}  // namespace

std::string readFileBytes(const std::string& path) {
  std::string bytes, reason;
  // Cleared first, so that a failure which sets no errno is reported with 0 and not with a number
  // left by an earlier call.
  errno = 0;
  if (!readWholeFile(path, bytes, reason)) fail(path, errno, reason);
  return bytes;
}

std::string readStandardInputBytes() {
  std::string bytes, reason;
  errno = 0;
  // Standard input has no path, so the error carries "-" in its place.
  if (!readAllOf(stdin, bytes, reason)) fail("-", errno, reason);
  return bytes;
}

void replaceFile(const std::string& path, std::string_view bytes,
                 const std::function<void(const std::string&)>& verify) {
  // A name beside path that no file has yet, the file created under it by
  // the program's own call, which never takes over an existing file.
  std::string part;
  platform::Handle handle = platform::kNoHandle;
  // Tries path.part, then path.part1 up to path.part99. Only a name already taken leads to the
  // next; another error, or the hundredth taken name, ends in a FileError.
  for (int n = 0;; ++n) {
    part = path + ".part" + (n == 0 ? "" : std::to_string(n));
    const int err = platform::createNew(part.c_str(), handle);
    if (err == 0) break;
    if (err != EEXIST || n == 99) fail(path, err, std::strerror(err));
  }
  // Set up only once the file has been created here, so it never removes a file made by others.
  // From this point each throw, including one from verify, deletes the new file.
  struct RemoveUnlessKept {
    const std::string& name;
    bool kept{false};
    ~RemoveUnlessKept() {
      if (!kept) std::remove(name.c_str());
    }
  } guard{part};
  int err = 0;
  for (std::size_t done = 0; done < bytes.size() && err == 0;) {
    // A write may take only part of the bytes, so done advances by what was accepted. A negative
    // result is a negated error number; zero counts as a full disk, which also keeps the loop from
    // running forever.
    const long n = platform::writeSome(handle, bytes.data() + done, bytes.size() - done);
    if (n > 0) done += static_cast<std::size_t>(n);
    else err = n < 0 ? static_cast<int>(-n) : ENOSPC;
  }
  // Closed even after a failed write, and before verify opens the file by name. The first error is
  // the one reported.
  const int closed = platform::closeHandle(handle);
  if (err == 0) err = closed;
  if (err != 0) fail(path, err, std::strerror(err));
  if (verify) verify(part);
  std::error_code renamed;
  std::filesystem::rename(part, path, renamed);
  if (renamed) fail(path, renamed.value(), renamed.message());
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

// A destructor must not let an exception out, since that would end the program.
ProgramInput::~ProgramInput() {
  try {
    closeInput(unit_);
  } catch (const RunReport&) {
    // Only a close asked for tells of its failure.
  }
}

}  // namespace towerflux
