// The entry point of the database engine: repairing and opening database files.
#include "daoengine/DBEngine.h"

#include "CaughtError.h"
#include "Repair.h"
#include "SqliteHandle.h"

namespace dao {

DaoError DBEngine::RepairDatabase(const std::string& path) const {
    RepairReport report;
    return RepairDatabase(path, report);
}

DaoError DBEngine::RepairDatabase(const std::string& path, RepairReport& report) const {
    return detail::repairFile(path, {}, report);
}

std::unique_ptr<Database> DBEngine::OpenDatabase(const std::string& path, DaoError& error) const
    try {
    error = detail::checkBeforeOpen(path);
    if (error.failed()) {
        return nullptr;
    }
    int rc = SQLITE_OK;
    std::string message;
    detail::UniqueConnection connection =
        detail::openConnection(path, SQLITE_OPEN_READWRITE, rc, message);
    if (!connection) {
        error = {errors::kCannotOpen, "Cannot open database '" + path + "': " + message + "."};
        return nullptr;
    }
    return std::unique_ptr<Database>(new Database(detail::share(std::move(connection))));
} catch (...) {
    error = detail::caughtError();
    return nullptr;
}

}  // namespace dao
