#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "tables/grid3d.h"
#include "tables/grid_inversion.h"

namespace gamutforge {

namespace {

// The search as defined: x outermost, z innermost, strictly smaller distance
// replaces, starting from 1e8 and node (0, 0, 0).
void plainScan(const Grid3D& g, const double* target, double out[3], int stride,
               const double* weights) {
    double best = 100000000.0;
    int bx = 0, by = 0, bz = 0;
    for (int x = 0; x < g.nx(); x += stride)
        for (int y = 0; y < g.ny(); y += stride)
            for (int z = 0; z < g.nz(); z += stride) {
                double sum = 0.0;
                for (int c = 0; c < g.channels(); ++c) {
                    double d = target[c] - g.get(x, y, z, c);
                    if (weights)
                        d *= weights[c];
                    sum += d * d;
                }
                const double distance = std::sqrt(sum);
                if (distance < best) {
                    best = distance;
                    bx = x;
                    by = y;
                    bz = z;
                }
            }
    out[0] = g.nodeCoordinate(bx, 0);
    out[1] = g.nodeCoordinate(by, 1);
    out[2] = g.nodeCoordinate(bz, 2);
}

// Values drawn from a handful of levels so that many nodes tie exactly.
TEST(FindNearestNode, AgreesWithThePlainScanIncludingTies) {
    struct Case {
        int levels;  // 0: continuous values
        int channels;
    };
    for (const Case& k : {Case{0, 3}, Case{3, 3}, Case{2, 1}, Case{5, 4}}) {
        SCOPED_TRACE(testing::Message() << "levels " << k.levels << " channels " << k.channels);
        Grid3D g;
        ASSERT_TRUE(g.resize(9, 7, 8, k.channels, 1.0, 2.0, 3.0));
        std::mt19937 rng(11 + k.levels);
        std::uniform_real_distribution<double> u(0.0, 100.0);
        std::uniform_int_distribution<int> level(0, std::max(k.levels - 1, 0));
        for (int c = 0; c < k.channels; ++c)
            for (int z = 0; z < 8; ++z)
                for (int y = 0; y < 7; ++y)
                    for (int x = 0; x < 9; ++x)
                        g.set(x, y, z, c, k.levels ? 25.0 * level(rng) : u(rng));
        const double weights[4] = {1.0, 0.5, 2.0, 0.0};
        for (int t = 0; t < 200; ++t) {
            double target[4];
            for (int c = 0; c < 4; ++c)
                target[c] = k.levels && t % 2 ? 25.0 * level(rng) : u(rng);
            double expected[3], got[3];
            plainScan(g, target, expected, 1, nullptr);
            findNearestNode(g, target, got);
            ASSERT_EQ(std::vector<double>(got, got + 3),
                      std::vector<double>(expected, expected + 3));
            plainScan(g, target, expected, 2, nullptr);
            findNearestNode(g, target, got, 2);
            ASSERT_EQ(std::vector<double>(got, got + 3),
                      std::vector<double>(expected, expected + 3));
            plainScan(g, target, expected, 1, weights);
            findNearestNode(g, target, got, weights);
            ASSERT_EQ(std::vector<double>(got, got + 3),
                      std::vector<double>(expected, expected + 3));
        }
    }
}

TEST(FindNearestNode, EqualDistancesTakeTheFirstInXYZOrder) {
    Grid3D g;
    ASSERT_TRUE(g.resize(3, 3, 3, 1, 2.0, 2.0, 2.0));
    for (int z = 0; z < 3; ++z)
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                g.set(x, y, z, 0, 50.0);
    // Two nodes 1 away from the target with equal x: the smaller y wins,
    // although (2, 1, 0) comes first in storage order.
    g.set(2, 1, 0, 0, 9.0);
    g.set(2, 0, 1, 0, 11.0);
    const double target[1] = {10.0};
    double out[3];
    findNearestNode(g, target, out);
    EXPECT_EQ(out[0], 2.0);
    EXPECT_EQ(out[1], 0.0);
    EXPECT_EQ(out[2], 1.0);
    // A smaller x index wins over everything after it.
    g.set(1, 2, 2, 0, 9.0);
    findNearestNode(g, target, out);
    EXPECT_EQ(out[0], 1.0);
    EXPECT_EQ(out[1], 2.0);
    EXPECT_EQ(out[2], 2.0);
    // Nothing closer than 1e8: node (0, 0, 0).
    const double far[1] = {1e9};
    findNearestNode(g, far, out);
    EXPECT_EQ(out[0] + out[1] + out[2], 0.0);
}

void fillMap(Grid3D& g, double (*f)(const double*, int)) {
    for (int c = 0; c < 3; ++c)
        for (int z = 0; z < g.nz(); ++z)
            for (int y = 0; y < g.ny(); ++y)
                for (int x = 0; x < g.nx(); ++x) {
                    const double p[3] = {g.nodeCoordinate(x, 0), g.nodeCoordinate(y, 1),
                                         g.nodeCoordinate(z, 2)};
                    g.set(x, y, z, c, f(p, c));
                }
}

double linearMap(const double* p, int c) {
    const double m[3][3] = {{60.0, 20.0, 5.0}, {-30.0, 70.0, 10.0}, {5.0, -25.0, 80.0}};
    return 10.0 * c + m[c][0] * p[0] + m[c][1] * p[1] + m[c][2] * p[2];
}

// A smooth monotone, Lab-like map of ink amounts.
double curvedMap(const double* p, int c) {
    switch (c) {
        case 0:
            return 100.0 - 40.0 * p[0] - 30.0 * p[1] * p[1] - 20.0 * std::sqrt(p[2] + 0.01);
        case 1:
            return 60.0 * p[0] * (1.2 - 0.3 * p[1]) - 50.0 * p[1] + 5.0 * p[2];
        default:
            return 70.0 * p[2] - 30.0 * p[0] * p[0] + 10.0 * p[1] * p[2];
    }
}

double clampedError(const Grid3D& g, const double point[3], const double target[3]) {
    double error = 0.0;
    for (int c = 0; c < 3; ++c)
        error += std::fabs(g.interpolateChannel(point, c) - target[c]);
    return error;
}

TEST(Invert, ReachableTargetsConvergeFromTheNearestNode) {
    struct Case {
        double (*map)(const double*, int);
        int n;
    };
    for (const Case& k : {Case{linearMap, 9}, Case{curvedMap, 17}, Case{curvedMap, 41}}) {
        Grid3D g;
        ASSERT_TRUE(g.resize(k.n, k.n, k.n, 3, 1.0, 1.0, 1.0));
        fillMap(g, k.map);
        std::mt19937 rng(13);
        std::uniform_real_distribution<double> u(0.0, 1.0);
        for (int t = 0; t < 300; ++t) {
            const double wanted[3] = {u(rng), u(rng), u(rng)};
            double target[3], start[3], out[3];
            g.interpolate(wanted, target);
            findNearestNode(g, target, start);
            const double error = invert(g, start, target, out);
            ASSERT_LE(error, 1e-9) << t;
            ASSERT_NEAR(clampedError(g, out, target), error, 1e-9);
            for (int c = 0; c < 3; ++c) {
                EXPECT_GE(out[c], -1e-9);
                EXPECT_LE(out[c], 1.0 + 1e-9);
            }
            if (k.map == linearMap) {
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(out[c], wanted[c], 1e-9);
            }
        }
    }
}

TEST(Invert, StartOnTargetIsReturnedWithoutIterating) {
    Grid3D g;
    ASSERT_TRUE(g.resize(5, 5, 5, 3, 1.0, 1.0, 1.0));
    fillMap(g, curvedMap);
    const double start[3] = {0.3, 0.55, 0.8};
    double target[3], out[3];
    g.interpolate(start, target);
    target[1] += 5e-10;
    EXPECT_NEAR(invert(g, start, target, out), 5e-10, 1e-15);
    EXPECT_EQ(out[0], start[0]);
    EXPECT_EQ(out[1], start[1]);
    EXPECT_EQ(out[2], start[2]);
}

// value = 100 x per axis: (120, 50, 50) needs x = 1.2, beyond the table. The
// extrapolated residual walks there; its clamped position (1, .5, .5) is 20 off.
TEST(Invert, UnreachableTargetReturnsTheClampedError) {
    Grid3D g;
    ASSERT_TRUE(g.resize(11, 11, 11, 3, 1.0, 1.0, 1.0));
    fillMap(g, [](const double* p, int c) { return 100.0 * p[c]; });
    const double start[3] = {0.5, 0.5, 0.5};
    const double target[3] = {120.0, 50.0, 50.0};
    double out[3];
    const double error = invert(g, start, target, out);
    EXPECT_NEAR(error, 20.0, 1e-9);
    // Beyond x = 1 the clamped error no longer improves, so the first point
    // reached there is kept, within the difference Jacobian's accuracy of 1.2.
    EXPECT_GT(out[0], 1.0);
    EXPECT_NEAR(out[0], 1.2, 1e-6);
    EXPECT_NEAR(out[1], 0.5, 1e-9);
    EXPECT_NEAR(out[2], 0.5, 1e-9);
    EXPECT_NEAR(clampedError(g, out, target), error, 1e-9);
}

TEST(Invert, FlatChannelEndsTheSearchAtTheStart) {
    Grid3D g;
    ASSERT_TRUE(g.resize(5, 5, 5, 3, 1.0, 1.0, 1.0));
    fillMap(g, [](const double* p, int c) { return c == 1 ? 40.0 : linearMap(p, c); });
    const double start[3] = {0.25, 0.5, 0.75};
    const double target[3] = {30.0, 45.0, 60.0};
    double out[3];
    const double error = invert(g, start, target, out);
    EXPECT_DOUBLE_EQ(error, clampedError(g, start, target));
    EXPECT_EQ(out[0], start[0]);
    EXPECT_EQ(out[1], start[1]);
    EXPECT_EQ(out[2], start[2]);
}

TEST(Invert, GridsThatCannotBeInvertedReportInfinity) {
    Grid3D oneNode, twoChannels;
    ASSERT_TRUE(oneNode.resize(4, 1, 4, 3, 1.0, 1.0, 1.0));
    ASSERT_TRUE(twoChannels.resize(4, 4, 4, 2, 1.0, 1.0, 1.0));
    const double start[3] = {0.5, 0.5, 0.5}, target[3] = {1.0, 2.0, 3.0};
    double out[3];
    for (const Grid3D* g : {&oneNode, &twoChannels}) {
        EXPECT_EQ(invert(*g, start, target, out), std::numeric_limits<double>::infinity());
        EXPECT_EQ(out[1], 0.5);
    }
}

}  // namespace

}  // namespace gamutforge
