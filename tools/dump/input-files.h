// The input files of towerflux told apart from its output files, for a
// user who hands the dump the one it does not read.
#pragma once

#include <string_view>

enum class InputFile { None, Control, Tower };

// What a file that is no output file looks like: a control file (lines of
// numbers, then a format line that begins with "("), tower data (a first
// line of three numbers or more that is not a line of TOWER.ASC), or
// neither.
InputFile inputFileOf(std::string_view bytes);
