#include "separation/gamut_model.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <random>

#include "gamutforge/gamut_test_tables.h"

namespace gamutforge {

namespace {

ColourTriple srgbLab(double r, double g, double b) {
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM t = cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL,
                                         INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    const double rgb[3] = {r, g, b};
    cmsCIELab out = {0.0, 0.0, 0.0};
    cmsDoTransform(t, rgb, &out, 1);
    cmsDeleteTransform(t);
    cmsCloseProfile(lab);
    cmsCloseProfile(srgb);
    return {out.L, out.a, out.b};
}

class SrgbGamut : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        table_ = std::make_unique<Grid3D>();
        ASSERT_TRUE(sampleSrgbTable(*table_, 41));
        fine_ = std::make_unique<GamutModel>(false);
        ASSERT_EQ(fine_->buildFromRgbTable(*table_, 2, InterpolationMethod::Tetrahedral), 0);
    }
    static void TearDownTestSuite() {
        fine_.reset();
        table_.reset();
    }
    static std::unique_ptr<Grid3D> table_;
    static std::unique_ptr<GamutModel> fine_;
};

std::unique_ptr<Grid3D> SrgbGamut::table_;
std::unique_ptr<GamutModel> SrgbGamut::fine_;

TEST_F(SrgbGamut, PureColoursBlackAndWhiteComeFromThePrinter) {
    const GamutModel& g = *fine_;
    ASSERT_TRUE(g.valid());
    EXPECT_EQ(g.hueSteps(), 90);
    const double pure[6][3] = {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1}, {1, 0, 1}};
    double largestChroma = 0.0;
    for (int j = 0; j < 6; ++j) {
        // The pure colours are corners of the device cube: smoothing keeps them.
        const double* p = g.surfacePoint(15 * j, 50);
        EXPECT_NEAR(p[3], pure[j][0], 1e-12);
        EXPECT_NEAR(p[4], pure[j][1], 1e-12);
        EXPECT_NEAR(p[5], pure[j][2], 1e-12);
        const ColourTriple lab = srgbLab(pure[j][0], pure[j][1], pure[j][2]);
        EXPECT_NEAR(p[0], lab[0], 1e-6) << j;
        EXPECT_NEAR(p[1], lab[1], 1e-6) << j;
        EXPECT_NEAR(p[2], lab[2], 1e-6) << j;
        largestChroma = std::max(largestChroma, std::hypot(lab[1], lab[2]));
    }
    EXPECT_GE(g.maxSurfaceChroma(), largestChroma - 1e-6);
    EXPECT_NEAR(g.blackL(), srgbLab(0, 0, 0)[0], 1e-6);
    EXPECT_NEAR(g.whiteL(), srgbLab(1, 1, 1)[0], 1e-6);
}

TEST_F(SrgbGamut, SlicesAreClosedOutlinesInsideTheLightnessRange) {
    const GamutModel& g = *fine_;
    Polyline2D outline;
    for (double l : {g.blackL() - 0.5, g.whiteL() + 0.5}) {
        g.sliceAt(l, outline);
        EXPECT_EQ(outline.count(), 0) << l;
    }
    for (int32_t s = 0; s <= 100; ++s) {
        const Polyline2D& slice = g.slice(s);
        const int32_t n = slice.count();
        EXPECT_LE(n, 90) << s;
        if (n > 0) {
            EXPECT_TRUE(slice.isClosed()) << s;
            EXPECT_EQ(slice.a(n), slice.a(0));
            EXPECT_EQ(slice.b(n), slice.b(0));
        }
        // Chroma is only measured strictly inside (blackL, whiteL).
        if (!(g.blackL() < s && s < g.whiteL())) {
            for (int32_t k = 0; k <= g.hueSteps(); ++k) {
                EXPECT_EQ(g.maxChroma().get(k, s, 0), 0.0) << s;
            }
        }
    }
    // Colours printed by the device lie inside their slice, colours of a chroma
    // no sRGB colour has lie outside.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> mid(0.35, 0.65);
    for (int i = 0; i < 40; ++i) {
        const ColourTriple lab = srgbLab(mid(rng), mid(rng), mid(rng));
        g.sliceAt(lab[0], outline);
        EXPECT_TRUE(outline.contains(lab[1], lab[2])) << lab[0] << " " << lab[1] << " " << lab[2];
        const double h = 2.0 * std::numbers::pi * i / 40.0;
        EXPECT_FALSE(outline.contains(150.0 * std::cos(h), 150.0 * std::sin(h)));
    }
}

