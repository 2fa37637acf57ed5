#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "tables/grid2d.h"
#include "tables/grid3d.h"
#include "tables/grid4d.h"

namespace gamutforge {

namespace {

using Function3 = std::function<double(double, double, double, int)>;

void fill(Grid3D& g, const Function3& f) {
    for (int c = 0; c < g.channels(); ++c)
        for (int z = 0; z < g.nz(); ++z)
            for (int y = 0; y < g.ny(); ++y)
                for (int x = 0; x < g.nx(); ++x)
                    g.set(x, y, z, c,
                          f(g.nodeCoordinate(x, 0), g.nodeCoordinate(y, 1), g.nodeCoordinate(z, 2),
                            c));
}

double linear(double x, double y, double z, int c) {
    return 3.0 + c - 2.0 * x + (0.5 + c) * y + 0.25 * z;
}

// Shapes met in the tables: 33 nodes over 0..1 and 0..100, 41 over 0..1 (whose
// node coordinates do not multiply back to whole indices), two-node axes.
struct Shape {
    int nx, ny, nz;
    double rx, ry, rz;
};
const Shape kShapes[] = {
    {33, 33, 33, 1.0, 1.0, 1.0}, {41, 11, 7, 1.0, 1.0, 100.0}, {9, 33, 2, 100.0, 255.0, 1.0}};

TEST(Grid3DInterpolation, NodesGiveTheirValuesExactly) {
    for (const Shape& s : kShapes) {
        Grid3D g;
        ASSERT_TRUE(g.resize(s.nx, s.ny, s.nz, 3, s.rx, s.ry, s.rz));
        std::mt19937 rng(1);
        std::uniform_real_distribution<double> u(-100.0, 100.0);
        fill(g, [&](double, double, double, int) { return u(rng); });
        double tetra[3], cubic[3];
        for (int z = 0; z < s.nz; ++z)
            for (int y = 0; y < s.ny; ++y)
                for (int x = 0; x < s.nx; ++x) {
                    const double p[3] = {g.nodeCoordinate(x, 0), g.nodeCoordinate(y, 1),
                                         g.nodeCoordinate(z, 2)};
                    g.interpolate(p, tetra);
                    ASSERT_TRUE(g.interpolateCatmullRom(p, cubic));
                    for (int c = 0; c < 3; ++c) {
                        ASSERT_EQ(tetra[c], g.get(x, y, z, c)) << x << " " << y << " " << z;
                        ASSERT_EQ(cubic[c], g.get(x, y, z, c)) << x << " " << y << " " << z;
                        ASSERT_EQ(g.interpolateChannel(p, c), g.get(x, y, z, c));
                    }
                }
    }
}

// Linear data is reproduced by all three methods; the cubic ones away from
// the edges, where the repeated edge node bends them.
TEST(Grid3DInterpolation, LinearDataIsReproduced) {
    Grid3D g;
    ASSERT_TRUE(g.resize(9, 7, 5, 2, 1.0, 3.0, 100.0));
    fill(g, linear);
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int i = 0; i < 500; ++i) {
        const double p[3] = {u(rng), 3.0 * u(rng), 100.0 * u(rng)};
        double out[2];
        g.interpolate(p, out);
        for (int c = 0; c < 2; ++c)
            ASSERT_NEAR(out[c], linear(p[0], p[1], p[2], c), 1e-11);
        const double inner[3] = {0.125 + 0.75 * u(rng) * (6.0 / 8.0),
                                 0.5 + 2.0 * u(rng) * (3.0 / 4.0), 25.0 + 50.0 * u(rng) * 0.5};
        for (auto method : {&Grid3D::interpolateCatmullRom, &Grid3D::interpolateBSpline}) {
            ASSERT_TRUE((g.*method)(inner, out));
            for (int c = 0; c < 2; ++c)
                ASSERT_NEAR(out[c], linear(inner[0], inner[1], inner[2], c), 1e-11);
        }
    }
}

double smoothField(double x, double y, double z, int) {
    return std::sin(3.0 * x) * std::cos(2.0 * y) + z * z;
}

TEST(Grid3DInterpolation, SmoothDataIsApproximatedAndCubicIsCloser) {
    Grid3D g;
    ASSERT_TRUE(g.resize(17, 17, 17, 1, 1.0, 1.0, 1.0));
    fill(g, smoothField);
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> u(0.1, 0.9);
    double tetraWorst = 0.0, catmullWorst = 0.0, bsplineWorst = 0.0;
    for (int i = 0; i < 2000; ++i) {
        const double p[3] = {u(rng), u(rng), u(rng)};
        const double exact = smoothField(p[0], p[1], p[2], 0);
        double out;
        g.interpolate(p, &out);
        tetraWorst = std::max(tetraWorst, std::fabs(out - exact));
        g.interpolateCatmullRom(p, &out);
        catmullWorst = std::max(catmullWorst, std::fabs(out - exact));
        g.interpolateBSpline(p, &out);
        bsplineWorst = std::max(bsplineWorst, std::fabs(out - exact));
    }
    // Step h = 1/16 and second derivatives summing to at most 9 + 4 + 2: the
    // linear pieces stay within h^2/8 x 15 = 7.3e-3, the B-spline's smoothing
    // within h^2/6 x 15 = 9.8e-3; the Catmull-Rom cubic is of higher order.
    EXPECT_LT(tetraWorst, 7.4e-3);
    EXPECT_LT(catmullWorst, 1e-4);
    EXPECT_LT(bsplineWorst, 9.8e-3);
    EXPECT_LT(catmullWorst, tetraWorst / 10.0);
}

// Corner values that make every tetrahedron distinguishable:
// c000=0 c100=1 c010=2 c001=4 c110=8 c101=16 c011=32 c111=64.
TEST(Grid3DInterpolation, EachTetrahedronByHand) {
    Grid3D g;
    ASSERT_TRUE(g.resize(2, 2, 2, 1, 1.0, 1.0, 1.0));
    const double corner[2][2][2] = {{{0, 4}, {2, 32}}, {{1, 16}, {8, 64}}};  // [x][y][z]
    for (int x = 0; x < 2; ++x)
        for (int y = 0; y < 2; ++y)
            for (int z = 0; z < 2; ++z)
                g.set(x, y, z, 0, corner[x][y][z]);
    struct Case {
        double x, y, z, expected;
    };
    const Case cases[] = {
        {0.5, 0.25, 0.125, 0.5 * 1 + 0.25 * 7 + 0.125 * 56},   // fx >= fy >= fz
        {0.5, 0.125, 0.25, 0.5 * 1 + 0.25 * 15 + 0.125 * 48},  // fx >= fz >= fy
        {0.25, 0.125, 0.5, 0.5 * 4 + 0.25 * 12 + 0.125 * 48},  // fz >= fx >= fy
        {0.25, 0.5, 0.125, 0.5 * 2 + 0.25 * 6 + 0.125 * 56},   // fy >= fx >= fz
        {0.125, 0.5, 0.25, 0.5 * 2 + 0.25 * 30 + 0.125 * 32},  // fy >= fz >= fx
        {0.125, 0.25, 0.5, 0.5 * 4 + 0.25 * 28 + 0.125 * 32},  // fz >= fy >= fx
        {0.5, 0.5, 0.5, 32.0},                                 // diagonal
        {-3.0, 0.5, 9.0, 4 + 0.5 * 28},                        // clamped to x=0, z=1
        {2.0, 2.0, 2.0, 64.0},                                 // beyond the upper end
    };
    for (const Case& k : cases) {
        const double p[3] = {k.x, k.y, k.z};
        EXPECT_DOUBLE_EQ(g.interpolateChannel(p, 0), k.expected) << k.x << " " << k.y << " " << k.z;
    }
    // Ties between cases agree with the neighbouring case from either side.
    for (const double eps : {1e-12, -1e-12}) {
        const double a[3] = {0.4 + eps, 0.4, 0.1};
        const double b[3] = {0.6, 0.3, 0.3 + eps};
        EXPECT_NEAR(g.interpolateChannel(a, 0), 0.4 * 1 + 0.4 * 7 + 0.1 * 56, 1e-9);
        EXPECT_NEAR(g.interpolateChannel(b, 0), 0.6 * 1 + 0.3 * 7 + 0.3 * 56, 1e-9);
    }
}

// Along x only, with node values 0 1 4 9: the cubic weights at fraction -0.5
// are 0.5625, 0.1875, 0.4375, -0.1875 on nodes (clamped) 0, 0, 1, 2.
TEST(Grid3DInterpolation, CubicJustBelowTheDomainStillInterpolates) {
    Grid3D g;
    ASSERT_TRUE(g.resize(4, 2, 2, 1, 3.0, 1.0, 1.0));
    fill(g, [](double x, double, double, int) { return x * x; });
    double out = 123.0;
    const double half[3] = {-0.5, 0.5, 0.5};
    ASSERT_TRUE(g.interpolateCatmullRom(half, &out));
    EXPECT_DOUBLE_EQ(out, 0.4375 * 1 - 0.1875 * 4);
    // B-spline at node 1: (0 + 4 x 1 + 4) / 6 along x; y and z are flat.
    const double node[3] = {1.0, 0.0, 1.0};
    ASSERT_TRUE(g.interpolateBSpline(node, &out));
    EXPECT_DOUBLE_EQ(out, 8.0 / 6.0);
    out = 123.0;
    for (const double x : {-1.0, -7.0, 4.0, std::nan("")}) {
        const double outside[3] = {x, 0.5, 0.5};
        EXPECT_FALSE(g.interpolateCatmullRom(outside, &out));
        EXPECT_FALSE(g.interpolateBSpline(outside, &out));
        EXPECT_EQ(out, 123.0);
    }
    // Up to a step past the upper end still interpolates (repeated edge node).
    const double above[3] = {3.5, 0.5, 0.5};
    EXPECT_TRUE(g.interpolateCatmullRom(above, &out));
}

TEST(Grid3DInterpolation, OneNodeAxisReadsItsNode) {
    Grid3D g;
    ASSERT_TRUE(g.resize(3, 1, 3, 1, 2.0, 0.0, 2.0));
    fill(g, [](double x, double, double z, int) { return x + 10 * z; });
    for (const double y : {0.0, 0.5, -1.0}) {
        const double between[3] = {0.5, y, 1.5};
        EXPECT_DOUBLE_EQ(g.interpolateChannel(between, 0), 15.5);
        const double node[3] = {1.0, y, 1.0};
        double out = 0.0;
        ASSERT_TRUE(g.interpolateCatmullRom(node, &out));
        EXPECT_EQ(out, 11.0);
    }
}

TEST(Grid3DInterpolation, MethodDispatchFallsBackToTetrahedral) {
    Grid3D g;
    ASSERT_TRUE(g.resize(5, 5, 5, 1, 1.0, 1.0, 1.0));
    fill(g, smoothField);
    const double p[3] = {0.3, 0.6, 0.45};
    double expected, got;
    struct Case {
        int32_t method;
        bool (Grid3D::*cubic)(const double*, double*) const;
    };
    for (const Case& k :
         {Case{2, &Grid3D::interpolateBSpline}, Case{1, &Grid3D::interpolateCatmullRom},
          Case{0, nullptr}, Case{7, nullptr}, Case{-1, nullptr}}) {
        if (k.cubic) {
            (g.*k.cubic)(p, &expected);
        } else {
            g.interpolate(p, &expected);
        }
        g.evaluate(p, &got, static_cast<InterpolationMethod>(k.method));
        EXPECT_EQ(got, expected) << k.method;
    }
}

TEST(Grid2DInterpolation, TrianglesReproduceLinearDataAndClamp) {
    Grid2D g;
    ASSERT_TRUE(g.resize(11, 5, 2, 1.0, 40.0));
    auto f = [](double x, double y, int c) { return 1.0 + c + 4.0 * x - 0.5 * y; };
    for (int c = 0; c < 2; ++c)
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 11; ++x)
                g.set(x, y, c, f(g.nodeCoordinate(x, 0), g.nodeCoordinate(y, 1), c));
    std::mt19937 rng(4);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int i = 0; i < 300; ++i) {
        const double p[2] = {u(rng), 40.0 * u(rng)};
        for (int c = 0; c < 2; ++c)
            ASSERT_NEAR(g.interpolateChannel(p, c), f(p[0], p[1], c), 1e-12);
    }
    const double top[2] = {1.0, 40.0};
    const double beyond[2] = {5.0, 99.0};
    const double below[2] = {-1.0, -5.0};
    EXPECT_NEAR(g.interpolateChannel(top, 1), f(1.0, 40.0, 1), 1e-12);
    EXPECT_NEAR(g.interpolateChannel(beyond, 1), f(1.0, 40.0, 1), 1e-12);
    EXPECT_EQ(g.interpolateChannel(below, 0), g.get(0, 0, 0));
    const double justBelowTop[2] = {1.0 - 1e-12, 40.0 - 1e-10};
    EXPECT_NEAR(g.interpolateChannel(justBelowTop, 1), g.interpolateChannel(top, 1), 1e-9);
}

