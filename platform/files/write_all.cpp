// Writing a whole buffer to a descriptor, short writes and interruptions included.
#include "files/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace files {

bool writeAll(int fd, const char* data, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
        const ssize_t put = ::write(fd, data + done, size - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            // Nothing written for a non-empty buffer would loop for ever.
            if (put == 0) {
                errno = EIO;
            }
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace files
