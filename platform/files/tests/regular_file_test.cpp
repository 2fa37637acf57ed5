// Reading inputs: only regular files, never past a limit, never blocking on a FIFO.
#include "files/regular_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

class RegularFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/regular-file-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

TEST_F(RegularFileTest, ReadsAFileUpToItsLimit) {
    const auto path = (folder_ / "chart.ti3").string();
    std::ofstream(path) << "0123456789";
    const auto exact = files::readRegularFile(path, 10);
    ASSERT_TRUE(exact) << exact.message;
    EXPECT_EQ(exact.bytes, "0123456789");

    const auto over = files::readRegularFile(path, 9);
    EXPECT_FALSE(over);
    EXPECT_EQ(over.failure, files::ReadFailure::TooLarge);
    EXPECT_EQ(over.message, path + " is larger than 9 bytes, the most this program reads");
}

TEST_F(RegularFileTest, RefusesWhatIsNotARegularFileWithoutBlocking) {
    const auto fifo = (folder_ / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        files::ReadFailure failure;
    };
    const Case cases[] = {
        {fifo, files::ReadFailure::NotRegular},
        {folder_.string(), files::ReadFailure::NotRegular},
        {"/dev/zero", files::ReadFailure::NotRegular},
        {(folder_ / "absent").string(), files::ReadFailure::Missing},
        {(folder_ / "absent" / "x").string(), files::ReadFailure::Missing},
    };
    for (const Case& c : cases) {
        const auto result = files::readRegularFile(c.path, 1 << 20);
        EXPECT_FALSE(result) << c.path;
        EXPECT_EQ(result.failure, c.failure) << c.path;
        EXPECT_TRUE(result.bytes.empty()) << c.path;
    }
}

TEST_F(RegularFileTest, ASparseGiantIsRefusedByItsSizeNotRead) {
    const auto path = (folder_ / "sparse").string();
    std::ofstream(path).close();
    fs::resize_file(path, std::uintmax_t{1} << 40);
    const auto result = files::readRegularFile(path, 64 << 20);
    EXPECT_EQ(result.failure, files::ReadFailure::TooLarge);
}

// A job file may be streamed in: a pipe is read to its end within the
// limit, and one whose writer never came reads as empty instead of waiting.
TEST_F(RegularFileTest, APipeIsReadWhenAskedForWithinTheLimit) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::string text = "STAGE=1\n";
    ASSERT_EQ(::write(ends[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(ends[1]);
    const std::string path = "/proc/self/fd/" + std::to_string(ends[0]);
    EXPECT_EQ(files::readRegularFile(path, 64).failure, files::ReadFailure::NotRegular);
    const auto streamed = files::readRegularFile(path, 64, files::Accept::RegularOrPipe);
    ::close(ends[0]);
    ASSERT_TRUE(streamed) << streamed.message;
    EXPECT_EQ(streamed.bytes, text);

    ASSERT_EQ(::pipe(ends), 0);
    const std::string longer(100, 'x');
    ASSERT_EQ(::write(ends[1], longer.data(), longer.size()), 100);
    ::close(ends[1]);
    const auto over = files::readRegularFile("/proc/self/fd/" + std::to_string(ends[0]), 64,
                                             files::Accept::RegularOrPipe);
    ::close(ends[0]);
    EXPECT_EQ(over.failure, files::ReadFailure::TooLarge);

    const auto fifo = (folder_ / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto nobody = files::readRegularFile(fifo, 64, files::Accept::RegularOrPipe);
    ASSERT_TRUE(nobody) << nobody.message;
    EXPECT_TRUE(nobody.bytes.empty());
}

}  // namespace
