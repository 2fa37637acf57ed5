#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <filesystem>
#include <random>

#include "ProgramRun.h"
#include "SqlPeer.h"

using daotest::queryInt;
using daotest::queryInts;
using daotest::runSql;
using daotest::writeBytes;
using tablemend::testing::ProgramFolder;

namespace {

std::string randomBytes(std::size_t size) {
    std::mt19937 generator(42);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(generator() & 0xFF);
    }
    return bytes;
}

// The main database with its three working tables; report ids are scattered
// so that only the ordering by id can pick the newest.
void makeCodeDatabase(const std::string& path, int reports) {
    runSql(path,
           "CREATE TABLE CODEST (code TEXT, qty INTEGER);"
           "CREATE TABLE CODE (code TEXT);"
           "CREATE TABLE report (id INTEGER, text TEXT);"
           "CREATE TABLE settings (k TEXT, v TEXT);"
           "INSERT INTO settings VALUES ('printer', 'kept');"
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10) "
           "INSERT INTO CODEST SELECT 'c' || i, i FROM n;"
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5) "
           "INSERT INTO CODE SELECT 'c' || i FROM n;"
           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
               std::to_string(reports) +
               ") INSERT INTO report SELECT (i * 7919) % 100003, 'r' || i FROM n;");
}

void makeSmallDatabase(const std::string& path) {
    runSql(path, "CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT); INSERT INTO t VALUES (1, 'a');");
}

TEST(TablemendWindow, RepairsEachKnownDatabaseAndListsTheOutcome) {
    ProgramFolder folder;
    makeCodeDatabase(folder.file("CODE.MDB"), 10);
    makeSmallDatabase(folder.file("codeSD.mdb"));
    const std::string garbage = randomBytes(8192);
    writeBytes(folder.file("LogHF.mdb"), garbage);
    writeBytes(folder.file("other.mdb"), garbage);
    daotest::makeWideTable(folder.file("processp.mdb"), "t", 500);
    runSql(folder.file("processp.mdb"), "DELETE FROM t WHERE id > 100");
    const auto wasted = std::filesystem::file_size(folder.file("processp.mdb"));

    const QStringList state = folder.runInteractive();
    EXPECT_EQ(state, (QStringList{
                         "line: CODE.MDB - OK",
                         "line: codeSD.mdb - OK",
                         "line: LogHF.mdb - Error: Unrecognized database format '" +
                             folder.path("LogHF.mdb") + "'.",
                         "line: processp.mdb - OK",
                         "Command2: enabled",
                         "Check1: unchecked",
                         "visible: yes",
                     }));
    EXPECT_EQ(folder.currentError(), QVariant(QString("")));
    EXPECT_EQ(readWholeFile(folder.file("LogHF.mdb")), garbage);
    EXPECT_EQ(readWholeFile(folder.file("other.mdb")), garbage);
    EXPECT_LT(std::filesystem::file_size(folder.file("processp.mdb")), wasted);
    EXPECT_EQ(queryInt(folder.file("processp.mdb"), "SELECT count(*) FROM t"), 100);
    EXPECT_EQ(queryInt(folder.file("CODE.MDB"), "SELECT count(*) FROM CODEST"), 10);
}

TEST(TablemendWindow, ALastFailingDatabaseStaysNamedInTheSetting) {
    ProgramFolder folder;
    makeSmallDatabase(folder.file("code.mdb"));
    daotest::makeWideTable(folder.file("processp.mdb"), "t", 500);
    std::filesystem::resize_file(folder.file("processp.mdb"), 4096);  // the table list only
    const std::string damaged = readWholeFile(folder.file("processp.mdb"));

    const QStringList state = folder.runInteractive();
    ASSERT_EQ(state.size(), 5);
    EXPECT_EQ(state[0], "line: code.mdb - OK");
    EXPECT_TRUE(state[1].startsWith("line: processp.mdb - Error: Nothing could be recovered"))
        << state[1].toStdString();
    EXPECT_EQ(state[2], "Command2: enabled");
    EXPECT_EQ(folder.currentError(), QVariant(QString("processp.mdb")));
    EXPECT_EQ(readWholeFile(folder.file("processp.mdb")), damaged);
}

TEST(TablemendWindow, AFolderWithoutDatabasesListsNothing) {
    ProgramFolder folder;
    writeBytes(folder.file("notes.txt"), "not a database");
    const QStringList state = folder.runInteractive();
    EXPECT_EQ(state, (QStringList{"Command2: enabled", "Check1: unchecked", "visible: yes"}));
    EXPECT_TRUE(folder.currentError().isNull());
}

