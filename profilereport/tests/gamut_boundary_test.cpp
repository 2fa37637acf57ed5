#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>

#include "gamut_boundary.h"
#include "lcms_session.h"
#include "output_profile.h"

using namespace profilereport;

TEST(GamutBoundary, VolumeOfAKnownShape) {
    // A cylinder of chroma 50 from L* 0 to 100: its 360-gon slices have the
    // area 360 * 1/2 * 50^2 * sin(1 degree).
    GamutBoundary cylinder;
    cylinder.chroma.assign(GamutBoundary::kLightnesses * GamutBoundary::kHues, 50.0);
    const double slice = 180.0 * 2500.0 * std::sin(std::numbers::pi / 180.0);
    EXPECT_NEAR(cylinder.volume(), 100.0 * slice, 1e-6);
    EXPECT_NEAR(cylinder.volume(), std::numbers::pi * 2500.0 * 100.0, 0.01 * 2500.0 * 100.0);

    // A double cone, chroma 0 at both ends and 50 at L* 50: two cones of
    // height 50 over the slice area. The areas grow with the square of L*,
    // which the trapezoid rule on a 2 L* grid follows within 0.1 %.
    GamutBoundary cone;
    cone.chroma.resize(GamutBoundary::kLightnesses * GamutBoundary::kHues);
    for (int l = 0; l < GamutBoundary::kLightnesses; ++l) {
        const double lightness = l * GamutBoundary::kLightnessStep;
        const double c = 50.0 - std::abs(lightness - 50.0);
        for (int h = 0; h < GamutBoundary::kHues; ++h) {
            cone.chroma[l * GamutBoundary::kHues + h] = c;
        }
    }
    EXPECT_NEAR(cone.volume(), 2.0 * slice * 50.0 / 3.0, 0.001 * 2.0 * slice * 50.0 / 3.0);
    EXPECT_EQ(cone.topOutline()[17], 50.0);
    EXPECT_EQ(cone.cuspLightness()[17], 50.0);
}

TEST(GamutBoundary, TracesTheBoundaryOfARealPrinterProfile) {
    LcmsSession session;
    OutputProfile profile;
    std::string error;
    ASSERT_TRUE(openOutputProfile(session, "/usr/share/color/icc/ghostscript/default_cmyk.icc",
                                  "profile", profile, error))
        << error;
    GamutBoundary boundary;
    ASSERT_TRUE(computeGamutBoundary(profile, boundary, error)) << error;
    // A plain dense walk inwards from chroma 140 in steps of 0.25 finds the
    // outermost colour that survives; the boundary must survive too and lie
    // at that walk's edge, except on a ray whose outer rim is thinner than
    // the search's coarse step.
    const TransformHandle roundTrip = [&] {
        cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
        cmsHPROFILE chain[4] = {lab, profile.handle.get(), profile.handle.get(), lab};
        TransformHandle t(cmsCreateMultiprofileTransform(chain, 4, TYPE_Lab_DBL, TYPE_Lab_DBL,
                                                         INTENT_RELATIVE_COLORIMETRIC,
                                                         cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE));
        cmsCloseProfile(lab);
        return t;
    }();
    const auto survives = [&](double lightness, double chroma, double angle) {
        const cmsCIELab in{lightness, chroma * std::cos(angle), chroma * std::sin(angle)};
        cmsCIELab out;
        cmsDoTransform(roundTrip.get(), &in, &out, 1);
        return cmsDeltaE(&in, &out) <= GamutBoundary::kTolerance;
    };
    int rays = 0;
    int atTheEdge = 0;
    for (const double lightness : {30.0, 50.0, 70.0}) {
        const int l = GamutBoundary::lightnessIndex(lightness);
        for (int h = 0; h < GamutBoundary::kHues; h += 15) {
            const double angle = h * std::numbers::pi / 180.0;
            const double c = boundary.chromaAt(l, h);
            ASSERT_GT(c, 10.0) << "L* " << lightness << " hue " << h;
            EXPECT_TRUE(survives(lightness, c, angle)) << "L* " << lightness << " hue " << h;
            double edge = 140.0;
            while (edge > 0.0 && !survives(lightness, edge, angle)) {
                edge -= 0.25;
            }
            EXPECT_LE(c, edge + 0.25) << "L* " << lightness << " hue " << h;
            atTheEdge += std::abs(c - edge) <= 0.5 ? 1 : 0;
            ++rays;
        }
    }
    EXPECT_EQ(rays, 72);
    EXPECT_GE(atTheEdge, 68) << "of " << rays;
    std::printf("default_cmyk: %d of %d rays at the dense walk's edge\n", atTheEdge, rays);
    // Nothing is reproducible at L* 0 below this profile's black.
    EXPECT_EQ(boundary.chromaAt(0, 0), 0.0);
}
