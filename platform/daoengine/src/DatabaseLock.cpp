// A connection that holds a database file alone for the length of a repair.
#include "DatabaseLock.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "files/write_all.h"

namespace dao::detail {

namespace {

constexpr int kRetryMs = 10;

}  // namespace

DatabaseLock::DatabaseLock(std::string path, std::chrono::milliseconds wait,
                           std::function<void()> waiting)
    : path_(std::move(path)), wait_(wait), waiting_(std::move(waiting)) {}

int DatabaseLock::onBusy(void* self, int) {
    auto* lock = static_cast<DatabaseLock*>(self);
    if (std::chrono::steady_clock::now() >= lock->deadline_) {
        return 0;
    }
    if (lock->waiting_) {
        lock->waiting_();
    }
    sqlite3_sleep(kRetryMs);
    return 1;
}

DatabaseLock::Outcome DatabaseLock::acquire(std::string& detail) {
    int rc = SQLITE_OK;
    // Read-write so that SQLite can roll back an interrupted transaction left
    // in a journal, the first step of any repair.
    db_ = openConnection(path_, SQLITE_OPEN_READWRITE, rc, detail);
    if (!db_) {
        return rc == SQLITE_NOTADB ? Outcome::NotADatabase : Outcome::Failed;
    }
    deadline_ = std::chrono::steady_clock::now() + wait_;
    sqlite3_busy_handler(db_.get(), &DatabaseLock::onBusy, this);
    sqlite3* db = db_.get();
    const auto run = [db, &detail](const char* sql) {
        if (execute(db, sql, detail)) {
            return Outcome::Held;
        }
        switch (sqlite3_errcode(db)) {
            case SQLITE_BUSY:
            case SQLITE_LOCKED:
                return Outcome::Busy;
            case SQLITE_NOTADB:
                return Outcome::NotADatabase;
            default:
                return Outcome::Failed;
        }
    };
    // SQLite refuses to begin on a file shorter than its header says unless
    // the schema is writable; the check after this is to see the file as it is.
    // In normal locking mode SQLite lets go of the file between attempts, so
    // that a program holding a write transaction can commit meanwhile (and
    // its rows are in the copy). In exclusive locking mode a connection keeps
    // the locks of its last write transaction after it ends, so the empty
    // transactions below take the file for as long as this connection stays
    // open; one kept open instead would hold it as well, but SQLite's backup,
    // which writes the repaired pages, refuses a destination inside one. In
    // write-ahead-log mode the first takes only the log's write lock; the
    // second then takes the file, which no other connection may have open.
    // Both are rolled back: a write transaction corrects the page count in
    // the header of a file cut short, and a damaged file is kept as it was.
    for (const char* sql :
         {"PRAGMA writable_schema = ON", "BEGIN EXCLUSIVE", "PRAGMA locking_mode = EXCLUSIVE",
          "ROLLBACK", "BEGIN EXCLUSIVE", "ROLLBACK", "PRAGMA writable_schema = OFF"}) {
        if (const Outcome outcome = run(sql); outcome != Outcome::Held) {
            return outcome;
        }
    }
    return Outcome::Held;
}

bool DatabaseLock::copyFileTo(int out, std::string& detail) const {
    sqlite3_file* file = nullptr;
    sqlite3_int64 size = 0;
    if (sqlite3_file_control(db_.get(), "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        file == nullptr || file->pMethods == nullptr ||
        file->pMethods->xFileSize(file, &size) != SQLITE_OK) {
        detail = "the database file cannot be read";
        errno = EIO;
        return false;
    }
    std::vector<char> buffer(1 << 16);
    for (sqlite3_int64 offset = 0; offset < size;) {
        const int chunk = static_cast<int>(
            std::min<sqlite3_int64>(static_cast<sqlite3_int64>(buffer.size()), size - offset));
        if (file->pMethods->xRead(file, buffer.data(), chunk, offset) != SQLITE_OK) {
            detail = "the database file cannot be read";
            errno = EIO;
            return false;
        }
        if (!files::writeAll(out, buffer.data(), static_cast<std::size_t>(chunk))) {
            return false;  // errno tells why
        }
        offset += chunk;
    }
    return true;
}

bool DatabaseLock::overwriteWith(const std::string& copyPath, StepError& error) {
    int rc = SQLITE_OK;
    UniqueConnection copy = openConnection(copyPath, SQLITE_OPEN_READONLY, rc, error.detail);
    if (!copy) {
        return false;
    }
    sqlite3_backup* backup = sqlite3_backup_init(db_.get(), "main", copy.get(), "main");
    if (backup == nullptr) {
        error = StepError::fromSqlite(db_.get());
        return false;
    }
    rc = sqlite3_backup_step(backup, -1);
    // Ends the backup's transaction; one that did not finish is rolled back.
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        error = {sqlite3_errstr(rc), rc == SQLITE_FULL};
        return false;
    }
    return true;
}

}  // namespace dao::detail
