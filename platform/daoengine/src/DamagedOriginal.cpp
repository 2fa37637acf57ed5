// Keeping a damaged database's original bytes beside it before it is repaired.
#include "DamagedOriginal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "DatabaseLock.h"
#include "FileCopy.h"
#include "files/atomic_file.h"

namespace dao::detail {

namespace {

constexpr int kMostKeptCopies = 1000;

bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

std::string keptName(const std::string& target, int n) {
    std::string name = target + ".damaged";
    if (n > 1) {
        name += '-';
        name += std::to_string(n);
    }
    return name;
}

enum class Written { Yes, NameTaken, Failed };

Written writeNew(const std::string& path, const files::FileFiller& fill, mode_t mode,
                 StepError& error) {
    const files::WriteResult result = files::writeNewFile(path, fill, mode);
    if (result) {
        return Written::Yes;
    }
    if (result.error == EEXIST) {
        return Written::NameTaken;
    }
    error = {result.message, result.cause == files::WriteCause::DiskFull};
    return Written::Failed;
}

}  // namespace

std::string leftBehindFileOf(const std::string& keptAs) {
    return keptAs + "-lost";
}

bool keepDamagedOriginal(const DatabaseLock& lock, const std::string& target, std::string& keptAs,
                         StepError& error) {
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0) {
        error = StepError::fromErrno(errno);
        return false;
    }
    const mode_t mode = info.st_mode & 0777;
    const std::string log = target + "-wal";
    struct stat logInfo {};
    const bool withLog = ::stat(log.c_str(), &logInfo) == 0 && logInfo.st_size > 0;
    std::string readFailure;
    const files::FileFiller database = [&lock, &readFailure](int out) {
        return lock.copyFileTo(out, readFailure);
    };
    // The log is not locked by SQLite, so a descriptor of its own is harmless.
    const files::FileFiller logBytes = [&log](int out) { return copyFileInto(log, out); };

    for (int n = 1; n <= kMostKeptCopies; ++n) {
        keptAs = keptName(target, n);
        // SQLite would read a log found beside the kept copy as part of it,
        // and a left-behind file belongs to the copy it was made with.
        if (exists(keptAs) || exists(keptAs + "-wal") || exists(leftBehindFileOf(keptAs))) {
            continue;
        }
        Written written = Written::Yes;
        if (withLog) {
            written = writeNew(keptAs + "-wal", logBytes, mode, error);
        }
        if (written == Written::Yes) {
            written = writeNew(keptAs, database, mode, error);
            if (written != Written::Yes && withLog) {
                ::unlink((keptAs + "-wal").c_str());
            }
        }
        if (written == Written::Yes) {
            return true;
        }
        if (written == Written::Failed) {
            if (!readFailure.empty()) {
                error.detail = readFailure;
            }
            return false;
        }
    }
    error = StepError::because("too many kept copies");
    return false;
}

void removeKeptOriginal(const std::string& keptAs) {
    ::unlink(leftBehindFileOf(keptAs).c_str());
    ::unlink(keptAs.c_str());
    ::unlink((keptAs + "-wal").c_str());
}

}  // namespace dao::detail
