#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <random>

#include "tables/grid2d.h"
#include "tables/grid3d.h"
#include "tables/grid4d.h"

namespace gamutforge {

namespace {

TEST(GridStorage, FreshGridsFailUntilResized) {
    Grid2D g2;
    Grid3D g3;
    Grid4D g4;
    EXPECT_TRUE(g2.failed());
    EXPECT_TRUE(g3.failed());
    EXPECT_TRUE(g4.failed());
    EXPECT_TRUE(g2.resize(3, 4, 2, 1.0, 2.0));
    EXPECT_TRUE(g3.resize(3, 4, 5, 2, 1.0, 2.0, 3.0));
    EXPECT_TRUE(g4.resize(3, 4, 5, 2, 2, 1.0, 2.0, 3.0, 4.0));
    EXPECT_FALSE(g2.failed());
    EXPECT_FALSE(g3.failed());
    EXPECT_FALSE(g4.failed());
}

TEST(GridStorage, CountsBelowOneLeaveTheGridFailed) {
    Grid3D g3;
    ASSERT_TRUE(g3.resize(2, 2, 2, 1, 1.0, 1.0, 1.0));
    EXPECT_FALSE(g3.resize(2, 0, 2, 1, 1.0, 1.0, 1.0));
    EXPECT_TRUE(g3.failed());
    EXPECT_FALSE(g3.resize(2, 2, 2, -1, 1.0, 1.0, 1.0));
    Grid2D g2;
    EXPECT_FALSE(g2.resize(-3, 2, 1, 1.0, 1.0));
    EXPECT_TRUE(g2.failed());
    Grid4D g4;
    EXPECT_FALSE(g4.resize(2, 2, 2, 0, 1, 1.0, 1.0, 1.0, 1.0));
    EXPECT_TRUE(g4.failed());
}

TEST(GridStorage, StepsAndNodeCoordinates) {
    Grid3D g;
    ASSERT_TRUE(g.resize(5, 1, 33, 1, 2.0, 7.0, 100.0));
    EXPECT_DOUBLE_EQ(g.nodeCoordinate(3, 0), 1.5);
    EXPECT_DOUBLE_EQ(g.nodeCoordinate(32, 2), 100.0);
    // A one-node axis has step 0.
    EXPECT_EQ(g.nodeCoordinate(0, 1), 0.0);
    EXPECT_EQ(g.nodeCoordinate(4, 1), 0.0);
    EXPECT_EQ(g.step(1), 0.0);
    EXPECT_DOUBLE_EQ(g.inverseStep(2), 0.32);

    Grid2D g2;
    ASSERT_TRUE(g2.resize(101, 41, 1, 100.0, 1.0));
    EXPECT_DOUBLE_EQ(g2.nodeCoordinate(37, 0), 37.0);
    EXPECT_DOUBLE_EQ(g2.nodeCoordinate(20, 1), 0.5);

    Grid4D g4;
    ASSERT_TRUE(g4.resize(2, 3, 4, 5, 1, 1.0, 1.0, 1.0, 2.0));
    EXPECT_DOUBLE_EQ(g4.nodeCoordinate(3, 3), 1.5);
    EXPECT_DOUBLE_EQ(g4.nodeCoordinate(2, 1), 1.0);
    ASSERT_TRUE(g4.resize(2, 2, 2, 1, 1, 1.0, 1.0, 1.0, 1.0));
    EXPECT_EQ(g4.stepW(), 0.0);
}

// Values are laid out [channel][z][y][x] with x fastest; table writers rely on it.
TEST(GridStorage, IndexOrderIsChannelZYX) {
    Grid3D g;
    const int nx = 3, ny = 4, nz = 5, nc = 2;
    ASSERT_TRUE(g.resize(nx, ny, nz, nc, 1.0, 1.0, 1.0));
    for (int c = 0; c < nc; ++c)
        for (int z = 0; z < nz; ++z)
            for (int y = 0; y < ny; ++y)
                for (int x = 0; x < nx; ++x)
                    g.set(x, y, z, c, 1000 * c + 100 * z + 10 * y + x);
    for (int c = 0; c < nc; ++c)
        for (int z = 0; z < nz; ++z)
            for (int y = 0; y < ny; ++y)
                for (int x = 0; x < nx; ++x) {
                    const double v = g.values()[((c * nz + z) * ny + y) * nx + x];
                    ASSERT_EQ(v, 1000 * c + 100 * z + 10 * y + x);
                    ASSERT_EQ(g.get(x, y, z, c), v);
                }
}

TEST(GridStorage, CopiesTakeShapeRangesAndValues) {
    Grid4D source;
    ASSERT_TRUE(source.resize(2, 3, 4, 3, 2, 1.0, 2.0, 3.0, 4.0));
    for (int w = 0; w < 3; ++w)
        for (int c = 0; c < 2; ++c)
            for (int z = 0; z < 4; ++z)
                for (int y = 0; y < 3; ++y)
                    for (int x = 0; x < 2; ++x)
                        source.set(x, y, z, w, c, x + 2 * y + 6 * z + 24 * w + 72 * c);
    Grid4D copy;
    ASSERT_TRUE(copy.copyFrom(source));
    EXPECT_EQ(copy.nw(), 3);
    EXPECT_EQ(copy.channels(), 2);
    EXPECT_DOUBLE_EQ(copy.rangeW(), 4.0);
    EXPECT_DOUBLE_EQ(copy.slice(1).rangeZ(), 3.0);
    for (int w = 0; w < 3; ++w)
        for (int c = 0; c < 2; ++c)
            for (int z = 0; z < 4; ++z)
                for (int y = 0; y < 3; ++y)
                    for (int x = 0; x < 2; ++x)
                        ASSERT_EQ(copy.get(x, y, z, w, c), source.get(x, y, z, w, c));
    // Copying onto itself keeps the values.
    ASSERT_TRUE(copy.slice(2).copyFrom(copy.slice(2)));
    EXPECT_EQ(copy.get(1, 2, 3, 2, 1), source.get(1, 2, 3, 2, 1));
}

TEST(GridStorageDeathTest, ExhaustedLatticeMemoryEndsTheProgram) {
    EXPECT_EXIT(
        {
            Grid3D g;
            g.resize(INT_MAX, INT_MAX, INT_MAX, 3, 1.0, 1.0, 1.0);
        },
        testing::ExitedWithCode(1), "Allocation failure in p3lut\\(\\)");
    EXPECT_EXIT(
        {
            Grid2D g;
            g.resize(INT_MAX, INT_MAX, INT_MAX, 1.0, 1.0);
        },
        testing::ExitedWithCode(1), "Allocation failure in p2lut\\(\\)");
}

// Plain window sum with clamped indices, the definition of the 3-D filter.
double boxOracle(const Grid3D& g, int x, int y, int z, int c, int hx, int hy, int hz) {
    double sum = 0.0;
    for (int k = z - hz; k <= z + hz; ++k)
        for (int j = y - hy; j <= y + hy; ++j)
            for (int i = x - hx; i <= x + hx; ++i)
                sum += g.get(std::clamp(i, 0, g.nx() - 1), std::clamp(j, 0, g.ny() - 1),
                             std::clamp(k, 0, g.nz() - 1), c);
    return sum / ((2 * hx + 1) * (2 * hy + 1) * (2 * hz + 1));
}

TEST(Grid3DSmooth, MatchesTheClampedWindowMean) {
    struct Case {
        int hx, hy, hz;
    };
    for (const Case& k :
         {Case{1, 1, 1}, Case{1, 1, 0}, Case{2, 2, 2}, Case{3, 3, 3}, Case{0, 2, 1}}) {
        SCOPED_TRACE(testing::Message() << k.hx << "," << k.hy << "," << k.hz);
        Grid3D g, original;
        ASSERT_TRUE(g.resize(6, 5, 4, 2, 1.0, 1.0, 1.0));
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> u(-50.0, 50.0);
        for (int c = 0; c < 2; ++c)
            for (int z = 0; z < 4; ++z)
                for (int y = 0; y < 5; ++y)
                    for (int x = 0; x < 6; ++x)
                        g.set(x, y, z, c, u(rng));
        ASSERT_TRUE(original.copyFrom(g));
        g.smooth(k.hx, k.hy, k.hz);
        for (int c = 0; c < 2; ++c)
            for (int z = 0; z < 4; ++z)
                for (int y = 0; y < 5; ++y)
                    for (int x = 0; x < 6; ++x)
                        ASSERT_NEAR(g.get(x, y, z, c),
                                    boxOracle(original, x, y, z, c, k.hx, k.hy, k.hz), 1e-12);
    }
}

TEST(Grid3DSmooth, ConstantStaysAndRampBendsOnlyAtTheEdges) {
    Grid3D g;
    ASSERT_TRUE(g.resize(5, 5, 5, 2, 1.0, 1.0, 1.0));
    for (int z = 0; z < 5; ++z)
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x) {
                g.set(x, y, z, 0, 0.7);
                g.set(x, y, z, 1, x);
            }
    g.smooth(1, 1, 1);
    for (int z = 0; z < 5; ++z)
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 5; ++x)
                EXPECT_DOUBLE_EQ(g.get(x, y, z, 0), 0.7);
            // The clamped window repeats the edge node: (0 + 0 + 1) / 3 and (3 + 4 + 4) / 3.
            EXPECT_DOUBLE_EQ(g.get(0, y, z, 1), 1.0 / 3.0);
            EXPECT_DOUBLE_EQ(g.get(2, y, z, 1), 2.0);
            EXPECT_DOUBLE_EQ(g.get(4, y, z, 1), 11.0 / 3.0);
        }
    const double before = g.get(1, 1, 1, 1);
    g.smooth(0, 0, 0);
    EXPECT_EQ(g.get(1, 1, 1, 1), before);
}

