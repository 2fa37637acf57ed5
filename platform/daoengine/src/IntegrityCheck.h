// SQLite's integrity check and the row counts of every table.
#pragma once

#include <sqlite3.h>

#include <map>
#include <string>

namespace dao::detail {

enum class Health { Sound, Damaged, NotADatabase };

// `quick` uses SQLite's quick check (no index contents), enough for an open.
Health checkIntegrity(sqlite3* db, bool quick, std::string& detail);

using RowCounts = std::map<std::string, long long>;

// Rows of every user table; false with a reason if any table cannot be read.
bool countRows(sqlite3* db, RowCounts& counts, std::string& detail);

}  // namespace dao::detail
