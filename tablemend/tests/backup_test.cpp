#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>

#include "BackupName.h"
#include "DatabaseBackup.h"
#include "SqliteFixture.h"

namespace {

TEST(BackupName, FollowsTheDatedPattern) {
    const struct {
        QDateTime now;
        const char* name;
    } cases[] = {
        {{{2024, 3, 5}, {9, 7}}, "code_05-03-2465_09_07.mdb"},
        {{{2025, 1, 1}, {0, 0}}, "code_01-01-251_00_00.mdb"},
        {{{2024, 12, 31}, {23, 59, 59}}, "code_31-12-24366_23_59.mdb"},
        {{{2003, 10, 9}, {14, 30}}, "code_09-10-03282_14_30.mdb"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tablemend::backupFileName(c.now).toStdString(), c.name);
    }
}

TEST(DatabaseBackup, KeepsEveryBackupOfTheSameMinute) {
    daotest::TempFolder folder;
    const QString dir = QString::fromStdString(folder.path().string());
    const QDateTime now({2024, 3, 5}, {9, 7, 10});
    daotest::writeBytes(folder.file("code.mdb"), "first");
    const tablemend::BackupResult first = tablemend::makeBackup(dir, "code.mdb", now);
    daotest::writeBytes(folder.file("code.mdb"), "second");
    const tablemend::BackupResult second = tablemend::makeBackup(dir, "code.mdb", now.addSecs(30));

    ASSERT_TRUE(first.made && second.made) << second.description.toStdString();
    EXPECT_EQ(first.fileName, "code_05-03-2465_09_07.mdb");
    EXPECT_EQ(second.fileName, "code_05-03-2465_09_07_2.mdb");
    EXPECT_EQ(readWholeFile(folder.file("code_05-03-2465_09_07.mdb")), "first");
    EXPECT_EQ(readWholeFile(folder.file("code_05-03-2465_09_07_2.mdb")), "second");
}

TEST(DatabaseBackup, ReportsAMissingDatabase) {
    daotest::TempFolder folder;
    const tablemend::BackupResult result = tablemend::makeBackup(
        QString::fromStdString(folder.path().string()), "code.mdb", QDateTime::currentDateTime());
    EXPECT_FALSE(result.made);
    EXPECT_EQ(result.description.toStdString(),
              "Could not find file '" + folder.file("code.mdb") + "'.");
    EXPECT_TRUE(folder.names().empty());
}

}  // namespace
