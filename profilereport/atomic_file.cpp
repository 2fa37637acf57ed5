#include "atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "write_all/write_all.h"

namespace {

std::string reason() {
    return std::strerror(errno);
}

}  // namespace

bool writeFileAtomically(const std::string& path, const std::string& bytes, std::string& error) {
    std::string pattern = path + ".tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        error = "cannot write " + path + ": " + reason();
        return false;
    }
    // mkstemp makes the file private; a report is for reading by others too.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    bool ok = ::fchmod(fd, 0666 & ~mask) == 0 && writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    if (!ok) {
        error = "cannot write " + path + ": " + reason();
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = "cannot write " + path + ": " + reason();
    }
    if (ok && std::rename(name.data(), path.c_str()) != 0) {
        ok = false;
        error = "cannot write " + path + ": " + reason();
    }
    if (!ok) {
        ::unlink(name.data());
    }
    return ok;
}
