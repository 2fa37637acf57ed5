// A small or read-only file system mounted over a test's folder for the length of a test.
#pragma once

#include <string>

// Mounts a tmpfs with `options` ("size=64k") over `folder` and unmounts it
// when it goes away. Tests that need it skip, with refusal(), where mounting
// is not allowed.
class MountedTmpfs {
  public:
    MountedTmpfs(const std::string& folder, const std::string& options);
    ~MountedTmpfs();
    MountedTmpfs(const MountedTmpfs&) = delete;
    MountedTmpfs& operator=(const MountedTmpfs&) = delete;

    // Why it could not be mounted; empty when it was.
    const std::string& refusal() const { return refusal_; }
    // Remounts it read-only, keeping what was written to it.
    bool makeReadOnly();

  private:
    std::string folder_;
    std::string refusal_;
};
