#include <gtest/gtest.h>

#include "KnownDatabases.h"
#include "SqliteFixture.h"

namespace {

TEST(KnownDatabases, MatchesListedNamesWhateverTheirCase) {
    const struct {
        const char* name;
        bool known;
    } cases[] = {
        {"code.mdb", true},
        {"CODE.MDB", true},
        {"pre-set.mdb", true},
        {"processp.mdb", true},
        {"other.mdb", false},
        {"code_05-03-2465_09_07.mdb", false},
        {"code.mdb:codesd.mdb", false},  // one name spanning two listed ones
        {"mdb", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tablemend::isKnownDatabase(c.name), c.known) << c.name;
    }
}

TEST(KnownDatabases, FindsAFileWhateverTheCaseOfItsName) {
    daotest::TempFolder folder;
    const QString dir = QString::fromStdString(folder.path().string());
    EXPECT_TRUE(tablemend::findInFolder(dir, "code.mdb").isEmpty());
    daotest::writeBytes(folder.file("CODE.MDB"), "x");
    EXPECT_EQ(tablemend::findInFolder(dir, "code.mdb"), "CODE.MDB");
    daotest::writeBytes(folder.file("code.mdb"), "x");
    EXPECT_EQ(tablemend::findInFolder(dir, "code.mdb"), "code.mdb");
}

}  // namespace
