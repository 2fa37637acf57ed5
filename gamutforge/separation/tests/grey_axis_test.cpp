#include "separation/grey_axis.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <memory>

#include "gamutforge/gamut_test_tables.h"
#include "separation/gamut_model.h"

namespace gamutforge {

namespace {

class GreyAxisCmyk : public CmykProfileSuite {};

void expectStrictlyRising(const Curve1D& curve) {
    ASSERT_TRUE(curve.valid());
    for (int32_t i = 0; i < curve.lastIndex(); ++i) {
        EXPECT_LT(curve.knotPosition(i), curve.knotPosition(i + 1)) << i;
    }
}

TEST_F(GreyAxisCmyk, AxisPrintsNeutralsOfTheProfile) {
    const double black = 0.3;
    GamutModel gamut(true);
    ASSERT_EQ(gamut.buildFromCmykModel(*model_, 2.8, black, 1, InterpolationMethod::Tetrahedral),
              0);
    GreyAxis axis;
    ASSERT_TRUE(axis.buildGreyAxis(gamut, 3.0, 0));
    const Curve1D& c = axis.curveC();
    expectStrictlyRising(c);
    EXPECT_GT(c.lastIndex(), 60);
    EXPECT_NEAR(axis.lastL(), gamut.whiteL(), 1.0);
    EXPECT_GE(axis.firstL(), gamut.blackL());

    // Print each axis point through lcms2: it must have the axis' colour.
    for (int32_t i = 0; i <= c.lastIndex(); i += 5) {
        const double lightness = c.knotPosition(i);
        const double inks[4] = {c.knotValue(i), axis.curveM().knotValue(i),
                                axis.curveY().knotValue(i), black};
        double lab[3];
        ASSERT_TRUE(cmykProfileLab(kDefaultCmykProfile, inks, lab));
        EXPECT_NEAR(lab[0], lightness, 1.5) << i;
        EXPECT_NEAR(lab[1], axis.curveA().knotValue(i), 1.5) << i;
        EXPECT_NEAR(lab[2], axis.curveB().knotValue(i), 1.5) << i;
        EXPECT_DOUBLE_EQ(axis.curveChroma().knotValue(i),
                         std::hypot(axis.curveA().knotValue(i), axis.curveB().knotValue(i)));
        // This printer reaches true greys through the middle tones (paper
        // under black is not quite neutral).
        if (lightness > 30.0 && lightness < axis.lastL() - 3.0) {
            EXPECT_LT(axis.curveChroma().knotValue(i), 1.0) << lightness;
        }
    }
    EXPECT_EQ(axis.greyC(axis.firstL()), c.knotValue(0));
    EXPECT_EQ(axis.greyY(axis.lastL()), axis.curveY().knotValue(c.lastIndex()));

    // Neutral ends within the tolerance, and the share of the axis above the black end.
    EndPoint dark;
    EndPoint light;
    axis.copyBlackEnd(dark);
    axis.copyWhiteEnd(light);
    EXPECT_LE(std::hypot(dark.lab[1], dark.lab[2]), 3.0);
    EXPECT_LE(std::hypot(light.lab[1], light.lab[2]), 3.0);
    EXPECT_EQ(dark.lab[0], axis.blackEndL());
    EXPECT_EQ(light.lab[0], axis.whiteEndL());
    EXPECT_LT(axis.blackEndL(), axis.whiteEndL());
    EXPECT_DOUBLE_EQ(axis.neutralFraction(),
                     1.0 - (axis.blackEndL() - axis.firstL()) / (axis.lastL() - axis.firstL()));
    EXPECT_GT(axis.neutralFraction(), 0.001);
    EXPECT_LE(axis.neutralFraction(), 1.0);
}

TEST_F(GreyAxisCmyk, WideOrUnmetToleranceTakesTheWholeAxis) {
    GamutModel gamut(true);
    ASSERT_EQ(gamut.buildFromCmykModel(*model_, 2.8, 0.5, 2, InterpolationMethod::Tetrahedral), 0);
    GreyAxis axis;
    for (double tolerance : {9.5, 20.0, -1.0}) {
        ASSERT_TRUE(axis.buildGreyAxis(gamut, tolerance, 2));
        EndPoint dark;
        EndPoint light;
        axis.copyBlackEnd(dark);
        axis.copyWhiteEnd(light);
        EXPECT_EQ(axis.neutralFraction(), 1.0) << tolerance;
        EXPECT_EQ(axis.blackEndL(), axis.firstL()) << tolerance;
        EXPECT_EQ(axis.whiteEndL(), axis.lastL()) << tolerance;
        EXPECT_EQ(dark.device[0], axis.curveC().knotValue(0));
        EXPECT_EQ(light.device[2], axis.curveY().knotValue(axis.curveY().lastIndex()));
        EXPECT_EQ(dark.lab[1], axis.curveA().knotValue(0));
    }
}

void expectSameCurve(const Curve1D& a, const Curve1D& b) {
    ASSERT_EQ(a.lastIndex(), b.lastIndex());
    for (int32_t i = 0; i <= a.lastIndex(); ++i) {
        ASSERT_EQ(a.knotPosition(i), b.knotPosition(i)) << i;
        ASSERT_EQ(a.knotValue(i), b.knotValue(i)) << i;
    }
}

void expectSameEnd(const EndPoint& a, const EndPoint& b) {
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(a.device[c], b.device[c]);
        EXPECT_EQ(a.lab[c], b.lab[c]);
    }
}

// Black generation relies on the quick method and on reused objects: both
// must give the very doubles of the reference method with fresh objects.
TEST_F(GreyAxisCmyk, QuickAxisOnReusedObjectsMatchesTheReference) {
    struct Trial {
        double inkLimit, black;
        int32_t smoothing;
        InterpolationMethod method;
        double tolerance;
    };
    const Trial trials[] = {
        {3.0, 0.0, 0, InterpolationMethod::Tetrahedral, 2.0},
        {2.8, 0.3, 2, InterpolationMethod::Tetrahedral, 0.5},
        {2.4, 0.7, 1, InterpolationMethod::CatmullRom, 4.0},
        {2.6, 1.0, 3, InterpolationMethod::Tetrahedral, 1.0},
        {1.2, 0.95, 0, InterpolationMethod::Tetrahedral, 3.0},
    };
    GamutModel reusedGamut(true);
    GreyAxis reusedAxis;
    for (const Trial& t : trials) {
        SCOPED_TRACE(t.black);
        const int32_t built =
            reusedGamut.buildFromCmykModel(*model_, t.inkLimit, t.black, t.smoothing, t.method);
        GamutModel freshGamut(true);
        freshGamut.setReferenceBuild(true);
        ASSERT_EQ(
            freshGamut.buildFromCmykModel(*model_, t.inkLimit, t.black, t.smoothing, t.method),
            built);
        if (built != 0) {
            continue;
        }
        const bool quick = reusedAxis.buildGreyAxis(reusedGamut, t.tolerance, t.smoothing);
        GreyAxis traced;
        ASSERT_EQ(
            traced.buildGreyAxis(freshGamut, t.tolerance, t.smoothing, GreyAxis::Method::Reference),
            quick);
        if (!quick) {
            continue;
        }
        expectSameCurve(reusedAxis.curveC(), traced.curveC());
        expectSameCurve(reusedAxis.curveM(), traced.curveM());
        expectSameCurve(reusedAxis.curveY(), traced.curveY());
        expectSameCurve(reusedAxis.curveA(), traced.curveA());
        expectSameCurve(reusedAxis.curveB(), traced.curveB());
        expectSameCurve(reusedAxis.curveChroma(), traced.curveChroma());
        EndPoint a;
        EndPoint b;
        reusedAxis.copyBlackEnd(a);
        traced.copyBlackEnd(b);
        expectSameEnd(a, b);
        reusedAxis.copyWhiteEnd(a);
        traced.copyWhiteEnd(b);
        expectSameEnd(a, b);
        EXPECT_EQ(reusedAxis.neutralFraction(), traced.neutralFraction());
    }
}

TEST_F(GreyAxisCmyk, AxisOfAnInvalidGamutIsNotValid) {
    GreyAxis axis;
    EXPECT_FALSE(axis.valid());
    EXPECT_EQ(axis.greyC(50.0), 0.0);
    GamutModel gamut(true);
    ASSERT_EQ(gamut.buildFromCmykModel(*model_, 0.5, 1.0, 0, InterpolationMethod::Tetrahedral), -1);
    EXPECT_FALSE(axis.buildGreyAxis(gamut, 3.0, 0));
    EXPECT_EQ(axis.greyM(50.0), 0.0);
}

TEST(GreyAxisEqualRgb, FollowsTheGreysOfTheTable) {
    Grid3D table;
    ASSERT_TRUE(sampleSrgbTable(table, 17));
    GreyAxis axis;
    ASSERT_TRUE(axis.buildGreyAxisFromEqualRgb(table, 0));
    const Curve1D& c = axis.curveC();
    expectStrictlyRising(c);
    // Black, 99 greys and paper white.
    ASSERT_EQ(c.lastIndex(), 100);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM t = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL,
                                         INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    for (int32_t i = 0; i <= 100; ++i) {
        const double d = i / 100.0;
        EXPECT_DOUBLE_EQ(c.knotValue(i), 1.0 - d);
        EXPECT_EQ(axis.curveM().knotValue(i), c.knotValue(i));
        EXPECT_EQ(axis.curveChroma().knotValue(i), 0.0);
        const double rgb[3] = {d, d, d};
        cmsCIELab out;
        cmsDoTransform(t, rgb, &out, 1);
        EXPECT_NEAR(c.knotPosition(i), out.L, 0.5) << i;
    }
    cmsDeleteTransform(t);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    EXPECT_EQ(axis.neutralFraction(), 1.0);
    EXPECT_EQ(axis.blackEndL(), axis.firstL());
    EXPECT_EQ(axis.whiteEndL(), axis.lastL());
}

TEST(GreyAxisEqualRgb, PaperDarkerThanTheLastGreyStillEndsAboveIt) {
    // Three nodes per axis: L* rises to 65 at mid grey, then falls to 60 at white.
    Grid3D table;
    ASSERT_TRUE(table.resize(3, 3, 3, 3, 1.0, 1.0, 1.0));
    for (int32_t z = 0; z < 3; ++z)
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 3; ++x) {
                const double mean = (x + y + z) / 6.0;
                table.set(x, y, z, 0, x + y + z == 6 ? 60.0 : 40.0 + 50.0 * mean);
                table.set(x, y, z, 1, 0.0);
                table.set(x, y, z, 2, 0.0);
            }
    GreyAxis axis;
    ASSERT_TRUE(axis.buildGreyAxisFromEqualRgb(table, 3));
    expectStrictlyRising(axis.curveC());
    const double lastGrey = axis.curveC().knotPosition(axis.curveC().lastIndex() - 1);
    EXPECT_NEAR(lastGrey, 65.0, 1e-9);
    EXPECT_DOUBLE_EQ(axis.lastL(), lastGrey + 0.0001);
    EndPoint white;
    axis.copyWhiteEnd(white);
    EXPECT_EQ(white.device[0], 0.0);
    EXPECT_EQ(axis.greyY(axis.lastL()), 0.0);
}

}  // namespace

}  // namespace gamutforge
