// The engine's repair of one database file and its check before an open.
#include "Repair.h"

#include <memory>

#include "CaughtError.h"
#include "DamagedOriginal.h"
#include "DatabaseLock.h"
#include "FileFormat.h"
#include "IntegrityCheck.h"
#include "LostRows.h"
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

// A failed repair, after which the database is as it was.
DaoError unchanged(int number, const std::string& path, const std::string& what,
                   const StepError& why) {
    if (why.diskFull) {
        return {errors::kDiskFull, what + " '" + path +
                                       "': not enough space on disk (disk full). The file is "
                                       "left unchanged."};
    }
    return {number, what + " '" + path + "'" + (why.detail.empty() ? "" : ": " + why.detail) +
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

bool verify(const std::string& path, const RowCounts& expected, StepError& error) {
    int rc = SQLITE_OK;
    UniqueConnection copy = openConnection(path, SQLITE_OPEN_READONLY, rc, error.detail);
    if (!copy) {
        return false;
    }
    // The check may need room for temporary files of its own.
    const bool sound = checkIntegrity(copy.get(), false, error.detail) == Health::Sound;
    error.diskFull = sqlite3_errcode(copy.get()) == SQLITE_FULL;
    if (!sound) {
        return false;
    }
    RowCounts found;
    if (!countRows(copy.get(), found, error.detail)) {
        return false;
    }
    if (found != expected) {
        error.detail = "the row counts of the new file differ";
        return false;
    }
    return true;
}

bool compactInto(sqlite3* db, const std::string& copyPath, StepError& error) {
    int rc = SQLITE_OK;
    Statement compact = prepareOne(db, "VACUUM INTO ?1", rc, error.detail);
    if (!compact) {
        return false;
    }
    sqlite3_bind_text(compact.get(), 1, copyPath.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(compact.get()) != SQLITE_DONE) {
        error = StepError::fromSqlite(db);
        return false;
    }
    return true;
}

void notify(const RepairOptions& options, void (RepairWatch::*moment)()) {
    if (options.watch != nullptr) {
        (options.watch->*moment)();
    }
}

// Removes the kept original (and its left-behind rows) of a repair that did
// not write the database, however it ended.
class KeptOriginal {
  public:
    KeptOriginal() = default;
    KeptOriginal(const KeptOriginal&) = delete;
    KeptOriginal& operator=(const KeptOriginal&) = delete;
    ~KeptOriginal() {
        if (!path.empty() && !stays) {
            removeKeptOriginal(path);
        }
    }

    std::string path;
    bool stays = false;
};

// The repair holds the original exclusively from before its check until the
// repaired pages are written into it, and writes them into the original's own
// file through SQLite instead of renaming a new file over it: a program that
// has the original open keeps a file that is the database, and its next
// transaction sees the repaired content. A program that wrote before the lock
// was taken is in the copy; one that tries while it is held is refused as busy.
DaoError repairHeld(const std::string& path, const RepairOptions& options, RepairReport& report) {
    if (DaoError error = checkFile(path); error.failed()) {
        return error;
    }
    // What repairs that were killed left beside this database.
    removeAbandonedCopies(path);
    StepError error;
    DatabaseLock lock(path, options.lockWait,
                      [&options] { notify(options, &RepairWatch::waitingForLock); });
    switch (lock.acquire(error.detail)) {
        case DatabaseLock::Outcome::Held:
            break;
        case DatabaseLock::Outcome::Busy:
            return unchanged(errors::kDatabaseInUse, path, "The database is in use",
                             StepError::because("another program keeps it busy"));
        case DatabaseLock::Outcome::NotADatabase:
            return unrecognized(path);
        case DatabaseLock::Outcome::Failed:
            return unchanged(errors::kCannotOpen, path, "Cannot open database", error);
    }
    notify(options, &RepairWatch::lockHeld);
    sqlite3* source = lock.connection();

    Health health = checkIntegrity(source, false, error.detail);
    if (health == Health::NotADatabase) {
        return unrecognized(path);
    }
    RowCounts expected;
    if (health == Health::Sound && !countRows(source, expected, error.detail)) {
        health = Health::Damaged;
    }

    std::unique_ptr<RepairCopy> copy = RepairCopy::create(path, error);
    if (!copy) {
        return unchanged(errors::kRepairWriteFailed, path, "Cannot write the repaired copy of",
                         error);
    }
    if (health == Health::Sound) {
        if (!compactInto(source, copy->path(), error)) {
            return unchanged(errors::kRepairWriteFailed, path, "Cannot compact database", error);
        }
    } else {
        int rc = SQLITE_OK;
        UniqueConnection target =
            openConnection(copy->path(), SQLITE_OPEN_READWRITE, rc, error.detail);
        if (!target) {
            return unchanged(errors::kRepairWriteFailed, path, "Cannot write the repaired copy of",
                             error);
        }
        Recovered recovered;
        switch (recoverInto(source, target.get(), recovered)) {
            case RecoveryOutcome::Recovered:
                break;
            case RecoveryOutcome::NothingReadable:
                return unchanged(errors::kNothingRecovered, path,
                                 "Nothing could be recovered from the damaged database",
                                 recovered.error);
            case RecoveryOutcome::Stopped:
                return unchanged(errors::kRepairWriteFailed, path,
                                 "Cannot write the repaired copy of", recovered.error);
        }
        expected = recovered.rows;
    }

    if (!verify(copy->path(), expected, error)) {
        return unchanged(errors::kRepairNotVerified, path,
                         "The repaired copy could not be verified for", error);
    }
    KeptOriginal kept;
    LeftBehind leftBehind;
    if (health != Health::Sound) {
        if (!keepDamagedOriginal(lock, path, kept.path, error)) {
            return unchanged(errors::kRepairWriteFailed, path,
                             "Cannot keep the damaged original of", error);
        }
        int rc = SQLITE_OK;
        UniqueConnection repaired =
            openConnection(copy->path(), SQLITE_OPEN_READONLY, rc, error.detail);
        if (!repaired || !keepRowsLeftBehind(kept.path, repaired.get(), path, leftBehind, error)) {
            return unchanged(errors::kRepairWriteFailed, path,
                             "Cannot keep the rows left behind of", error);
        }
    }
    RepairReport done{kept.path, leftBehind.rowsLeft, leftBehind.keptIn};
    notify(options, &RepairWatch::beforeWriting);
    if (!lock.overwriteWith(copy->path(), error)) {
        return unchanged(errors::kRepairWriteFailed, path, "Cannot replace database", error);
    }
    // Nothing from here on can fail: the database has been written.
    kept.stays = true;
    report = std::move(done);
    return {};
}

}  // namespace

DaoError repairFile(const std::string& path, const RepairOptions& options, RepairReport& report) {
    report = {};
    // Whatever was made on the way is removed as the exception passes, so
    // the database and its folder are as they were.
    try {
        return repairHeld(path, options, report);
    } catch (...) {
        const DaoError caught = caughtError();
        std::string why = caught.description;
        if (!why.empty() && why.back() == '.') {
            why.pop_back();
        }
        return unchanged(caught.number, path, "Cannot repair", StepError::because(why));
    }
}

DaoError repairFile(const std::string& path, const RepairOptions& options) {
    RepairReport report;
    return repairFile(path, options, report);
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
