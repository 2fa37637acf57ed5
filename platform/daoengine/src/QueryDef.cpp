// A temporary query definition on an open database.
#include "daoengine/QueryDef.h"

#include <regex>

#include "CaughtError.h"
#include "SqliteHandle.h"

namespace dao {

namespace {

// A query whose rows are rows of one table, in any order or selection. Only
// such a record set can delete: each of its rows is known by the table's rowid.
std::string singleTableOf(const std::string& sql, std::string& rest) {
    static const std::regex shape(
        R"(^\s*select\s+\*\s+from\s+([A-Za-z_][A-Za-z0-9_]*)((\s+(where|order\s+by)\b[\s\S]*)?)\s*;?\s*$)",
        std::regex::icase);
    static const std::regex merging(R"(\b(group|having|union|intersect|except|window)\b)",
                                    std::regex::icase);
    std::smatch match;
    if (!std::regex_match(sql, match, shape)) {
        return {};
    }
    rest = match[2].str();
    if (std::regex_search(rest, merging)) {
        return {};
    }
    return match[1].str();
}

}  // namespace

QueryDef::QueryDef(std::shared_ptr<sqlite3> connection, std::string sql)
    : connection_(std::move(connection)), sql_(std::move(sql)) {}

std::unique_ptr<Recordset> QueryDef::OpenRecordset(DaoError& error) const try {
    error = {};
    sqlite3* db = connection_.get();
    int rc = SQLITE_OK;
    std::string message;
    detail::Statement plain = detail::prepareOne(db, sql_, rc, message);
    if (!plain) {
        error = {errors::kQueryError, "The query '" + sql_ + "' cannot be run: " + message + "."};
        return nullptr;
    }
    if (!sqlite3_stmt_readonly(plain.get()) || sqlite3_column_count(plain.get()) == 0) {
        error = {errors::kInvalidOperation, "Invalid operation."};
        return nullptr;
    }

    std::string rest;
    std::string table = singleTableOf(sql_, rest);
    detail::Statement keyed;
    if (!table.empty()) {
        // The table name matched a plain identifier and the rest is the
        // caller's own SQL text; nothing here comes from stored data.
        std::string keyedSql = "SELECT _rowid_ FROM " + detail::quoteIdentifier(table) + rest;
        keyed = detail::prepareOne(db, keyedSql, rc, message);
        if (!keyed) {
            table.clear();  // e.g. a table without rowids: readable, not deletable
        }
    }

    sqlite3_stmt* walk = keyed ? keyed.get() : plain.get();
    std::vector<std::int64_t> keys;
    std::size_t count = 0;
    while ((rc = sqlite3_step(walk)) == SQLITE_ROW) {
        if (keyed) {
            keys.push_back(sqlite3_column_int64(walk, 0));
        }
        ++count;
    }
    if (rc != SQLITE_DONE) {
        error = {errors::kQueryError,
                 "The query '" + sql_ + "' failed: " + std::string(sqlite3_errmsg(db)) + "."};
        return nullptr;
    }
    return std::unique_ptr<Recordset>(new Recordset(connection_, table, std::move(keys), count));
} catch (...) {
    // std::regex gives up on texts too complex for it by throwing, too.
    error = detail::caughtError();
    return nullptr;
}

}  // namespace dao
