// Reading an input file whole, only when it is a regular file and not larger than a limit.
#pragma once

#include <cstddef>
#include <string>

namespace files {

// Why an input could not be read.
enum class ReadFailure {
    None,
    Missing,     // no such file, or a folder on the way is missing
    NotRegular,  // a folder, a FIFO, a device, a socket
    TooLarge,    // more bytes than the caller's limit
    Unreadable,  // permission or an I/O error
    NoMemory,    // within the limit, but more than this process may hold
};

// What kinds of file an input may be. A pipe is for files a caller streams
// in (a job file from a shell's process substitution); it is read to its end
// within the same limit, and one with no writer reads as empty, never waits.
enum class Accept {
    RegularOnly,
    RegularOrPipe,
};

struct ReadResult {
    bool ok = false;
    ReadFailure failure = ReadFailure::None;
    std::string bytes;
    // "PATH is not a regular file" and the like, for programs that show it.
    std::string message;

    explicit operator bool() const { return ok; }
};

// Reads `path` whole. The file is opened without blocking (a FIFO with no
// writer would otherwise wait for ever) and checked on the opened descriptor,
// so a name swapped between a check and the open cannot slip through.
// Never reads more than `limit` + 1 bytes, whatever the file claims.
// Never throws: memory that cannot be had is ReadFailure::NoMemory.
ReadResult readRegularFile(const std::string& path, std::size_t limit,
                           Accept accept = Accept::RegularOnly);

}  // namespace files
