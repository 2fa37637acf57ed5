// The rows a damaged database still holds on its pages that its repaired copy lacks, kept in a side
// table.
#include "LostRows.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <map>
#include <memory>
#include <vector>

#include "DamagedOriginal.h"
#include "DatabaseImage.h"
#include "FileCopy.h"
#include "PageCells.h"
#include "RepairCopy.h"
#include "SqliteHandle.h"
#include "files/atomic_file.h"

namespace dao::detail {

namespace {

void bindStored(sqlite3_stmt* statement, int index, const StoredValue& value, int encoding) {
    switch (value.kind) {
        case StoredValue::Kind::Null:
            sqlite3_bind_null(statement, index);
            break;
        case StoredValue::Kind::Integer:
            sqlite3_bind_int64(statement, index, value.integer);
            break;
        case StoredValue::Kind::Real:
            sqlite3_bind_double(statement, index, value.real);
            break;
        case StoredValue::Kind::Text:
            sqlite3_bind_text64(statement, index, value.bytes.data(), value.bytes.size(),
                                SQLITE_TRANSIENT, static_cast<unsigned char>(encoding));
            break;
        case StoredValue::Kind::Blob:
            sqlite3_bind_blob64(statement, index, value.bytes.data(), value.bytes.size(),
                                SQLITE_TRANSIENT);
            break;
    }
}

// Whether a stored text, in the database's encoding, begins with an ASCII
// prefix, compared without regard to case.
bool textStartsWith(const StoredValue& value, int encoding, const std::string& prefix) {
    if (value.kind != StoredValue::Kind::Text) {
        return false;
    }
    const std::size_t width = encoding == SQLITE_UTF8 ? 1 : 2;
    const std::size_t low = encoding == SQLITE_UTF16BE ? 1 : 0;
    if (value.bytes.size() < prefix.size() * width) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const auto c = static_cast<unsigned char>(value.bytes[i * width + low]);
        if (width == 2 && value.bytes[i * width + (1 - low)] != '\0') {
            return false;
        }
        if (std::tolower(c) != prefix[i]) {
            return false;
        }
    }
    return true;
}

// The pages no user row lives on: the free list, the table list and the
// tables SQLite keeps for itself (counters, statistics).
PageSet pagesWithoutUserRows(const DatabaseImage& image) {
    PageSet pages;
    collectFreePages(image, pages);
    PageSet schema;
    collectTree(image, 1, schema);
    std::string page;
    for (const std::uint32_t number : schema) {
        if (!image.read(number, page)) {
            continue;
        }
        // type, name, tbl_name, rootpage, sql
        for (const StoredRow& entry : tableLeafRows(image, number, page)) {
            if (entry.values.size() == 5 &&
                textStartsWith(entry.values[1], image.textEncoding(), "sqlite_") &&
                entry.values[3].kind == StoredValue::Kind::Integer && entry.values[3].integer > 1) {
                collectTree(image, static_cast<std::uint32_t>(entry.values[3].integer), pages);
            }
        }
    }
    pages.insert(schema.begin(), schema.end());
    return pages;
}

// Looks rows up in the repaired copy: a row is there when one of its tables
// has a row under the same rowid whose columns hold the same values.
class RowFinder {
  public:
    RowFinder(sqlite3* copy, int encoding) : copy_(copy), encoding_(encoding) { loadTables(); }

    bool holds(const StoredRow& row) {
        // The rows of one page belong to one table: the last match comes first.
        if (last_ < tables_.size() && matches(tables_[last_], row)) {
            return true;
        }
        for (std::size_t i = 0; i < tables_.size(); ++i) {
            if (i != last_ && matches(tables_[i], row)) {
                last_ = i;
                return true;
            }
        }
        return false;
    }

  private:
    struct Table {
        std::string name;
        std::vector<std::string> columns;
        int rowidColumn = -1;                      // an INTEGER PRIMARY KEY is stored as NULL
        std::map<std::size_t, Statement> lookups;  // by the number of values
    };

