#include <gtest/gtest.h>

#include "SqliteFixture.h"
#include "daoengine/DBEngine.h"

using daotest::queryInt;
using daotest::queryInts;
using daotest::runSql;

namespace {

class RecordsetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path = folder.file("code.mdb");
        runSql(path,
               "CREATE TABLE items (name TEXT, note TEXT);"
               "INSERT INTO items VALUES ('a', 'x'), ('b', 'x'), ('b', 'x'), ('c', 'it''s; DROP "
               "TABLE items; --');"
               "CREATE TABLE other (k INTEGER);"
               "INSERT INTO other VALUES (1), (2);");
        database = engine.OpenDatabase(path, error);
        ASSERT_TRUE(database) << error.description;
    }

    std::unique_ptr<dao::Recordset> open(const std::string& sql) {
        auto query = database->CreateQueryDef("", sql, error);
        EXPECT_TRUE(query) << error.description;
        if (!query) {
            return nullptr;
        }
        auto rows = query->OpenRecordset(error);
        EXPECT_TRUE(rows) << error.description;
        return rows;
    }

    daotest::TempFolder folder;
    std::string path;
    dao::DBEngine engine;
    dao::DaoError error;
    std::unique_ptr<dao::Database> database;
};

TEST_F(RecordsetTest, DeletingWhileWalkingEmptiesTheTableAndSurvivesClosing) {
    auto rows = open("select * from items");
    ASSERT_TRUE(rows);
    EXPECT_TRUE(rows->Updatable());
    while (!rows->Eof()) {
        ASSERT_FALSE(rows->Delete().failed());
        ASSERT_FALSE(rows->MoveNext().failed());
    }
    EXPECT_FALSE(rows->Close().failed());
    database.reset();
    EXPECT_EQ(queryInt(path, "SELECT count(*) FROM items"), 0);
    EXPECT_EQ(queryInt(path, "SELECT count(*) FROM other"), 2);
}

TEST_F(RecordsetTest, DeleteRemovesOnlyTheCurrentRowEvenAmongIdenticalRows) {
    auto rows = open("select * from items where name = 'b'");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->RecordCount(), 2u);
    ASSERT_FALSE(rows->Delete().failed());
    EXPECT_EQ(rows->Delete().number, dao::errors::kRecordDeleted);
    rows.reset();  // released without Close: the delete still stands
    database.reset();
    EXPECT_EQ(queryInts(path, "SELECT rowid FROM items ORDER BY rowid"),
              (std::vector<long long>{1, 3, 4}));
}

TEST_F(RecordsetTest, WalkingPastTheEndIsAnError) {
    auto rows = open("select * from items where name = 'none'");
    ASSERT_TRUE(rows);
    EXPECT_TRUE(rows->Eof());
    EXPECT_EQ(rows->Delete().number, dao::errors::kNoCurrentRecord);
    EXPECT_EQ(rows->MoveNext().number, dao::errors::kNoCurrentRecord);
}

TEST_F(RecordsetTest, QueriesNotOverOneTableAreReadOnly) {
    for (const char* sql :
         {"select name, count(*) from items group by name", "select * from items, other",
          "select * from items where 1 union "
          "select * from items"}) {
        auto rows = open(sql);
        ASSERT_TRUE(rows) << sql;
        EXPECT_FALSE(rows->Updatable()) << sql;
        ASSERT_FALSE(rows->Eof()) << sql;
        EXPECT_EQ(rows->Delete().number, dao::errors::kNotUpdatable) << sql;
    }
    database.reset();
    EXPECT_EQ(queryInt(path, "SELECT count(*) FROM items"), 4);
}

TEST_F(RecordsetTest, RefusesTextsThatAreNotOneRowQuery) {
    EXPECT_FALSE(database->CreateQueryDef("", "select * from items; delete from items", error));
    EXPECT_EQ(error.number, dao::errors::kQueryError);
    EXPECT_FALSE(database->CreateQueryDef("", "select * from missing", error));
    EXPECT_EQ(error.number, dao::errors::kQueryError);
    EXPECT_FALSE(database->CreateQueryDef("kept", "select * from items", error));
    EXPECT_EQ(error.number, dao::errors::kInvalidOperation);

    auto action = database->CreateQueryDef("", "delete from items", error);
    ASSERT_TRUE(action);
    EXPECT_FALSE(action->OpenRecordset(error));
    EXPECT_EQ(error.number, dao::errors::kInvalidOperation);
    database.reset();
    EXPECT_EQ(queryInt(path, "SELECT count(*) FROM items"), 4);
}

// The workstation keeps the newest 200 reports: a walk newest first deleting
// everything after the 200th row, with tables past what a 16-bit counter holds.
TEST(RecordsetKeepNewest, KeepsTheRowsWithTheHighestIds) {
    for (int total : {150, 250, 33000}) {
        daotest::TempFolder folder;
        const std::string path = folder.file("code.mdb");
        // Ids inserted out of order, so only the query's ordering can pick them.
        runSql(path,
               "CREATE TABLE report (id INTEGER, text TEXT);"
               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                   std::to_string(total) +
                   ") INSERT INTO report SELECT (i * 7919) % 100003, 'r' FROM n;");
        const std::vector<long long> expected =
            queryInts(path, "SELECT id FROM report ORDER BY id DESC LIMIT 200");

        dao::DBEngine engine;
        dao::DaoError error;
        auto database = engine.OpenDatabase(path, error);
        ASSERT_TRUE(database) << error.description;
        auto query = database->CreateQueryDef("", "select * from report order by id desc", error);
        ASSERT_TRUE(query);
        auto rows = query->OpenRecordset(error);
        ASSERT_TRUE(rows);
        long long counter = 0;
        while (!rows->Eof()) {
            if (++counter > 200) {
                ASSERT_FALSE(rows->Delete().failed());
            }
            ASSERT_FALSE(rows->MoveNext().failed());
        }
        ASSERT_FALSE(rows->Close().failed());
        database.reset();
        EXPECT_EQ(queryInts(path, "SELECT id FROM report ORDER BY id DESC"), expected) << total;
    }
}

}  // namespace
