// Keeping a damaged database's original bytes beside it before it is repaired.
#include "DamagedOriginal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <system_error>
#include <vector>

#include "DatabaseLock.h"
#include "files/write_all.h"

namespace dao::detail {

namespace {

using WriteTo = std::function<bool(int out, std::string& message)>;

std::string lastError() {
    return std::generic_category().message(errno);
}

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The log is not locked by SQLite, so a descriptor of its own is harmless.
bool copyLog(const std::string& log, int out, std::string& message) {
    const int in = ::open(log.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        message = lastError();
        return false;
    }
    std::vector<char> buffer(1 << 16);
    bool ok = true;
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        if (!files::writeAll(out, buffer.data(), static_cast<std::size_t>(got))) {
            ok = false;
            break;
        }
    }
    if (!ok) {
        message = lastError();
    }
    ::close(in);
    return ok;
}

enum class Made { Yes, NameTaken, Failed };

Made makeExclusive(const std::string& to, mode_t mode, const WriteTo& writeTo,
                   std::string& message) {
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (out < 0) {
        if (errno == EEXIST) {
            return Made::NameTaken;
        }
        message = lastError();
        return Made::Failed;
    }
    bool ok = writeTo(out, message);
    if (ok && ::fsync(out) != 0) {
        message = lastError();
        ok = false;
    }
    ::close(out);
    if (!ok) {
        ::unlink(to.c_str());
    }
    return ok ? Made::Yes : Made::Failed;
}

void syncFolder(const std::string& path) {
    const int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

bool keepDamagedOriginal(const DatabaseLock& lock, const std::string& target, std::string& keptAs,
                         std::string& message) {
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0) {
        message = lastError();
        return false;
    }
    const mode_t mode = info.st_mode & 0777;
    const std::string log = target + "-wal";
    struct stat logInfo {};
    const bool withLog = ::stat(log.c_str(), &logInfo) == 0 && logInfo.st_size > 0;
    const WriteTo database = [&lock](int out, std::string& why) {
        return lock.copyFileTo(out, why);
    };
    const WriteTo logBytes = [&log](int out, std::string& why) { return copyLog(log, out, why); };

    Made made = Made::NameTaken;
    for (int n = 1; n < 1000 && made == Made::NameTaken; ++n) {
        keptAs = target + ".damaged";
        if (n > 1) {
            keptAs += '-';
            keptAs += std::to_string(n);
        }
        // SQLite would read a log found beside the kept copy as part of it.
        if (!withLog && exists(keptAs + "-wal")) {
            continue;
        }
        made = makeExclusive(keptAs, mode, database, message);
        if (made == Made::Yes && withLog) {
            made = makeExclusive(keptAs + "-wal", mode, logBytes, message);
            if (made != Made::Yes) {
                ::unlink(keptAs.c_str());
            }
        }
    }
    if (made == Made::NameTaken) {
        message = "too many kept copies";
    }
    if (made != Made::Yes) {
        return false;
    }
    syncFolder(keptAs);
    return true;
}

void removeKeptOriginal(const std::string& keptAs) {
    ::unlink((keptAs + "-wal").c_str());
    ::unlink(keptAs.c_str());
}

}  // namespace dao::detail
