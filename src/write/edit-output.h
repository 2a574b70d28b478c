// Integer (Iw) and fixed-point (Fw.d) editing of output fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// Each editor writes the text of one field to text and returns its length,
// at most w: the digits without their leading blanks, or w asterisks when
// the digits do not fit, or the full w characters of a value that is not a
// finite number. The caller owes the field w minus that length leading
// blanks. text must have room for w characters.
std::size_t editIntegerText(std::int32_t value, int w, char* text);
std::size_t editFixedText(float x, int w, int d, char* text);

// The whole field of w characters (none when w is not positive): the text
// right-justified behind its blanks. field must have room for w characters.
void editIntegerField(std::int32_t value, int w, char* field);
void editFixedField(float x, int w, int d, char* field);

// The whole field of w characters, right-justified.
std::string editInteger(std::int32_t value, int w);
std::string editFixed(float x, int w, int d);

// The 70 characters of the hourly line (2I5,6F10.3): IDAY and IHOUR in I5,
// then the six values in F10.3, exactly as the two editors lay them out
// field by field, written straight into line.
void editHourlyLine(std::int32_t IDAY, std::int32_t IHOUR, std::span<const float, 6> values,
                    char* line);
