#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/lcms_handles.h"
#include "base/private_tags.h"
#include "gamutforge/builder_fixtures.h"
#include "profiles/mc_profile_writer.h"
#include "stage_test_support.h"

namespace gamutforge {

namespace fs = std::filesystem;

namespace {

constexpr const char* kGhostscriptFolder = "/usr/share/color/icc/ghostscript/";

// Stages 1 and 2 once, then stage-4 jobs on what they left.
class Stage4Test : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder_ = new StageTest("stage4");
        folder_->writeFile("profile.txt", "VERSION=400\nA2B_RESOLUTION=9\nB2A_RESOLUTION=9\n");
        for (const int stage : {1, 2}) {
            ASSERT_EQ(run(stage, "").exitStatus, 0) << "stage " << stage;
        }
        ASSERT_TRUE(writeMcInputProfile(folder_->path("mc-input.icc").string(), {}));
        ASSERT_TRUE(writeMcInputProfile(folder_->path("mc-matrix.icc").string(),
                                        McInputOptions{true, true}));
        ASSERT_TRUE(writeLinkProfile(folder_->path("link.icc").string(), 4, 6));
        folder_->writeFile("printer.mc.icc.spc", "ink set six\r\nlight cyan|light magenta\r\n");
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    static ProgramResult run(int stage, const std::string& mcInput) {
        const std::string dir = folder_->dir().string() + "/";
        std::string extra = "PROFILE_PARAM=" + dir + "profile.txt\n";
        if (!mcInput.empty()) {
            extra += "INPUTMC_PATH=" + dir + "\nINPUTMC_NAME=" + mcInput +
                     "\nINPUT_LINKPATH=" + dir + "\nINPUT_LINKNAME=link.icc\nOUTPUTMC_PATH=" + dir +
                     "\nOUTPUTMC_NAME=printer.mc.icc\n";
        }
        return folder_->run(
            folder_->writeJob(stage, kGhostscriptFolder, "default_cmyk.icc", extra));
    }
    static fs::path path(const std::string& name) { return folder_->path(name); }

    static StageTest* folder_;
};

StageTest* Stage4Test::folder_ = nullptr;

TEST_F(Stage4Test, WritesTheFinalAndTheMcProfile) {
    fs::remove(path("printer.icc"));
    fs::remove(path("printer.mc.icc"));
    const ProgramResult r = run(4, "mc-input.icc");
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_NE(r.standardOutput.find("done.\n"), std::string::npos);
    ASSERT_TRUE(fs::exists(path("printer.icc")));
    const ProfileHandle mc(cmsOpenProfileFromFile(path("printer.mc.icc").c_str(), "r"));
    ASSERT_TRUE(mc);
    EXPECT_EQ(cmsGetColorSpace(mc.get()), cmsSig6colorData);
    std::string spc;
    ASSERT_TRUE(readTextTag(mc.get(), kSpcTextTag, spc));
    EXPECT_EQ(spc, "ink set six\nlight cyan\nlight magenta\n");
}

TEST_F(Stage4Test, RefusedOrMissingMcInputKeepsTheFinalProfileAndAnOlderMcProfile) {
    folder_->writeFile("printer.mc.icc", "older MC profile");
    for (const char* input : {"mc-matrix.icc", "missing.icc"}) {
        fs::remove(path("printer.icc"));
        const ProgramResult r = run(4, input);
        EXPECT_EQ(r.exitStatus, 0) << input;
        EXPECT_TRUE(fs::exists(path("printer.icc"))) << input;
        EXPECT_EQ(fileBytes(path("printer.mc.icc").string()), "older MC profile") << input;
    }
}

}  // namespace

}  // namespace gamutforge
