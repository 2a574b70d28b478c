// POSIX form of the operating-system calls.
#include "io/platform.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool fileExists(const char* name) {
  struct stat info;
  return ::stat(name, &info) == 0;
}

int openExisting(const char* name, Access access, Handle& handle) {
  int flags = O_RDWR;
  if (access == Access::ReadOnly) flags = O_RDONLY;
  if (access == Access::WriteOnly) flags = O_WRONLY;
  int fd = ::open(name, flags | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat info;
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    return EISDIR;
  }
  handle = fd;
  return 0;
}

int createNew(const char* name, Handle& handle) {
  int fd = ::open(name, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  handle = fd;
  return 0;
}

long readSome(Handle handle, void* data, std::size_t size) {
  for (;;) {
    ssize_t n = ::read(handle, data, size);
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) return -errno;
  }
}

long writeSome(Handle handle, const void* data, std::size_t size) {
  for (;;) {
    ssize_t n = ::write(handle, data, size);
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) return -errno;
  }
}

int cutAtPosition(Handle handle) {
  off_t here = ::lseek(handle, 0, SEEK_CUR);
  if (here < 0) return errno;
  if (::ftruncate(handle, here) != 0) return errno;
  return 0;
}

int closeHandle(Handle handle) {
  if (::close(handle) != 0 && errno != EINTR) return errno;
  return 0;
}

int duplicateHandle(Handle handle, Handle& duplicate) {
#if defined(__EMSCRIPTEN__)
  // The WebAssembly build's dup opens the handle's path again, and its
  // standard input is reached by name, in the page's file system and in
  // node's alike.
  if (handle == kStandardInput) return openExisting("/dev/stdin", Access::ReadOnly, duplicate);
#endif
  // dup and F_SETFD rather than F_DUPFD_CLOEXEC, which not every host's C
  // library passes on (the WebAssembly build's does not); a handle left to
  // a program started later would only keep the input open.
  const int fd = ::dup(handle);
  if (fd < 0) return errno;
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  duplicate = fd;
  return 0;
}

bool isTerminal(Handle handle) { return ::isatty(handle) == 1; }

}  // namespace platform
