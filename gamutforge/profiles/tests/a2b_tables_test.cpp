#include "profiles/a2b_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "base/lcms_handles.h"
#include "gamutforge/builder_fixtures.h"
#include "profiles/b2a_input_table.h"

namespace gamutforge {

namespace {

// Lab of a profile by lcms2's optimised 16-bit path, an independent route
// to the builders' unoptimised double transforms.
struct ProfileLab {
    ProfileHandle lab{cmsCreateLab4Profile(cmsD50_xyY())};
    TransformHandle transform;
    ProfileLab(cmsHPROFILE profile, cmsUInt32Number format)
        : transform(cmsCreateTransform(profile, format, lab.get(), TYPE_Lab_DBL,
                                       INTENT_RELATIVE_COLORIMETRIC, 0)) {}
    void operator()(const cmsUInt16Number* device, double out[3]) const {
        cmsDoTransform(transform.get(), device, out, 1);
    }
};

cmsUInt16Number word(double v) {
    return static_cast<cmsUInt16Number>(std::lround(v * 65535.0));
}

TEST(LoadB2aInputTable, SamplesTheStage2ProfileWithWhiteOnTop) {
    const ProfileHandle srgb(cmsOpenProfileFromFile(kSrgbPath, "r"));
    ASSERT_TRUE(srgb);
    const ProfileLab oracle(srgb.get(), TYPE_RGB_16);
    ASSERT_TRUE(oracle.transform);
    for (const bool isRgb : {false, true}) {
        JobRecords records("", isRgb);  // A2B_RESOLUTION stays at its default
        Grid3D grid;
        ASSERT_TRUE(loadB2aInputTable(records.job, srgb.get(), grid));
        const int32_t n = isRgb ? 17 : 41;
        ASSERT_EQ(grid.nx(), n);
        ASSERT_EQ(grid.nz(), n);
        EXPECT_EQ(grid.channels(), 3);
        for (const auto& node :
             std::vector<std::array<int, 3>>{{0, 0, 0}, {n - 1, 0, n / 2}, {3, n - 2, 5}}) {
            const cmsUInt16Number rgb[3] = {word(node[0] / (n - 1.0)), word(node[1] / (n - 1.0)),
                                            word(node[2] / (n - 1.0))};
            double lab[3];
            oracle(rgb, lab);
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(grid.get(node[0], node[1], node[2], c), lab[c], 0.2) << isRgb;
            }
        }
        EXPECT_EQ(grid.get(n - 1, n - 1, n - 1, 0), 100.0);
        EXPECT_EQ(grid.get(n - 1, n - 1, n - 1, 1), 0.0);
        EXPECT_EQ(grid.get(n - 1, n - 1, n - 1, 2), 0.0);
    }
    JobRecords records("", false);
    Grid3D grid;
    EXPECT_FALSE(loadB2aInputTable(records.job, nullptr, grid));
}

class MakeA2B1TableTest : public testing::Test {
  protected:
    MakeA2B1TableTest() : scratch_("a2b1") {}
    ScratchFolder scratch_;
};

// The stage-1 profile here is the default CMYK profile, read on CMYK ink
// axes, or as an RGB printer on inverted axes without black.
TEST_F(MakeA2B1TableTest, SamplesTheStage1ProfileOnDeviceAxes) {
    JobRecords records(scratch_.folder(), false);
    records.profileParams.a2bResolution = 5;
    Grid4D grid;
    EXPECT_FALSE(makeA2B1Table(records.job, grid));  // no stage-1 profile yet
    std::filesystem::copy_file(kDefaultCmykPath, scratch_.file("job.001.icm"));
    const ProfileHandle cmyk(cmsOpenProfileFromFile(kDefaultCmykPath, "r"));
    const ProfileLab oracle(cmyk.get(), TYPE_CMYK_16);
    ASSERT_TRUE(oracle.transform);

    ASSERT_TRUE(makeA2B1Table(records.job, grid));
    ASSERT_EQ(grid.nx(), 5);
    ASSERT_EQ(grid.nw(), 5);
    for (const auto& node :
         std::vector<std::array<int, 4>>{{0, 0, 0, 0}, {4, 1, 0, 2}, {2, 2, 2, 4}}) {
        const cmsUInt16Number ink[4] = {word(node[0] / 4.0), word(node[1] / 4.0),
                                        word(node[2] / 4.0), word(node[3] / 4.0)};
        double lab[3];
        oracle(ink, lab);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(grid.get(node[0], node[1], node[2], node[3], c), lab[c], 0.3);
        }
    }

    records.job.isRgb = true;
    ASSERT_TRUE(makeA2B1Table(records.job, grid));
    ASSERT_EQ(grid.nx(), 5);
    ASSERT_EQ(grid.nw(), 2);
    for (const auto& node : std::vector<std::array<int, 3>>{{4, 4, 4}, {0, 3, 4}, {1, 2, 0}}) {
        const cmsUInt16Number ink[4] = {word(1.0 - node[0] / 4.0), word(1.0 - node[1] / 4.0),
                                        word(1.0 - node[2] / 4.0), 0};
        double lab[3];
        oracle(ink, lab);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(grid.get(node[0], node[1], node[2], 0, c), lab[c], 0.3);
            EXPECT_EQ(grid.get(node[0], node[1], node[2], 1, c),
                      grid.get(node[0], node[1], node[2], 0, c));
        }
    }
}

// With black XYZ = 0.1 x D50 white, XYZ' = (XYZ - 0.1 W) / 0.9: the black
// goes to L* 0, white stays, and a neutral of Y 0.55 becomes Y 0.5, whose
// L* is 116 x 0.5^(1/3) - 16 = 76.0693.
TEST(MakeScaledA2BTables, ScalesBetweenBlackAndWhite) {
    const ColourTriple black = {0.09642, 0.1, 0.08249};
    Grid4D source;
    ASSERT_TRUE(source.resize(2, 2, 2, 3, 3, 1.0, 1.0, 1.0, 1.0));
    const double lBlack = 116.0 * std::cbrt(0.1) - 16.0;
    const double lMid = 116.0 * std::cbrt(0.55) - 16.0;
    const double lightness[3] = {100.0, lBlack, lMid};
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
            for (int k = 0; k < 2; ++k) {
                for (int l = 0; l < 3; ++l) {
                    source.set(i, j, k, l, 0, lightness[l]);
                    source.set(i, j, k, l, 1, 0.0);
                    source.set(i, j, k, l, 2, 0.0);
                }
            }
        }
    }
    Grid4D a2b0;
    Grid4D a2b2;
    ASSERT_TRUE(makeScaledA2BTables(black, source, a2b0, a2b2));
    ASSERT_EQ(a2b0.nw(), 3);
    ASSERT_EQ(a2b2.nx(), 2);
    const double expected[3] = {100.0, 0.0, 76.0693};
    for (int l = 0; l < 3; ++l) {
        EXPECT_NEAR(a2b0.get(1, 0, 1, l, 0), expected[l], 1e-3) << l;
        EXPECT_NEAR(a2b0.get(1, 0, 1, l, 1), 0.0, 1e-6) << l;
        EXPECT_EQ(a2b2.get(1, 0, 1, l, 0), a2b0.get(1, 0, 1, l, 0));
    }
    // A black point at white leaves nothing to scale into.
    EXPECT_FALSE(makeScaledA2BTables(kD50White, source, a2b0, a2b2));
}

}  // namespace

}  // namespace gamutforge
