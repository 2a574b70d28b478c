// Command-line helpers of the companion tools.
#include "common/command-line.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifndef TOWERFLUX_VERSION
// Builds the tools' version line and writes whole texts to the standard streams, flushing after
// each; this text stands in when the build defines no version.
#define TOWERFLUX_VERSION "unknown"
#endif

std::string versionText(std::string_view tool) {
  return std::string(tool) + " (towerflux) " + TOWERFLUX_VERSION + "\n";
}

bool writeOutput(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) return false;
  // Buffered text may fail only when it is flushed, so the flush counts towards the result.
  return std::fflush(stdout) == 0;
}

void writeError(std::string_view tool, std::string_view message) {
  std::string line = std::string(tool) + ": " + std::string(message) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void writeErrorText(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

int refuseUsage(std::string_view tool, std::string_view message) {
  // Only the first line gets the tool prefix; writeError adds the final line end.
  writeError(tool, std::string(message) + "\nTry '" + std::string(tool) + " --help'.");
  return kUsageStatus;
}
