#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "base/clut_table.h"
#include "base/curve_stages.h"
#include "base/device_code.h"
#include "base/lcms_handles.h"

namespace gamutforge {

namespace {

TEST(ClutTable, FirstInputVariesSlowest) {
    ClutTable clut;
    const int32_t sizes[4] = {3, 4, 5, 2};
    ASSERT_TRUE(clut.setGrid(4, 3, sizes));
    EXPECT_EQ(clut.count(), 3u * 4 * 5 * 2 * 3);
    EXPECT_EQ(clut.index4(0, 0, 0, 1, 0), 3u);
    EXPECT_EQ(clut.index4(0, 0, 1, 0, 0), 6u);
    EXPECT_EQ(clut.index4(0, 1, 0, 0, 0), 30u);
    EXPECT_EQ(clut.index4(1, 0, 0, 0, 2), 122u);
    EXPECT_EQ(clut.index4(2, 3, 4, 1, 2), clut.count() - 1);
    for (std::size_t i = 0; i < clut.count(); ++i) {
        ASSERT_EQ(clut.table()[i], 0);
    }

    ASSERT_TRUE(clut.setUniform(3, 4, 5));
    EXPECT_EQ(clut.count(), 500u);
    EXPECT_EQ(clut.index3(1, 2, 3, 1), 100u + 40 + 12 + 1);
}

TEST(ClutTable, RefusesSizesLcmsCannotTake) {
    ClutTable clut;
    const int32_t withZero[3] = {17, 17, 0};
    EXPECT_EQ(gridNodeCount(withZero, 3), 0u);
    EXPECT_EQ(gridNodeCount(withZero, 2), 289u);
    EXPECT_FALSE(clut.setGrid(3, 3, withZero));
    EXPECT_FALSE(clut.setUniform(16, 3, 2));
    EXPECT_FALSE(clut.setUniform(0, 3, 2));
    EXPECT_FALSE(clut.setUniform(4, 3, 100000));
}

// Hand-computed: v x 65535 rounded half up, the ends held, and a value that
// is not a number stored as no ink.
TEST(DeviceCode, EncodesTheNearestCodeAndHoldsTheEnds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        uint16_t code;
    } cases[] = {{0.0, 0},     {1.0, 65535},  {0.5, 32768},       {1.0 / 3.0, 21845}, {0.25, 16384},
                 {0.00001, 1}, {0.000007, 0}, {0.9999999, 65535}, {-0.2, 0},          {1.7, 65535},
                 {nan, 0},     {-inf, 0},     {inf, 65535}};
    for (const auto& c : cases) {
        EXPECT_EQ(encodeDevice(c.value), c.code) << c.value;
    }
}

// The entries of a 3-curve stage, read back through lcms2 at each input code.
std::vector<std::vector<uint16_t>> curveEntries(StageHandle stage) {
    PipelineHandle lut(cmsPipelineAlloc(nullptr, 3, 3));
    EXPECT_TRUE(cmsPipelineInsertStage(lut.get(), cmsAT_END, stage.release()));
    std::vector<std::vector<uint16_t>> entries(3, std::vector<uint16_t>(256));
    for (int e = 0; e < 256; ++e) {
        const uint16_t in[3] = {static_cast<uint16_t>(257 * e), static_cast<uint16_t>(257 * e),
                                static_cast<uint16_t>(257 * e)};
        uint16_t out[3];
        cmsPipelineEval16(in, out, lut.get());
        for (int c = 0; c < 3; ++c) {
            entries[c][e] = out[c];
        }
    }
    return entries;
}

TEST(CurveStages, ShadowCurvesOpenTheDarkestCodesAndScaleAb) {
    const auto entries = curveEntries(shadowCurves());
    for (int e = 0; e <= 8; ++e) {
        EXPECT_EQ(entries[0][e], 0) << e;
    }
    // e = 9: j = 1, d = sqrt(1/70): (1-d)*65535/247 + d*257*9, hand-computed.
    EXPECT_EQ(entries[0][9], 510);
    EXPECT_EQ(entries[0][78], 20046);
    EXPECT_EQ(entries[0][200], 257 * 200);
    EXPECT_EQ(entries[0][255], 65535);
    EXPECT_EQ(entries[1][255], 65279);
    EXPECT_EQ(entries[2][128], 32767);  // floor(128 * 255.996... + 0.5)
    for (int e = 1; e < 256; ++e) {
        EXPECT_GE(entries[0][e], entries[0][e - 1]) << e;
    }
}

TEST(CurveStages, IdentityAndLabIdentityEndPoints) {
    const auto identity = curveEntries(identityCurves(3));
    const auto lab = curveEntries(labIdentityCurves());
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(identity[c][0], 0);
        EXPECT_EQ(identity[c][255], 65535);
        EXPECT_EQ(identity[c][100], 25700);
    }
    EXPECT_EQ(lab[0][255], 65535);
    EXPECT_EQ(lab[1][255], 65279);
    EXPECT_EQ(lab[2][0], 0);
    EXPECT_EQ(identityCurves(0), nullptr);
    EXPECT_EQ(identityCurves(17), nullptr);
}

}  // namespace

}  // namespace gamutforge
