// An open database, from which query definitions are made.
#include "daoengine/Database.h"

#include "CaughtError.h"
#include "SqliteHandle.h"

namespace dao {

Database::Database(std::shared_ptr<sqlite3> connection) : connection_(std::move(connection)) {}

Database::~Database() = default;

void Database::Close() {
    connection_.reset();
}

std::unique_ptr<QueryDef> Database::CreateQueryDef(const std::string& name, const std::string& sql,
                                                   DaoError& error) try {
    error = {};
    if (!connection_) {
        error = {errors::kInvalidOperation, "The database is closed."};
        return nullptr;
    }
    if (!name.empty()) {
        // Stored queries have no place in these files; the workstation only
        // ever runs temporary ones.
        error = {errors::kInvalidOperation,
                 "Only temporary query definitions (with an empty name) are supported."};
        return nullptr;
    }
    int rc = SQLITE_OK;
    std::string message;
    if (!detail::prepareOne(connection_.get(), sql, rc, message)) {
        error = {errors::kQueryError, "The query '" + sql + "' cannot be run: " + message + "."};
        return nullptr;
    }
    return std::unique_ptr<QueryDef>(new QueryDef(connection_, sql));
} catch (...) {
    error = detail::caughtError();
    return nullptr;
}

}  // namespace dao
