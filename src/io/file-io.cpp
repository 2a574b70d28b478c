// File operations that raise the run's reports.
#include "io/file-io.h"

#include <cerrno>

IoError openFailureNumber(int err) {
  if (err == ENOENT || err == ENOTDIR) return IoError::FileNotFound;
  if (err == EMFILE || err == ENFILE) return IoError::TooManyOpenFiles;
  return IoError::AccessNotAllowed;
}

platform::Handle openInputFile(const char* name) {
  platform::Handle handle = platform::kNoHandle;
  int err = platform::openExisting(name, platform::Access::ReadOnly, handle);
  if (err != 0) raiseIoFailure(openFailureNumber(err), StatementKind::Open, name);
  return handle;
}

OpenedOutput openOutputFile(const char* name) {
  OpenedOutput opened;
  if (!platform::fileExists(name)) {
    int err = platform::createNew(name, opened.handle);
    if (err == 0) {
      opened.created = true;
      return opened;
    }
    // A new file that cannot be made (a full directory, no right to write
    // it) is refused access; only a lack of handles has its own report.
    if (err == EMFILE || err == ENFILE)
      raiseIoFailure(IoError::TooManyOpenFiles, StatementKind::Open, name);
    if (err != EEXIST) raiseIoFailure(IoError::AccessNotAllowed, StatementKind::Open, name);
    // Made by someone else in the meantime: open it as an existing file.
  }
  int err = 0;
  for (auto access : {platform::Access::ReadWrite, platform::Access::ReadOnly,
                      platform::Access::WriteOnly}) {
    err = platform::openExisting(name, access, opened.handle);
    if (err == 0) return opened;
    if (err == EMFILE || err == ENFILE) break;
  }
  raiseIoFailure(err == EMFILE || err == ENFILE ? IoError::TooManyOpenFiles
                                                : IoError::AccessNotAllowed,
                 StatementKind::Open, name);
}

IoError writeFailureNumber(int err) {
  if (err == ENOSPC || err == EFBIG) return IoError::DeviceFull;
#ifdef EDQUOT  // not among the Windows errno values
  if (err == EDQUOT) return IoError::DeviceFull;
#endif
  if (err == EBADF || err == EACCES || err == EPERM || err == EROFS || err == EINVAL)
    return IoError::ReadOnly;
  return IoError::WriteFault;
}

void writeBlock(platform::Handle handle, const char* data, std::size_t n,
                StatementKind kind, std::string_view name) {
  while (n > 0) {
    long stored = platform::writeSome(handle, data, n);
    if (stored < 0) raiseIoFailure(writeFailureNumber(static_cast<int>(-stored)), kind, name);
    if (stored == 0) raiseIoFailure(IoError::DeviceFull, kind, name);
    data += stored;
    n -= static_cast<std::size_t>(stored);
  }
}

void cutFile(platform::Handle handle, StatementKind kind, std::string_view name) {
  int err = platform::cutAtPosition(handle);
  if (err != 0) raiseIoFailure(writeFailureNumber(err), kind, name);
}
