#include <gtest/gtest.h>

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "gamut_boundary.h"
#include "lcms_session.h"
#include "output_profile.h"

using namespace profilereport;

namespace {

const std::string kDefaultCmyk = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

// The gamut of a CMYK profile from lcms2 alone, another way: every ink runs
// over a regular grid within the ink limit, and wherever an edge between two
// neighbouring grid points crosses a whole L*, the crossing (linear between
// the two colours) counts for its 2-degree hue band; a band reaches as far as
// its farthest crossing, and a slice's area is the sum of its bands' sectors.
// With 41 steps per ink this agrees with a finer grid within about 1 %.
class GridGamut {
  public:
    static constexpr int kBands = 180;

    GridGamut(const std::string& path, double inkLimit, int steps) : reach_(101 * kBands, 0.0) {
        cmsHPROFILE profile = cmsOpenProfileFromFile(path.c_str(), "r");
        cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
        cmsHTRANSFORM forward =
            cmsCreateTransform(profile, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL,
                               INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
        const int n = steps;
        const double step = 100.0 / (n - 1);
        const std::size_t plane = static_cast<std::size_t>(n) * n * n;
        std::vector<double> device(plane * 4);
        std::vector<cmsCIELab> previous(plane);
        std::vector<cmsCIELab> current(plane);
        const auto allowed = [&](int c, int m, int y, int k) {
            return (c + m + y + k) * step <= inkLimit + 1e-9;
        };
        for (int c = 0; c < n; ++c) {
            for (std::size_t i = 0; i < plane; ++i) {
                device[i * 4] = c * step;
                device[i * 4 + 1] = static_cast<double>(i / (n * n)) * step;
                device[i * 4 + 2] = static_cast<double>((i / n) % n) * step;
                device[i * 4 + 3] = static_cast<double>(i % n) * step;
            }
            cmsDoTransform(forward, device.data(), current.data(),
                           static_cast<cmsUInt32Number>(plane));
            for (int m = 0; m < n; ++m) {
                for (int y = 0; y < n; ++y) {
                    for (int k = 0; k < n; ++k) {
                        if (!allowed(c, m, y, k)) {
                            continue;
                        }
                        const std::size_t i = (static_cast<std::size_t>(m) * n + y) * n + k;
                        if (c > 0 && allowed(c - 1, m, y, k)) {
                            cross(previous[i], current[i]);
                        }
                        if (m + 1 < n && allowed(c, m + 1, y, k)) {
                            cross(current[i], current[i + static_cast<std::size_t>(n) * n]);
                        }
                        if (y + 1 < n && allowed(c, m, y + 1, k)) {
                            cross(current[i], current[i + n]);
                        }
                        if (k + 1 < n && allowed(c, m, y, k + 1)) {
                            cross(current[i], current[i + 1]);
                        }
                    }
                }
            }
            previous.swap(current);
        }
        cmsDeleteTransform(forward);
        cmsCloseProfile(lab);
        cmsCloseProfile(profile);
    }

    double volume() const { return volumeOf(reach_); }

    // The volume both gamuts hold: in every band the nearer reach.
    static double shared(const GridGamut& a, const GridGamut& b) {
        std::vector<double> least(a.reach_.size());
        for (std::size_t i = 0; i < least.size(); ++i) {
            least[i] = std::min(a.reach_[i], b.reach_[i]);
        }
        return volumeOf(least);
    }

  private:
    void cross(const cmsCIELab& p, const cmsCIELab& q) {
        const double low = std::min(p.L, q.L);
        const double high = std::max(p.L, q.L);
        if (high == low) {
            return;
        }
        for (int l = std::max(0, static_cast<int>(std::ceil(low)));
             l <= std::min(100, static_cast<int>(std::floor(high))); ++l) {
            const double f = (l - p.L) / (q.L - p.L);
            const double a = p.a + f * (q.a - p.a);
            const double b = p.b + f * (q.b - p.b);
            double hue = std::atan2(b, a) * 180.0 / std::numbers::pi;
            hue += hue < 0.0 ? 360.0 : 0.0;
            const int band = static_cast<int>(hue / (360.0 / kBands)) % kBands;
            double& reach = reach_[static_cast<std::size_t>(l) * kBands + band];
            reach = std::max(reach, std::hypot(a, b));
        }
    }

    static double volumeOf(const std::vector<double>& reach) {
        double v = 0.0;
        for (int l = 0; l <= 100; ++l) {
            double area = 0.0;
            for (int h = 0; h < kBands; ++h) {
                const double r = reach[static_cast<std::size_t>(l) * kBands + h];
                area += 0.5 * r * r * (2.0 * std::numbers::pi / kBands);
            }
            v += (l == 0 || l == 100 ? 0.5 : 1.0) * area;
        }
        return v;
    }

    std::vector<double> reach_;
};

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
    std::printf("default_cmyk: 300 %% %.0f (grid %.0f), 200 %% %.0f (grid %.0f)\n",
                full.volume(), gridFull.volume(), limited.volume(), gridLimited.volume());
    // Nothing is reproducible at L* 0 below this profile's black.
    EXPECT_EQ(full.chromaAt(0, 0), 0.0);
}
