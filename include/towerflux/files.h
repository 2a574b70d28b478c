// Whole files read at once, for the faces that look at a run's files
// rather than run it.
#pragma once

#include <string>

namespace towerflux {

// The whole contents of a file; a FileError with the system's reason when it
// cannot be read.
std::string readFileBytes(const std::string& path);

// The whole of the standard input; a FileError (path "-") when it cannot be
// read.
std::string readStandardInputBytes();

}  // namespace towerflux