// The mean of i^2 over i - d .. i + d is i^2 + d(d+1)/3, so a grid of
// x^2 + y^2 shows the half-width used at every node.
TEST(Grid2DSmooth, WindowShrinksTowardsTheEdges) {
    Grid2D g;
    ASSERT_TRUE(g.resize(101, 41, 1, 1.0, 1.0));
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 101; ++x)
            g.set(x, y, 0, x * x + y * y);
    g.smooth(4, 1);
    auto width = [](int i, int last, int h) { return std::min({i, last - i, h}); };
    for (int y = 0; y < 41; ++y)
        for (int x = 0; x < 101; ++x) {
            const int dx = width(x, 100, 4), dy = width(y, 40, 1);
            ASSERT_NEAR(g.get(x, y, 0), x * x + y * y + dx * (dx + 1) / 3.0 + dy * (dy + 1) / 3.0,
                        1e-9);
        }
    // Nodes 0 .. 3 use half-widths 0 .. 3; the corners keep their values.
    EXPECT_EQ(g.get(0, 0, 0), 0.0);
    EXPECT_EQ(g.get(100, 40, 0), 100.0 * 100.0 + 40.0 * 40.0);
    EXPECT_NEAR(g.get(3, 20, 0), 9 + 4 + 400 + 2.0 / 3.0, 1e-9);
}

