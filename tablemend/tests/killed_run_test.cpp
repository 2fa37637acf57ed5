// A repair killed the moment each of its files appears: every file is then
// complete under its name or not there, the database is the original or the
// repaired one, and the next run leaves no temporary file behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ProgramRun.h"
#include "appearance_watch.h"

using daotest::queryInt;
using daotest::queryText;
using tablemend::testing::ProgramFolder;

namespace {

TEST(TablemendKilledRun, EveryFileIsCompleteOrAbsentAndTheNextRunCleansUp) {
    const char* const moments[] = {
        "code.mdb.repair-",       // the repaired copy is begun
        "code.mdb.damaged",       // the damaged original is kept
        "code.mdb.damaged-lost",  // the rows left behind are kept
        "code.mdb-journal",       // the repaired pages are written into the database
    };
    for (const char* moment : moments) {
        SCOPED_TRACE(moment);
        ProgramFolder folder;
        const std::string code = folder.file("code.mdb");
        const long long cutOff = daotest::makeRowsCutOffFromTheirTable(code);
        const std::string original = readWholeFile(code);
        const std::string dir = std::filesystem::path(code).parent_path().string();
        const AppearanceWatch watch(dir);
        ASSERT_TRUE(watch.watching());

        const ProgramFolder::Run killed =
            folder.run({}, {{"TABLEMEND_TEST_DRIVE", "close"}}, {}, ProgramFolder::Build::Driven,
                       [&](pid_t pid) { watch.killWhenAppears(pid, moment); });
        ASSERT_EQ(killed.exitCode, -1) << "the run ended before it was killed";

        // SQLite rolls back what a killed write left in the database's journal.
        const bool repaired = queryText(code, "PRAGMA integrity_check") == "ok";
        if (repaired) {
            EXPECT_EQ(queryInt(code, "SELECT count(*) FROM t"), 3000 - cutOff);
        } else {
            EXPECT_EQ(readWholeFile(code), original);
        }
        if (std::filesystem::exists(code + ".damaged")) {
            EXPECT_EQ(readWholeFile(code + ".damaged"), original);
        }
        if (std::filesystem::exists(code + ".damaged-lost")) {
            EXPECT_EQ(queryInt(code + ".damaged-lost", "SELECT count(*) FROM lost_and_found"),
                      cutOff);
        }

        const QStringList state = folder.runInteractive();
        EXPECT_TRUE(state.contains("line: code.mdb - OK")) << state.join('\n').toStdString();
        EXPECT_EQ(queryInt(code, "SELECT count(*) FROM t"), 3000 - cutOff);
        for (const std::string& name : folder.names()) {
            EXPECT_EQ(name.find(".repair-"), std::string::npos) << "left behind: " << name;
            EXPECT_EQ(name.find("-journal"), std::string::npos) << "left behind: " << name;
        }
    }
}

}  // namespace
