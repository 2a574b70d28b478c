// Windows form of the operating-system calls.
//
// A handle of the program is a C runtime descriptor: the standard streams
// keep their numbers 0, 1 and 2, and every file opened here is given one
// through _open_osfhandle. All reading and writing goes straight to the
// system handle behind it with ReadFile and WriteFile, so no stream of the
// run is ever in text mode and no CR LF is added or taken away. Refusals are
// handed back as the errno values of the POSIX form, so both hosts give the
// same reports.
#include "io/platform.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <io.h>

namespace platform {

namespace {

// Not named in every set of system headers.
constexpr DWORD kDiskQuotaExceeded = 1295;

struct SystemError {
  DWORD code;
  int err;
};

constexpr SystemError kSystemErrors[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},
    {ERROR_PATH_NOT_FOUND, ENOENT},
    {ERROR_INVALID_DRIVE, ENOENT},
    {ERROR_BAD_NETPATH, ENOENT},
    {ERROR_BAD_PATHNAME, ENOENT},
    {ERROR_INVALID_NAME, ENOENT},
    {ERROR_DIRECTORY, ENOTDIR},
    {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
    {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_SHARING_VIOLATION, EACCES},
    {ERROR_LOCK_VIOLATION, EACCES},
    {ERROR_NETWORK_ACCESS_DENIED, EACCES},
    {ERROR_CURRENT_DIRECTORY, EACCES},
    {ERROR_INVALID_HANDLE, EBADF},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    {ERROR_OUTOFMEMORY, ENOMEM},
    {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_DISK_FULL, ENOSPC},
    {kDiskQuotaExceeded, ENOSPC},
    {ERROR_FILE_TOO_LARGE, EFBIG},
    {ERROR_FILE_EXISTS, EEXIST},
    {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_BROKEN_PIPE, EPIPE},
    {ERROR_NO_DATA, EPIPE},
    {ERROR_INVALID_PARAMETER, EINVAL},
};

int errnoOf(DWORD code) {
  for (const auto& e : kSystemErrors)
    if (e.code == code) return e.err;
  return EIO;
}

int lastErrno() { return errnoOf(::GetLastError()); }

// The system handle behind a descriptor, or null when none is open there
// (a standard stream the process was started without).
HANDLE systemHandle(Handle handle) {
  intptr_t os = ::_get_osfhandle(handle);
  if (os == -1 || os == -2 || os == 0) return nullptr;
  return reinterpret_cast<HANDLE>(os);
}

// Gives an opened system handle its descriptor; the handle is closed again
// when no descriptor is left.
int adopt(HANDLE os, int mode, Handle& handle) {
  int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(os), mode | _O_BINARY);
  if (fd < 0) {
    ::CloseHandle(os);
    return EMFILE;
  }
  handle = fd;
  return 0;
}

// Others may read and write the files of the run while it holds them, as on
// a POSIX host; a file that someone else holds exclusively is refused.
constexpr DWORD kShareMode = FILE_SHARE_READ | FILE_SHARE_WRITE;

DWORD chunk(std::size_t size) {
  return size > static_cast<std::size_t>(INT_MAX) ? static_cast<DWORD>(INT_MAX)
                                                  : static_cast<DWORD>(size);
}

}  // namespace

bool fileExists(const char* name) {
  return ::GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES;
}

int openExisting(const char* name, Access access, Handle& handle) {
  DWORD attributes = ::GetFileAttributesA(name);
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return EISDIR;
  DWORD rights = GENERIC_READ | GENERIC_WRITE;
  int mode = _O_RDWR;
  if (access == Access::ReadOnly) {
    rights = GENERIC_READ;
    mode = _O_RDONLY;
  } else if (access == Access::WriteOnly) {
    rights = GENERIC_WRITE;
    mode = _O_WRONLY;
  }
  HANDLE os = ::CreateFileA(name, rights, kShareMode, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (os == INVALID_HANDLE_VALUE) return lastErrno();
  return adopt(os, mode, handle);
}

int createNew(const char* name, Handle& handle) {
  HANDLE os = ::CreateFileA(name, GENERIC_READ | GENERIC_WRITE, kShareMode, nullptr,
                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (os == INVALID_HANDLE_VALUE) return lastErrno();
  return adopt(os, _O_RDWR, handle);
}

long readSome(Handle handle, void* data, std::size_t size) {
  HANDLE os = systemHandle(handle);
  if (os == nullptr) return -EBADF;
  for (;;) {
    DWORD got = 0;
    if (::ReadFile(os, data, chunk(size), &got, nullptr)) return static_cast<long>(got);
    DWORD code = ::GetLastError();
    // A pipe whose writer has gone is at its end, not in fault.
    if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return 0;
    // A console read cut short by Ctrl-C is the counterpart of an
    // interrupted read: it is repeated.
    if (code == ERROR_OPERATION_ABORTED) continue;
    return -errnoOf(code);
  }
}

long writeSome(Handle handle, const void* data, std::size_t size) {
  HANDLE os = systemHandle(handle);
  if (os == nullptr) return -EBADF;
  DWORD put = 0;
  if (::WriteFile(os, data, chunk(size), &put, nullptr)) return static_cast<long>(put);
  return -lastErrno();
}

int cutAtPosition(Handle handle) {
  HANDLE os = systemHandle(handle);
  if (os == nullptr) return EBADF;
  if (!::SetEndOfFile(os)) return lastErrno();
  return 0;
}

int closeHandle(Handle handle) {
  if (::_close(handle) != 0) return errno;
  return 0;
}

int duplicateHandle(Handle handle, Handle& duplicate) {
  const int fd = ::_dup(handle);
  if (fd < 0) return errno;
  duplicate = fd;
  return 0;
}

bool isTerminal(Handle handle) {
  HANDLE os = systemHandle(handle);
  DWORD mode = 0;
  return os != nullptr && ::GetConsoleMode(os, &mode) != 0;
}

}  // namespace platform
