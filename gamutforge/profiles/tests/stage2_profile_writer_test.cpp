#include "profiles/stage2_profile_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/lcms_handles.h"
#include "base/private_tags.h"
#include "gamutforge/builder_fixtures.h"
#include "gamutforge/nearest_code.h"
#include "grey_tag.h"
#include "separation/grey_axis.h"

namespace gamutforge {

namespace {

uint16_t bigEndian16(const std::string& bytes, std::size_t offset) {
    return static_cast<uint16_t>((static_cast<unsigned char>(bytes[offset]) << 8) |
                                 static_cast<unsigned char>(bytes[offset + 1]));
}

// RGB-like device values (1 = no ink) to Lab: equal values are neutral.
void separatedLab(Grid3D& grid, int32_t n) {
    ASSERT_TRUE(grid.resize(n, n, n, 3, 1.0, 1.0, 1.0));
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = 0; j < n; ++j) {
            for (int32_t k = 0; k < n; ++k) {
                const double r = grid.nodeCoordinate(i, 0);
                const double g = grid.nodeCoordinate(j, 1);
                const double b = grid.nodeCoordinate(k, 2);
                grid.set(i, j, k, 0, 12.0 + 84.0 * (0.3 * r + 0.5 * g + 0.2 * b));
                grid.set(i, j, k, 1, 60.0 * (r - g));
                grid.set(i, j, k, 2, 50.0 * (g - b));
            }
        }
    }
}

class Stage2ProfileTest : public testing::Test {
  protected:
    Stage2ProfileTest() : scratch_("stage2") {}
    void SetUp() override {
        separatedLab(grid_, 9);
        ASSERT_TRUE(makePlainTransform(transform_, false));
        stage1_.reset(cmsOpenProfileFromFile(kDefaultCmykPath, "r"));
        ASSERT_TRUE(stage1_);
    }
    std::string path() const { return scratch_.file("job.002.icm"); }

    ScratchFolder scratch_;
    Grid3D grid_;
    ThreeToFourTransform transform_;
    ProfileHandle stage1_;
};

