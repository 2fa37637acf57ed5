#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <random>

#include "SqlPeer.h"
#include "SqliteFixture.h"
#include "daoengine/DBEngine.h"

using daotest::makeWideTable;
using daotest::queryInt;
using daotest::queryInts;
using daotest::runSql;
using daotest::writeBytes;

namespace {

std::string randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(generator() & 0xFF);
    }
    return bytes;
}

// A database with a small table "a" and a table "b" spread over many pages.
// `schema` runs between the two, so that its pages come before those of "b".
std::string makeTwoTables(const daotest::TempFolder& folder, const std::string& schema = "") {
    const std::string path = folder.file("code.mdb");
    makeWideTable(path, "a", 50);
    if (!schema.empty()) {
        runSql(path, schema);
    }
    makeWideTable(path, "b", 3000);
    return path;
}

// Every row left in the table must be one the fixture wrote, unchanged.
void expectRowsIntact(const std::string& path, const std::string& table) {
    EXPECT_EQ(queryInt(path, "SELECT count(*) FROM " + table +
                                 " WHERE label IS NOT printf('row %d %.200c', id, 'x')"),
              0);
    EXPECT_EQ(daotest::queryText(path, "PRAGMA integrity_check"), "ok");
}

TEST(RepairDatabase, CompactsASoundDatabaseKeepingEveryRow) {
    daotest::TempFolder folder;
    const std::string path = folder.file("code.mdb");
    makeWideTable(path, "t", 2000);
    runSql(path, "DELETE FROM t WHERE id > 500; CREATE INDEX t_label ON t(label);");
    const auto sizeBefore = std::filesystem::file_size(path);
    const std::vector<long long> ids = queryInts(path, "SELECT id FROM t ORDER BY id");

    dao::DBEngine engine;
    const dao::DaoError error = engine.RepairDatabase(path);
    EXPECT_FALSE(error.failed()) << error.description;
    EXPECT_LT(std::filesystem::file_size(path), sizeBefore * 6 / 10);
    EXPECT_EQ(queryInts(path, "SELECT id FROM t ORDER BY id"), ids);
    expectRowsIntact(path, "t");
    EXPECT_EQ(queryInt(path, "SELECT count(*) FROM sqlite_master WHERE name = 't_label'"), 1);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"code.mdb"});
}

TEST(RepairDatabase, ReportsFilesThatAreNoDatabaseAndLeavesTheirBytes) {
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"zero-filled", std::string(8192, '\0')},
        {"random bytes", randomBytes(8192, 7)},
        {"an Access file header",
         std::string("\0\1\0\0Standard Jet DB\0", 20) + randomBytes(2028, 3)},
    };
    for (const auto& c : cases) {
        daotest::TempFolder folder;
        const std::string path = folder.file("Pre-Set.mdb");
        writeBytes(path, c.bytes);
        const dao::DaoError error = dao::DBEngine().RepairDatabase(path);
        EXPECT_EQ(error.number, dao::errors::kUnrecognizedFormat) << c.what;
        EXPECT_EQ(error.description, "Unrecognized database format '" + path + "'.") << c.what;
        EXPECT_EQ(readWholeFile(path), c.bytes) << c.what;
        EXPECT_EQ(folder.names(), std::vector<std::string>{"Pre-Set.mdb"}) << c.what;
    }
}

TEST(RepairDatabase, ReportsAMissingFile) {
    daotest::TempFolder folder;
    const dao::DaoError error = dao::DBEngine().RepairDatabase(folder.file("code.mdb"));
    EXPECT_EQ(error.number, dao::errors::kFileNotFound);
    EXPECT_TRUE(folder.names().empty());
}

