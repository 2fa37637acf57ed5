#include "separation/nearest_node_index.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "gamutforge/gamut_test_tables.h"
#include "tables/grid_inversion.h"

namespace gamutforge {

namespace {

// The search as first written: x outermost, z innermost, a node replaces the
// best only when strictly closer, and nothing at 1e8 or beyond counts.
void referenceScan(const Grid3D& grid, const double* target, const double* weights, int32_t stride,
                   double out[3]) {
    double best = 100000000.0;
    int32_t node[3] = {0, 0, 0};
    for (int32_t x = 0; x < grid.nx(); x += stride) {
        for (int32_t y = 0; y < grid.ny(); y += stride) {
            for (int32_t z = 0; z < grid.nz(); z += stride) {
                double squared = 0.0;
                for (int32_t c = 0; c < grid.channels(); ++c) {
                    double d = target[c] - grid.get(x, y, z, c);
                    if (weights != nullptr) {
                        d *= weights[c];
                    }
                    squared += d * d;
                }
                if (std::sqrt(squared) < best) {
                    best = std::sqrt(squared);
                    node[0] = x;
                    node[1] = y;
                    node[2] = z;
                }
            }
        }
    }
    for (int a = 0; a < 3; ++a) {
        out[a] = grid.nodeCoordinate(node[a], a);
    }
}

// Lab of sRGB, and a coarse copy whose values are rounded to whole units so
// that many nodes lie at exactly the same distance from a target.
class NearestNodeIndexTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(sampleSrgbTable(srgb_, 13));
        ASSERT_TRUE(rounded_.resize(11, 9, 10, 3, 1.0, 1.0, 1.0));
        for (int32_t z = 0; z < rounded_.nz(); ++z) {
            for (int32_t y = 0; y < rounded_.ny(); ++y) {
                for (int32_t x = 0; x < rounded_.nx(); ++x) {
                    rounded_.set(x, y, z, 0, std::round(10.0 * (x + y) / 4.0));
                    rounded_.set(x, y, z, 1, static_cast<double>((x * 7 + z) % 5));
                    rounded_.set(x, y, z, 2, static_cast<double>(y % 3));
                }
            }
        }
    }

    // Targets: uniform in Lab space, exact node values (ties with themselves
    // and their duplicates), and a few far away.
    static void makeTarget(std::mt19937& random, const Grid3D& grid, int kind, double t[3]) {
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        if (kind == 0) {
            t[0] = -20.0 + 140.0 * unit(random);
            t[1] = -150.0 + 300.0 * unit(random);
            t[2] = -150.0 + 300.0 * unit(random);
        } else if (kind == 1) {
            const auto x = static_cast<int32_t>(unit(random) * grid.nx()) % grid.nx();
            const auto y = static_cast<int32_t>(unit(random) * grid.ny()) % grid.ny();
            const auto z = static_cast<int32_t>(unit(random) * grid.nz()) % grid.nz();
            for (int32_t c = 0; c < 3; ++c) {
                t[c] = grid.get(x, y, z, c) + std::round(2.0 * unit(random) - 1.0) * 0.5;
            }
        } else {
            t[0] = 1e7 * (unit(random) - 0.5);
            t[1] = 2e8 * (unit(random) - 0.5);
            t[2] = 50.0;
        }
    }

    Grid3D srgb_;
    Grid3D rounded_;
};

TEST_F(NearestNodeIndexTest, MatchesThePlainScanOnRandomTargetsTiesIncluded) {
    std::mt19937 random(20261216);
    for (const Grid3D* grid : {&srgb_, &rounded_}) {
        for (int32_t stride : {1, 2, 3}) {
            NearestNodeIndex index;
            index.build(*grid, stride);
            ASSERT_TRUE(index.usesTree());
            for (int i = 0; i < 3000; ++i) {
                double target[3];
                makeTarget(random, *grid, i % 3, target);
                double fast[3];
                double plain[3];
                double reference[3];
                index.find(target, fast);
                findNearestNode(*grid, target, plain, stride);
                referenceScan(*grid, target, nullptr, stride, reference);
                for (int a = 0; a < 3; ++a) {
                    ASSERT_EQ(fast[a], plain[a]) << "stride " << stride << " target " << i;
                    ASSERT_EQ(fast[a], reference[a]) << "stride " << stride << " target " << i;
                }
            }
        }
    }
}

TEST_F(NearestNodeIndexTest, WeightedSearchMatchesThePlainScan) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const Grid3D* grid : {&srgb_, &rounded_}) {
        NearestNodeIndex index;
        index.build(*grid, 1);
        for (int i = 0; i < 3000; ++i) {
            double target[3];
            makeTarget(random, *grid, i % 3, target);
            // Zero and negative weights as well as the lightness weights of
            // the mapping (1 ... 11); zero weights make whole planes tie.
            const double choices[] = {0.0, -2.0, 1.0, 1.0 + 10.0 * unit(random)};
            const double weights[3] = {choices[i % 4], i % 7 == 0 ? 0.0 : 1.0, 1.0};
            double fast[3];
            double plain[3];
            double reference[3];
            index.findWeighted(target, weights, fast);
            findNearestNode(*grid, target, plain, weights);
            referenceScan(*grid, target, weights, 1, reference);
            for (int a = 0; a < 3; ++a) {
                ASSERT_EQ(fast[a], plain[a]) << "target " << i;
                ASSERT_EQ(fast[a], reference[a]) << "target " << i;
            }
        }
    }
}

TEST_F(NearestNodeIndexTest, UnusualInputsFallBackToThePlainScan) {
    const double nan = std::nan("");
    NearestNodeIndex index;
    index.build(srgb_, 1);
    const double targets[][3] = {{nan, 0.0, 0.0}, {INFINITY, 0.0, 0.0}, {50.0, 10.0, -10.0}};
    const double weights[][3] = {{1.0, 1.0, 1.0}, {nan, 1.0, 1.0}, {INFINITY, 1.0, 1.0}};
    for (const auto& target : targets) {
        for (const auto& w : weights) {
            double fast[3];
            double plain[3];
            index.findWeighted(target, w, fast);
            findNearestNode(srgb_, target, plain, w);
            for (int a = 0; a < 3; ++a) {
                EXPECT_EQ(fast[a], plain[a]);
            }
        }
        double fast[3];
        double plain[3];
        index.find(target, fast);
        findNearestNode(srgb_, target, plain);
        for (int a = 0; a < 3; ++a) {
            EXPECT_EQ(fast[a], plain[a]);
        }
    }

    // A node that is not a number disables the tree for the whole grid.
    Grid3D broken;
    ASSERT_TRUE(broken.copyFrom(srgb_));
    broken.set(3, 4, 5, 1, nan);
    index.build(broken, 1);
    EXPECT_FALSE(index.usesTree());
    const double target[3] = {40.0, 20.0, 5.0};
    double fast[3];
    double plain[3];
    index.find(target, fast);
    findNearestNode(broken, target, plain);
    for (int a = 0; a < 3; ++a) {
        EXPECT_EQ(fast[a], plain[a]);
    }
}

}  // namespace

}  // namespace gamutforge