TEST(TablemendWindow, CleanTableBacksUpThenEmptiesTheWorkingTables) {
    for (int reports : {150, 250, 33000}) {
        ProgramFolder folder;
        const std::string code = folder.file("code.mdb");
        makeCodeDatabase(code, reports);
        const std::vector<long long> newest =
            queryInts(code, "SELECT id FROM report ORDER BY id DESC LIMIT 200");
        const QMap<QString, QString> march5{{"TABLEMEND_TEST_NOW", "2024-03-05T09:07:00"}};

        ProgramFolder::Run outcome;
        const QStringList state = folder.runInteractive("clean,ok", march5, {}, &outcome);
        EXPECT_TRUE(state.isEmpty() || state.last() == "visible: no")
            << outcome.errors.toStdString();
        const std::string backup = folder.file("code_05-03-2465_09_07.mdb");
        ASSERT_TRUE(std::filesystem::exists(backup)) << reports;
        EXPECT_EQ(queryInt(backup, "SELECT count(*) FROM report"), reports);
        EXPECT_EQ(queryInt(backup, "SELECT count(*) FROM CODEST"), 10);
        EXPECT_EQ(queryInt(code, "SELECT count(*) FROM CODEST"), 0);
        EXPECT_EQ(queryInt(code, "SELECT count(*) FROM CODE"), 0);
        EXPECT_EQ(queryInts(code, "SELECT id FROM report ORDER BY id DESC"), newest) << reports;
        EXPECT_EQ(queryInt(code, "SELECT count(*) FROM settings"), 1);

        if (reports == 250) {
            // A second clean-up within the same minute keeps the first backup.
            const std::string first = readWholeFile(backup);
            folder.runInteractive("clean,ok", march5);
            EXPECT_EQ(readWholeFile(backup), first);
            const std::string second = folder.file("code_05-03-2465_09_07_2.mdb");
            ASSERT_TRUE(std::filesystem::exists(second));
            EXPECT_EQ(queryInt(second, "SELECT count(*) FROM report"), 200);
        }
    }
}

// With a cap on file sizes the backup copy of a large database fails while
// the small deletes of the clean-up would still fit in the write-ahead log.
TEST(TablemendWindow, AFailedBackupDeletesNothingAndKeepsTheWindowOpen) {
    ProgramFolder folder;
    const std::string code = folder.file("code.mdb");
    makeCodeDatabase(code, 250);
    daotest::makeWideTable(code, "pad", 3000);
    runSql(code, "PRAGMA journal_mode = WAL");
    const QString capped = "trap '' XFSZ; ulimit -f 64; exec \"$0\" \"$@\"";

    const QStringList state =
        folder.runInteractive("clean,ok", {{"TABLEMEND_TEST_NOW", "2024-03-05T09:07:00"}}, capped);
    // The database run before it already fails to compact under the cap.
    const QString backupLine = "line: code.mdb - Error: The backup copy '" +
                               folder.path("code_05-03-2465_09_07.mdb") + "' could not be made";
    const auto listed = std::find_if(state.begin(), state.end(), [&](const QString& line) {
        return line.startsWith(backupLine);
    });
    ASSERT_NE(listed, state.end()) << state.join('\n').toStdString();
    // The repair that follows fails the same way and is listed after it.
    ASSERT_NE(listed + 1, state.end());
    EXPECT_TRUE((listed + 1)->startsWith("line: code.mdb - Error: Cannot compact database"));
    EXPECT_TRUE(state.contains("visible: yes"));
    EXPECT_TRUE(state.contains("Check1: unchecked"));
    EXPECT_EQ(queryInt(code, "SELECT count(*) FROM CODEST"), 10);
    EXPECT_EQ(queryInt(code, "SELECT count(*) FROM CODE"), 5);
    EXPECT_EQ(queryInt(code, "SELECT count(*) FROM report"), 250);
    for (const std::string& name : folder.names()) {
        EXPECT_EQ(name.rfind("code_", 0), std::string::npos) << "left behind: " << name;
    }
}

