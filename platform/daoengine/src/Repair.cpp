#include "Repair.h"

#include <sys/stat.h>

#include "FileFormat.h"
#include "IntegrityCheck.h"
#include "Recovery.h"
#include "ReplacementFile.h"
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

bool fileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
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

}  // namespace

DaoError repairFile(const std::string& path) {
    if (DaoError error = checkFile(path); error.failed()) {
        return error;
    }
    int rc = SQLITE_OK;
    std::string detail;
    // Read-write so that SQLite can roll back an interrupted transaction left
    // in a journal, the first step of any repair.
    UniqueConnection source = openConnection(path, SQLITE_OPEN_READWRITE, rc, detail);
    if (!source) {
        return rc == SQLITE_NOTADB
                   ? unrecognized(path)
                   : unchanged(errors::kCannotOpen, path, "Cannot open database", detail);
    }

    Health health = checkIntegrity(source.get(), false, detail);
    if (health == Health::NotADatabase) {
        return unrecognized(path);
    }
    const std::string marker = changeMarker(path);
    RowCounts expected;
    if (health == Health::Sound && !countRows(source.get(), expected, detail)) {
        health = Health::Damaged;
    }

    std::unique_ptr<ReplacementFile> replacement = ReplacementFile::create(path, detail);
    if (!replacement) {
        return unchanged(errors::kRepairWriteFailed, path, "Cannot write the repaired copy of",
                         detail);
    }

    if (health == Health::Sound) {
        Statement compact = prepareOne(source.get(), "VACUUM INTO ?1", rc, detail);
        if (compact) {
            sqlite3_bind_text(compact.get(), 1, replacement->path().c_str(), -1, SQLITE_TRANSIENT);
            rc = sqlite3_step(compact.get());
        }
        if (!compact || rc != SQLITE_DONE) {
            if (compact) {
                detail = sqlite3_errmsg(source.get());
            }
            return unchanged(errors::kRepairWriteFailed, path, "Cannot compact database", detail);
        }
    } else {
        UniqueConnection target =
            openConnection(replacement->path(), SQLITE_OPEN_READWRITE, rc, detail);
        if (!target) {
            return unchanged(errors::kRepairWriteFailed, path, "Cannot write the repaired copy of",
                             detail);
        }
        Recovered recovered;
        if (!recoverInto(source.get(), target.get(), recovered)) {
            return unchanged(errors::kNothingRecovered, path,
                             "Nothing could be recovered from the damaged database",
                             recovered.detail);
        }
        expected = recovered.rows;
    }
    source.reset();

    if (!verify(replacement->path(), expected, detail)) {
        return unchanged(errors::kRepairNotVerified, path,
                         "The repaired copy could not be verified for", detail);
    }
    // A write-ahead log still beside the file after our connection closed
    // belongs to another program that has the database open; a changed
    // header means another program wrote while the copy was made.
    if (fileExists(path + "-wal") || changeMarker(path) != marker) {
        return unchanged(errors::kDatabaseInUse, path, "The database is in use", "");
    }
    std::string keptAs;
    if (!replacement->putInPlace(health != Health::Sound, keptAs, detail)) {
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