    void loadTables() {
        int rc = SQLITE_OK;
        std::string message;
        Statement names = prepareOne(copy_,
                                     "SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                     "name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                                     rc, message);
        Statement columns = prepareOne(
            copy_, "SELECT name, upper(type), pk FROM pragma_table_info(?1)", rc, message);
        if (!names || !columns) {
            return;
        }
        while (sqlite3_step(names.get()) == SQLITE_ROW) {
            Table table;
            table.name = textColumn(names.get(), 0);
            sqlite3_bind_text(columns.get(), 1, table.name.c_str(), -1, SQLITE_TRANSIENT);
            int keyColumns = 0;
            int integerKey = -1;
            while (sqlite3_step(columns.get()) == SQLITE_ROW) {
                if (sqlite3_column_int(columns.get(), 2) > 0) {
                    ++keyColumns;
                    if (textColumn(columns.get(), 1) == "INTEGER") {
                        integerKey = static_cast<int>(table.columns.size());
                    }
                }
                table.columns.push_back(textColumn(columns.get(), 0));
            }
            sqlite3_reset(columns.get());
            table.rowidColumn = keyColumns == 1 ? integerKey : -1;
            tables_.push_back(std::move(table));
        }
    }

    sqlite3_stmt* lookup(Table& table, std::size_t values) {
        auto found = table.lookups.find(values);
        if (found == table.lookups.end()) {
            std::string sql =
                "SELECT 1 FROM " + quoteIdentifier(table.name) + " WHERE _rowid_ = ?1";
            for (std::size_t i = 0; i < values; ++i) {
                sql += " AND " + quoteIdentifier(table.columns[i]) + " IS ?" +
                       std::to_string(i + 2) + " COLLATE BINARY";
            }
            int rc = SQLITE_OK;
            std::string message;
            // A table without rowids has no lookup and holds no such row.
            found = table.lookups.emplace(values, prepareOne(copy_, sql, rc, message)).first;
        }
        return found->second.get();
    }

    bool matches(Table& table, const StoredRow& row) {
        // A row may have fewer values than its table has columns (columns
        // added later), never more.
        if (row.values.size() > table.columns.size()) {
            return false;
        }
        sqlite3_stmt* statement = lookup(table, row.values.size());
        if (statement == nullptr) {
            return false;
        }
        sqlite3_bind_int64(statement, 1, row.rowid);
        for (std::size_t i = 0; i < row.values.size(); ++i) {
            const int index = static_cast<int>(i) + 2;
            if (static_cast<int>(i) == table.rowidColumn &&
                row.values[i].kind == StoredValue::Kind::Null) {
                sqlite3_bind_int64(statement, index, row.rowid);
            } else {
                bindStored(statement, index, row.values[i], encoding_);
            }
        }
        const bool found = sqlite3_step(statement) == SQLITE_ROW;
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return found;
    }

