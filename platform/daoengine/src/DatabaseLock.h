// A connection that holds a database file alone for the length of a repair.
#pragma once

#include <sqlite3.h>

#include <chrono>
#include <functional>
#include <string>

#include "SqliteHandle.h"
#include "StepError.h"

namespace dao::detail {

// A connection that holds a database file exclusively from acquire() until it
// is destroyed, across any number of statements: no other connection, of this
// program or another, can read or write the file meanwhile, and a write-ahead
// log cannot be used by anyone else. Another program's transaction therefore
// either ends before acquire() succeeds or is refused as busy until the lock
// is released.
class DatabaseLock {
  public:
    enum class Outcome { Held, Busy, NotADatabase, Failed };

    // `waiting` is called each time another connection's lock makes this one
    // wait; the wait ends at `wait` after acquire() began.
    DatabaseLock(std::string path, std::chrono::milliseconds wait, std::function<void()> waiting);
    DatabaseLock(const DatabaseLock&) = delete;
    DatabaseLock& operator=(const DatabaseLock&) = delete;

    Outcome acquire(std::string& detail);

    // The holding connection; statements on it keep the lock.
    sqlite3* connection() const { return db_.get(); }

    // Writes the held file's bytes, as they are, to `out`. They are read
    // through SQLite's own handle: opening and closing another descriptor on
    // the file would drop every lock this process holds on it. False with
    // errno set (and `detail` when the file could not be read).
    bool copyFileTo(int out, std::string& detail) const;

    // Writes the database file at `copyPath` page for page over the held one,
    // in one transaction of the held connection: it either happens completely
    // or not at all, and the file keeps its journal mode (a write-ahead-log
    // database stays one).
    bool overwriteWith(const std::string& copyPath, StepError& error);

  private:
    static int onBusy(void* self, int attempts);

    std::string path_;
    std::chrono::milliseconds wait_;
    std::function<void()> waiting_;
    std::chrono::steady_clock::time_point deadline_;
    UniqueConnection db_;
};

}  // namespace dao::detail
