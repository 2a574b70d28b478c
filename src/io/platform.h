// The operating-system calls of the program: files, the standard streams and
// the terminal test. Nothing else in the program touches the host directly.
#pragma once

#include <cstddef>

namespace platform {

using Handle = int;
constexpr Handle kStandardInput = 0;
constexpr Handle kStandardOutput = 1;
constexpr Handle kStandardError = 2;
constexpr Handle kNoHandle = -1;

enum class Access { ReadWrite, ReadOnly, WriteOnly };

// Whether a file of that name exists (a directory counts as existing).
bool fileExists(const char* name);

// Opens an existing file. Returns 0, or the errno of the refusal; a directory
// is refused with EISDIR, as the files of this program are never directories.
int openExisting(const char* name, Access access, Handle& handle);

// Creates a file that does not exist yet, empty, readable and writable, and
// opens it for reading and writing. Returns 0 or the errno of the refusal.
int createNew(const char* name, Handle& handle);

// One read of at most size bytes: the count read (0 at the end of the file),
// or minus the errno of the refusal. An interrupted read is repeated.
long readSome(Handle handle, void* data, std::size_t size);

// One write of at most size bytes: the count stored, or minus the errno of
// the refusal. An interrupted write is repeated.
long writeSome(Handle handle, const void* data, std::size_t size);

// Cuts the file to the length of its current position. Returns 0 or errno.
int cutAtPosition(Handle handle);

// Returns 0 or errno.
int closeHandle(Handle handle);

// A second handle on what handle is connected to (a pipe, a socket, a file
// at its current position), closed on its own. Returns 0 or errno.
int duplicateHandle(Handle handle, Handle& duplicate);

bool isTerminal(Handle handle);

}  // namespace platform
