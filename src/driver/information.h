// The two questions the program answers without running: its usage and its
// version, asked as the only word of its command line.
#pragma once

// When the command line is exactly "--help" or "--version", writes the
// answer to standard output and returns true with the exit status in status;
// nothing is opened, created or changed. Any other command line is no such
// question and is left to the run, which ignores it.
bool answerInformationRequest(int argc, const char* const* argv, int& status);
