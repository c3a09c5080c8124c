// Opening a path that may name something other than a file. open(2) of a named pipe waits
// until another process opens its other end, a device such as /dev/zero never ends, and a
// folder opens for reading and reads as nothing; asking stat() first is no cure, since the name
// can be swapped between the question and the open. So the path is opened without waiting,
// the descriptor itself is asked what it is, and only a regular file is kept.
//
// The launcher's side has a twin of these (platform/RegularFile.h): the engine may not include
// that layer, and include/ holds no system calls. Keep the two alike.
#pragma once
#include <sys/types.h>
#include <cstdio>
#include <string>

namespace shared {

// open(2) with `flags`, for a regular file only: -1 for anything else, which it leaves as it
// was (O_TRUNC is applied once the descriptor is known to be a regular file), and for what
// open(2) refuses, with errno set. The descriptor blocks as usual and closes on exec.
int OpenRegularFile(const char* path, int flags, mode_t mode = 0644);

// fopen(3) for a regular file only: the mode as fopen takes it ("rb", "w", "a+b", "wx"); null
// for anything else, for a mode fopen would refuse, and for what open(2) refuses.
std::FILE* OpenRegularFile(const char* path, const char* mode);

// A small file a person writes, read whole into `text` up to `limit` bytes. False, with errno
// set, when it is no regular file or cannot be read (ENOENT: there is none), and when it holds
// more than `limit` bytes (EFBIG).
bool ReadSmallFile(const char* path, size_t limit, std::string& text);

}  // namespace shared
