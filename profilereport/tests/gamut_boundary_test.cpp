#include <gtest/gtest.h>

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "gamut_boundary.h"
#include "grid_gamut.h"
#include "lcms_session.h"
#include "output_profile.h"

using namespace profilereport;

namespace {

const std::string kDefaultCmyk = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

GamutBoundary traced(const std::string& path, double inkLimit) {
    LcmsSession session;
    OutputProfile profile;
    std::string error;
    GamutBoundary boundary;
    EXPECT_TRUE(openOutputProfile(session, path, "profile", profile, error)) << error;
    EXPECT_TRUE(computeGamutBoundary(profile, DeviceDomain{inkLimit}, boundary, error)) << error;
    return boundary;
}

}  // namespace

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
    // which the trapezoid rule on a 1 L* grid follows within 0.1 %.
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
    // The cylinder holds the whole cone, the cone half the cylinder's core.
    EXPECT_NEAR(GamutBoundary::sharedVolume(cone, cylinder), cone.volume(), 1e-6);
    EXPECT_NEAR(GamutBoundary::sharedVolume(cylinder, cone), cone.volume(), 1e-6);
}

TEST(GamutBoundary, ForwardTableTraceAgreesWithADenseGridOfInks) {
    // Debian's SWOP-like profile within 300 % and, as a second gamut of
    // another shape, the same profile with an ink limit of 200 %.
    const GamutBoundary full = traced(kDefaultCmyk, 300.0);
    const GamutBoundary limited = traced(kDefaultCmyk, 200.0);
    const GridGamut gridFull(kDefaultCmyk, 300.0, 41);
    const GridGamut gridLimited(kDefaultCmyk, 200.0, 41);
    EXPECT_NEAR(full.volume(), gridFull.volume(), 0.02 * gridFull.volume());
    EXPECT_NEAR(limited.volume(), gridLimited.volume(), 0.02 * gridLimited.volume());
    EXPECT_LT(limited.volume(), 0.95 * full.volume());
    // Less ink reaches nothing more: the smaller gamut lies inside the larger.
    const double shared = GamutBoundary::sharedVolume(full, limited);
    EXPECT_NEAR(shared / limited.volume(), 1.0, 0.002);
    EXPECT_NEAR(shared / full.volume(),
                GridGamut::shared(gridFull, gridLimited) / gridFull.volume(), 0.02);
    std::printf("default_cmyk: 300 %% %.0f (grid %.0f), 200 %% %.0f (grid %.0f)\n", full.volume(),
                gridFull.volume(), limited.volume(), gridLimited.volume());
    // Nothing is reproducible at L* 0 below this profile's black.
    EXPECT_EQ(full.chromaAt(0, 0), 0.0);
}
