// The temporary files beside a database into which a repair writes, and the removal of those a
// killed repair left.
#include "RepairCopy.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace dao::detail {

namespace {

constexpr char kInfix[] = ".repair-";
constexpr std::size_t kRandomPart = 6;  // the XXXXXX that mkstemp fills in

// What SQLite may keep beside a database it writes.
constexpr const char* kCompanions[] = {"-journal", "-wal", "-shm"};

void removeWithCompanions(const std::string& path) {
    for (const char* suffix : kCompanions) {
        ::unlink((path + suffix).c_str());
    }
    // Last, so that the lock on it covers the companions' removal too.
    ::unlink(path.c_str());
}

bool isRandomPart(const char* text) {
    if (std::strlen(text) != kRandomPart) {
        return false;
    }
    for (const char* c = text; *c != '\0'; ++c) {
        const bool alnum =
            (*c >= 'A' && *c <= 'Z') || (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9');
        if (!alnum) {
            return false;
        }
    }
    return true;
}

// Closes the descriptor it holds when it goes out of scope.
class OpenFile {
  public:
    explicit OpenFile(int fd) : fd_(fd) {}
    ~OpenFile() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// Removes `path` if it is an abandoned copy: a regular file of this user
// that nobody holds locked. A repair takes the lock as it makes the file and
// keeps it until it has removed it; the system drops the lock when its
// holder dies, however it dies.
void removeIfAbandoned(const std::string& path) {
    const OpenFile file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {};
    if (file.get() < 0 || ::fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
        opened.st_uid != ::geteuid()) {
        return;
    }
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
        return;  // its repair is still running
    }
    // The name must still be the file that was locked.
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0 || named.st_dev != opened.st_dev ||
        named.st_ino != opened.st_ino) {
        return;
    }
    removeWithCompanions(path);
}

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

std::string nameOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

RepairCopy::RepairCopy(std::string path, int lockedFd)
    : path_(std::move(path)), lockedFd_(lockedFd) {}

std::unique_ptr<RepairCopy> RepairCopy::create(const std::string& database, StepError& error) {
    constexpr int kAttempts = 100;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string name = database + kInfix + std::string(kRandomPart, 'X');
        std::vector<char> buffer(name.begin(), name.end());
        buffer.push_back('\0');
        const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
        if (fd < 0) {
            error = StepError::fromErrno(errno);
            return nullptr;
        }
        // Between making the file and locking it, another repair may have
        // taken it for abandoned and removed it; then the name is gone.
        struct stat info {};
        if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &info) != 0 || info.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        return std::unique_ptr<RepairCopy>(new RepairCopy(buffer.data(), fd));
    }
    error = StepError::because("no temporary file could be made beside the database");
    return nullptr;
}

RepairCopy::~RepairCopy() {
    removeWithCompanions(path_);
    ::close(lockedFd_);
}

void removeAbandonedCopies(const std::string& database) {
    const std::string folder = folderOf(database);
    const std::string prefix = nameOf(database) + kInfix;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    std::vector<std::string> candidates;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strncmp(name, prefix.c_str(), prefix.size()) == 0 &&
            isRandomPart(name + prefix.size())) {
            candidates.push_back(folder + name);
        }
    }
    ::closedir(dir);
    for (const std::string& path : candidates) {
        removeIfAbandoned(path);
    }
}

}  // namespace dao::detail