TEST(RepairDatabase, RecoversWhatATruncatedFileStillHoldsAndKeepsTheOriginal) {
    for (const bool onPageBoundary : {true, false}) {
        daotest::TempFolder folder;
        // The rest of a schema that a repair must carry over.
        const std::string path = makeTwoTables(
            folder,
            "CREATE INDEX a_label ON a(label); CREATE VIEW a_view AS SELECT id FROM a;"
            "CREATE TABLE log (n INTEGER PRIMARY KEY AUTOINCREMENT, at TEXT);"
            "CREATE TRIGGER a_stamp AFTER DELETE ON a BEGIN INSERT INTO log (at) VALUES "
            "(old.label); END;"
            "INSERT INTO log (n, at) VALUES (90, 'x'); DELETE FROM log;");
        const auto size = std::filesystem::file_size(path) * 6 / 10 / 4096 * 4096;
        std::filesystem::resize_file(path, onPageBoundary ? size : size + 1234);
        const std::string damaged = readWholeFile(path);

        const dao::DaoError error = dao::DBEngine().RepairDatabase(path);
        ASSERT_FALSE(error.failed()) << error.description;
        EXPECT_EQ(folder.names(), (std::vector<std::string>{"code.mdb", "code.mdb.damaged"}));
        EXPECT_EQ(readWholeFile(folder.file("code.mdb.damaged")), damaged);
        EXPECT_EQ(daotest::queryText(path, "PRAGMA integrity_check"), "ok");
        EXPECT_EQ(queryInt(path, "SELECT count(*) FROM a"), 50);
        EXPECT_EQ(queryInt(path,
                           "SELECT count(*) FROM sqlite_master WHERE name IN "
                           "('a_label', 'a_view', 'a_stamp')"),
                  3);
        EXPECT_EQ(queryInt(path, "SELECT seq FROM sqlite_sequence WHERE name = 'log'"), 90);
        const long long kept = queryInt(path, "SELECT count(*) FROM b");
        EXPECT_GT(kept, 1000);
        EXPECT_LT(kept, 3000);
        expectRowsIntact(path, "a");
        if (onPageBoundary) {
            // A page cut in the middle reads back partly blank; whole pages
            // come back exactly.
            expectRowsIntact(path, "b");
        }
    }
}

TEST(RepairDatabase, ReadsOnPastADamagedPage) {
    daotest::TempFolder folder;
    const std::string path = makeTwoTables(folder);
    std::string bytes = readWholeFile(path);
    const std::size_t page = 4096;
    const std::size_t middle = (bytes.size() / page / 2) * page;
    bytes.replace(middle, page, randomBytes(page, 11));
    writeBytes(path, bytes);

    const dao::DaoError error = dao::DBEngine().RepairDatabase(path);
    ASSERT_FALSE(error.failed()) << error.description;
    EXPECT_EQ(readWholeFile(folder.file("code.mdb.damaged")), bytes);
    const long long kept = queryInt(path, "SELECT count(*) FROM b");
    EXPECT_GT(kept, 2900);  // one page holds about 18 rows
    EXPECT_LT(kept, 3000);
    EXPECT_EQ(queryInt(path, "SELECT max(id) FROM b"), 3000);
    expectRowsIntact(path, "b");
}