TEST_F(SrgbGamut, CuspFollowsThePrimaries) {
    const GamutModel& g = *fine_;
    Curve1D cusp;
    ASSERT_EQ(g.cuspLightnessCurve(cusp, 0), 0);
    for (const ColourTriple& rgb : {ColourTriple{1, 0, 0}, ColourTriple{0, 0, 1},
                                    ColourTriple{1, 1, 0}, ColourTriple{0, 1, 0}}) {
        const ColourTriple lab = srgbLab(rgb[0], rgb[1], rgb[2]);
        // The cusp is found on whole-L* slices of a surface smoothed along
        // lightness, which moves it a few units from the pure colour.
        EXPECT_NEAR(cusp.evaluate(hueAngle(lab[1], lab[2])), lab[0], 5.0)
            << rgb[0] << rgb[1] << rgb[2];
    }
    // The cusp line closes on itself.
    const Polyline2D& line = g.cuspLine();
    EXPECT_EQ(line.count(), g.hueSteps());
    EXPECT_EQ(line.lightness(g.hueSteps()), line.lightness(0));
    EXPECT_EQ(line.a(g.hueSteps()), line.a(0));
}

TEST_F(SrgbGamut, NearestSurfacePointOfABoundaryColourIsItsDevice) {
    const GamutModel& g = *fine_;
    for (const ColourTriple& rgb :
         {ColourTriple{1, 0, 0}, ColourTriple{0, 1, 1}, ColourTriple{0, 0, 1}}) {
        const ColourTriple lab = srgbLab(rgb[0], rgb[1], rgb[2]);
        const ColourTriple plain = g.nearestSurfaceDevice(lab, 1.0);
        const ColourTriple hue = g.weightedNearestSurfaceDevice(lab, 1.0);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(plain[c], rgb[c], 1e-12);
            EXPECT_NEAR(hue[c], rgb[c], 1e-12);
        }
    }
}

// The pruned searches must pick exactly the point a plain scan in row order
// picks, ties included: black and white rows hold one colour many times.
void expectSearchesMatchPlainScan(const GamutModel& g, uint32_t seed) {
    const GamutSurfaceIndex& index = g.surfaceIndex();
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> lightness(-10.0, 110.0);
    std::uniform_real_distribution<double> ab(-140.0, 140.0);
    std::uniform_int_distribution<int32_t> hue(0, g.hueSteps() - 1);
    std::uniform_int_distribution<int32_t> row(0, 100);
    for (int i = 0; i < 150; ++i) {
        GamutSurfaceIndex::Target t;
        if (i % 3 == 0) {
            // Exactly on a surface point, black and white included.
            const int32_t pick = (i / 3) % 3;
            const double* p =
                g.surfacePoint(hue(rng), pick == 0 ? row(rng) : (pick == 1 ? 0 : 100));
            t = {p[0], p[1], p[2]};
        } else {
            t = {lightness(rng), ab(rng), ab(rng)};
        }
        for (double w : {0.0, 0.5, 1.0, 3.0}) {
            ASSERT_EQ(index.nearest(t, w), index.nearestPlain(t, w))
                << t.lightness << " " << t.a << " " << t.b << " w " << w;
            const double angle = hueAngle(t.a, t.b);
            const GamutSurfaceIndex::HueTerms terms = {
                std::hypot(t.a, t.b), 100.0 * std::cos(angle), 100.0 * std::sin(angle),
                0.7 * g.hueWeight().evaluate(angle), g.hueChordUnit()};
            ASSERT_EQ(index.weightedNearest(t, w, terms), index.weightedNearestPlain(t, w, terms))
                << t.lightness << " " << t.a << " " << t.b << " w " << w;
        }
    }
}

TEST_F(SrgbGamut, FastSurfaceSearchesMatchThePlainScan) {
    expectSearchesMatchPlainScan(*fine_, 11);
}