    sqlite3* copy_;
    int encoding_;
    std::vector<Table> tables_;
    std::size_t last_ = 0;
};

// Writes the rows of `pages` that the copy lacks into a new database at
// `scratch`, as table lost_and_found(pgno, id, nfield, c0, c1, ...).
bool writeSideTable(const DatabaseImage& image, RowFinder& finder,
                    const std::vector<std::uint32_t>& pages, std::size_t widest,
                    const std::string& scratch, StepError& error) {
    int rc = SQLITE_OK;
    UniqueConnection side = openConnection(scratch, SQLITE_OPEN_READWRITE, rc, error.detail);
    if (!side) {
        return false;
    }
    std::string create = "CREATE TABLE lost_and_found (pgno INTEGER, id INTEGER, nfield INTEGER";
    std::string insert = "INSERT INTO lost_and_found VALUES (?1, ?2, ?3";
    for (std::size_t i = 0; i < widest; ++i) {
        create += ", c" + std::to_string(i);
        insert += ", ?" + std::to_string(i + 4);
    }
    create += ")";
    insert += ")";
    std::string message;
    // A scratch file: a crash leaves nothing worth rolling back.
    for (const std::string& sql :
         {std::string("PRAGMA journal_mode = OFF"), std::string("PRAGMA synchronous = OFF"), create,
          std::string("BEGIN")}) {
        if (!execute(side.get(), sql, message)) {
            error = StepError::fromSqlite(side.get());
            return false;
        }
    }
    Statement add = prepareOne(side.get(), insert, rc, message);
    if (!add) {
        error = StepError::fromSqlite(side.get());
        return false;
    }
    std::string page;
    for (const std::uint32_t number : pages) {
        if (!image.read(number, page)) {
            error = StepError::fromErrno(errno);
            return false;
        }
        for (const StoredRow& row : tableLeafRows(image, number, page)) {
            if (finder.holds(row)) {
                continue;
            }
            sqlite3_bind_int64(add.get(), 1, number);
            sqlite3_bind_int64(add.get(), 2, row.rowid);
            sqlite3_bind_int64(add.get(), 3, static_cast<sqlite3_int64>(row.values.size()));
            for (std::size_t i = 0; i < row.values.size(); ++i) {
                bindStored(add.get(), static_cast<int>(i) + 4, row.values[i], image.textEncoding());
            }
            if (sqlite3_step(add.get()) != SQLITE_DONE) {
                error = StepError::fromSqlite(side.get());
                return false;
            }
            sqlite3_reset(add.get());
            sqlite3_clear_bindings(add.get());
        }
    }
    add.reset();
    if (!execute(side.get(), "COMMIT", message)) {
        error = StepError::fromSqlite(side.get());
        return false;
    }
    return true;
}

}  // namespace

bool keepRowsLeftBehind(const std::string& keptAs, sqlite3* repaired, const std::string& database,
                        LeftBehind& out, StepError& error) {
    const std::unique_ptr<DatabaseImage> image = DatabaseImage::open(keptAs, error);
    if (!image) {
        return false;
    }
    const PageSet skipped = pagesWithoutUserRows(*image);
    RowFinder finder(repaired, image->textEncoding());
    std::vector<std::uint32_t> pagesWithRowsLeft;
    std::size_t widest = 0;
    std::string page;
    for (std::uint32_t number = 2; number <= image->pageCount(); ++number) {
        if (skipped.count(number) != 0) {
            continue;
        }
        if (!image->read(number, page)) {
            error = StepError::fromErrno(errno);
            return false;
        }
        bool rowLeft = false;
        for (const StoredRow& row : tableLeafRows(*image, number, page)) {
            ++out.rowsRead;
            if (!finder.holds(row)) {
                ++out.rowsLeft;
                widest = std::max(widest, row.values.size());
                rowLeft = true;
            }
        }
        if (rowLeft) {
            pagesWithRowsLeft.push_back(number);
        }
    }
    if (out.rowsLeft == 0) {
        return true;
    }

    const std::unique_ptr<RepairCopy> scratch = RepairCopy::create(database, error);
    if (!scratch ||
        !writeSideTable(*image, finder, pagesWithRowsLeft, widest, scratch->path(), error)) {
        return false;
    }
    struct stat info {};
    const mode_t mode = ::stat(keptAs.c_str(), &info) == 0 ? info.st_mode & 0777 : 0600;
    const std::string sidePath = leftBehindFileOf(keptAs);
    const files::WriteResult written = files::writeNewFile(
        sidePath, [&scratch](int fd) { return copyFileInto(scratch->path(), fd); }, mode);
    if (!written) {
        error = {written.message, written.cause == files::WriteCause::DiskFull};
        return false;
    }
    out.keptIn = sidePath;
    return true;
}

}  // namespace dao::detail
