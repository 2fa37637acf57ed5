#include "base/colour_arithmetic.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <numbers>

namespace gamutforge {

namespace {

constexpr double kPi = std::numbers::pi;

void expectTriple(const ColourTriple& actual, const ColourTriple& expected, double tolerance) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
    }
}

struct HslCase {
    ColourTriple rgb;
    ColourTriple hsl;
};

TEST(ColourArithmetic, RgbToHslMatchesHandComputedCases) {
    const HslCase cases[] = {
        {{1, 0, 0}, {0, 0.5, 1}},
        {{0, 1, 0}, {1.0 / 3, 0.5, 1}},
        {{0, 0, 1}, {2.0 / 3, 0.5, 1}},
        {{0.4, 0.4, 0.4}, {0, 0.4, 0}},
        {{1.2, -0.1, 0}, {0, 0.5, 1}},             // clamped to pure red
        {{0.2, 0.4, 0.6}, {7.0 / 12, 0.4, 0.5}},   // 210 degrees, L < 0.5 branch
        {{1, 1, 0}, {1.0 / 6, 0.5, 1}},            // red/green tie takes the red branch
        {{1, 0, 1}, {5.0 / 6, 0.5, 1}},            // negative hue wraps
        {{0.9, 0.7, 0.8}, {11.0 / 12, 0.8, 0.5}},  // L >= 0.5 branch: 0.2 / (2 - 1.6)
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rgb[0] << "," << c.rgb[1] << "," << c.rgb[2]);
        expectTriple(rgbToHsl(c.rgb), c.hsl, 1e-12);
    }
}

TEST(ColourArithmetic, HslToRgbInvertsRgbToHslInsideTheCube) {
    for (int r = 0; r <= 10; ++r) {
        for (int g = 0; g <= 10; ++g) {
            for (int b = 0; b <= 10; ++b) {
                ColourTriple rgb = {r / 10.0, g / 10.0, b / 10.0};
                SCOPED_TRACE(testing::Message() << r << "," << g << "," << b);
                expectTriple(hslToRgb(rgbToHsl(rgb)), rgb, 1e-12);
            }
        }
    }
}

TEST(ColourArithmetic, HueToChannelSectors) {
    // p = 0.2, q = 0.8: rising, flat top, falling and flat bottom sectors.
    EXPECT_NEAR(hueToChannel(0.2, 0.8, 0.1), 0.2 + 0.6 * 0.6, 1e-15);
    EXPECT_DOUBLE_EQ(hueToChannel(0.2, 0.8, 0.3), 0.8);
    EXPECT_NEAR(hueToChannel(0.2, 0.8, 0.6), 0.2 + 0.6 * (2.0 / 3 - 0.6) * 6, 1e-15);
    EXPECT_DOUBLE_EQ(hueToChannel(0.2, 0.8, 0.9), 0.2);
    // Out-of-range hues wrap once.
    EXPECT_NEAR(hueToChannel(0.2, 0.8, -0.9), hueToChannel(0.2, 0.8, 0.1), 1e-15);
    EXPECT_NEAR(hueToChannel(0.2, 0.8, 1.3), hueToChannel(0.2, 0.8, 0.3), 1e-15);
}

// lcms2 is an independent implementation of the same CIE formulas; the
// constants differ only beyond the 8th significant digit.
TEST(ColourArithmetic, XyzToLabAgreesWithLcms) {
    const ColourTriple whites[] = {kD50White, {0.8812, 0.9125, 0.7350}};
    for (const auto& white : whites) {
        cmsCIEXYZ w = {white[0], white[1], white[2]};
        for (double x : {0.0, 0.001, 0.006, 0.0085, 0.009, 0.05, 0.2, 0.5, 0.9, 1.1}) {
            for (double y : {0.0, 0.002, 0.008, 0.0089, 0.03, 0.18, 0.6, 1.0}) {
                for (double z : {0.0, 0.004, 0.0075, 0.1, 0.4, 0.8249}) {
                    cmsCIEXYZ xyz = {x, y, z};
                    cmsCIELab expected;
                    cmsXYZ2Lab(&w, &expected, &xyz);
                    SCOPED_TRACE(testing::Message() << x << "," << y << "," << z);
                    expectTriple(xyzToLab({x, y, z}, white), {expected.L, expected.a, expected.b},
                                 2e-5);
                }
            }
        }
    }
}