TEST(GamutSmoothSurface, SearchesStillMatchAfterSmoothing) {
    Grid3D table;
    ASSERT_TRUE(sampleSrgbTable(table, 17));
    GamutModel g(true);
    ASSERT_EQ(g.buildFromRgbTable(table, 0, InterpolationMethod::Tetrahedral), 0);
    const double before = g.surfacePoint(5, 40)[1];
    g.smoothSurface(2, 2);
    EXPECT_TRUE(g.surfaceSmoothed());
    EXPECT_NE(g.surfacePoint(5, 40)[1], before);
    // The repeated hue follows hue 0.
    for (int32_t i = 0; i <= 100; ++i) {
        EXPECT_EQ(g.surfacePoint(g.hueSteps(), i)[1], g.surfacePoint(0, i)[1]);
        const double* p = g.surfacePoint(7, i);
        const double* polar = g.surfacePolarPoint(7, i);
        EXPECT_DOUBLE_EQ(polar[1], std::hypot(p[1], p[2]));
    }
    expectSearchesMatchPlainScan(g, 23);
}

TEST_F(SrgbGamut, MappingTables) {
    // A model of its own (coarse, to keep the test quick): the tables are built in place.
    GamutModel g(true);
    ASSERT_EQ(g.buildFromRgbTable(*table_, 2, InterpolationMethod::Tetrahedral), 0);
    g.buildMappingTables(1.0, 0.5, 0.2);

    // Deep inside is 0, the farthest node was 1 before smoothing.
    EXPECT_EQ(g.outsideDistanceAt({50.0, 0.0, 0.0}), 0.0);
    EXPECT_GT(g.outsideDistanceAt({50.0, 127.0, -127.0}), 0.3);
    double largest = 0.0;
    const Grid3D& outside = g.outsideDistance();
    for (int32_t z = 0; z < 20; ++z)
        for (int32_t y = 0; y < 20; ++y)
            for (int32_t x = 0; x < 20; ++x) {
                largest = std::max(largest, outside.get(x, y, z, 0));
                EXPECT_GE(outside.get(x, y, z, 0), 0.0);
            }
    EXPECT_DOUBLE_EQ(largest, 1.0);

    // Light at white, mid at the cusp, shadow at black.
    EXPECT_EQ(g.maxLightnessWeight(), 1.0);
    Curve1D cusp;
    ASSERT_EQ(g.cuspLightnessCurve(cusp, g.smoothing()), 0);
    const double cuspL = cusp.evaluate(0.0);
    const double atCusp = g.lightnessWeightAt({cuspL, 20.0, 0.0});
    EXPECT_NEAR(atCusp, 0.5, 0.1);
    EXPECT_GT(g.lightnessWeightAt({98.0, 20.0, 0.0}), atCusp + 0.2);
    EXPECT_LT(g.lightnessWeightAt({2.0, 20.0, 0.0}), atCusp - 0.15);
}

class CmykGamut : public CmykProfileSuite {};

TEST_F(CmykGamut, InkLimitAndBlackShapeTheSampledGamut) {
    GamutModel g(true);
    ASSERT_EQ(g.buildFromCmykModel(*model_, 2.8, 0.3, 1, InterpolationMethod::Tetrahedral), 0);
    const Grid3D& device = g.sampler().deviceGrid;
    ASSERT_EQ(device.nx(), 21);
    for (int32_t z = 0; z < 21; ++z)
        for (int32_t y = 0; y < 21; ++y)
            for (int32_t x = 0; x < 21; ++x) {
                const double sum =
                    device.get(x, y, z, 0) + device.get(x, y, z, 1) + device.get(x, y, z, 2);
                EXPECT_LE(sum, 2.5 + 1e-12);
            }
    // The lightest boundary colour is the paper under the black.
    double lab[3];
    const double paper[4] = {0.0, 0.0, 0.0, 0.3};
    ASSERT_TRUE(cmykProfileLab(kDefaultCmykProfile, paper, lab));
    EXPECT_NEAR(g.whiteL(), lab[0], 1e-6);
    // Full C, M and Y scaled onto the allowance.
    const double rich[4] = {2.5 / 3.0, 2.5 / 3.0, 2.5 / 3.0, 0.3};
    ASSERT_TRUE(cmykProfileLab(kDefaultCmykProfile, rich, lab));
    // That corner is on the boundary, so the darkest boundary colour is no lighter.
    EXPECT_LE(g.blackL(), lab[0] + 1.5);
    for (int32_t s = 0; s <= 100; ++s) {
        EXPECT_LE(g.slice(s).count(), 48);
    }
}