TEST_F(Stage2ProfileTest, CmykPrinterGetsAnRgbProfileOverTheSeparationInput) {
    JobRecords records(scratch_.folder(), false);
    records.profileParams.smoothing = 7;
    GreyAxis grey;
    ASSERT_TRUE(grey.buildGreyAxisFromEqualRgb(grid_, 0));
    ASSERT_TRUE(writeStage2Profile(records.job, grid_, transform_, grey, stage1_.get()));
    const ProfileHandle profile(cmsOpenProfileFromFile(path().c_str(), "r"));
    ASSERT_TRUE(profile);
    EXPECT_EQ(cmsGetColorSpace(profile.get()), cmsSigRgbData);
    EXPECT_EQ(cmsGetHeaderRenderingIntent(profile.get()), 1u);
    EXPECT_EQ(readDeviceKindTag(profile.get()), 1);
    ProfileParams params;
    ASSERT_TRUE(readProfileParamsTag(profile.get(), params));
    EXPECT_EQ(params.smoothing, 7);
    EXPECT_EQ(rawTagOf(profile.get(), cmsSigMediaWhitePointTag),
              rawTagOf(stage1_.get(), cmsSigMediaWhitePointTag));
    // The other intents share the colorimetric tables.
    EXPECT_EQ(cmsTagLinkedTo(profile.get(), cmsSigAToB0Tag), cmsSigAToB1Tag);
    EXPECT_EQ(rawTagOf(profile.get(), cmsSigAToB2Tag), rawTagOf(profile.get(), cmsSigAToB1Tag));
    EXPECT_EQ(rawTagOf(profile.get(), cmsSigBToA2Tag), rawTagOf(profile.get(), cmsSigBToA1Tag));
    EXPECT_EQ(rawTagOf(profile.get(), cmsSigBToA0Tag), rawTagOf(profile.get(), cmsSigBToA1Tag));

    // A2B1 at device nodes gives the grid; B2A1 falls from 65535 to 0 as L rises.
    const ProfileHandle lab(cmsCreateLab4Profile(cmsD50_xyY()));
    const TransformHandle toLab(cmsCreateTransform(profile.get(), TYPE_RGB_DBL, lab.get(),
                                                   TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                                   cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE));
    ASSERT_TRUE(toLab);
    for (const auto& node : std::vector<std::array<int, 3>>{{0, 0, 0}, {8, 2, 5}, {3, 7, 1}}) {
        const double rgb[3] = {node[0] / 8.0, node[1] / 8.0, node[2] / 8.0};
        double got[3];
        cmsDoTransform(toLab.get(), rgb, got, 1);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(got[c], grid_.get(node[0], node[1], node[2], c), 0.005);
        }
    }
    const auto* b2a1 = static_cast<const cmsPipeline*>(cmsReadTag(profile.get(), cmsSigBToA1Tag));
    ASSERT_TRUE(b2a1);
    const cmsUInt16Number black[3] = {0, 32896, 32896};
    const cmsUInt16Number white[3] = {65535, 32896, 32896};
    cmsUInt16Number out[3];
    cmsPipelineEval16(black, out, b2a1);
    EXPECT_EQ(out[0], 65535);
    cmsPipelineEval16(white, out, b2a1);
    EXPECT_EQ(out[2], 0);

    // 'grey': the ends' L* and, per L*, the separation of the axis colour.
    const std::string tag = rawTagOf(profile.get(), kGreyTag);
    ASSERT_EQ(tag.size(), 816u);
    EXPECT_EQ(tag.substr(0, 4), "data");
    EndPoint dark;
    EndPoint light;
    grey.copyBlackEnd(dark);
    grey.copyWhiteEnd(light);
    ASSERT_LT(dark.lab[0], light.lab[0]);
    EXPECT_TRUE(isNearestCode(bigEndian16(tag, 4), dark.lab[0] / 100.0));
    EXPECT_TRUE(isNearestCode(bigEndian16(tag, 6), light.lab[0] / 100.0));
    for (const int l : {0, 30, 55, 100}) {
        const InkValues ink = transform_.evaluateTransform(
            1.0 - std::clamp(grey.greyC(l), 0.0, 1.0), 1.0 - std::clamp(grey.greyM(l), 0.0, 1.0),
            1.0 - std::clamp(grey.greyY(l), 0.0, 1.0));
        for (std::size_t c = 0; c < 4; ++c) {
            EXPECT_TRUE(isNearestCode(bigEndian16(tag, 8 + 8 * static_cast<std::size_t>(l) + 2 * c),
                                      ink[c]))
                << l << " " << c;
        }
    }
    // Mid-grey needs ink; the separation has no black.
    EXPECT_GT(bigEndian16(tag, 8 + 8 * 50), 1000);
    EXPECT_EQ(bigEndian16(tag, 8 + 8 * 50 + 6), 0);
}

// Without a grey axis every record is the separation of paper: no ink.
TEST_F(Stage2ProfileTest, InvalidGreyAxisGivesPaperRecords) {
    JobRecords records(scratch_.folder(), true);
    const GreyAxis none;
    ASSERT_FALSE(none.valid());
    ASSERT_TRUE(writeStage2Profile(records.job, grid_, transform_, none, stage1_.get()));
    const ProfileHandle profile(cmsOpenProfileFromFile(path().c_str(), "r"));
    ASSERT_TRUE(profile);
    EXPECT_EQ(readDeviceKindTag(profile.get()), 0);
    const std::string tag = rawTagOf(profile.get(), kGreyTag);
    ASSERT_EQ(tag.size(), 816u);
    EXPECT_EQ(tag.substr(4), std::string(812, '\0'));
}

TEST_F(Stage2ProfileTest, MissingWhitePointWritesNothing) {
    JobRecords records(scratch_.folder(), false);
    GreyAxis grey;
    const ProfileHandle noWhite(cmsCreateProfilePlaceholder(nullptr));
    EXPECT_FALSE(writeStage2Profile(records.job, grid_, transform_, grey, noWhite.get()));
    EXPECT_FALSE(writeStage2Profile(records.job, grid_, transform_, grey, nullptr));
    EXPECT_FALSE(std::filesystem::exists(path()));
}

}  // namespace

}  // namespace gamutforge
