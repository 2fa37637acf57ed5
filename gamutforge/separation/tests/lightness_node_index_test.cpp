#include "separation/lightness_node_index.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tables/grid_inversion.h"

namespace gamutforge {

namespace {

void expectSameAsPlainScan(const Grid3D& grid, const LightnessNodeIndex& index,
                           const double target[3]) {
    double plain[3];
    double quick[3];
    findNearestNode(grid, target, plain);
    index.nearest(grid, target, quick);
    for (int a = 0; a < 3; ++a) {
        ASSERT_EQ(quick[a], plain[a]) << target[0] << " " << target[1] << " " << target[2];
    }
}

// Lab-like values with lightness weighted six times, as the grey axis searches.
void fillLabLike(Grid3D& grid, bool coarseSteps) {
    for (int32_t z = 0; z < grid.nz(); ++z)
        for (int32_t y = 0; y < grid.ny(); ++y)
            for (int32_t x = 0; x < grid.nx(); ++x) {
                const double c = grid.nodeCoordinate(x, 0);
                const double m = grid.nodeCoordinate(y, 1);
                const double k = grid.nodeCoordinate(z, 2);
                double lab[3] = {6.0 * (100.0 - 40.0 * c - 35.0 * m - 15.0 * k * k),
                                 55.0 * m - 35.0 * c + 4.0 * k, 60.0 * k - 20.0 * c * m};
                if (coarseSteps) {
                    // Whole numbers: many nodes at exactly equal distances.
                    for (double& v : lab) {
                        v = std::round(v / 6.0);
                    }
                }
                for (int32_t ch = 0; ch < 3; ++ch) {
                    grid.set(x, y, z, ch, lab[ch]);
                }
            }
}

TEST(LightnessNodeIndex, ChoosesWhatThePlainScanChooses) {
    for (bool coarseSteps : {false, true}) {
        Grid3D grid;
        ASSERT_TRUE(grid.resize(21, 21, 21, 3, 1.0, 1.0, 1.0));
        fillLabLike(grid, coarseSteps);
        LightnessNodeIndex index;
        ASSERT_TRUE(index.build(grid));
        std::mt19937 rng(coarseSteps ? 5 : 3);
        std::uniform_real_distribution<double> lightness(-100.0, 700.0);
        std::uniform_real_distribution<double> ab(-60.0, 60.0);
        std::uniform_int_distribution<int32_t> whole(-20, 110);
        for (int i = 0; i < 300; ++i) {
            // Axis targets, off-axis targets and whole-number targets (ties).
            const double t[3] = {coarseSteps ? static_cast<double>(whole(rng)) : lightness(rng),
                                 i % 2 == 0 ? 0.0 : (coarseSteps ? whole(rng) / 4 : ab(rng)),
                                 i % 2 == 0 ? 0.0 : (coarseSteps ? whole(rng) / 4 : ab(rng))};
            expectSameAsPlainScan(grid, index, t);
        }
    }
}

TEST(LightnessNodeIndex, UndefinedValuesAndFlatGrids) {
    Grid3D grid;
    ASSERT_TRUE(grid.resize(4, 4, 4, 3, 1.0, 1.0, 1.0));
    for (int32_t z = 0; z < 4; ++z)
        for (int32_t y = 0; y < 4; ++y)
            for (int32_t x = 0; x < 4; ++x) {
                // One lightness everywhere, one node undefined.
                grid.set(x, y, z, 0, x == 2 && y == 1 ? NAN : 50.0);
                grid.set(x, y, z, 1, x - 1.5);
                grid.set(x, y, z, 2, z - 1.5);
            }
    LightnessNodeIndex index;
    ASSERT_TRUE(index.build(grid));
    for (const double t : {50.0, 0.0, 1e9, static_cast<double>(NAN)}) {
        const double target[3] = {t, 0.5, -0.5};
        expectSameAsPlainScan(grid, index, target);
    }

    Grid3D twoChannels;
    ASSERT_TRUE(twoChannels.resize(2, 2, 2, 2, 1.0, 1.0, 1.0));
    EXPECT_FALSE(index.build(twoChannels));
}

}  // namespace

}  // namespace gamutforge
