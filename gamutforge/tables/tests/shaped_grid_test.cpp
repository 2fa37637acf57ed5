#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tables/shaped_grid3d.h"
#include "tables/shaped_grid4d.h"

namespace gamutforge {

namespace {

const double kXs[] = {0.0, 0.05, 0.2, 0.6, 1.0};
const double kYs[] = {10.0, 30.0, 35.0, 80.0};
const double kZs[] = {-1.0, 0.0, 4.0};

// Linear in the node positions: a shaped grid with piecewise-linear axis maps
// reproduces it everywhere, since the map is linear inside every cell.
double field(double x, double y, double z, double w, int c) {
    return 1.0 + c + 5.0 * x - 0.2 * y + (2.0 - c) * z + 3.0 * w;
}

void fill(ShapedGrid3D& g, double w) {
    for (int c = 0; c < 2; ++c)
        for (int k = 0; k < 3; ++k)
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 5; ++i)
                    g.set(i, j, k, c, field(kXs[i], kYs[j], kZs[k], w, c));
}

constexpr InterpolationMethod kMethods[] = {InterpolationMethod::Tetrahedral,
                                            InterpolationMethod::CatmullRom,
                                            InterpolationMethod::BSpline};

TEST(ShapedGrid3D, LinearDataAtFreelyPlacedNodes) {
    ShapedGrid3D g;
    EXPECT_TRUE(g.failed());
    ASSERT_TRUE(g.build(kXs, kYs, kZs, 5, 4, 3, 2, 1));
    EXPECT_DOUBLE_EQ(g.grid().rangeY(), 70.0);
    fill(g, 0.0);
    std::mt19937 rng(8);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    double out[2];
    for (int i = 0; i < 300; ++i) {
        const double p[3] = {u(rng), 10.0 + 70.0 * u(rng), -1.0 + 5.0 * u(rng)};
        g.evaluate(p, out, InterpolationMethod::Tetrahedral);
        for (int c = 0; c < 2; ++c)
            ASSERT_NEAR(out[c], field(p[0], p[1], p[2], 0.0, c), 1e-10);
    }
    // Inputs beyond the node positions take the end nodes.
    const double outside[3] = {-3.0, 200.0, 4.0};
    g.evaluate(outside, out, InterpolationMethod::Tetrahedral);
    EXPECT_NEAR(out[0], field(0.0, 80.0, 4.0, 0.0, 0), 1e-10);
}

TEST(ShapedGrid3D, CopyGivesTheSameTable) {
    ShapedGrid3D source, copy;
    ASSERT_TRUE(source.build(kXs, kYs, kZs, 5, 4, 3, 2, 1));
    fill(source, 0.0);
    ASSERT_TRUE(copy.copyFrom(source));
    EXPECT_EQ(copy.grid().channels(), 2);
    EXPECT_EQ(copy.curve(1).x(2), 35.0);
    const double p[3] = {0.37, 44.0, 1.2};
    for (InterpolationMethod m : kMethods) {
        double a[2], b[2];
        source.evaluate(p, a, m);
        copy.evaluate(p, b, m);
        EXPECT_EQ(a[0], b[0]);
        EXPECT_EQ(a[1], b[1]);
    }
    ShapedGrid3D unbuilt;
    EXPECT_FALSE(copy.copyFrom(unbuilt));
    EXPECT_TRUE(copy.failed());
}

class ShapedGrid4DTest : public testing::Test {
  protected:
    void SetUp() override {
        for (int w = 0; w < 3; ++w) {
            ASSERT_TRUE(slices[w].build(kXs, kYs, kZs, 5, 4, 3, 2, 1));
            fill(slices[w], positions[w]);
        }
    }
    const double positions[3] = {0.0, 0.3, 1.0};
    ShapedGrid3D slices[3];
};

TEST_F(ShapedGrid4DTest, BlendsSlicesAtFreePositions) {
    ShapedGrid4D g;
    ASSERT_TRUE(g.build(3, positions, slices));
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    double out[2];
    for (int i = 0; i < 200; ++i) {
        const double p[4] = {u(rng), 10.0 + 70.0 * u(rng), -1.0 + 5.0 * u(rng), 1.4 * u(rng) - 0.2};
        const double w = std::clamp(p[3], 0.0, 1.0);
        g.evaluate(p, out, InterpolationMethod::Tetrahedral);
        for (int c = 0; c < 2; ++c)
            ASSERT_NEAR(out[c], field(p[0], p[1], p[2], w, c), 1e-10);
    }
    // Exactly on a slice or beyond an end: that slice's value.
    for (const double w : {0.3, 1.0, 5.0, -2.0}) {
        const double p[4] = {0.41, 52.0, 2.2, w};
        const int slice = w <= 0.0 ? 0 : w >= 1.0 ? 2 : 1;
        for (InterpolationMethod m : kMethods) {
            double expected[2];
            g.evaluate(p, out, m);
            slices[slice].evaluate(p, expected, m);
            EXPECT_DOUBLE_EQ(out[0], expected[0]) << w;
            EXPECT_DOUBLE_EQ(out[1], expected[1]) << w;
        }
    }
}

TEST_F(ShapedGrid4DTest, InconsistentSourcesLeaveItEmpty) {
    ShapedGrid3D mixed[2];
    ASSERT_TRUE(mixed[0].build(kXs, kYs, kZs, 5, 4, 3, 2, 1));
    ASSERT_TRUE(mixed[1].build(kXs, kYs, kZs, 5, 4, 3, 3, 1));
    const double twoPositions[2] = {0.0, 1.0};
    const double unordered[3] = {0.0, 0.5, 0.5};
    ShapedGrid3D unbuilt[2];
    ShapedGrid4D g;
    ASSERT_TRUE(g.build(3, positions, slices));
    EXPECT_FALSE(g.build(2, twoPositions, mixed));
    EXPECT_TRUE(g.empty());
    EXPECT_FALSE(g.build(3, unordered, slices));
    EXPECT_FALSE(g.build(1, positions, slices));
    EXPECT_FALSE(g.build(2, twoPositions, unbuilt));
    EXPECT_TRUE(g.empty());
    double out[2] = {7.0, 7.0};
    const double p[4] = {0.5, 50.0, 0.0, 0.5};
    g.evaluate(p, out, InterpolationMethod::Tetrahedral);
    EXPECT_EQ(out[0], 7.0);
}

}  // namespace

}  // namespace gamutforge
