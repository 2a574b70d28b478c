// Whole files read at once, for the tools that look at a run's files rather
// than run it.
#pragma once

#include <cstdio>
#include <string>

// The whole contents of a file, or false with the system's reason.
bool readWholeFile(const std::string& path, std::string& bytes, std::string& reason);

// The rest of an open stream, or false with the system's reason.
bool readAllOf(std::FILE* file, std::string& bytes, std::string& reason);
