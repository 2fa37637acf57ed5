// Owners of SQLite connections and statements, and small helpers over them.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>
#include <string_view>

namespace dao::detail {

struct ConnectionCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};

using UniqueConnection = std::unique_ptr<sqlite3, ConnectionCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Opens an existing file (flags must not ask for creation unless the caller
// made the file itself). On failure `message` holds SQLite's text.
UniqueConnection openConnection(const std::string& path, int flags, int& rc, std::string& message);

std::shared_ptr<sqlite3> share(UniqueConnection connection);

// Prepares exactly one statement; trailing text other than blanks and a
// semicolon is refused so that a caller's text cannot carry a second command.
Statement prepareOne(sqlite3* db, std::string_view sql, int& rc, std::string& message);

// Runs one statement that returns no rows the caller needs.
bool execute(sqlite3* db, std::string_view sql, std::string& message);

// A text column of the current row; empty for NULL.
std::string textColumn(sqlite3_stmt* statement, int column);

// Identifiers cannot be bound; this is the quoting SQLite itself uses.
std::string quoteIdentifier(std::string_view name);

}  // namespace dao::detail
