// The one way every program replaces a file: complete under its final name, or not there.
#include "files/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <string_view>
#include <vector>

#include "files/write_all.h"

namespace files {

namespace {

// Closes the descriptor it holds when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { close(); }

    int get() const { return fd_; }
    void reset(int fd) {
        close();
        fd_ = fd;
    }
    bool valid() const { return fd_ >= 0; }
    // Closing can report a write that failed late (NFS, quotas).
    bool close() {
        if (fd_ < 0) {
            return true;
        }
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

WriteCause causeOf(int error, const std::string& folder) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return WriteCause::DiskFull;
    case EROFS:
        return WriteCause::ReadOnlyFolder;
    case EACCES:
    case EPERM:
        return WriteCause::NoPermission;
    case ENOENT:
    case ENOTDIR: {
        struct stat info {};
        return ::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ? WriteCause::MissingFolder
                                                                              : WriteCause::Other;
    }
    default:
        return WriteCause::Other;
    }
}

WriteResult failure(const std::string& path, int error) {
    WriteResult result;
    result.ok = false;
    result.error = error;
    result.cause = causeOf(error, folderOf(path));
    result.message = "cannot write " + path + ": " + std::strerror(error);
    result.path = path;
    return result;
}

std::string baseOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr std::string_view kTemporaryMark = ".tmp";

// A name beside `path` that only this helper makes: NAME.tmpPID-COUNTER-RANDOM.
std::string temporaryName(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    static thread_local std::mt19937 random{std::random_device{}()};
    return path + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
           std::to_string(random() % 1000000);
}

// Opens a file in `folder` that has no name yet, so a kill leaves nothing.
// -1 with errno when the file system cannot.
int openUnnamed(const std::string& folder, unsigned mode) {
#ifdef O_TMPFILE
    return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
#else
    (void)folder;
    (void)mode;
    errno = EOPNOTSUPP;
    return -1;
#endif
}

// Gives the unnamed file the temporary name `name`.
bool linkUnnamed(int fd, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Whether `entry` has the form temporaryName gives for files named `base`.
bool isTemporaryOf(std::string_view entry, std::string_view base) {
    if (entry.size() <= base.size() + kTemporaryMark.size() || entry.substr(0, base.size()) != base ||
        entry.substr(base.size(), kTemporaryMark.size()) != kTemporaryMark) {
        return false;
    }
    int dashes = 0;
    bool digit = false;
    for (const char c : entry.substr(base.size() + kTemporaryMark.size())) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '-' && digit && dashes < 2) {
            ++dashes;
            digit = false;
        } else {
            return false;
        }
    }
    return dashes == 2 && digit;
}

// Removes `name` when its writer is provably gone: every writer holds an
// exclusive lock on its temporary until it has renamed it, so a lock that can
// be taken means nobody is writing it any more.
void removeIfAbandoned(const std::string& name) {
    Descriptor file(::open(name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {};
    struct stat named {};
    if (!file.valid() || ::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
        ::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
        return;
    }
    // Only the file that was checked, not one put under the name since.
    if (::lstat(name.c_str(), &named) == 0 && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
        ::unlink(name.c_str());
    }
}

bool syncFolder(const std::string& folder) {
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return dir.valid() && ::fsync(dir.get()) == 0;
}

}  // namespace

std::string describeCause(WriteCause cause) {
    switch (cause) {
    case WriteCause::None:
        return "";
    case WriteCause::DiskFull:
        return "the disk is full";
    case WriteCause::ReadOnlyFolder:
        return "the folder is on a read-only file system";
    case WriteCause::MissingFolder:
        return "the folder does not exist";
    case WriteCause::NoPermission:
        return "no permission to write in the folder";
    case WriteCause::Other:
        return "the system refused the write";
    }
    return "";
}

WriteResult notAttempted() {
    WriteResult result;
    result.ok = false;
    result.cause = WriteCause::Other;
    return result;
}

std::string describeFailure(const WriteResult& result) {
    if (result.ok || result.message.empty()) {
        return {};
    }
    if (result.cause == WriteCause::Other) {
        return result.message;
    }
    return "cannot write " + result.path + ": " + describeCause(result.cause);
}

void removeStaleTemporaries(const std::string& path) {
    const std::string folder = folderOf(path);
    const std::string base = baseOf(path);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        if (isTemporaryOf(entry->d_name, base)) {
            stale.push_back(folder + "/" + entry->d_name);
        }
    }
    ::closedir(dir);
    for (const std::string& name : stale) {
        removeIfAbandoned(name);
    }
}

namespace {

// Whether the final name may replace a file that has it.
enum class Existing { Replace, Keep };

WriteResult writeFile(const std::string& path, const FileFiller& fill, unsigned mode, Existing existing) {
    removeStaleTemporaries(path);
    const std::string folder = folderOf(path);
    std::string name;
    bool named = false;
    Descriptor file(openUnnamed(folder, mode));
    if (!file.valid()) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            return failure(path, errno);
        }
        // No unnamed files here (some network and older file systems).
        for (int attempt = 0; attempt < 100 && !file.valid(); ++attempt) {
            name = temporaryName(path);
            file.reset(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
            if (!file.valid() && errno != EEXIST) {
                return failure(path, errno);
            }
        }
        if (!file.valid()) {
            return failure(path, EEXIST);
        }
        named = true;
    }
    // Held until the file has its final name: tells removeStaleTemporaries
    // that the writer lives.
    if (::flock(file.get(), LOCK_EX) != 0) {
        const int error = errno;
        if (named) {
            ::unlink(name.c_str());
        }
        return failure(path, error);
    }
    const auto giveUp = [&](int error) {
        if (named) {
            ::unlink(name.c_str());
        }
        return failure(path, error);
    };
    if (!fill(file.get()) || ::fsync(file.get()) != 0) {
        return giveUp(errno);
    }
    if (existing == Existing::Keep && !named) {
        // Linking refuses a name that exists: the file takes the name only
        // while it is free, and never has another one.
        if (!linkUnnamed(file.get(), path)) {
            return failure(path, errno);
        }
    } else {
        if (!named) {
            // The name exists only between this link and the rename below.
            for (int attempt = 0; attempt < 100 && !named; ++attempt) {
                name = temporaryName(path);
                if (linkUnnamed(file.get(), name)) {
                    named = true;
                } else if (errno != EEXIST) {
                    return failure(path, errno);
                }
            }
            if (!named) {
                return failure(path, EEXIST);
            }
        }
        const bool placed = existing == Existing::Keep ? ::link(name.c_str(), path.c_str()) == 0
                                                       : std::rename(name.c_str(), path.c_str()) == 0;
        if (!placed) {
            return giveUp(errno);
        }
        if (existing == Existing::Keep) {
            ::unlink(name.c_str());
        }
    }
    // The data is on disk already (fsync above); closing only drops the lock.
    file.close();
    if (!syncFolder(folder)) {
        // The file is complete under its name; only its survival of a power
        // cut is in doubt, which the caller should still hear of.
        return failure(path, errno);
    }
    return {};
}

}  // namespace

WriteResult writeFileAtomically(const std::string& path, const FileFiller& fill, unsigned mode) {
    return writeFile(path, fill, mode, Existing::Replace);
}

WriteResult writeNewFile(const std::string& path, const FileFiller& fill, unsigned mode) {
    return writeFile(path, fill, mode, Existing::Keep);
}

WriteResult writeFileAtomically(const std::string& path, std::string_view bytes, unsigned mode) {
    return writeFileAtomically(
        path, [bytes](int fd) { return writeAll(fd, bytes.data(), bytes.size()); }, mode);
}

}  // namespace files
