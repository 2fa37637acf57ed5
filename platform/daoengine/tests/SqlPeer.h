#pragma once

#include <sys/types.h>

#include <string>

namespace daotest {

// Another program with a database open: a helper process, driven one SQL line
// at a time. Each call returns when the helper has answered, so a test knows
// exactly what the other program has done at every point.
class SqlPeer {
  public:
    explicit SqlPeer(const std::string& database);
    ~SqlPeer();
    SqlPeer(const SqlPeer&) = delete;
    SqlPeer& operator=(const SqlPeer&) = delete;

    // "ok" followed by the first column of any rows (" 1 2"), "busy" when a
    // lock held elsewhere refused the statement, or "error CODE TEXT".
    std::string run(const std::string& sql);

    // Closes the helper's database and waits for it to end.
    void quit();

  private:
    pid_t pid_ = -1;
    int toPeer_ = -1;
    int fromPeer_ = -1;
};

}  // namespace daotest
