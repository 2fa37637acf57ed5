// Copying whatever a damaged database still holds into an empty one.
#include "Recovery.h"

#include <cctype>
#include <cstdint>
#include <optional>
#include <vector>

#include "SqliteHandle.h"

namespace dao::detail {

namespace {

struct SchemaEntry {
    std::string type;
    std::string name;
    std::string sql;
};

bool isInternal(const std::string& name) {
    if (name.size() < 7) {
        return false;
    }
    std::string prefix = name.substr(0, 7);
    for (char& c : prefix) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return prefix == "sqlite_";
}

bool startsWithCreate(const std::string& sql) {
    std::size_t i = 0;
    while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) {
        ++i;
    }
    if (sql.size() - i < 6) {
        return false;
    }
    for (std::size_t k = 0; k < 6; ++k) {
        if (std::toupper(static_cast<unsigned char>(sql[i + k])) != "CREATE"[k]) {
            return false;
        }
    }
    return true;
}

// The schema texts come from the damaged file: they may only create objects in
// the new file, never read other files, change settings or fill tables.
int schemaOnly(void*, int action, const char*, const char*, const char*, const char*) {
    switch (action) {
        case SQLITE_ATTACH:
        case SQLITE_DETACH:
        case SQLITE_PRAGMA:
        case SQLITE_SELECT:
            return SQLITE_DENY;
        default:
            return SQLITE_OK;
    }
}

// Whether a failed write on the new file ends the recovery: one that no
// other write could get past (a full disk, an I/O error, no memory), or one
// after which SQLite has rolled the recovery's transaction back. A row or a
// schema text that the new file refuses is left out and the recovery goes on.
bool writeStopped(sqlite3* target) {
    switch (sqlite3_errcode(target)) {
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_NOMEM:
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
            return true;
        default:
            return sqlite3_get_autocommit(target) != 0;
    }
}

bool createObject(sqlite3* target, const SchemaEntry& entry) {
    if (!startsWithCreate(entry.sql)) {
        return false;
    }
    sqlite3_set_authorizer(target, schemaOnly, nullptr);
    std::string message;
    bool done = execute(target, entry.sql, message);
    sqlite3_set_authorizer(target, nullptr, nullptr);
    return done;
}

std::vector<SchemaEntry> readSchema(sqlite3* source, std::string& detail) {
    std::vector<SchemaEntry> entries;
    int rc = SQLITE_OK;
    Statement schema = prepareOne(source, "SELECT type, name, sql FROM sqlite_master", rc, detail);
    if (!schema) {
        return entries;
    }
    while ((rc = sqlite3_step(schema.get())) == SQLITE_ROW) {
        entries.push_back({textColumn(schema.get(), 0), textColumn(schema.get(), 1),
                           textColumn(schema.get(), 2)});
    }
    if (rc != SQLITE_DONE) {
        detail = sqlite3_errmsg(source);
    }
    return entries;
}

// Reads the rows whose rowid is `from` or above (all rows without it) in
// rowid order, so that a read can resume past a damaged page. Tables without
// rowids are read once from the start.
Statement openTableRead(sqlite3* source, const std::string& table,
                        std::optional<sqlite3_int64> from, bool& byRowid) {
    int rc = SQLITE_OK;
    std::string message;
    const std::string quoted = quoteIdentifier(table);
    Statement read = prepareOne(source,
                                "SELECT _rowid_, * FROM " + quoted +
                                    (from ? " WHERE _rowid_ >= ?1" : "") + " ORDER BY _rowid_",
                                rc, message);
    byRowid = static_cast<bool>(read);
    if (read) {
        if (from) {
            sqlite3_bind_int64(read.get(), 1, *from);
        }
        return read;
    }
    return prepareOne(source, "SELECT NULL, * FROM " + quoted, rc, message);
}

// Whether the first row from `from` on can be read (or there is none).
bool readableFrom(sqlite3* source, const std::string& table, sqlite3_int64 from) {
    bool byRowid = false;
    Statement read = openTableRead(source, table, from, byRowid);
    if (!read) {
        return false;
    }
    const int rc = sqlite3_step(read.get());
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

// Rowids mapped in order onto unsigned numbers, so that the search below can
// cover the whole range without overflow.
std::uint64_t ordered(sqlite3_int64 rowid) {
    return static_cast<std::uint64_t>(rowid) ^ (std::uint64_t{1} << 63);
}
sqlite3_int64 rowidOf(std::uint64_t position) {
    return static_cast<sqlite3_int64>(position ^ (std::uint64_t{1} << 63));
}

// The read failed after the row `lastRead` (or before the first row): finds
// the lowest rowid from which reading works again, widening the jump until
// one works and then narrowing it down, so that only the unreadable stretch
// is skipped. The search seeks to a rowid itself rather than past one: the
// seek past the last row of a destroyed page would land on that page. None
// if nothing after it can be read.
std::optional<sqlite3_int64> resumePoint(sqlite3* source, const std::string& table,
                                         std::optional<sqlite3_int64> lastRead) {
    constexpr std::uint64_t kTop = UINT64_MAX;
    if (lastRead == INT64_MAX) {
        return std::nullopt;
    }
    const sqlite3_int64 start = lastRead ? *lastRead + 1 : INT64_MIN;
    if (readableFrom(source, table, start)) {
        return start;
    }
    std::uint64_t low = ordered(start);  // reading from low fails
    std::uint64_t high = low;
    for (std::uint64_t step = 1;; step = step > kTop / 2 ? kTop : step * 2) {
        const std::uint64_t base = low;
        high = base > kTop - step ? kTop : base + step;
        if (readableFrom(source, table, rowidOf(high))) {
            break;
        }
        low = high;
        if (high == kTop) {
            return std::nullopt;
        }
    }
    while (high - low > 1) {
        const std::uint64_t middle = low + (high - low) / 2;
        (readableFrom(source, table, rowidOf(middle)) ? high : low) = middle;
    }
    return rowidOf(high);
}

Statement prepareInsert(sqlite3* target, const std::string& table, int columns) {
    std::string sql = "INSERT INTO " + quoteIdentifier(table) + " VALUES (";
    for (int i = 0; i < columns; ++i) {
        sql += (i == 0 ? "?" : ", ?");
    }
    sql += ")";
    int rc = SQLITE_OK;
    std::string message;
    return prepareOne(target, sql, rc, message);
}

enum class TableRead { Nothing, Some, Stopped };

TableRead copyTable(sqlite3* source, sqlite3* target, const std::string& table, Recovered& out) {
    constexpr int kMaxResumes = 10000;
    std::optional<sqlite3_int64> from;
    std::optional<sqlite3_int64> lastRead;
    bool readAny = false;
    long long copied = 0;
    for (int resumes = 0; resumes <= kMaxResumes; ++resumes) {
        bool byRowid = false;
        Statement read = openTableRead(source, table, from, byRowid);
        if (!read) {
            break;
        }
        const int columns = sqlite3_column_count(read.get()) - 1;
        Statement insert = prepareInsert(target, table, columns);
        if (!insert) {
            break;
        }
        int rc = SQLITE_OK;
        while ((rc = sqlite3_step(read.get())) == SQLITE_ROW) {
            readAny = true;
            lastRead = sqlite3_column_int64(read.get(), 0);
            for (int i = 0; i < columns; ++i) {
                sqlite3_bind_value(insert.get(), i + 1, sqlite3_column_value(read.get(), i + 1));
            }
            if (sqlite3_step(insert.get()) == SQLITE_DONE) {
                ++copied;
            } else if (writeStopped(target)) {
                out.error = StepError::fromSqlite(target);
                return TableRead::Stopped;
            }
            sqlite3_reset(insert.get());
            sqlite3_clear_bindings(insert.get());
        }
        if (rc == SQLITE_DONE) {
            readAny = true;
            break;
        }
        std::optional<sqlite3_int64> resume;
        if (byRowid) {
            read.reset();
            resume = resumePoint(source, table, lastRead);
        }
        if (!resume) {
            break;
        }
        from = *resume;
    }
    out.rows[table] = copied;
    return readAny ? TableRead::Some : TableRead::Nothing;
}

// The AUTOINCREMENT counters: the copy leaves each at its table's highest
// rowid, the original may be higher (rows deleted at the end). Taken over only
// when they can be read completely.
void copySequences(sqlite3* source, sqlite3* target) {
    int rc = SQLITE_OK;
    std::string message;
    Statement read = prepareOne(source, "SELECT name, seq FROM sqlite_sequence", rc, message);
    if (!read) {
        return;
    }
    std::vector<std::pair<std::string, sqlite3_int64>> counters;
    while ((rc = sqlite3_step(read.get())) == SQLITE_ROW) {
        counters.emplace_back(textColumn(read.get(), 0), sqlite3_column_int64(read.get(), 1));
    }
    if (rc != SQLITE_DONE) {
        return;
    }
    // Raised where the copy left a counter lower, added where it left none.
    Statement raise = prepareOne(
        target, "UPDATE sqlite_sequence SET seq = max(seq, ?2) WHERE name = ?1", rc, message);
    Statement add =
        prepareOne(target, "INSERT INTO sqlite_sequence (name, seq) VALUES (?1, ?2)", rc, message);
    if (!raise || !add) {
        return;
    }
    for (const auto& [name, seq] : counters) {
        for (sqlite3_stmt* statement : {raise.get(), add.get()}) {
            sqlite3_bind_text(statement, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(statement, 2, seq);
            sqlite3_step(statement);
            sqlite3_reset(statement);
            if (sqlite3_changes(target) > 0) {
                break;
            }
        }
    }
}

// The copy is written back into the original page for page, which a
// database in write-ahead-log mode only allows with pages of its own size.
void keepPageSize(sqlite3* source, sqlite3* target) {
    int rc = SQLITE_OK;
    std::string message;
    Statement size = prepareOne(source, "PRAGMA page_size", rc, message);
    if (!size || sqlite3_step(size.get()) != SQLITE_ROW) {
        return;
    }
    execute(target, "PRAGMA page_size = " + std::to_string(sqlite3_column_int(size.get(), 0)),
            message);
}

}  // namespace

RecoveryOutcome recoverInto(sqlite3* source, sqlite3* target, Recovered& out) {
    std::string message;
    // Lets the reader skip schema entries it cannot parse instead of refusing
    // the whole file; this connection never writes.
    execute(source, "PRAGMA writable_schema = ON", message);
    std::vector<SchemaEntry> schema = readSchema(source, out.error.detail);
    keepPageSize(source, target);
    execute(target, "PRAGMA synchronous = OFF", message);
    const auto stopped = [&out, target] {
        out.error = StepError::fromSqlite(target);
        return RecoveryOutcome::Stopped;
    };
    if (!execute(target, "BEGIN", message)) {
        return stopped();
    }

    for (const SchemaEntry& entry : schema) {
        if (entry.type != "table" || isInternal(entry.name)) {
            continue;
        }
        if (!createObject(target, entry)) {
            if (writeStopped(target)) {
                return stopped();
            }
            continue;
        }
        switch (copyTable(source, target, entry.name, out)) {
            case TableRead::Some:
                ++out.tablesRead;
                break;
            case TableRead::Nothing:
                break;
            case TableRead::Stopped:
                return RecoveryOutcome::Stopped;
        }
    }
    copySequences(source, target);
    // Indexes, views and triggers come after the data so that no trigger
    // fires on the copied rows; one that cannot be made costs no data.
    for (const char* type : {"index", "view", "trigger"}) {
        for (const SchemaEntry& entry : schema) {
            if (entry.type == type && !entry.sql.empty() && !isInternal(entry.name) &&
                !createObject(target, entry) && writeStopped(target)) {
                return stopped();
            }
        }
    }

    if (!execute(target, "COMMIT", message)) {
        return stopped();
    }
    if (out.tablesRead == 0) {
        if (out.error.detail.empty()) {
            out.error.detail = "no table could be read";
        }
        return RecoveryOutcome::NothingReadable;
    }
    return RecoveryOutcome::Recovered;
}

}  // namespace dao::detail
