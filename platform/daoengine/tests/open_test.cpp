#include <gtest/gtest.h>

#include <filesystem>

#include "SqliteFixture.h"
#include "daoengine/DBEngine.h"

namespace {

TEST(OpenDatabase, OpensOnlySoundDatabasesAndNeverCreatesOne) {
    daotest::TempFolder folder;
    const std::string sound = folder.file("code.mdb");
    daotest::makeWideTable(sound, "t", 2000);
    const std::string truncated = folder.file("LogHF.mdb");
    std::filesystem::copy_file(sound, truncated);
    std::filesystem::resize_file(truncated, std::filesystem::file_size(sound) / 2);
    const std::string zeros = folder.file("HFmulti.mdb");
    daotest::writeBytes(zeros, std::string(4096, '\0'));
    const std::string empty = folder.file("DBcode.mdb");
    daotest::writeBytes(empty, "");

    const struct {
        std::string path;
        int number;
    } cases[] = {
        {sound, 0},
        {truncated, dao::errors::kCannotOpen},
        {zeros, dao::errors::kUnrecognizedFormat},
        {empty, dao::errors::kUnrecognizedFormat},
        {folder.file("missing.mdb"), dao::errors::kFileNotFound},
        {folder.path().string(), dao::errors::kUnrecognizedFormat},
    };
    const std::vector<std::string> before = folder.names();
    dao::DBEngine engine;
    for (const auto& c : cases) {
        dao::DaoError error;
        auto database = engine.OpenDatabase(c.path, error);
        EXPECT_EQ(error.number, c.number) << c.path << ": " << error.description;
        EXPECT_EQ(database != nullptr, c.number == 0) << c.path;
        EXPECT_EQ(error.description.empty(), c.number == 0) << c.path;
    }
    EXPECT_EQ(folder.names(), before);
    EXPECT_EQ(readWholeFile(empty), "");
}

}  // namespace
