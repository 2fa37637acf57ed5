// The rows of a query, walked forwards and deleted one by one.
#include "daoengine/Recordset.h"

#include "CaughtError.h"
#include "SqliteHandle.h"

namespace dao {

Recordset::Recordset(std::shared_ptr<sqlite3> connection, std::string table,
                     std::vector<std::int64_t> keys, std::size_t rowCount)
    : connection_(std::move(connection)),
      table_(std::move(table)),
      keys_(std::move(keys)),
      deleted_(rowCount, false),
      rowCount_(rowCount) {}

Recordset::~Recordset() {
    Close();
}

DaoError Recordset::MoveNext() {
    if (closed_) {
        return {errors::kInvalidOperation, "The record set is closed."};
    }
    if (Eof()) {
        return {errors::kNoCurrentRecord, "No current record."};
    }
    ++position_;
    return {};
}

DaoError Recordset::Delete() try {
    if (closed_) {
        return {errors::kInvalidOperation, "The record set is closed."};
    }
    if (Eof()) {
        return {errors::kNoCurrentRecord, "No current record."};
    }
    if (!Updatable()) {
        return {errors::kNotUpdatable, "Cannot update. Database or object is read-only."};
    }
    if (deleted_[position_]) {
        return {errors::kRecordDeleted, "Record is deleted."};
    }
    sqlite3* db = connection_.get();
    std::string message;
    if (!ownsTransaction_ && sqlite3_get_autocommit(db)) {
        // One transaction for all the deletes of this record set: a table of
        // tens of thousands of rows would otherwise take a disk sync per row.
        if (!detail::execute(db, "BEGIN IMMEDIATE", message)) {
            return {errors::kQueryError, "Cannot delete the record: " + message + "."};
        }
        ownsTransaction_ = true;
    }
    int rc = SQLITE_OK;
    detail::Statement remove = detail::prepareOne(
        db, "DELETE FROM " + detail::quoteIdentifier(table_) + " WHERE _rowid_ = ?1", rc, message);
    if (!remove) {
        return {errors::kQueryError, "Cannot delete the record: " + message + "."};
    }
    sqlite3_bind_int64(remove.get(), 1, keys_[position_]);
    if (sqlite3_step(remove.get()) != SQLITE_DONE) {
        return {errors::kQueryError,
                "Cannot delete the record: " + std::string(sqlite3_errmsg(db)) + "."};
    }
    if (sqlite3_changes(db) != 1) {
        return {errors::kRecordDeleted, "Record is deleted."};
    }
    deleted_[position_] = true;
    return {};
} catch (...) {
    return detail::caughtError();
}

DaoError Recordset::Close() try {
    if (closed_) {
        return {};
    }
    closed_ = true;
    DaoError error;
    if (ownsTransaction_) {
        ownsTransaction_ = false;
        sqlite3* db = connection_.get();
        std::string message;
        if (!detail::execute(db, "COMMIT", message)) {
            detail::execute(db, "ROLLBACK", message);
            error = {errors::kQueryError, "The deleted records could not be saved: " + message +
                                              ". The table is unchanged."};
        }
    }
    connection_.reset();
    return error;
} catch (...) {
    return detail::caughtError();
}

}  // namespace dao
