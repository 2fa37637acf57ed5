#include "base/profile_params.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace gamutforge {

namespace {

const char* const kDefaultText =
    "VERSION=400\nMODE=1\nA2B_RESOLUTION=17\nB2A_RESOLUTION=33\nINTERPOLATION=0\n"
    "SMOOTHING=3\nMEAS_SMOOTHING=0\nCONTRAST=1\nOPEN_SHADOWS=0\nWEIGHT_LIGHT=15\n"
    "WEIGHT_MID=0\nWEIGHT_SHADOW=45\nDYNAMIC_WHITE=0\nPRESERVE_GREY=0\nCHROMATOL=-1\n"
    "INKLIMIT=-1";

bool sameRecord(const ProfileParams& a, const ProfileParams& b) {
    return a.formatProfileParams() == b.formatProfileParams();
}

TEST(ProfileParams, DefaultRecordFormatsAsSixteenLinesAndRoundTrips) {
    const ProfileParams defaults;
    EXPECT_EQ(defaults.formatProfileParams(), kDefaultText);

    ProfileParams parsed;
    parsed.parseProfileParams(kDefaultText);
    EXPECT_TRUE(sameRecord(parsed, defaults));
}

TEST(ProfileParams, EveryFieldRoundTripsThroughItsText) {
    ProfileParams p;
    p.parseProfileParams(
        "CHROMATOL=100\nINKLIMIT=400\nVERSION=400\nMODE=3\nA2B_RESOLUTION=-9\n"
        "B2A_RESOLUTION=123456\nINTERPOLATION=2\nSMOOTHING=10\nMEAS_SMOOTHING=7\nCONTRAST=0\n"
        "OPEN_SHADOWS=100\nWEIGHT_LIGHT=1\nWEIGHT_MID=2\nWEIGHT_SHADOW=3\nDYNAMIC_WHITE=4\n"
        "PRESERVE_GREY=1\n");
    EXPECT_EQ(p.mode, 3);
    EXPECT_EQ(p.a2bResolution, -9);
    EXPECT_EQ(p.b2aResolution, 123456);
    EXPECT_EQ(p.chromaTol, 100);
    EXPECT_EQ(p.inkLimit, 400);
    EXPECT_EQ(p.preserveGrey, 1);

    ProfileParams copy;
    copy.parseProfileParams(p.formatProfileParams().c_str());
    EXPECT_TRUE(sameRecord(copy, p));
}

// The black-level choice travels in the same text as the rest, but only when
// it is on, so every profile made without it keeps its sixteen-line text.
TEST(ProfileParams, BlackLevelChoiceFollowsTheSixteenLinesOnlyWhenOn) {
    ProfileParams off;
    off.parseProfileParams((std::string(kDefaultText) + "\nKEEP_K_LEVELS=0").c_str());
    EXPECT_EQ(off.keepKLevels, 0);
    EXPECT_EQ(off.formatProfileParams(), kDefaultText);

    ProfileParams on;
    on.parseProfileParams((std::string(kDefaultText) + "\nKEEP_K_LEVELS=1").c_str());
    EXPECT_EQ(on.keepKLevels, 1);
    EXPECT_EQ(on.formatProfileParams(), std::string(kDefaultText) + "\nKEEP_K_LEVELS=1");

    ProfileParams again;
    again.parseProfileParams(on.formatProfileParams().c_str());
    EXPECT_EQ(again.keepKLevels, 1);
    EXPECT_TRUE(sameRecord(again, on));
}

// Fitting every patch travels the same way, after the black-level line.
TEST(ProfileParams, FitAllPatchesFollowsOnlyWhenOn) {
    ProfileParams off;
    off.parseProfileParams((std::string(kDefaultText) + "\nFIT_ALL_PATCHES=0").c_str());
    EXPECT_EQ(off.fitAllPatches, 0);
    EXPECT_EQ(off.formatProfileParams(), kDefaultText);

    ProfileParams both;
    both.parseProfileParams(
        (std::string(kDefaultText) + "\nFIT_ALL_PATCHES=1\nKEEP_K_LEVELS=1").c_str());
    EXPECT_EQ(both.fitAllPatches, 1);
    EXPECT_EQ(both.formatProfileParams(),
              std::string(kDefaultText) + "\nKEEP_K_LEVELS=1\nFIT_ALL_PATCHES=1");

    ProfileParams again;
    again.parseProfileParams(both.formatProfileParams().c_str());
    EXPECT_TRUE(sameRecord(again, both));
}

// A reader that does not know a key skips its line; that is how records
// written with a key added later stay readable by older stages.
TEST(ProfileParams, UnknownKeysAreSkipped) {
    ProfileParams p;
    p.parseProfileParams(
        "VERSION=400\nA2B_RESOLUTION=9\nNOT_A_KEY_YET=7\nSMOOTHING=5\nB2A_RESOLUTION=17\n"
        "KEEP_K_LEVELS_LATER=1");
    ProfileParams expected;
    expected.a2bResolution = 9;
    expected.b2aResolution = 17;
    expected.smoothing = 5;
    EXPECT_TRUE(sameRecord(p, expected)) << p.formatProfileParams();
}

TEST(ProfileParams, WrongOrMissingVersionChangesNothing) {
    for (const char* text : {"VERSION=401\nMODE=2\nSMOOTHING=5", "MODE=2\nSMOOTHING=5",
                             " VERSION=400\nMODE=2", "version=400\nMODE=2", ""}) {
        ProfileParams p;
        p.parseProfileParams(text);
        EXPECT_TRUE(sameRecord(p, ProfileParams{})) << text;
    }
}

struct FieldCase {
    const char* text;  // follows "VERSION=400\n"
    int32_t ProfileParams::*field;
    int32_t expected;
};

class ProfileParamsField : public testing::TestWithParam<FieldCase> {};

TEST_P(ProfileParamsField, TakesInRangeValuesAndKeepsTheFieldOtherwise) {
    ProfileParams p;
    p.parseProfileParams((std::string("VERSION=400\n") + GetParam().text).c_str());
    EXPECT_EQ(p.*GetParam().field, GetParam().expected) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileParamsField,
    testing::Values(FieldCase{"SMOOTHING=11", &ProfileParams::smoothing, 3},
                    FieldCase{"SMOOTHING=10", &ProfileParams::smoothing, 10},
                    FieldCase{"SMOOTHING=4 remark", &ProfileParams::smoothing, 4},
                    FieldCase{"INTERPOLATION=-1", &ProfileParams::interpolation, 0},
                    FieldCase{"MODE=4", &ProfileParams::mode, 1},
                    FieldCase{"MODE=0", &ProfileParams::mode, 0},
                    FieldCase{"CONTRAST=2", &ProfileParams::contrast, 1},
                    FieldCase{"WEIGHT_SHADOW=101", &ProfileParams::weightShadow, 45},
                    FieldCase{"CHROMATOL=-1", &ProfileParams::chromaTol, -1},
                    FieldCase{"INKLIMIT=401", &ProfileParams::inkLimit, -1},
                    FieldCase{"INKLIMIT=0", &ProfileParams::inkLimit, 0},
                    FieldCase{"SMOOTHING=99999999999", &ProfileParams::smoothing, 3},
                    FieldCase{"SMOOTHING=6\nSMOOTHING=2", &ProfileParams::smoothing, 6},
                    // Resolutions are stored unchecked, and an absent one becomes -1.
                    FieldCase{"MODE=2", &ProfileParams::a2bResolution, -1},
                    FieldCase{"MODE=2", &ProfileParams::b2aResolution, -1},
                    FieldCase{"A2B_RESOLUTION=500", &ProfileParams::a2bResolution, 500},
                    FieldCase{"KEEP_K_LEVELS=1", &ProfileParams::keepKLevels, 1},
                    FieldCase{"KEEP_K_LEVELS=2", &ProfileParams::keepKLevels, 0},
                    FieldCase{"KEEP_K_LEVELS=-1", &ProfileParams::keepKLevels, 0},
                    FieldCase{"KEEP_K_LEVELS=yes", &ProfileParams::keepKLevels, 0},
                    FieldCase{"FIT_ALL_PATCHES=1", &ProfileParams::fitAllPatches, 1},
                    FieldCase{"FIT_ALL_PATCHES=2", &ProfileParams::fitAllPatches, 0},
                    FieldCase{"FIT_ALL_PATCHES=-1", &ProfileParams::fitAllPatches, 0}));

TEST(ProfileParams, GridSizesFollowTheirTables) {
    struct A2b {
        int32_t value;
        bool isRgb;
        int32_t size;
    };
    for (const A2b& c :
         {A2b{0, true, 17}, A2b{2, true, 33}, A2b{4, true, 65}, A2b{0, false, 11},
          A2b{2, false, 17}, A2b{4, false, 33}, A2b{-1, false, 5}, A2b{5, false, 5},
          A2b{45, true, 45}, A2b{100, false, 100}, A2b{500, true, 100}, A2b{17, false, 17}}) {
        EXPECT_EQ(a2bGridSize(c.value, c.isRgb), c.size) << c.value << " " << c.isRgb;
    }
    struct B2a {
        int32_t value;
        int32_t size;
    };
    for (const B2a& c :
         {B2a{0, 17}, B2a{3, 51}, B2a{4, 65}, B2a{-1, 5}, B2a{5, 5}, B2a{6, 7}, B2a{33, 33},
          B2a{40, 41}, B2a{41, 41}, B2a{98, 99}, B2a{99, 99}, B2a{200, 99}}) {
        EXPECT_EQ(b2aGridSize(c.value), c.size) << c.value;
    }
}

class ProfileParamFile : public testing::Test {
  protected:
    std::filesystem::path write(const std::string& bytes) {
        const auto path = std::filesystem::path(testing::TempDir()) /
                          ("params-" + std::to_string(static_cast<long>(getpid())) + ".txt");
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
};

TEST_F(ProfileParamFile, ShortOrMissingFilesAreRefusedAndLeaveTheDefaults) {
    ProfileParams p;
    EXPECT_FALSE(p.readProfileParamFile(write("V").string()));
    EXPECT_FALSE(p.readProfileParamFile("/nonexistent/params.txt"));
    EXPECT_FALSE(p.readProfileParamFile(testing::TempDir()));  // a folder
    EXPECT_TRUE(sameRecord(p, ProfileParams{}));
}

TEST_F(ProfileParamFile, UsableAndUnusableTextsAreBothRead) {
    ProfileParams p;
    EXPECT_TRUE(p.readProfileParamFile(write("VERSION=401\r\nSMOOTHING=5\r\n").string()));
    EXPECT_TRUE(sameRecord(p, ProfileParams{}));

    EXPECT_TRUE(p.readProfileParamFile(write("VERSION=400\r\nSMOOTHING=5\r\n").string()));
    EXPECT_EQ(p.smoothing, 5);
    EXPECT_EQ(p.a2bResolution, -1);
}

TEST_F(ProfileParamFile, TextEndsAtTheFirstNulByte) {
    ProfileParams p;
    EXPECT_TRUE(p.readProfileParamFile(
        write(std::string("VERSION=400\nMODE=2\n\0SMOOTHING=9\n", 32)).string()));
    EXPECT_EQ(p.mode, 2);
    EXPECT_EQ(p.smoothing, 3);
}

}  // namespace

}  // namespace gamutforge