TEST(TablemendCommandLine, ChecksHiddenAndStopsAtTheFirstFailure) {
    const struct {
        bool damaged;
        int exitCode;
        const char* currentError;
    } cases[] = {{false, 0, ""}, {true, 1, "DBcode.mdb"}};
    for (const auto& c : cases) {
        ProgramFolder folder;
        makeCodeDatabase(folder.file("code.mdb"), 10);
        makeSmallDatabase(folder.file("DBcode.mdb"));
        if (c.damaged) {
            writeBytes(folder.file("DBcode.mdb"), std::string(8192, '\0'));
        }
        makeSmallDatabase(folder.file("processp.mdb"));
        const std::string before = readWholeFile(folder.file("code.mdb"));

        // No display and no drive steps: a window shown here would never close.
        const ProgramFolder::Run run = folder.run({"check"}, {{"QT_QPA_PLATFORM", QString()},
                                                              {"DISPLAY", QString()},
                                                              {"WAYLAND_DISPLAY", QString()}});
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errors.toStdString();
        EXPECT_EQ(folder.currentError(), QVariant(QString(c.currentError)));
        EXPECT_EQ(readWholeFile(folder.file("code.mdb")), before) << "a check must not rewrite";
    }
}

// Any argument, an empty one included, selects the check; the window, which
// waits for a person's OK, refuses to start where nobody could see it.
TEST(TablemendCommandLine, AnyArgumentChecksAndTheWindowNeedsADisplay) {
    const QMap<QString, QString> noDisplay{
        {"QT_QPA_PLATFORM", QString()}, {"DISPLAY", QString()}, {"WAYLAND_DISPLAY", QString()}};
    const struct {
        QStringList arguments;
        int exitCode;
        bool checked;
    } cases[] = {
        {{""}, 0, true},
        {{"", ""}, 0, true},
        {{}, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.size());
        ProgramFolder folder;
        makeCodeDatabase(folder.file("code.mdb"), 10);
        // Room to compact: a repair would rewrite the file, a check does not.
        runSql(folder.file("code.mdb"), "DELETE FROM report");
        const std::string before = readWholeFile(folder.file("code.mdb"));

        const ProgramFolder::Run run = folder.run(c.arguments, noDisplay);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errors.toStdString();
        EXPECT_EQ(readWholeFile(folder.file("code.mdb")), before);
        if (c.checked) {
            EXPECT_EQ(folder.currentError(), QVariant(QString("")));
        } else {
            EXPECT_TRUE(folder.currentError().isNull());
            EXPECT_TRUE(run.errors.contains("no display")) << run.errors.toStdString();
        }
    }
}

// Another program is in the middle of a write transaction on "code.mdb" and
// keeps it open past the repair's wait: the window lists the database as in
// use and leaves it alone, and the program's commit afterwards stands.
TEST(TablemendWindow, ADatabaseAnotherProgramKeepsBusyIsListedAndLeftAlone) {
    ProgramFolder folder;
    const std::string code = folder.file("code.mdb");
    makeCodeDatabase(code, 10);
    makeSmallDatabase(folder.file("processp.mdb"));
    daotest::SqlPeer writer(code);
    ASSERT_EQ(writer.run("BEGIN IMMEDIATE"), "ok");
    ASSERT_EQ(writer.run("INSERT INTO settings VALUES ('written', 'meanwhile')"), "ok");
    const std::string before = readWholeFile(code);

    const QStringList state = folder.runInteractive();
    EXPECT_EQ(
        state.mid(0, 2),
        (QStringList{"line: code.mdb - Error: The database is in use '" + folder.path("code.mdb") +
                         "': another program keeps it busy. The file is left unchanged.",
                     "line: processp.mdb - OK"}))
        << state.join('\n').toStdString();
    EXPECT_EQ(readWholeFile(code), before);

    EXPECT_EQ(writer.run("COMMIT"), "ok");
    writer.quit();
    EXPECT_EQ(queryInt(code, "SELECT count(*) FROM settings WHERE k = 'written'"), 1);
    EXPECT_EQ(daotest::queryText(code, "PRAGMA integrity_check"), "ok");
}

// The window's driver exists only in the test build.
TEST(TablemendBuild, TheInstalledProgramCarriesNoTestDriver) {
    const std::string installed = readWholeFile(TABLEMEND_BINARY);
    ASSERT_FALSE(installed.empty());
    EXPECT_EQ(installed.find("TABLEMEND_TEST_DRIVE"), std::string::npos);
    EXPECT_NE(readWholeFile(TABLEMEND_DRIVEN_BINARY).find("TABLEMEND_TEST_DRIVE"),
              std::string::npos);
}

TEST(TablemendWindow, SavesAPictureOfTheWindow) {
    ProgramFolder folder;
    makeSmallDatabase(folder.file("code.mdb"));
    const QString picture = folder.path("window.png");
    folder.runInteractive("screenshot=" + picture);
    const QImage image(picture);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(454, 205));
    EXPECT_EQ(image.pixelColor(2, 2), QColor(0, 0, 128));    // the navy form
    EXPECT_EQ(image.pixelColor(440, 160), QColor(0, 0, 0));  // the list's black
}

}  // namespace
