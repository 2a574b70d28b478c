// The operating-system calls of the test build: each call is counted, may be
// logged, and fails or moves part of its bytes when the fault plan says so;
// otherwise it is passed to the program's own calls.
#include "io/platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "faults/fault-plan.h"
#include "faults/faulty-entry.h"

// The program's own calls, compiled a second time under this namespace for
// the test build. Their declarations must stay those of io/platform.h.
namespace realPlatform {
enum class Access { ReadWrite, ReadOnly, WriteOnly };
using Handle = int;
bool fileExists(const char* name);
int openExisting(const char* name, Access access, Handle& handle);
int createNew(const char* name, Handle& handle);
long readSome(Handle handle, void* data, std::size_t size);
long writeSome(Handle handle, const void* data, std::size_t size);
int cutAtPosition(Handle handle);
int closeHandle(Handle handle);
int duplicateHandle(Handle handle, Handle& duplicate);
bool isTerminal(Handle handle);
}  // namespace realPlatform

namespace {

FaultPlan gPlan;
bool gArmed = false;       // counting starts when the program's entry is reached
int gLog = -1;             // the call log, when one is asked for
constexpr int kLogHandle = 200;  // far above the handles the program gets

// One line per call: kind, its number among calls of that kind, the handle
// (or -1), the file name when there is one, and "!" when it was made to fail
// or "~" when it moved part of its bytes. Written without allocating.
void logCall(CallKind kind, long number, int handle, const char* name,
             const FaultAction& action) {
  if (gLog < 0) return;
  char line[512];
  int n = std::snprintf(line, sizeof line, "%s %ld %d%s%s%s\n",
                        kCallKindNames[static_cast<std::size_t>(kind)].data(), number,
                        handle, name ? " " : "", name ? name : "",
                        action.fail ? " !" : action.partial ? " ~" : "");
  if (n > 0) {
    std::size_t size = static_cast<std::size_t>(n) < sizeof line ? n : sizeof line - 1;
    [[maybe_unused]] ssize_t written = ::write(gLog, line, size);
  }
}

long callNumber(CallKind kind) { return gPlan.calls[static_cast<std::size_t>(kind)]; }

std::size_t partOf(std::size_t size) { return size / 2 > 0 ? size / 2 : size; }

realPlatform::Access realAccess(platform::Access access) {
  switch (access) {
    case platform::Access::ReadWrite: return realPlatform::Access::ReadWrite;
    case platform::Access::ReadOnly: return realPlatform::Access::ReadOnly;
    case platform::Access::WriteOnly: return realPlatform::Access::WriteOnly;
  }
  return realPlatform::Access::ReadWrite;
}

[[noreturn]] void refusePlan(const std::string& problem) {
  std::string text = "towerflux-faulty: TOWERFLUX_FAULTS: " + problem + "\n";
  [[maybe_unused]] ssize_t written = ::write(2, text.data(), text.size());
  std::_Exit(kFaultPlanRefused);
}

}  // namespace

void armFaults() {
  if (const char* path = std::getenv("TOWERFLUX_FAULT_LOG"); path && *path) {
    int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
      gLog = ::fcntl(fd, F_DUPFD_CLOEXEC, kLogHandle);
      ::close(fd);
    }
  }
  const char* text = std::getenv("TOWERFLUX_FAULTS");
  std::string problem;
  if (!parseFaultPlan(text ? text : "", gPlan, problem)) refusePlan(problem);
  gArmed = true;
}

namespace platform {

bool fileExists(const char* name) {
  FaultAction action = nextCall(gPlan, CallKind::Exists);
  bool exists = action.fail ? false : realPlatform::fileExists(name);
  logCall(CallKind::Exists, callNumber(CallKind::Exists), exists ? 1 : 0, name, action);
  return exists;
}

int openExisting(const char* name, Access access, Handle& handle) {
  FaultAction action = nextCall(gPlan, CallKind::Open);
  int err = action.fail ? action.error
                        : realPlatform::openExisting(name, realAccess(access), handle);
  logCall(CallKind::Open, callNumber(CallKind::Open), err == 0 ? handle : -1, name, action);
  return err;
}

int createNew(const char* name, Handle& handle) {
  FaultAction action = nextCall(gPlan, CallKind::Create);
  int err = action.fail ? action.error : realPlatform::createNew(name, handle);
  logCall(CallKind::Create, callNumber(CallKind::Create), err == 0 ? handle : -1, name, action);
  return err;
}

long readSome(Handle handle, void* data, std::size_t size) {
  FaultAction action = nextCall(gPlan, CallKind::Read);
  logCall(CallKind::Read, callNumber(CallKind::Read), handle, nullptr, action);
  if (action.fail) return -action.error;
  return realPlatform::readSome(handle, data, action.partial ? partOf(size) : size);
}

long writeSome(Handle handle, const void* data, std::size_t size) {
  // The report's own writes are not counted: a report that cannot be
  // written has nowhere left to go, and the sweep reads what arrives.
  if (handle == kStandardError) return realPlatform::writeSome(handle, data, size);
  FaultAction action = nextCall(gPlan, CallKind::Write);
  logCall(CallKind::Write, callNumber(CallKind::Write), handle, nullptr, action);
  if (action.fail) return -action.error;
  return realPlatform::writeSome(handle, data, action.partial ? partOf(size) : size);
}

int cutAtPosition(Handle handle) {
  FaultAction action = nextCall(gPlan, CallKind::Cut);
  logCall(CallKind::Cut, callNumber(CallKind::Cut), handle, nullptr, action);
  if (action.fail) return action.error;
  return realPlatform::cutAtPosition(handle);
}

int closeHandle(Handle handle) {
  FaultAction action = nextCall(gPlan, CallKind::Close);
  logCall(CallKind::Close, callNumber(CallKind::Close), handle, nullptr, action);
  // A close that fails still gives the handle back, as on this host.
  int err = realPlatform::closeHandle(handle);
  return action.fail ? action.error : err;
}

// Only the check of the tower data from standard input takes a second
// handle, never the program: no fault is planned for it.
int duplicateHandle(Handle handle, Handle& duplicate) {
  return realPlatform::duplicateHandle(handle, duplicate);
}

bool isTerminal(Handle handle) {
  FaultAction action = nextCall(gPlan, CallKind::Terminal);
  logCall(CallKind::Terminal, callNumber(CallKind::Terminal), handle, nullptr, action);
  // A failing terminal test answers "not a terminal", as the host's does.
  return action.fail ? false : realPlatform::isTerminal(handle);
}

}  // namespace platform

// The program's storage. Only allocations after the entry is reached are
// counted, so start-up of the language runtime is never made to fail.
namespace {

void* allocate(std::size_t size) {
  if (gArmed) {
    FaultAction action = nextCall(gPlan, CallKind::Allocate);
    logCall(CallKind::Allocate, callNumber(CallKind::Allocate), -1, nullptr, action);
    if (action.fail) throw std::bad_alloc();
  }
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
