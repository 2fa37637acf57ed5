// Owners of SQLite connections and statements, and small helpers over them.
#include "SqliteHandle.h"

namespace dao::detail {

UniqueConnection openConnection(const std::string& path, int flags, int& rc, std::string& message) {
    sqlite3* raw = nullptr;
    rc = sqlite3_open_v2(path.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    UniqueConnection connection(raw);
    if (rc != SQLITE_OK) {
        message = raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        return nullptr;
    }
    sqlite3_extended_result_codes(raw, 0);
    sqlite3_busy_timeout(raw, 5000);
    return connection;
}

std::shared_ptr<sqlite3> share(UniqueConnection connection) {
    return std::shared_ptr<sqlite3>(connection.release(), ConnectionCloser{});
}

Statement prepareOne(sqlite3* db, std::string_view sql, int& rc, std::string& message) {
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &raw, &tail);
    Statement statement(raw);
    if (rc != SQLITE_OK) {
        message = sqlite3_errmsg(db);
        return nullptr;
    }
    if (statement == nullptr) {
        rc = SQLITE_MISUSE;
        message = "the SQL text holds no statement";
        return nullptr;
    }
    for (const char* p = tail; p != nullptr && p < sql.data() + sql.size(); ++p) {
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != ';') {
            rc = SQLITE_MISUSE;
            message = "the SQL text holds more than one statement";
            return nullptr;
        }
    }
    return statement;
}

bool execute(sqlite3* db, std::string_view sql, std::string& message) {
    int rc = SQLITE_OK;
    Statement statement = prepareOne(db, sql, rc, message);
    if (!statement) {
        return false;
    }
    while ((rc = sqlite3_step(statement.get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        message = sqlite3_errmsg(db);
        return false;
    }
    return true;
}

std::string textColumn(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return text != nullptr ? text : "";
}

std::string quoteIdentifier(std::string_view name) {
    std::string quoted = "\"";
    for (char c : name) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    quoted += '"';
    return quoted;
}

}  // namespace dao::detail
