// Why one step of a repair failed, with a full disk told apart from other causes.
#pragma once

#include <sqlite3.h>

#include <string>

namespace dao::detail {

struct StepError {
    std::string detail;     // the system's or SQLite's own words
    bool diskFull = false;  // no space left, or over the disk quota

    // From errno as a failed system call left it.
    static StepError fromErrno(int error);
    // From the last failure on a connection.
    static StepError fromSqlite(sqlite3* db);
    static StepError because(std::string detail) { return {std::move(detail), false}; }
};

}  // namespace dao::detail