// The two triangles of the cell: c00=0 c10=1 c01=2 c11=8.
TEST(Grid2DInterpolation, EachTriangleByHand) {
    Grid2D g;
    ASSERT_TRUE(g.resize(2, 2, 1, 1.0, 1.0));
    g.set(0, 0, 0, 0.0);
    g.set(1, 0, 0, 1.0);
    g.set(0, 1, 0, 2.0);
    g.set(1, 1, 0, 8.0);
    const double lower[2] = {0.75, 0.25};
    const double upper[2] = {0.25, 0.75};
    EXPECT_DOUBLE_EQ(g.interpolateChannel(lower, 0), 0.75 * 1 + 0.25 * 7);
    EXPECT_DOUBLE_EQ(g.interpolateChannel(upper, 0), 0.75 * 2 + 0.25 * 6);
}

double linear4(const double p[4], int c) {
    return linear(p[0], p[1], p[2], c) + (1.5 - c) * p[3];
}

class Grid4DInterpolation : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(grid.resize(9, 9, 9, 5, 2, 1.0, 1.0, 1.0, 2.0));
        for (int w = 0; w < 5; ++w)
            for (int c = 0; c < 2; ++c)
                for (int z = 0; z < 9; ++z)
                    for (int y = 0; y < 9; ++y)
                        for (int x = 0; x < 9; ++x) {
                            const double p[4] = {
                                grid.nodeCoordinate(x, 0), grid.nodeCoordinate(y, 1),
                                grid.nodeCoordinate(z, 2), grid.nodeCoordinate(w, 3)};
                            grid.set(x, y, z, w, c, linear4(p, c));
                        }
    }
    Grid4D grid;
};

