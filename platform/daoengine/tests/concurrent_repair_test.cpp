// A repair while another program (a separate process) uses the same database,
// in each order of events. Whatever the other program commits ends up in the
// repaired file; whatever it tries while the repair holds the database is
// refused as busy. A commit that succeeds and is then lost must never happen.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "Repair.h"
#include "SqlPeer.h"
#include "SqliteFixture.h"
#include "daoengine/DaoError.h"

using daotest::queryInt;
using daotest::queryText;
using daotest::SqlPeer;

namespace {

enum class Journal { Rollback, Wal };

const char* const kInsert = "INSERT INTO t (id, label) VALUES (9001, 'from the other program')";

// Calls the test's steps at the moments of the repair. The first wait is
// enough to act on: the repair then sleeps and retries by itself.
class Watch : public dao::detail::RepairWatch {
  public:
    std::function<void()> onFirstWait, onLockHeld, onBeforeWriting;
    int waits = 0;

    void waitingForLock() override {
        if (waits++ == 0 && onFirstWait) {
            onFirstWait();
        }
    }
    void lockHeld() override {
        if (onLockHeld) {
            onLockHeld();
        }
    }
    void beforeWriting() override {
        if (onBeforeWriting) {
            onBeforeWriting();
        }
    }
};

class ConcurrentRepair : public ::testing::TestWithParam<Journal> {
  protected:
    void SetUp() override {
        path = folder.file("code.mdb");
        daotest::makeWideTable(path, "t", 2000);
        // Room to compact, so that the repair really rewrites the file.
        daotest::runSql(path, "DELETE FROM t WHERE id > 500");
        if (wal()) {
            daotest::runSql(path, "PRAGMA journal_mode = WAL");
        }
        sizeBefore = std::filesystem::file_size(path);
    }

    bool wal() const { return GetParam() == Journal::Wal; }

    dao::DaoError repair(Watch* watch, std::chrono::milliseconds wait = std::chrono::seconds(5)) {
        return dao::detail::repairFile(path, {wait, watch});
    }

    // The repair did its work and left a sound database in its journal mode.
    void expectRepaired(long long rows) {
        EXPECT_LT(std::filesystem::file_size(path), sizeBefore);
        EXPECT_EQ(queryText(path, "PRAGMA integrity_check"), "ok");
        EXPECT_EQ(queryText(path, "PRAGMA journal_mode"), wal() ? "wal" : "delete");
        EXPECT_EQ(queryInt(path, "SELECT count(*) FROM t"), rows);
    }

    long long otherProgramsRows() const {
        return queryInt(path, "SELECT count(*) FROM t WHERE id = 9001");
    }