TEST_F(CmykGamut, BlackAboveTheInkLimitPrintsNoNegativeInk) {
    GamutModel g(true);
    // Nothing but paper and black: no outline anywhere, so no cusp and no model.
    EXPECT_EQ(g.buildFromCmykModel(*model_, 0.5, 1.0, 0, InterpolationMethod::Tetrahedral), -1);
    EXPECT_FALSE(g.valid());
    const Grid3D& device = g.sampler().deviceGrid;
    for (int32_t z = 0; z < 21; ++z)
        for (int32_t y = 0; y < 21; ++y)
            for (int32_t x = 0; x < 21; ++x)
                for (int32_t c = 0; c < 3; ++c) {
                    EXPECT_EQ(device.get(x, y, z, c), 0.0);
                }
}

void expectSameModel(const GamutModel& a, const GamutModel& b) {
    ASSERT_EQ(a.valid(), b.valid());
    EXPECT_EQ(a.blackL(), b.blackL());
    EXPECT_EQ(a.whiteL(), b.whiteL());
    for (int32_t s = 0; s <= 100; ++s) {
        const Polyline2D& sa = a.slice(s);
        const Polyline2D& sb = b.slice(s);
        ASSERT_EQ(sa.count(), sb.count()) << s;
        for (int32_t v = 0; v <= sa.count() && sa.count() > 0; ++v) {
            ASSERT_EQ(sa.a(v), sb.a(v));
            ASSERT_EQ(sa.b(v), sb.b(v));
            ASSERT_EQ(sa.lightness(v), sb.lightness(v));
        }
        for (int32_t k = 0; k <= a.hueSteps(); ++k) {
            ASSERT_EQ(a.maxChroma().get(k, s, 0), b.maxChroma().get(k, s, 0));
        }
    }
    for (int32_t k = 0; k <= a.hueSteps(); ++k) {
        ASSERT_EQ(a.cuspLine().lightness(k), b.cuspLine().lightness(k));
        ASSERT_EQ(a.cuspLine().a(k), b.cuspLine().a(k));
        ASSERT_EQ(a.hueMinL(k), b.hueMinL(k));
        ASSERT_EQ(a.hueMaxL(k), b.hueMaxL(k));
        const Curve1D& ca = a.lightnessCurve(k);
        const Curve1D& cb = b.lightnessCurve(k);
        ASSERT_EQ(ca.lastIndex(), cb.lastIndex()) << k;
        for (int32_t i = 0; i <= ca.lastIndex(); ++i) {
            ASSERT_EQ(ca.knotPosition(i), cb.knotPosition(i)) << k << " " << i;
            ASSERT_EQ(ca.knotValue(i), cb.knotValue(i)) << k << " " << i;
        }
    }
}

// Black generation rebuilds one model thousands of times with the quick
// build: it must give the very doubles of a fresh reference build.
TEST_F(CmykGamut, RebuiltQuickModelMatchesAFreshReferenceModel) {
    GamutModel reused(true);
    ASSERT_EQ(reused.buildFromCmykModel(*model_, 3.0, 0.0, 3, InterpolationMethod::Tetrahedral), 0);
    ASSERT_EQ(reused.buildFromCmykModel(*model_, 2.4, 0.6, 1, InterpolationMethod::CatmullRom), 0);
    ASSERT_EQ(reused.buildFromCmykModel(*model_, 2.6, 0.25, 2, InterpolationMethod::Tetrahedral),
              0);
    GamutModel fresh(true);
    fresh.setReferenceBuild(true);
    ASSERT_EQ(fresh.buildFromCmykModel(*model_, 2.6, 0.25, 2, InterpolationMethod::Tetrahedral), 0);
    expectSameModel(reused, fresh);
}

}  // namespace

}  // namespace gamutforge