TEST_F(Grid4DInterpolation, LinearDataIsReproducedByEveryMethod) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0.2, 0.8);
    for (int i = 0; i < 300; ++i) {
        const double p[4] = {u(rng), u(rng), u(rng), 2.5 * u(rng) - 0.25};
        const double wClamped[4] = {p[0], p[1], p[2], std::clamp(p[3], 0.0, 2.0)};
        double out[2];
        for (auto method : {InterpolationMethod::Tetrahedral, InterpolationMethod::CatmullRom,
                            InterpolationMethod::BSpline}) {
            grid.evaluate(p, out, method);
            for (int c = 0; c < 2; ++c)
                ASSERT_NEAR(out[c], linear4(wClamped, c), 1e-11);
        }
        ASSERT_NEAR(grid.interpolateChannel(p, 1), linear4(wClamped, 1), 1e-11);
    }
}

TEST_F(Grid4DInterpolation, SlicePositionsAndEndsEvaluateOneSlice) {
    const double onSlice[4] = {0.3, 0.7, 0.1, 1.0};
    double out[2], expected[2];
    grid.interpolate(onSlice, out);
    grid.slice(2).interpolate(onSlice, expected);
    EXPECT_EQ(out[0], expected[0]);
    EXPECT_EQ(out[1], expected[1]);
    const double beyond[4] = {0.3, 0.7, 0.1, 7.0};
    grid.interpolateBSpline(beyond, out);
    grid.slice(4).interpolateBSpline(beyond, expected);
    EXPECT_EQ(out[1], expected[1]);
    const double below[4] = {0.3, 0.7, 0.1, -1.0};
    EXPECT_EQ(grid.interpolateChannel(below, 0), grid.slice(0).interpolateChannel(below, 0));
    // A point the cubic evaluators refuse leaves the output alone between slices too.
    const double outside[4] = {-5.0, 0.5, 0.5, 0.7};
    out[0] = out[1] = 42.0;
    grid.interpolateCatmullRom(outside, out);
    EXPECT_EQ(out[0], 42.0);
    EXPECT_EQ(out[1], 42.0);
}

TEST(Grid4DSingleSlice, EvaluatesTheOnlySlice) {
    Grid4D g;
    ASSERT_TRUE(g.resize(2, 2, 2, 1, 1, 1.0, 1.0, 1.0, 1.0));
    for (int z = 0; z < 2; ++z)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
                g.set(x, y, z, 0, 0, x + 2 * y + 4 * z);
    const double p[4] = {0.5, 0.5, 0.5, 0.4};
    EXPECT_DOUBLE_EQ(g.interpolateChannel(p, 0), 3.5);
}

}  // namespace

}  // namespace gamutforge
