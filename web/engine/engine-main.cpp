// The page's engine: the program, towerflux-check and towerflux-dump in one
// module, started as callMain([command, ...arguments]) with the command's
// name first, as a program of several names takes its own.
#include <cstdio>
#include <string_view>

#include "engine-entries.h"

namespace {

struct Command {
  std::string_view name;
  int (*entry)(int, char**);
};

constexpr Command kCommands[] = {
    {"towerflux", towerfluxMain},
    {"towerflux-check", towerfluxCheckMain},
    {"towerflux-dump", towerfluxDumpMain},
};

}  // namespace

int main(int argc, char** argv) {
  // The module stays loaded from one call to the next: the end of standard
  // input met by the last one must not stop this one's reading.
  std::clearerr(stdin);
  int status = 2;
  if (argc < 2) {
    std::fputs("engine: name the command: towerflux, towerflux-check or towerflux-dump\n", stderr);
  } else {
    const std::string_view name = argv[1];
    bool known = false;
    for (const Command& command : kCommands) {
      if (command.name != name) continue;
      known = true;
      status = command.entry(argc - 1, argv + 1);
    }
    if (!known) std::fprintf(stderr, "engine: no command '%s'\n", argv[1]);
  }
  // Nothing may wait in the C library's buffers for an exit that never
  // comes.
  std::fflush(nullptr);
  return status;
}
