// What the companion tools share on their command lines: the version line,
// the usage refusal and the writing of whole texts to the standard streams.
#pragma once

#include <string>
#include <string_view>


// Exit status of a command line the tool cannot make sense of.
inline constexpr int kUsageStatus = 2;

// "towerflux-dump (towerflux) 0.1.0" and a line end.
std::string versionText(std::string_view tool);

// Writes the whole text to standard output; false when it could not.
bool writeOutput(std::string_view text);

// Writes "tool: message" and a line end to the standard error stream.
void writeError(std::string_view tool, std::string_view message);

// Writes the whole text to the standard error stream as it stands.
void writeErrorText(std::string_view text);

// Refuses a command line: the message, a pointer to --help, usage status.
int refuseUsage(std::string_view tool, std::string_view message);
