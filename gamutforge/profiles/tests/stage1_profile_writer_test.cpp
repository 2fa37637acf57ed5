#include "profiles/stage1_profile_writer.h"

#include <gtest/gtest.h>
#include <lcms2_plugin.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/lcms_handles.h"
#include "base/private_tags.h"
#include "base/profile_params.h"
#include "base/profile_tags.h"
#include "base/save_profile.h"
#include "base/separation_params.h"
#include "tables/grid4d.h"

namespace gamutforge {

namespace fs = std::filesystem;

namespace {

// A smooth made-up printer: ink darkens and colours, black darkens most.
void syntheticLab(double c, double m, double y, double k, double lab[3]) {
    lab[0] = 100.0 - 25.0 * c - 30.0 * m - 10.0 * y - 40.0 * k + 15.0 * c * m * y * k;
    lab[1] = 60.0 * m - 30.0 * c - 5.0 * y;
    lab[2] = 70.0 * y - 40.0 * c - 10.0 * m;
}

void fillGrid(Grid4D& grid, int n, int nk) {
    ASSERT_TRUE(grid.resize(n, n, n, nk, 3, 1.0, 1.0, 1.0, 1.0));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            for (int l = 0; l < n; ++l) {
                for (int k = 0; k < nk; ++k) {
                    double lab[3];
                    syntheticLab(grid.nodeCoordinate(i, 0), grid.nodeCoordinate(j, 1),
                                 grid.nodeCoordinate(l, 2),
                                 nk == 2 ? 0.0 : grid.nodeCoordinate(k, 3), lab);
                    for (int ch = 0; ch < 3; ++ch) {
                        grid.set(i, j, l, k, ch, lab[ch]);
                    }
                }
            }
        }
    }
}

class Stage1WriterTest : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::path(testing::TempDir()) /
               ("stage1-" +
                std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(static_cast<long>(getpid())));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(Stage1WriterTest, CmykProfileCarriesTheModelTableAndItsTags) {
    Grid4D grid;
    fillGrid(grid, 9, 9);
    ProfileParams params;
    params.parseProfileParams("VERSION=400\nSMOOTHING=5\nA2B_RESOLUTION=9");
    SeparationParams separation;
    separation.parseSeparationParams("VERSION=400\nINKLIMIT=300\nKGCR=500\nMAXK=900");
    const cmsCIEXYZ white = {0.8448, 0.8762, 0.7457};
    const std::string path = (dir_ / "job.001.icm").string();

    ASSERT_TRUE(writeStage1Profile({grid, false, white, params}, path, separation));

    const ProfileHandle profile(cmsOpenProfileFromFile(path.c_str(), "r"));
    ASSERT_TRUE(profile);
    EXPECT_NEAR(cmsGetProfileVersion(profile.get()), 4.3, 1e-9);
    EXPECT_EQ(cmsGetDeviceClass(profile.get()), cmsSigOutputClass);
    EXPECT_EQ(cmsGetColorSpace(profile.get()), cmsSigCmykData);
    EXPECT_EQ(cmsGetPCS(profile.get()), cmsSigLabData);
    EXPECT_EQ(cmsGetHeaderRenderingIntent(profile.get()), 3u);
    // The other intents share the one table.
    EXPECT_NE(cmsTagLinkedTo(profile.get(), cmsSigAToB0Tag), 0);
    EXPECT_NE(cmsTagLinkedTo(profile.get(), cmsSigAToB2Tag), 0);
    EXPECT_EQ(cmsReadTag(profile.get(), cmsSigAToB0Tag), cmsReadTag(profile.get(), cmsSigAToB1Tag));
    EXPECT_EQ(cmsReadTag(profile.get(), cmsSigAToB2Tag), cmsReadTag(profile.get(), cmsSigAToB1Tag));
    EXPECT_EQ(cmsReadTag(profile.get(), cmsSigBToA2Tag), cmsReadTag(profile.get(), cmsSigBToA1Tag));

    char description[64] = {};
    cmsGetProfileInfoASCII(profile.get(), cmsInfoDescription, "en", "US", description,
                           sizeof description);
    EXPECT_STREQ(description, "job.001.icm");
    const auto* wtpt =
        static_cast<const cmsCIEXYZ*>(cmsReadTag(profile.get(), cmsSigMediaWhitePointTag));
    ASSERT_NE(wtpt, nullptr);
    EXPECT_NEAR(wtpt->Y, 0.8762, 1e-4);

    ProfileParams readParams;
    ASSERT_TRUE(readProfileParamsTag(profile.get(), readParams));
    EXPECT_EQ(readParams.formatProfileParams(), params.formatProfileParams());
    SeparationParams readSeparation;
    ASSERT_TRUE(readSeparationParamsTag(profile.get(), readSeparation));
    EXPECT_EQ(readSeparation.formatSeparationParams(), separation.formatSeparationParams());
    EXPECT_EQ(readDeviceKindTag(profile.get()), 1);
    EXPECT_EQ(cmsReadRawTag(profile.get(), kProfileParamsTag, nullptr, 0),
              4 + params.formatProfileParams().size());

    // A2B1 through lcms2 reproduces the table at its nodes and interpolates between them.
    const auto* a2b = static_cast<cmsPipeline*>(cmsReadTag(profile.get(), cmsSigAToB1Tag));
    ASSERT_NE(a2b, nullptr);
    for (const auto& cmyk : {std::array<double, 4>{0, 0, 0, 0},
                             {0.5, 0.25, 0.75, 0.125},
                             {1, 1, 1, 1},
                             {0.3, 0.6, 0.1, 0.9}}) {
        const cmsFloat32Number in[4] = {float(cmyk[0]), float(cmyk[1]), float(cmyk[2]),
                                        float(cmyk[3])};
        cmsFloat32Number out[3];
        cmsPipelineEvalFloat(in, out, a2b);
        double expected[3];
        syntheticLab(cmyk[0], cmyk[1], cmyk[2], cmyk[3], expected);
        EXPECT_NEAR(out[0] * 100.0, expected[0], 0.6);
        EXPECT_NEAR(out[1] * 255.0 - 128.0, expected[1], 0.6);
        EXPECT_NEAR(out[2] * 255.0 - 128.0, expected[2], 0.6);
    }

    // The placeholder B2A: white gives no ink, black full ink, whatever a* and b*.
    const auto* b2a = static_cast<cmsPipeline*>(cmsReadTag(profile.get(), cmsSigBToA1Tag));
    ASSERT_NE(b2a, nullptr);
    for (const float ab : {0.0f, 0.3f, 0.5f, 1.0f}) {
        const cmsFloat32Number white[3] = {1.0f, ab, 1.0f - ab};
        const cmsFloat32Number black[3] = {0.0f, ab, ab};
        cmsFloat32Number out[4];
        cmsPipelineEvalFloat(white, out, b2a);
        for (const float v : out) {
            EXPECT_NEAR(v, 0.0f, 1e-6);
        }
        cmsPipelineEvalFloat(black, out, b2a);
        for (const float v : out) {
            EXPECT_NEAR(v, 1.0f, 1e-6);
        }
    }
}

