// The engine's repair of one database file and its check before an open.
#include "Repair.h"

#include <unistd.h>

#include <memory>

#include "DamagedOriginal.h"
#include "DatabaseLock.h"
#include "FileFormat.h"
#include "IntegrityCheck.h"
#include "Recovery.h"
#include "RepairCopy.h"
#include "SqliteHandle.h"

namespace dao::detail {

namespace {

DaoError notFound(const std::string& path) {
    return {errors::kFileNotFound, "Could not find file '" + path + "'."};
}

DaoError unrecognized(const std::string& path) {
    return {errors::kUnrecognizedFormat, "Unrecognized database format '" + path + "'."};
}

DaoError unchanged(int number, const std::string& path, const std::string& what,
                   const std::string& why) {
    return {number, what + " '" + path + "'" + (why.empty() ? "" : ": " + why) +
                        ". The file is left unchanged."};
}

// Looks at the file before SQLite does: SQLite would take an empty file for a
// new database and write into it.
DaoError checkFile(const std::string& path) {
    switch (inspectFile(path)) {
        case FileKind::Missing:
            return notFound(path);
        case FileKind::NotAFile:
        case FileKind::NotADatabase:
            return unrecognized(path);
        case FileKind::Database:
            break;
    }
    return {};
}

bool verify(const std::string& path, const RowCounts& expected, std::string& detail) {
    int rc = SQLITE_OK;
    UniqueConnection copy = openConnection(path, SQLITE_OPEN_READONLY, rc, detail);
    if (!copy) {
        return false;
    }
    if (checkIntegrity(copy.get(), false, detail) != Health::Sound) {
        return false;
    }
    RowCounts found;
    if (!countRows(copy.get(), found, detail)) {
        return false;
    }
    if (found != expected) {
        detail = "the row counts of the new file differ";
        return false;
    }
    return true;
}

bool compactInto(sqlite3* db, const std::string& copyPath, std::string& detail) {
    int rc = SQLITE_OK;
    Statement compact = prepareOne(db, "VACUUM INTO ?1", rc, detail);
    if (!compact) {
        return false;
    }
    sqlite3_bind_text(compact.get(), 1, copyPath.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(compact.get()) != SQLITE_DONE) {
        detail = sqlite3_errmsg(db);
        return false;
    }
    return true;
}

void notify(const RepairOptions& options, void (RepairWatch::*moment)()) {
    if (options.watch != nullptr) {
        (options.watch->*moment)();
    }
}

}  // namespace

// The repair holds the original exclusively from before its check until the
// repaired pages are written into it, and writes them into the original's own
// file through SQLite instead of renaming a new file over it: a program that
// has the original open keeps a file that is the database, and its next
// transaction sees the repaired content. A program that wrote before the lock
// was taken is in the copy; one that tries while it is held is refused as busy.
DaoError repairFile(const std::string& path, const RepairOptions& options) {
    if (DaoError error = checkFile(path); error.failed()) {
        return error;
    }
    std::string detail;
    DatabaseLock lock(path, options.lockWait,
                      [&options] { notify(options, &RepairWatch::waitingForLock); });
    switch (lock.acquire(detail)) {
        case DatabaseLock::Outcome::Held:
            break;
        case DatabaseLock::Outcome::Busy:
            return unchanged(errors::kDatabaseInUse, path, "The database is in use",
                             "another program keeps it busy");
        case DatabaseLock::Outcome::NotADatabase:
            return unrecognized(path);
        case DatabaseLock::Outcome::Failed:
            return unchanged(errors::kCannotOpen, path, "Cannot open database", detail);
    }
    notify(options, &RepairWatch::lockHeld);
    sqlite3* source = lock.connection();

    Health health = checkIntegrity(source, false, detail);
    if (health == Health::NotADatabase) {
        return unrecognized(path);
    }
    RowCounts expected;
    if (health == Health::Sound && !countRows(source, expected, detail)) {
        health = Health::Damaged;
    }

    std::unique_ptr<RepairCopy> copy = RepairCopy::create(path, detail);
    if (!copy) {
        return unchanged(errors::kRepairWriteFailed, path, "Cannot write the repaired copy of",
                         detail);
    }
    if (health == Health::Sound) {
        if (!compactInto(source, copy->path(), detail)) {
            return unchanged(errors::kRepairWriteFailed, path, "Cannot compact database", detail);
        }
    } else {
        int rc = SQLITE_OK;
        UniqueConnection target = openConnection(copy->path(), SQLITE_OPEN_READWRITE, rc, detail);
        if (!target) {
            return unchanged(errors::kRepairWriteFailed, path, "Cannot write the repaired copy of",
                             detail);
        }
        Recovered recovered;
        if (!recoverInto(source, target.get(), recovered)) {
            return unchanged(errors::kNothingRecovered, path,
                             "Nothing could be recovered from the damaged database",
                             recovered.detail);
        }
        expected = recovered.rows;
    }

    if (!verify(copy->path(), expected, detail)) {
        return unchanged(errors::kRepairNotVerified, path,
                         "The repaired copy could not be verified for", detail);
    }
    std::string keptAs;
    if (health != Health::Sound && !keepDamagedOriginal(lock, path, keptAs, detail)) {
        return unchanged(errors::kRepairWriteFailed, path, "Cannot keep the damaged original of",
                         detail);
    }
    notify(options, &RepairWatch::beforeWriting);
    if (!lock.overwriteWith(copy->path(), detail)) {
        if (!keptAs.empty()) {
            removeKeptOriginal(keptAs);  // the original is as it was
        }
        return unchanged(errors::kRepairWriteFailed, path, "Cannot replace database", detail);
    }
    return {};
}

DaoError checkBeforeOpen(const std::string& path) {
    if (DaoError error = checkFile(path); error.failed()) {
        return error;
    }
    int rc = SQLITE_OK;
    std::string detail;
    UniqueConnection db = openConnection(path, SQLITE_OPEN_READWRITE, rc, detail);
    Health health = db ? checkIntegrity(db.get(), true, detail)
                       : (rc == SQLITE_NOTADB ? Health::NotADatabase : Health::Damaged);
    switch (health) {
        case Health::Sound:
            return {};
        case Health::NotADatabase:
            return unrecognized(path);
        case Health::Damaged:
            break;
    }
    return {errors::kCannotOpen, "Cannot open database '" + path +
                                     "'. It may not be a database that your application "
                                     "recognizes, or the file may be corrupt."};
}

}  // namespace dao::detail
