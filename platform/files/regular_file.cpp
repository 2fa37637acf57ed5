// Reading an input file whole, only when it is a regular file and not larger than a limit.
#include "files/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace files {

namespace {

ReadResult failed(ReadFailure failure, std::string message) {
    ReadResult result;
    result.failure = failure;
    result.message = std::move(message);
    return result;
}

ReadResult tooLarge(const std::string& path, std::size_t limit) {
    return failed(ReadFailure::TooLarge,
                  path + " is larger than " + std::to_string(limit) + " bytes, the most this program reads");
}

ReadResult noMemory(const std::string& path) {
    return failed(ReadFailure::NoMemory, "not enough memory to read " + path);
}

// Reads to the end of `fd`, growing the buffer from `expected` bytes, never
// past limit + 1 bytes (the one more tells a file over the limit).
ReadResult readToEnd(int fd, const std::string& path, std::size_t limit, std::size_t expected) {
    ReadResult result;
    try {
        result.bytes.resize(std::min(limit, expected) + 1);
        std::size_t have = 0;
        for (;;) {
            if (have == result.bytes.size()) {
                if (have > limit) {
                    return tooLarge(path, limit);
                }
                result.bytes.resize(std::min(limit + 1, have * 2 + 4096));
            }
            const ssize_t got = ::read(fd, result.bytes.data() + have, result.bytes.size() - have);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                return failed(ReadFailure::Unreadable, "cannot read " + path + ": " + std::strerror(errno));
            }
            if (got == 0) {
                break;
            }
            have += static_cast<std::size_t>(got);
        }
        if (have > limit) {
            return tooLarge(path, limit);
        }
        result.bytes.resize(have);
    } catch (const std::bad_alloc&) {
        return noMemory(path);
    }
    result.ok = true;
    return result;
}

}  // namespace

ReadResult readRegularFile(const std::string& path, std::size_t limit, Accept accept) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int error = errno;
        return failed(error == ENOENT || error == ENOTDIR ? ReadFailure::Missing : ReadFailure::Unreadable,
                      "cannot open " + path + ": " + std::strerror(error));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        return failed(ReadFailure::Unreadable, "cannot read " + path + ": " + std::strerror(errno));
    }
    const bool pipe = S_ISFIFO(info.st_mode) && accept == Accept::RegularOrPipe;
    if (!S_ISREG(info.st_mode) && !pipe) {
        return failed(ReadFailure::NotRegular, path + " is not a regular file");
    }
    if (!pipe && static_cast<unsigned long long>(info.st_size) > limit) {
        return tooLarge(path, limit);
    }
    // Regular files never block. A pipe now waits for what its writer sends,
    // and with no writer at all reads as empty at once.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return readToEnd(fd, path, limit, pipe ? 0 : static_cast<std::size_t>(info.st_size));
}

}  // namespace files