// What a crash leaves of a database in write-ahead-log mode: the file and a
// log holding the last transactions. The file is then cut short.
TEST(RepairDatabase, ADamagedDatabaseInWriteAheadLogModeIsKeptWithItsLogAndStaysInThatMode) {
    daotest::TempFolder folder;
    daotest::TempFolder crashed;
    const std::string live = makeTwoTables(folder);
    runSql(live, "PRAGMA journal_mode = WAL");
    const std::string path = crashed.file("code.mdb");
    {
        daotest::SqlPeer writer(live);
        ASSERT_EQ(writer.run("PRAGMA wal_autocheckpoint = 0"), "ok 0");
        ASSERT_EQ(writer.run("WITH RECURSIVE n(i) AS (SELECT 51 UNION ALL SELECT i + 1 FROM n "
                             "WHERE i < 60) INSERT INTO a SELECT i, printf('row %d %.200c', i, "
                             "'x') FROM n"),
                  "ok");
        std::filesystem::copy_file(live, path);
        std::filesystem::copy_file(live + "-wal", path + "-wal");
    }
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
    const std::string damaged = readWholeFile(path);
    const std::string log = readWholeFile(path + "-wal");
    ASSERT_FALSE(log.empty());

    const dao::DaoError error = dao::DBEngine().RepairDatabase(path);
    ASSERT_FALSE(error.failed()) << error.description;
    EXPECT_EQ(crashed.names(),
              (std::vector<std::string>{"code.mdb", "code.mdb.damaged", "code.mdb.damaged-wal"}));
    EXPECT_EQ(readWholeFile(crashed.file("code.mdb.damaged")), damaged);
    EXPECT_EQ(readWholeFile(crashed.file("code.mdb.damaged-wal")), log);
    EXPECT_EQ(daotest::queryText(path, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(queryInt(path, "SELECT count(*) FROM a"), 60);
    expectRowsIntact(path, "a");
    // The kept copy opens with its log, the last transactions included.
    EXPECT_EQ(queryInt(crashed.file("code.mdb.damaged"), "SELECT count(*) FROM a"), 60);
}

// A destroyed interior page cuts the rows under it off from their table:
// only reading the pages themselves finds them. They cannot be put back
// (their table is not known for sure) and are kept, readable with SQLite,
// in a side table beside the kept original.
TEST(RepairDatabase, RowsCutOffByADestroyedInteriorPageAreKeptInASideTable) {
    daotest::TempFolder folder;
    const std::string path = folder.file("code.mdb");
    const long long cutOff = daotest::makeRowsCutOffFromTheirTable(path);
    const std::string bytes = readWholeFile(path);

    dao::RepairReport report;
    const dao::DaoError error = dao::DBEngine().RepairDatabase(path, report);
    ASSERT_FALSE(error.failed()) << error.description;
    EXPECT_EQ(report.keptAs, folder.file("code.mdb.damaged"));
    EXPECT_EQ(report.leftBehindIn, folder.file("code.mdb.damaged-lost"));
    EXPECT_EQ(report.rowsLeftBehind, cutOff);
    EXPECT_EQ(readWholeFile(report.keptAs), bytes);
    const long long kept = queryInt(path, "SELECT count(*) FROM t");
    EXPECT_EQ(kept + cutOff, 3000);
    expectRowsIntact(path, "t");

    // Every row the repaired table lacks is in the side table, as it was
    // written: the key of an INTEGER PRIMARY KEY table is the row's id.
    const std::string side = report.leftBehindIn;
    EXPECT_EQ(queryInt(side, "SELECT count(*) FROM lost_and_found"), cutOff);
    EXPECT_EQ(queryInt(side,
                       "SELECT count(*) FROM lost_and_found WHERE nfield = 2 AND c0 IS NULL AND "
                       "c1 IS printf('row %d %.200c', id, 'x')"),
              cutOff);
    std::vector<long long> ids = queryInts(path, "SELECT id FROM t");
    const std::vector<long long> lost = queryInts(side, "SELECT id FROM lost_and_found");
    ids.insert(ids.end(), lost.begin(), lost.end());
    std::sort(ids.begin(), ids.end());
    std::vector<long long> all(3000);
    std::iota(all.begin(), all.end(), 1);
    EXPECT_EQ(ids, all);
}

// The kept original's log says which rows were deleted after its pages were
// last written: those are not rows left behind.
TEST(RepairDatabase, RowsDeletedInTheLogOfTheDamagedOriginalAreNotLeftBehind) {
    daotest::TempFolder folder;
    daotest::TempFolder crashed;
    const std::string live = folder.file("code.mdb");
    daotest::makeDeepTables(live);
    // Rows of "a" that no row of "t" matches.
    runSql(live, "UPDATE a SET label = 'a' || label; PRAGMA journal_mode = WAL");
    const daotest::InteriorPage page = daotest::interiorPageOfT(live);
    const std::string path = crashed.file("code.mdb");
    {
        daotest::SqlPeer writer(live);
        ASSERT_EQ(writer.run("PRAGMA wal_autocheckpoint = 0"), "ok 0");
        ASSERT_EQ(writer.run("DELETE FROM a WHERE id % 2 = 0"), "ok");
        std::filesystem::copy_file(live, path);
        std::filesystem::copy_file(live + "-wal", path + "-wal");
    }
    daotest::zeroPage(path, page.number);

    dao::RepairReport report;
    const dao::DaoError error = dao::DBEngine().RepairDatabase(path, report);
    ASSERT_FALSE(error.failed()) << error.description;
    EXPECT_EQ(queryInt(path, "SELECT count(*) FROM a"), 25);
    EXPECT_EQ(report.rowsLeftBehind, page.rowsBelow);
    EXPECT_EQ(queryInt(report.leftBehindIn, "SELECT count(*) FROM lost_and_found"), page.rowsBelow);
}

TEST(RepairDatabase, NeverOverwritesAnEarlierKeptOriginal) {
    daotest::TempFolder folder;
    const std::string path = makeTwoTables(folder);
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
    writeBytes(folder.file("code.mdb.damaged"), "earlier");

    ASSERT_FALSE(dao::DBEngine().RepairDatabase(path).failed());
    EXPECT_EQ(readWholeFile(folder.file("code.mdb.damaged")), "earlier");
    EXPECT_TRUE(std::filesystem::exists(folder.file("code.mdb.damaged-2")));
}

TEST(RepairDatabase, LeavesAFileAloneWhenNoTableCanBeRead) {
    daotest::TempFolder folder;
    const std::string path = makeTwoTables(folder);
    std::filesystem::resize_file(path, 4096);  // only the first page: the table list
    const std::string bytes = readWholeFile(path);

    const dao::DaoError error = dao::DBEngine().RepairDatabase(path);
    EXPECT_EQ(error.number, dao::errors::kNothingRecovered) << error.description;
    EXPECT_NE(error.description.find(path), std::string::npos);
    EXPECT_EQ(readWholeFile(path), bytes);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"code.mdb"});
}

}  // namespace
