// Copying whatever a damaged database still holds into an empty one.
#pragma once

#include <sqlite3.h>

#include <string>

#include "IntegrityCheck.h"

namespace dao::detail {

struct Recovered {
    RowCounts rows;          // rows copied per table
    int tablesRead = 0;      // tables that could be read at least in part
    long long rowsLost = 0;  // rows read but refused by the new file
    std::string detail;      // why nothing could be recovered
};

// Copies the schema and every row that can still be read from a damaged
// database into an empty one, table by table, in pages of the damaged one's size. Unreadable
// stretches of a table are skipped where the rows after them can still be reached. False when not a
// single table could be read.
bool recoverInto(sqlite3* source, sqlite3* target, Recovered& out);

}  // namespace dao::detail
