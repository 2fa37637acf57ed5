#include "ReplacementFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

namespace dao::detail {

namespace {

std::string lastError() {
    return std::generic_category().message(errno);
}

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

bool syncPath(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// Copies into a name that must not exist yet; used where hard links are not
// available.
bool copyExclusive(const std::string& from, const std::string& to, std::string& message) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        message = lastError();
        return false;
    }
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0) {
        message = lastError();
        ::close(in);
        return false;
    }
    std::vector<char> buffer(1 << 16);
    bool ok = true;
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got == 0) {
            break;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            ok = false;
            break;
        }
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out, buffer.data() + done, static_cast<size_t>(got - done));
            if (put < 0 && errno != EINTR) {
                ok = false;
                break;
            }
            done += put < 0 ? 0 : put;
        }
        if (!ok) {
            break;
        }
    }
    ok = ok && ::fsync(out) == 0;
    if (!ok) {
        message = lastError();
    }
    ::close(out);
    ::close(in);
    if (!ok) {
        ::unlink(to.c_str());
    }
    return ok;
}

bool keepBeside(const std::string& target, std::string& keptAs, std::string& message) {
    for (int n = 1; n < 1000; ++n) {
        keptAs = target + ".damaged";
        if (n > 1) {
            keptAs += '-';
            keptAs += std::to_string(n);
        }
        if (::link(target.c_str(), keptAs.c_str()) == 0) {
            return true;
        }
        if (errno == EEXIST) {
            continue;
        }
        if (copyExclusive(target, keptAs, message)) {
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    message = "too many kept copies";
    return false;
}

}  // namespace

ReplacementFile::ReplacementFile(std::string target, std::string path)
    : target_(std::move(target)), path_(std::move(path)) {}

std::unique_ptr<ReplacementFile> ReplacementFile::create(const std::string& target,
                                                         std::string& message) {
    std::string name = target + ".repair-XXXXXX";
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    const int fd = ::mkstemp(buffer.data());
    if (fd < 0) {
        message = lastError();
        return nullptr;
    }
    ::close(fd);
    return std::unique_ptr<ReplacementFile>(new ReplacementFile(target, buffer.data()));
}

ReplacementFile::~ReplacementFile() {
    if (!placed_) {
        ::unlink(path_.c_str());
        ::unlink((path_ + "-journal").c_str());
    }
}

bool ReplacementFile::putInPlace(bool keepOriginal, std::string& keptAs, std::string& message) {
    struct stat original {};
    if (::stat(target_.c_str(), &original) != 0) {
        message = lastError();
        return false;
    }
    if (!syncPath(path_, O_RDONLY) || ::chmod(path_.c_str(), original.st_mode & 07777) != 0) {
        message = lastError();
        return false;
    }
    if (keepOriginal && !keepBeside(target_, keptAs, message)) {
        return false;
    }
    if (::rename(path_.c_str(), target_.c_str()) != 0) {
        message = lastError();
        return false;
    }
    placed_ = true;
    syncPath(folderOf(target_), O_RDONLY | O_DIRECTORY);
    return true;
}

}  // namespace dao::detail
