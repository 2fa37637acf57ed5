// Replacing a file atomically: complete or untouched, nothing temporary left, causes named.
#include "files/atomic_file.h"
#include "files/write_all.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/atomic-file-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string read(const fs::path& path) const {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
    }

    fs::path folder_;
};

TEST_F(AtomicFileTest, WritesANewFileAndReplacesAnOldOneLeavingNothingElse) {
    const std::string path = folder_ / "profile.icc";
    ASSERT_TRUE(files::writeFileAtomically(path, std::string_view("first")));
    EXPECT_EQ(read(path), "first");
    ASSERT_TRUE(files::writeFileAtomically(path, std::string_view("second, longer")));
    EXPECT_EQ(read(path), "second, longer");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFileTest, ANewFileNeverReplacesOneThatHasItsName) {
    const std::string path = folder_ / "code.mdb.damaged";
    const auto write = [](const char* text) {
        return [text](int fd) { return files::writeAll(fd, text, std::strlen(text)); };
    };
    ASSERT_TRUE(files::writeNewFile(path, write("first")));
    const auto second = files::writeNewFile(path, write("second"));
    EXPECT_FALSE(second.ok);
    EXPECT_EQ(second.error, EEXIST);
    EXPECT_EQ(read(path), "first");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFileTest, AFillThatFailsLeavesTheOldFileAndNoTemporary) {
    const std::string path = folder_ / "page.html";
    ASSERT_TRUE(files::writeFileAtomically(path, std::string_view("old")));
    const auto result = files::writeFileAtomically(path, [](int fd) {
        (void)::write(fd, "half", 4);
        errno = ENOSPC;
        return false;
    });
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.cause, files::WriteCause::DiskFull);
    EXPECT_EQ(result.message, "cannot write " + path + ": No space left on device");
    EXPECT_EQ(read(path), "old");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(AtomicFileTest, AFolderInTheWayOrAFileAsParentChangesNothing) {
    const std::string path = folder_ / "report.html";
    ASSERT_TRUE(files::writeFileAtomically(path, std::string_view("kept")));
    fs::create_directory(folder_ / "a-folder");
    std::ofstream(folder_ / "plain-file") << "x";
    for (const fs::path& target : {folder_ / "a-folder", folder_ / "plain-file" / "r.html"}) {
        const auto result = files::writeFileAtomically(target.string(), std::string_view("third"));
        EXPECT_FALSE(result.ok) << target;
        EXPECT_EQ(result.message.rfind("cannot write " + target.string(), 0), 0u) << result.message;
    }
    EXPECT_EQ(entries(), 3u);
    EXPECT_TRUE(fs::is_empty(folder_ / "a-folder"));
    EXPECT_EQ(read(path), "kept");
}

TEST_F(AtomicFileTest, RemovesOnlyTemporariesWhoseWriterIsGone) {
    const fs::path path = folder_ / "press.icc";
    // What a killed writer leaves, what a live one holds, and look-alikes.
    std::ofstream(folder_ / "press.icc.tmp4242-0-17") << "abandoned";
    std::ofstream(folder_ / "press.icc.tmp77-3-5") << "being written";
    std::ofstream(folder_ / "press.icc.tmp-notours") << "x";
    std::ofstream(folder_ / "other.icc.tmp4242-0-17") << "another file's";
    const int live = ::open((folder_ / "press.icc.tmp77-3-5").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(live, 0);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);

    ASSERT_TRUE(files::writeFileAtomically(path.string(), std::string_view("new")));
    ::close(live);
    EXPECT_FALSE(fs::exists(folder_ / "press.icc.tmp4242-0-17"));
    EXPECT_TRUE(fs::exists(folder_ / "press.icc.tmp77-3-5"));
    EXPECT_TRUE(fs::exists(folder_ / "press.icc.tmp-notours"));
    EXPECT_TRUE(fs::exists(folder_ / "other.icc.tmp4242-0-17"));
    EXPECT_EQ(read(path), "new");
}

TEST_F(AtomicFileTest, NamesTheCauseOfAFolderThatIsNotThere) {
    const auto result = files::writeFileAtomically((folder_ / "absent" / "x.icc").string(), std::string_view("x"));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.cause, files::WriteCause::MissingFolder);
    EXPECT_EQ(files::describeCause(result.cause), "the folder does not exist");
}

TEST_F(AtomicFileTest, GivesTheFileTheModeFilteredByTheUmask) {
    const mode_t old = ::umask(022);
    const std::string path = folder_ / "report.json";
    const auto result = files::writeFileAtomically(path, std::string_view("{}"), 0666);
    ::umask(old);
    ASSERT_TRUE(result);
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0644));
}

}  // namespace
