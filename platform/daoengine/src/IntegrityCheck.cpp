// SQLite's integrity check and the row counts of every table.
#include "IntegrityCheck.h"

#include <vector>

#include "SqliteHandle.h"

namespace dao::detail {

namespace {

Health healthOf(int rc) {
    return rc == SQLITE_NOTADB ? Health::NotADatabase : Health::Damaged;
}

}  // namespace

Health checkIntegrity(sqlite3* db, bool quick, std::string& detail) {
    int rc = SQLITE_OK;
    Statement check =
        prepareOne(db, quick ? "PRAGMA quick_check(1)" : "PRAGMA integrity_check(1)", rc, detail);
    if (!check) {
        return healthOf(rc);
    }
    rc = sqlite3_step(check.get());
    if (rc != SQLITE_ROW) {
        detail = sqlite3_errmsg(db);
        return healthOf(rc);
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    std::string result = text != nullptr ? text : "";
    if (result != "ok") {
        detail = result;
        return Health::Damaged;
    }
    return Health::Sound;
}

bool countRows(sqlite3* db, RowCounts& counts, std::string& detail) {
    counts.clear();
    int rc = SQLITE_OK;
    Statement tables = prepareOne(db,
                                  "SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                  "name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                                  rc, detail);
    if (!tables) {
        return false;
    }
    std::vector<std::string> names;
    while ((rc = sqlite3_step(tables.get())) == SQLITE_ROW) {
        names.push_back(textColumn(tables.get(), 0));
    }
    if (rc != SQLITE_DONE) {
        detail = sqlite3_errmsg(db);
        return false;
    }
    for (const std::string& name : names) {
        Statement count =
            prepareOne(db, "SELECT count(*) FROM " + quoteIdentifier(name), rc, detail);
        if (!count) {
            return false;
        }
        if (sqlite3_step(count.get()) != SQLITE_ROW) {
            detail = sqlite3_errmsg(db);
            return false;
        }
        counts[name] = sqlite3_column_int64(count.get(), 0);
    }
    return true;
}

}  // namespace dao::detail
