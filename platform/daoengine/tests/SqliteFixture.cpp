#include "SqliteFixture.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace daotest {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "daoengine-XXXXXX").string();
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) != nullptr) {
        path_ = buffer.data();
    }
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempFolder::names() const {
    std::vector<std::string> result;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
        result.push_back(entry.path().filename().string());
    }
    std::sort(result.begin(), result.end());
    return result;
}

namespace {

struct Connection {
    sqlite3* db = nullptr;
    explicit Connection(const std::string& path) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK) << path;
    }
    ~Connection() { sqlite3_close(db); }
};

}  // namespace

void runSql(const std::string& database, const std::string& script) {
    Connection c(database);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(c.db, script.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error != nullptr ? error : "");
    sqlite3_free(error);
}

std::vector<long long> queryInts(const std::string& database, const std::string& sql) {
    Connection c(database);
    sqlite3_stmt* statement = nullptr;
    std::vector<long long> values;
    EXPECT_EQ(sqlite3_prepare_v2(c.db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
        << sqlite3_errmsg(c.db);
    while (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
        values.push_back(sqlite3_column_int64(statement, 0));
    }
    sqlite3_finalize(statement);
    return values;
}

long long queryInt(const std::string& database, const std::string& sql) {
    std::vector<long long> values = queryInts(database, sql);
    EXPECT_FALSE(values.empty()) << sql;
    return values.empty() ? -1 : values.front();
}

std::string queryText(const std::string& database, const std::string& sql) {
    Connection c(database);
    sqlite3_stmt* statement = nullptr;
    std::string value;
    EXPECT_EQ(sqlite3_prepare_v2(c.db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK)
        << sqlite3_errmsg(c.db);
    if (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        value = text != nullptr ? text : "";
    }
    sqlite3_finalize(statement);
    return value;
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void makeWideTable(const std::string& database, const std::string& table, int rows) {
    runSql(database,
           "CREATE TABLE " + table +
               " (id INTEGER PRIMARY KEY, label TEXT);"
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
               std::to_string(rows) + ") INSERT INTO " + table +
               " SELECT i, printf('row %d %.200c', i, 'x') FROM n;");
}

void makeDeepTables(const std::string& database) {
    runSql(database, "PRAGMA page_size = 1024; CREATE TABLE settings (k TEXT, v TEXT)");
    makeWideTable(database, "a", 50);
    makeWideTable(database, "t", 3000);
}

InteriorPage interiorPageOfT(const std::string& database) {
    const std::string below =
        queryText(database,
                  "SELECT path FROM dbstat WHERE name = 't' AND pagetype = 'internal' AND "
                  "path <> '/' ORDER BY path LIMIT 1 OFFSET 1");
    EXPECT_FALSE(below.empty()) << "the tree of t is not three pages deep";
    InteriorPage page;
    page.number =
        queryInt(database, "SELECT pageno FROM dbstat WHERE name = 't' AND path = '" + below + "'");
    page.rowsBelow = queryInt(database,
                              "SELECT sum(ncell) FROM dbstat WHERE name = 't' AND "
                              "pagetype = 'leaf' AND path LIKE '" +
                                  below + "%'");
    return page;
}

void zeroPage(const std::string& file, long long number) {
    constexpr std::size_t kPage = 1024;
    std::string bytes = readWholeFile(file);
    bytes.replace(static_cast<std::size_t>(number - 1) * kPage, kPage, std::string(kPage, '\0'));
    writeBytes(file, bytes);
}

long long makeRowsCutOffFromTheirTable(const std::string& database) {
    makeDeepTables(database);
    const InteriorPage page = interiorPageOfT(database);
    zeroPage(database, page.number);
    return page.rowsBelow;
}

}  // namespace daotest
