// Why one step of a repair failed, with a full disk told apart from other causes.
#include "StepError.h"

#include <cerrno>
#include <system_error>

namespace dao::detail {

StepError StepError::fromErrno(int error) {
    return {std::generic_category().message(error), error == ENOSPC || error == EDQUOT};
}

StepError StepError::fromSqlite(sqlite3* db) {
    // SQLite reports a quota, a full disk and a file-size cap alike as full.
    return {sqlite3_errmsg(db), sqlite3_errcode(db) == SQLITE_FULL};
}

}  // namespace dao::detail