    daotest::TempFolder folder;
    std::string path;
    std::uintmax_t sizeBefore = 0;
};

// Writer first: its transaction is open when the repair starts, and it
// commits while the repair waits for it.
TEST_P(ConcurrentRepair, AWriterCommittingWhileTheRepairWaitsIsInTheRepairedFile) {
    SqlPeer writer(path);
    ASSERT_EQ(writer.run("BEGIN IMMEDIATE"), "ok");
    ASSERT_EQ(writer.run(kInsert), "ok");
    Watch watch;
    watch.onFirstWait = [&] {
        EXPECT_EQ(writer.run("COMMIT"), "ok");
        if (wal()) {
            // A program that keeps a database in write-ahead-log mode open
            // keeps the repair out; this one is done with it.
            writer.quit();
        }
    };

    const dao::DaoError error = repair(&watch);
    ASSERT_FALSE(error.failed()) << error.description;
    EXPECT_GT(watch.waits, 0);
    EXPECT_EQ(otherProgramsRows(), 1);
    expectRepaired(501);
}

// Repair first: another program that tries to read or write while the
// repair holds the database is refused as busy, and writes once it is done.
TEST_P(ConcurrentRepair, AProgramTryingWhileTheRepairHoldsTheDatabaseIsRefusedAsBusy) {
    std::unique_ptr<SqlPeer> other;
    if (!wal()) {
        // Open and read before the repair: its cached pages go stale.
        other = std::make_unique<SqlPeer>(path);
        ASSERT_EQ(other->run("SELECT count(*) FROM t"), "ok 500");
    }
    Watch watch;
    watch.onLockHeld = [&] {
        if (!other) {
            other = std::make_unique<SqlPeer>(path);
        }
        EXPECT_EQ(other->run("BEGIN IMMEDIATE"), "busy");
        EXPECT_EQ(other->run("SELECT count(*) FROM t"), "busy");
    };
    watch.onBeforeWriting = [&] { EXPECT_EQ(other->run(kInsert), "busy"); };

    const dao::DaoError error = repair(&watch);
    ASSERT_FALSE(error.failed()) << error.description;
    ASSERT_TRUE(other);
    EXPECT_EQ(otherProgramsRows(), 0);
    EXPECT_EQ(other->run("SELECT count(*) FROM t"), "ok 500");
    EXPECT_EQ(other->run("BEGIN IMMEDIATE"), "ok");
    EXPECT_EQ(other->run(kInsert), "ok");
    EXPECT_EQ(other->run("COMMIT"), "ok");
    other->quit();
    EXPECT_EQ(otherProgramsRows(), 1);
    expectRepaired(501);
}

// A damaged database stays held while its original is kept beside it, up to
// the moment the repaired content is written.
TEST_P(ConcurrentRepair, ADamagedDatabaseStaysHeldWhileItsOriginalIsKept) {
    std::filesystem::resize_file(path, sizeBefore / 2);
    const std::string damaged = readWholeFile(path);
    std::unique_ptr<SqlPeer> other;
    Watch watch;
    watch.onBeforeWriting = [&] {
        EXPECT_EQ(readWholeFile(folder.file("code.mdb.damaged")), damaged);
        other = std::make_unique<SqlPeer>(path);
        EXPECT_EQ(other->run("PRAGMA page_count"), "busy");
        EXPECT_EQ(other->run("BEGIN IMMEDIATE"), "busy");
    };

    const dao::DaoError error = repair(&watch);
    ASSERT_FALSE(error.failed()) << error.description;
    ASSERT_TRUE(other);
    EXPECT_EQ(other->run(kInsert), "ok");
    other->quit();
    EXPECT_EQ(otherProgramsRows(), 1);
    EXPECT_EQ(queryText(path, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(queryText(path, "PRAGMA journal_mode"), wal() ? "wal" : "delete");
}

// A writer whose transaction (a read so far) is open when the repair starts
// and that writes and commits during it. In rollback-journal mode the repair
// has already claimed the database and the write is refused; in
// write-ahead-log mode the write goes through and the repair takes it along
// once the program has closed the database.
TEST_P(ConcurrentRepair, AWriterCommittingDuringTheRepairIsRefusedOrKept) {
    SqlPeer writer(path);
    ASSERT_EQ(writer.run("BEGIN"), "ok");
    ASSERT_EQ(writer.run("SELECT count(*) FROM t"), "ok 500");
    std::string insertReply;
    Watch watch;
    watch.onFirstWait = [&] {
        insertReply = writer.run(kInsert);
        if (insertReply == "ok") {
            EXPECT_EQ(writer.run("COMMIT"), "ok");
        } else {
            EXPECT_EQ(writer.run("ROLLBACK"), "ok");
        }
        if (wal()) {
            writer.quit();
        }
    };

    const dao::DaoError error = repair(&watch);
    ASSERT_FALSE(error.failed()) << error.description;
    EXPECT_EQ(insertReply, wal() ? "ok" : "busy");
    const long long kept = insertReply == "ok" ? 1 : 0;
    EXPECT_EQ(otherProgramsRows(), kept);
    expectRepaired(500 + kept);
}

// A writer that keeps its transaction open past the repair's wait: the repair
// reports the database in use and leaves it alone; the later commit stands.
TEST_P(ConcurrentRepair, AWriterHoldingOnBeyondTheWaitKeepsTheRepairOut) {
    SqlPeer writer(path);
    ASSERT_EQ(writer.run("BEGIN IMMEDIATE"), "ok");
    ASSERT_EQ(writer.run(kInsert), "ok");
    const std::string bytes = readWholeFile(path);

    const dao::DaoError error = repair(nullptr, std::chrono::milliseconds(200));
    EXPECT_EQ(error.number, dao::errors::kDatabaseInUse);
    EXPECT_EQ(error.description, "The database is in use '" + path +
                                     "': another program keeps it busy. The file is left "
                                     "unchanged.");
    EXPECT_EQ(readWholeFile(path), bytes);
    for (const std::string& name : folder.names()) {
        EXPECT_EQ(name.find(".repair-"), std::string::npos) << name;
        EXPECT_EQ(name.find(".damaged"), std::string::npos) << name;
    }

    EXPECT_EQ(writer.run("COMMIT"), "ok");
    writer.quit();
    EXPECT_EQ(otherProgramsRows(), 1);
    EXPECT_EQ(queryText(path, "PRAGMA journal_mode"), wal() ? "wal" : "delete");
}

INSTANTIATE_TEST_SUITE_P(Journal, ConcurrentRepair,
                         ::testing::Values(Journal::Rollback, Journal::Wal),
                         [](const ::testing::TestParamInfo<Journal>& info) {
                             return info.param == Journal::Wal ? std::string("WriteAheadLog")
                                                               : std::string("RollbackJournal");
                         });

}  // namespace
