// Copying whatever a damaged database still holds into an empty one.
#pragma once

#include <sqlite3.h>

#include <string>

#include "IntegrityCheck.h"
#include "StepError.h"

namespace dao::detail {

struct Recovered {
    RowCounts rows;      // rows copied per table
    int tablesRead = 0;  // tables that could be read at least in part
    StepError error;     // why nothing could be recovered, or why it stopped
};

enum class RecoveryOutcome {
    Recovered,
    NothingReadable,  // not a single table could be read
    Stopped,          // the new file could not be written (a full disk, ...)
};

// Copies the schema and every row that can still be read from a damaged
// database into an empty one, table by table, in pages of the damaged one's
// size. Unreadable stretches of a table are skipped where the rows after them
// can still be reached. A row the new file refuses (a constraint its damaged
// values break) is not copied; anything else that keeps the new file from
// being written stops the whole recovery.
RecoveryOutcome recoverInto(sqlite3* source, sqlite3* target, Recovered& out);

}  // namespace dao::detail
