// Reading an input file whole, only when it is a regular file and not larger than a limit.
#include "files/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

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

}  // namespace

ReadResult readRegularFile(const std::string& path, std::size_t limit) {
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
    if (!S_ISREG(info.st_mode)) {
        return failed(ReadFailure::NotRegular, path + " is not a regular file");
    }
    if (static_cast<unsigned long long>(info.st_size) > limit) {
        return tooLarge(path, limit);
    }
    // Regular files never block; the flag only mattered for the open.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    ReadResult result;
    result.bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t have = 0;
    for (;;) {
        if (have == result.bytes.size()) {
            // The file grew while it was read.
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
    result.ok = true;
    return result;
}

}  // namespace files
