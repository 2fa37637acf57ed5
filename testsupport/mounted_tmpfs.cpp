// A small or read-only file system mounted over a test's folder for the length of a test.
#include "mounted_tmpfs.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstring>

MountedTmpfs::MountedTmpfs(const std::string& folder, const std::string& options)
    : folder_(folder) {
    if (::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
        refusal_ = std::strerror(errno);
    }
}

MountedTmpfs::~MountedTmpfs() {
    if (refusal_.empty()) {
        ::umount2(folder_.c_str(), MNT_DETACH);
    }
}

bool MountedTmpfs::makeReadOnly() {
    return refusal_.empty() &&
           ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}