TEST(Grid2DSmooth, HalfWidthIsCappedByTheAxisLength) {
    Grid2D g;
    ASSERT_TRUE(g.resize(7, 3, 1, 1.0, 1.0));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            g.set(x, y, 0, x * x);
    // On 7 nodes the cap is 6 / 2 - 1 = 2; on 3 nodes it is 0.
    g.smooth(5, 5);
    for (int y = 0; y < 3; ++y) {
        EXPECT_NEAR(g.get(3, y, 0), 9 + 2.0, 1e-12);
        EXPECT_NEAR(g.get(1, y, 0), 1 + 2.0 / 3.0, 1e-12);
    }
}

TEST(Grid3DRescale, MapsTheChannelOntoTheRangeAndBack) {
    Grid3D g;
    ASSERT_TRUE(g.resize(3, 2, 2, 1, 1.0, 1.0, 1.0));
    for (int z = 0; z < 2; ++z)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                g.set(x, y, z, 0, 10.0 + x + 3 * y + 6 * z);  // 10 .. 21
    g.rescale(0.0, 1.0);
    EXPECT_DOUBLE_EQ(g.get(0, 0, 0, 0), 0.0);
    EXPECT_DOUBLE_EQ(g.get(2, 1, 1, 0), 1.0);
    EXPECT_DOUBLE_EQ(g.get(1, 1, 0, 0), 4.0 / 11.0);
    g.rescale(10.0, 21.0);
    EXPECT_DOUBLE_EQ(g.get(1, 1, 0, 0), 14.0);

    Grid3D flat;
    ASSERT_TRUE(flat.resize(2, 2, 2, 1, 1.0, 1.0, 1.0));
    for (int z = 0; z < 2; ++z)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                flat.set(x, y, z, 0, 3.5);
    flat.rescale(0.0, 1.0);
    EXPECT_EQ(flat.get(1, 0, 1, 0), 3.5);
}

}  // namespace

}  // namespace gamutforge
