#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <QRegularExpression>

#include "ProgramRun.h"

using daotest::writeBytes;
using tablemend::testing::ProgramFolder;

// Databases the program finds damaged: each is repaired or reported by name,
// and the bytes it had are never lost.
TEST(TablemendDamagedDatabases, TruncatedIsRepairedZeroFilledIsReportedOriginalsKept) {
    ProgramFolder folder;
    daotest::makeWideTable(folder.file("processp.mdb"), "t", 3000);
    const auto size = std::filesystem::file_size(folder.file("processp.mdb"));
    std::filesystem::resize_file(folder.file("processp.mdb"), size * 6 / 10 + 1234);
    const std::string truncated = readWholeFile(folder.file("processp.mdb"));
    const std::string zeros(16384, '\0');
    writeBytes(folder.file("LogHF.mdb"), zeros);
    // Cut inside the 100-byte file header: nothing of a database is left.
    const std::string headerOnly = truncated.substr(0, 60);
    writeBytes(folder.file("Pre-Set.mdb"), headerOnly);

    const QStringList state = folder.runInteractive();
    EXPECT_TRUE(state.contains("line: processp.mdb - OK")) << state.join("\n").toStdString();
    EXPECT_TRUE(state.contains("line: LogHF.mdb - Error: Unrecognized database format '" +
                               folder.path("LogHF.mdb") + "'."))
        << state.join("\n").toStdString();
    // Reported, whichever way the engine words it.
    EXPECT_EQ(state.filter(QRegularExpression("^line: Pre-Set.mdb - Error: .+")).size(), 1)
        << state.join("\n").toStdString();

    EXPECT_EQ(readWholeFile(folder.file("processp.mdb.damaged")), truncated);
    EXPECT_GT(daotest::queryInt(folder.file("processp.mdb"), "SELECT count(*) FROM t"), 0);
    EXPECT_EQ(readWholeFile(folder.file("LogHF.mdb")), zeros);
    EXPECT_EQ(readWholeFile(folder.file("Pre-Set.mdb")), headerOnly);
}

// Rows the damaged database holds but the repair cannot put back: the list
// says how many and where they are, and they are readable there.
TEST(TablemendDamagedDatabases, RowsThatCannotBePutBackAreCountedAndKeptBeside) {
    ProgramFolder folder;
    const long long cutOff = daotest::makeRowsCutOffFromTheirTable(folder.file("code.mdb"));
    const QString side = folder.path("code.mdb.damaged-lost");

    const QStringList state = folder.runInteractive();
    EXPECT_EQ(state.mid(0, 2),
              (QStringList{"line: code.mdb - OK",
                           QString("line: code.mdb - Warning: %1 rows could not be put back; they "
                                   "are kept in '%2' (table lost_and_found).")
                               .arg(cutOff)
                               .arg(side)}));
    EXPECT_EQ(daotest::queryInt(side.toStdString(), "SELECT count(*) FROM lost_and_found"), cutOff);
    EXPECT_EQ(daotest::queryInt(folder.file("code.mdb"), "SELECT count(*) FROM t"), 3000 - cutOff);
    EXPECT_EQ(folder.currentError(), QVariant(QString("")));
}