TEST_F(Stage1WriterTest, RgbProfileHasATwoNodeBlackAxisAndSaysRgb) {
    Grid4D grid;
    fillGrid(grid, 5, 2);
    const ProfileParams params;
    const SeparationParams separation;
    const std::string path = (dir_ / "rgb.001.icm").string();
    ASSERT_TRUE(writeStage1Profile({grid, true, {0.96, 1.0, 0.82}, params}, path, separation));

    const ProfileHandle profile(cmsOpenProfileFromFile(path.c_str(), "r"));
    ASSERT_TRUE(profile);
    EXPECT_EQ(readDeviceKindTag(profile.get()), 0);
    const auto* a2b = static_cast<cmsPipeline*>(cmsReadTag(profile.get(), cmsSigAToB1Tag));
    ASSERT_NE(a2b, nullptr);
    EXPECT_EQ(cmsPipelineStageCount(a2b), 3u);
    const cmsStage* clut = cmsPipelineGetPtrToFirstStage(a2b);
    clut = cmsStageNext(clut);
    ASSERT_EQ(cmsStageType(clut), cmsSigCLutElemType);
    const auto* data = static_cast<const _cmsStageCLutData*>(cmsStageData(clut));
    EXPECT_EQ(data->Params->nSamples[0], 5u);
    EXPECT_EQ(data->Params->nSamples[3], 2u);
    EXPECT_EQ(data->nEntries, 5u * 5 * 5 * 2 * 3);
}

TEST_F(Stage1WriterTest, PathWithoutSlashIsItsOwnDescription) {
    EXPECT_EQ(profileDescription("/out/job.001.icm"), "job.001.icm");
    EXPECT_EQ(profileDescription("C:\\out\\job.001.icm"), "C:\\out\\job.001.icm");
}

TEST_F(Stage1WriterTest, SaveReplacesWholeFilesOrWritesNothing) {
    const ProfileHandle srgb(cmsCreate_sRGBProfile());
    EXPECT_FALSE(saveProfile(srgb.get(), (dir_ / "missing-folder" / "x.icm").string()));
    EXPECT_FALSE(fs::exists(dir_ / "missing-folder"));

    const fs::path target = dir_ / "kept.icm";
    std::ofstream(target) << "old";
    ASSERT_TRUE(saveProfile(srgb.get(), target.string()));
    EXPECT_GT(fs::file_size(target), 3u);
    // Nothing but the profile itself is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST(PrivateTags, ProfileWithoutThemReadsAsUnknown) {
    const ProfileHandle profile(
        cmsOpenProfileFromFile("/usr/share/color/icc/ghostscript/srgb.icc", "r"));
    ASSERT_TRUE(profile);
    ProfileParams params;
    EXPECT_FALSE(readProfileParamsTag(profile.get(), params));
    SeparationParams separation;
    EXPECT_FALSE(readSeparationParamsTag(profile.get(), separation));
    EXPECT_EQ(readDeviceKindTag(profile.get()), -1);
    EXPECT_EQ(params.formatProfileParams(), ProfileParams{}.formatProfileParams());
}

}  // namespace

}  // namespace gamutforge
