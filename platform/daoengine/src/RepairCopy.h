// The temporary files beside a database into which a repair writes, and the removal of those a
// killed repair left.
#pragma once

#include <memory>
#include <string>

#include "StepError.h"

namespace dao::detail {

// An empty file made beside the database being repaired, named
// database + ".repair-XXXXXX", to be filled through SQLite and read back
// from. Its maker holds a lock on it for as long as it lives, which tells a
// later repair whether a file of that name is still in use. Removed again,
// with any journal or log SQLite kept beside it, when this goes away.
class RepairCopy {
  public:
    static std::unique_ptr<RepairCopy> create(const std::string& database, StepError& error);
    ~RepairCopy();
    RepairCopy(const RepairCopy&) = delete;
    RepairCopy& operator=(const RepairCopy&) = delete;

    const std::string& path() const { return path_; }

  private:
    RepairCopy(std::string path, int lockedFd);

    std::string path_;
    int lockedFd_;
};

// Removes the files that repairs of `database` were killed in the middle of:
// every database + ".repair-XXXXXX" of this user that no living repair holds
// locked, with SQLite's journal and log beside it. Anything else is left.
void removeAbandonedCopies(const std::string& database);

}  // namespace dao::detail
