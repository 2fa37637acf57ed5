// What an administrator asks an installed program before using it: its version
// and, for the programs with options, its usage.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "inkharbor_version.h"
#include "child_process.h"

namespace fs = std::filesystem;

namespace {

struct VersionCase {
    const char* binary;
    const char* name;
};

void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

class ProgramVersion : public testing::TestWithParam<VersionCase> {};

TEST_P(ProgramVersion, PrintsNameAndProjectVersion) {
    const ProcessResult r = runProcess(GetParam().binary, {"--version"}, "", {});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, std::string(GetParam().name) + " " INKHARBOR_VERSION "\n");
}

INSTANTIATE_TEST_SUITE_P(
    EveryProgram, ProgramVersion,
    testing::Values(VersionCase{GAMUTFORGE_BINARY, "gamutforge"},
                    VersionCase{MEDIAPROBE_BINARY, "mediaprobe"},
                    VersionCase{TABLEMEND_BINARY, "tablemend"},
                    VersionCase{SIMULATOR_BINARY, "inkharbor-printer-simulator"},
                    VersionCase{PROFILEREPORT_BINARY, "profilereport"}),
    [](const testing::TestParamInfo<VersionCase>& info) {
        std::string name = info.param.name;
        std::erase(name, '-');
        return name;
    });

TEST(ProfilereportHelp, IsTheUsageOnStandardOutput) {
    const ProcessResult r = runProcess(PROFILEREPORT_BINARY, {"--help"}, "", {});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind("usage: profilereport PROFILE", 0), 0u);
}

// mediaprobe writes its log beside itself when no -m is given, so it runs from
// a private copy whose folder shows whether a log was written.
class MediaprobeCopy : public testing::Test {
  protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("program-info-" + std::to_string(getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        fs::copy_file(MEDIAPROBE_BINARY, program());
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string program() const { return (folder_ / "mediaprobe").string(); }
    bool wroteLog() const { return fs::exists(folder_ / "logfile.txt"); }

    fs::path folder_;
};

TEST_F(MediaprobeCopy, HelpAloneIsTheUsageOnStandardOutputWithoutALog) {
    const ProcessResult r = runProcess(program(), {"--help"}, folder_.string(), {});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind("mediaprobe usage:\n1) prepare to print command\n", 0), 0u);
    EXPECT_NE(r.out.find("-getprofile\n"), std::string::npos);
    EXPECT_NE(r.out.find(" ja-JA \n"), std::string::npos);
    EXPECT_FALSE(wroteLog());
}

// Beside other words they keep their old meaning: skipped, so the run is invalid.
TEST_F(MediaprobeCopy, HelpBesideOtherWordsIsAnInvalidRun) {
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"--help", "-wake"}, {"-wake", "-ip", "127.0.0.1", "--version"}}) {
        const ProcessResult r = runProcess(program(), words, folder_.string(), {});
        EXPECT_EQ(r.exitCode, 1) << words[0];
        EXPECT_EQ(r.out, "") << words[0];
        EXPECT_TRUE(wroteLog()) << words[0];
        fs::remove(folder_ / "logfile.txt");
    }
}

}  // namespace