TEST(ColourArithmetic, LabToXyzAgreesWithLcms) {
    const ColourTriple whites[] = {kD50White, {0.8812, 0.9125, 0.7350}};
    for (const auto& white : whites) {
        cmsCIEXYZ w = {white[0], white[1], white[2]};
        for (double l : {0.0, 2.0, 7.9, 8.0, 8.1, 25.0, 50.0, 75.0, 100.0}) {
            for (double a : {-100.0, -40.0, -5.0, 0.0, 12.0, 80.0}) {
                for (double b : {-90.0, -20.0, 0.0, 7.0, 60.0, 110.0}) {
                    cmsCIELab lab = {l, a, b};
                    cmsCIEXYZ expected;
                    cmsLab2XYZ(&w, &expected, &lab);
                    SCOPED_TRACE(testing::Message() << l << "," << a << "," << b);
                    expectTriple(labToXyz({l, a, b}, white), {expected.X, expected.Y, expected.Z},
                                 1e-8);
                }
            }
        }
    }
}

TEST(ColourArithmetic, LabEdgeCases) {
    expectTriple(xyzToLab(kD50White, kD50White), {100, 0, 0}, 1e-12);
    expectTriple(xyzToLabD50(kD50White), {100, 0, 0}, 1e-12);
    expectTriple(xyzToLabD50({0, 0, 0}), {0, 0, 0}, 1e-12);
    // Y / Yw = 0.008 is below the threshold: L* comes from the lightness slope.
    EXPECT_DOUBLE_EQ(xyzToLabD50({0.9642 * 0.008, 0.008, 0.8249 * 0.008})[0], 7.2263704464);
    // L* = 8 takes the linear branch, just above it the cube.
    EXPECT_DOUBLE_EQ(labToXyzD50({8.0, 0, 0})[1], 8.0 / 903.2963058);
    double fy = (8.5 + 16.0) / 116.0;
    EXPECT_DOUBLE_EQ(labToXyzD50({8.5, 0, 0})[1], fy * fy * fy);
    // The D50 forms use the fixed white.
    expectTriple(labToXyzD50({50, 20, -30}), labToXyz({50, 20, -30}, {0.9642, 1.0, 0.8249}), 0);
}

TEST(ColourArithmetic, HueAndVectorAnglesMatchHandValues) {
    EXPECT_DOUBLE_EQ(hueAngle(0, 0), kPi / 2);
    EXPECT_DOUBLE_EQ(hueAngle(0, -2), 3 * kPi / 2);
    EXPECT_DOUBLE_EQ(hueAngle(1, 0), 0);
    EXPECT_DOUBLE_EQ(hueAngle(-1, 0), kPi);
    EXPECT_DOUBLE_EQ(hueAngle(1, -1), 7 * kPi / 4);
    EXPECT_DOUBLE_EQ(hueAngle(-1, -1), 5 * kPi / 4);
    EXPECT_DOUBLE_EQ(hueAngle(-1, 1), 3 * kPi / 4);
    EXPECT_DOUBLE_EQ(vectorAngle(0, 0), 0);
    EXPECT_DOUBLE_EQ(vectorAngle(-1, -1), 5 * kPi / 4);
    EXPECT_DOUBLE_EQ(vectorAngle(0, -3), 3 * kPi / 2);
    EXPECT_DOUBLE_EQ(vectorAngle(-2, 0), kPi);
}

TEST(ColourArithmetic, AnglesAgreeWithAtan2AllAround) {
    for (int k = 0; k < 720; ++k) {
        double theta = (k + 0.25) * kPi / 360;
        double x = 3 * std::cos(theta);
        double y = 3 * std::sin(theta);
        SCOPED_TRACE(k);
        EXPECT_NEAR(hueAngle(x, y), theta, 1e-12);
        EXPECT_NEAR(vectorAngle(x, y), theta, 1e-12);
        EXPECT_GE(hueAngle(x, y), 0.0);
        EXPECT_LT(vectorAngle(x, y), 2 * kPi);
    }
}

TEST(ColourArithmetic, DistancesAndSmallHelpers) {
    EXPECT_DOUBLE_EQ(distance3(1, 2, 3, 4, 6, 15), 13);
    // Differences (3, 4, 12) weighted by (2, 0.5, 0.25): (6, 2, 3) -> 7.
    EXPECT_DOUBLE_EQ(weightedDistance3(1, 2, 3, 4, 6, 15, 2, 0.5, 0.25), 7);
    EXPECT_EQ(max3(1, 3, 2), 3);
    EXPECT_EQ(max3(-1, -3, -2), -1);
    EXPECT_EQ(min3(1, 3, -2), -2);
    EXPECT_EQ(min3(0.5, 0.25, 0.75), 0.25);
    EXPECT_EQ(clampRange(0.5, 0, 1), 0.5);
    EXPECT_EQ(clampRange(-0.5, 0, 1), 0);
    EXPECT_EQ(clampRange(1.5, 0, 1), 1);
    EXPECT_EQ(clampRange(0.5, 2, 1), 2);  // low wins when the bounds cross
}

}  // namespace

}  // namespace gamutforge
