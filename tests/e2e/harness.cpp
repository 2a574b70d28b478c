// The whole-run harness.
#include "e2e/harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

const char* const kFaultyProgram = TOWERFLUX_FAULTY_PROGRAM;

namespace {

#ifndef TOWERFLUX_CROSS_BUILD
#define TOWERFLUX_CROSS_BUILD 0
#endif
#ifndef TOWERFLUX_E2E_DEFAULT_RUNNER
#define TOWERFLUX_E2E_DEFAULT_RUNNER ""
#endif

// In a cross-build every program the tests start is the target's: the
// tools and the fault-injection build go through the runner as the program
// does. Otherwise only the program under test may be another host's.
constexpr bool kCrossBuild = TOWERFLUX_CROSS_BUILD != 0;

std::string runner() {
  const char* words = std::getenv("TOWERFLUX_E2E_RUNNER");
  return words ? words : TOWERFLUX_E2E_DEFAULT_RUNNER;
}

std::vector<std::string> runnerWords() {
  std::vector<std::string> words;
  std::istringstream in(runner());
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::string baseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// The companion tool under test in place of this build's tool, when
// TOWERFLUX_E2E_TOOL_DIR names the directory of another host's tools: the
// same name there, with the ending of TOWERFLUX_E2E_PROGRAM (".exe",
// ".js"). Empty for any other program, and without that directory.
std::string toolUnderTest(const std::string& program) {
  const char* dir = std::getenv("TOWERFLUX_E2E_TOOL_DIR");
  if (!dir || !*dir) return "";
  if (program != TOWERFLUX_CHECK_PROGRAM && program != TOWERFLUX_DUMP_PROGRAM) return "";
  const char* underTest = std::getenv("TOWERFLUX_E2E_PROGRAM");
  const std::string name = baseName(underTest ? underTest : "");
  const std::size_t dot = name.find_last_of('.');
  return std::string(dir) + "/" + baseName(program) +
         (dot == std::string::npos ? "" : name.substr(dot));
}

std::vector<std::string> commandLine(const RunSetup& setup) {
  std::vector<std::string> words;
  const std::string tool = toolUnderTest(setup.program);
  if (setup.program.empty() || kCrossBuild || !tool.empty()) words = runnerWords();
  if (!setup.program.empty()) {
    words.push_back(tool.empty() ? setup.program : tool);
    words.insert(words.end(), setup.arguments.begin(), setup.arguments.end());
    return words;
  }
  const char* program = std::getenv("TOWERFLUX_E2E_PROGRAM");
  words.push_back(program && *program ? program : TOWERFLUX_PROGRAM);
  words.insert(words.end(), setup.arguments.begin(), setup.arguments.end());
  return words;
}

// node runs a WebAssembly program with this host's own calls: terminals,
// users and file size limits reach it as they reach a native program.
bool runnerIsNode() {
  const std::vector<std::string> words = runnerWords();
  return !words.empty() && (baseName(words[0]) == "node" || baseName(words[0]) == "nodejs");
}

std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void writeWhole(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

FileSet listFiles(const std::string& dir) {
  FileSet files;
  DIR* d = opendir(dir.c_str());
  if (!d) return files;
  while (dirent* entry = readdir(d)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info;
    std::string path = dir + "/" + name;
    if (stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
      files[name + "/"] = "";
    } else {
      files[name] = readWhole(path);
    }
  }
  closedir(d);
  return files;
}

void removeTree(const std::string& path) {
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return;
  if (S_ISDIR(info.st_mode)) {
    chmod(path.c_str(), 0700);
    if (DIR* d = opendir(path.c_str())) {
      while (dirent* entry = readdir(d)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") removeTree(path + "/" + name);
      }
      closedir(d);
    }
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

int statusOf(int waitStatus) {
  if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
  if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
  return -1;
}

// Files that the run may not write mean nothing to the superuser, so such a
// run goes on as an unprivileged user who owns the directory.
constexpr uid_t kUnprivileged = 65534;

bool dropsPrivileges(const RunSetup& setup) {
  return (!setup.readOnly.empty() || !setup.noAccess.empty() || setup.lockedDirectory) &&
         geteuid() == 0;
}

void setLimit(int resource, long value) {
  if (value < 0) return;
  struct rlimit limit;
  limit.rlim_cur = static_cast<rlim_t>(value);
  limit.rlim_max = static_cast<rlim_t>(value);
  if (setrlimit(resource, &limit) != 0) _exit(123);
}

// In the child, after its standard streams are in place: the conditions of
// the run, then the program. Signals come to the program as the shell gives
// them, whatever this test process does with them.
[[noreturn]] void execProgram(const RunSetup& setup, const std::string& root,
                              const std::string& dir, bool unprivileged) {
  for (int fd = 3; fd < 1024; ++fd) close(fd);
  signal(SIGPIPE, SIG_DFL);
  signal(SIGXFSZ, SIG_DFL);
  for (const auto& assignment : setup.environment) {
    std::size_t equals = assignment.find('=');
    setenv(assignment.substr(0, equals).c_str(),
           equals == std::string::npos ? "" : assignment.c_str() + equals + 1, 1);
  }
  if (setup.traceCalls) setenv("TOWERFLUX_FAULT_LOG", (root + "/calls").c_str(), 1);
  // The command line is made before the limits bind: with hardly a handle
  // left, the sanitizers' own checks of the string streams fail in the child.
  std::vector<std::string> words = commandLine(setup);
  setLimit(RLIMIT_FSIZE, setup.fileSizeLimit);
  setLimit(RLIMIT_NOFILE, setup.handleLimit);
  if (unprivileged && (setgid(kUnprivileged) != 0 || setuid(kUnprivileged) != 0)) _exit(124);
  if (chdir(dir.c_str()) != 0) _exit(125);
  alarm(static_cast<unsigned>(setup.timeLimit));
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(126);
}

// Reads everything from fd until the other side is gone.
std::string drain(int fd) {
  std::string bytes;
  char chunk[4096];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n > 0) {
      bytes.append(chunk, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // end of file, or EIO once a terminal's last user is gone
    }
  }
  return bytes;
}

// Keeps the first limit bytes from fd and passes over the rest until nothing
// has come for a while: the program is then waiting for its console input,
// and what it wrote before that has been taken, as a pipe's buffer would.
std::string drainSome(int fd, long limit) {
  std::string bytes;
  char chunk[4096];
  for (;;) {
    struct pollfd ready = {fd, POLLIN, 0};
    if (poll(&ready, 1, 300) <= 0) break;
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n > 0) {
      std::size_t keep = std::min<std::size_t>(static_cast<std::size_t>(n),
                                               static_cast<std::size_t>(limit) - bytes.size());
      bytes.append(chunk, keep);
    } else if (!(n < 0 && errno == EINTR)) {
      break;
    }
  }
  return bytes;
}

void writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the program is gone; what it read is what counts
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

bool emulated() { return !runner().empty(); }

// An emulator of this system's own kind passes the program's calls through:
// terminals, users and the fault-injection build all work under it. node
// passes them too, but the fault-injection build is not among its programs.
bool posixFacilities() { return !emulated() || kCrossBuild || runnerIsNode(); }

bool faultInjectionUnderTest() { return !emulated() || kCrossBuild; }

std::string missingInputWay(const RunSetup& setup) {
  const bool tool = !toolUnderTest(setup.program).empty();
  if (!runnerIsNode() || (!setup.program.empty() && !tool)) return "";
  if (setup.inputWay == InputWay::Closed)
    return "a closed standard input, which node opens on /dev/null before the program starts";
  if ((setup.inputWay == InputWay::Pipe || setup.inputWay == InputWay::Socket) && tool)
    return "a pipe or a socket read as a file by a tool under node, whose file system "
           "reaches standard input only as /dev/stdin opened by name";
  return "";
}

std::string missingFacility(const RunSetup& setup) {
  // The emulator's own process would meet the limit before the program does.
  if (emulated() && setup.handleLimit >= 0)
    return "a handle limit (RLIMIT_NOFILE) on the program alone";
  if (((!setup.program.empty() && toolUnderTest(setup.program).empty()) || setup.traceCalls) &&
      !faultInjectionUnderTest())
    return "the fault-injection test build, which is a program of this host only";
  if (posixFacilities()) return "";
  if (setup.terminal) return "a pseudo-terminal, which the program under the runner cannot use";
  if (dropsPrivileges(setup))
    return "dropping privileges to an unprivileged user, which the runner's prefix "
           "does not allow (and Wine as superuser ignores read-only and no-access modes)";
  // The runner's own process would meet the limit before the program does.
  if (setup.fileSizeLimit >= 0) return "a file size limit (RLIMIT_FSIZE) on the program alone";
  if (setup.handleLimit >= 0) return "a handle limit (RLIMIT_NOFILE) on the program alone";
  return "";
}

RunOutcome runProgram(const RunSetup& setup) {
  // A program that ends while its input is still being given must not end
  // this process too.
  signal(SIGPIPE, SIG_IGN);
  char pattern[] = "/tmp/towerflux-e2e-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
  const std::string root = pattern;
  const std::string dir = root + "/run";
  mkdir(dir.c_str(), 0755);
  for (const auto& [name, bytes] : setup.files) {
    if (!name.empty() && name.back() == '/') {
      mkdir((dir + "/" + name).c_str(), 0755);
    } else {
      writeWhole(dir + "/" + name, bytes);
    }
  }
  for (const auto& [name, target] : setup.links)
    if (symlink(target.c_str(), (dir + "/" + name).c_str()) != 0)
      throw std::runtime_error("cannot link " + name);
  for (const auto& name : setup.readOnly) chmod((dir + "/" + name).c_str(), 0444);
  for (const auto& name : setup.noAccess) chmod((dir + "/" + name).c_str(), 0);
  const bool unprivileged = dropsPrivileges(setup);
  if (unprivileged) {
    chmod(root.c_str(), 0755);
    if (chown(dir.c_str(), kUnprivileged, kUnprivileged) != 0)
      throw std::runtime_error("cannot hand the directory over");
    for (const auto& [name, bytes] : setup.files)
      if (chown((dir + "/" + name).c_str(), kUnprivileged, kUnprivileged) != 0)
        throw std::runtime_error("cannot hand " + name + " over");
  }
  if (setup.lockedDirectory) chmod(dir.c_str(), 0555);
  const std::string inputPath = root + "/stdin";
  const std::string outputPath = root + "/stdout";
  const std::string errorPath = root + "/stderr";
  writeWhole(inputPath, setup.input);

  RunOutcome outcome;
  int waitStatus = 0;
  if (setup.outputKept >= 0) {
    int input[2], output[2];
    if (pipe(input) != 0 || pipe(output) != 0) throw std::runtime_error("pipe failed");
    // Nothing at all is read: the reading end is gone before the program
    // starts, so its very first console write fails.
    if (setup.outputKept == 0) {
      close(output[0]);
      output[0] = -1;
    }
    pid_t child = fork();
    if (child == 0) {
      int err = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(input[0], 0);
      dup2(output[1], 1);
      dup2(err, 2);
      execProgram(setup, root, dir, unprivileged);
    }
    close(input[0]);
    close(output[1]);
    if (output[0] >= 0) {
      outcome.output = drainSome(output[0], setup.outputKept);
      close(output[0]);
    }
    writeAll(input[1], setup.input);
    close(input[1]);
    waitpid(child, &waitStatus, 0);
  } else if (!setup.terminal) {
    // The end of a pipe or socket pair the input is written to.
    int ends[2] = {-1, -1};
    if (setup.inputWay == InputWay::Pipe && pipe(ends) != 0)
      throw std::runtime_error("pipe failed");
    if (setup.inputWay == InputWay::Socket && socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
      throw std::runtime_error("socketpair failed");
    const int given = setup.inputWay == InputWay::Socket ? 0 : 1;
    pid_t child = fork();
    if (child == 0) {
      const std::string& outPath = setup.outputDevice.empty() ? outputPath : setup.outputDevice;
      int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      switch (setup.inputWay) {
        case InputWay::File: dup2(open(inputPath.c_str(), O_RDONLY), 0); break;
        case InputWay::Pipe:
        case InputWay::Socket:
          dup2(ends[1 - given], 0);
          close(ends[0]);
          close(ends[1]);
          break;
        case InputWay::Closed: close(0); break;
      }
      dup2(out, 1);
      dup2(err, 2);
      execProgram(setup, root, dir, unprivileged);
    }
    if (ends[given] >= 0) {
      close(ends[1 - given]);
      writeAll(ends[given], setup.input);
      if (setup.inputWay == InputWay::Socket) shutdown(ends[given], SHUT_WR);
      close(ends[given]);
    }
    waitpid(child, &waitStatus, 0);
    outcome.output = readWhole(outputPath);
  } else {
    // A terminal that passes the typed line through unchanged: canonical
    // input without echo, output without any translation.
    struct termios mode;
    std::memset(&mode, 0, sizeof mode);
    mode.c_iflag = 0;
    mode.c_oflag = 0;
    mode.c_cflag = CS8 | CREAD;
    mode.c_lflag = ICANON;
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VEOF] = 4;
    cfsetispeed(&mode, B38400);
    cfsetospeed(&mode, B38400);
    int master = -1;
    pid_t child = forkpty(&master, nullptr, &mode, nullptr);
    if (child == 0) {
      int err = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(err, 2);
      execProgram(setup, root, dir, unprivileged);
    }
    if (!setup.input.empty() &&
        write(master, setup.input.data(), setup.input.size()) < 0) {
      throw std::runtime_error("cannot type into the terminal");
    }
    outcome.output = drain(master);
    waitpid(child, &waitStatus, 0);
    close(master);
  }
  outcome.status = statusOf(waitStatus);
  outcome.errors = readWhole(errorPath);
  outcome.files = listFiles(dir);
  if (setup.traceCalls) outcome.calls = readWhole(root + "/calls");
  removeTree(root);
  return outcome;
}
