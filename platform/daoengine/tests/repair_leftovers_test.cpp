// What a repair leaves behind when it was killed, when the disk fills up and
// when it fails unexpectedly: in each case the database as it was and no file
// of its own, apart from complete copies under their final names.

#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <new>

#include "Repair.h"
#include "SqliteFixture.h"
#include "daoengine/DBEngine.h"
#include "mounted_tmpfs.h"

using daotest::makeWideTable;
using daotest::runSql;
using daotest::writeBytes;

namespace {

TEST(RepairLeftovers, TheTemporaryFilesOfKilledRepairsGoOthersStay) {
    daotest::TempFolder folder;
    const std::string path = folder.file("code.mdb");
    makeWideTable(path, "t", 100);
    // Left by repairs that were killed: nobody holds them.
    for (const char* name :
         {"code.mdb.repair-Ab12Cd", "code.mdb.repair-Ab12Cd-journal", "code.mdb.repair-x9Y8z7"}) {
        writeBytes(folder.file(name), "left");
    }
    // A repair still running holds its file locked.
    writeBytes(folder.file("code.mdb.repair-Live00"), "in use");
    const int live = ::open(folder.file("code.mdb.repair-Live00").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);
    // Not of this shape, or of another database: none of its business.
    for (const char* name : {"code.mdb.repair-notours", "code.mdb.repair-Ab12C",
                             "codeSD.mdb.repair-Ab12Cd", "code.mdb.repair-Ab12Cd.bak"}) {
        writeBytes(folder.file(name), "other");
    }

    const dao::DaoError error = dao::DBEngine().RepairDatabase(path);
    ::close(live);
    ASSERT_FALSE(error.failed()) << error.description;
    EXPECT_EQ(folder.names(),
              (std::vector<std::string>{"code.mdb", "code.mdb.repair-Ab12C",
                                        "code.mdb.repair-Ab12Cd.bak", "code.mdb.repair-Live00",
                                        "code.mdb.repair-notours", "codeSD.mdb.repair-Ab12Cd"}));
}

// Fails the repair at its last moment, after the damaged original and the
// rows left behind have been kept beside the database.
class ThrowingWatch : public dao::detail::RepairWatch {
    void beforeWriting() override { throw std::bad_alloc(); }
};

TEST(RepairLeftovers, AnExceptionInsideTheRepairLeavesTheFolderAsItWas) {
    daotest::TempFolder folder;
    const std::string path = folder.file("code.mdb");
    daotest::makeRowsCutOffFromTheirTable(path);
    const std::string bytes = readWholeFile(path);

    ThrowingWatch watch;
    const dao::DaoError error = dao::detail::repairFile(path, {std::chrono::seconds(5), &watch});
    EXPECT_EQ(error.number, dao::errors::kOutOfMemory);
    EXPECT_EQ(error.description,
              "Cannot repair '" + path + "': Out of memory. The file is left unchanged.");
    EXPECT_EQ(readWholeFile(path), bytes);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"code.mdb"});
}

// A file system of a given size, mounted over a temporary folder for the
// length of a test.
class SmallDisk {
  public:
    explicit SmallDisk(std::size_t bytes)
        : mount_(folder_.path(), "size=" + std::to_string(bytes)) {}

    // Why the file system could not be mounted; empty when it was.
    const std::string& refusal() const { return mount_.refusal(); }
    const daotest::TempFolder& folder() const { return folder_; }

  private:
    daotest::TempFolder folder_;
    MountedTmpfs mount_;
};

enum class Damage { None, Truncated };

// A database, as it is before the repair, and the room left beside it.
TEST(RepairLeftovers, ADiskThatFillsUpIsNamedAndChangesNothing) {
    const struct {
        const char* step;  // where the repair stops
        Damage damage;
        double roomForCopies;  // free space, in sizes of the database
    } cases[] = {
        {"Cannot compact database", Damage::None, 0.1},
        {"Cannot write the repaired copy of", Damage::Truncated, 0.1},
        {"Cannot keep the damaged original of", Damage::Truncated, 1.4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        daotest::TempFolder build;
        const std::string made = build.file("code.mdb");
        makeWideTable(made, "t", 3000);
        if (c.damage == Damage::Truncated) {
            std::filesystem::resize_file(made, std::filesystem::file_size(made) * 6 / 10);
        } else {
            runSql(made, "DELETE FROM t WHERE id % 3 = 0");
        }
        const std::string bytes = readWholeFile(made);
        SmallDisk disk(bytes.size() + static_cast<std::size_t>(bytes.size() * c.roomForCopies));
        if (!disk.refusal().empty()) {
            GTEST_SKIP() << "cannot mount a small file system here (" << disk.refusal()
                         << "); running as root with the right to mount is needed";
        }
        const std::string path = disk.folder().file("code.mdb");
        writeBytes(path, bytes);

        const dao::DaoError error = dao::DBEngine().RepairDatabase(path);
        EXPECT_EQ(error.number, dao::errors::kDiskFull);
        EXPECT_EQ(error.description, std::string(c.step) + " '" + path +
                                         "': not enough space on disk (disk full). The file is "
                                         "left unchanged.");
        EXPECT_EQ(readWholeFile(path), bytes);
        EXPECT_EQ(disk.folder().names(), std::vector<std::string>{"code.mdb"});
    }
}

}  // namespace
