#include <gtest/gtest.h>

#include <vector>

#include "measurement/patch_grid.h"
#include "measurement/patch_list.h"

namespace gamutforge {

namespace {

const std::vector<uint16_t> kLattice4 = {0, 21845, 43690, 65535};

struct Chart {
    std::vector<PatchCode> codes;
    void add(uint16_t c, uint16_t m, uint16_t y, uint16_t k) {
        codes.push_back({c, m, y, k, static_cast<uint32_t>(codes.size())});
    }
    PatchList list() const {
        PatchList all(static_cast<int32_t>(codes.size()));
        for (const PatchCode& p : codes) {
            all.addPatch(p);
        }
        return all;
    }
};

// A 4 × 4 × 4 lattice at `k` plus two extra steps on each single-ink ramp.
Chart latticeChart(uint16_t k, bool withBlue = true) {
    Chart chart;
    for (uint16_t c : kLattice4) {
        for (uint16_t m : kLattice4) {
            for (uint16_t y : kLattice4) {
                if (withBlue || !(c == 65535 && m == 65535 && y == 0)) {
                    chart.add(c, m, y, k);
                }
            }
        }
    }
    for (uint16_t extra : {uint16_t{10000}, uint16_t{30000}}) {
        chart.add(extra, 0, 0, k);
        chart.add(0, extra, 0, k);
        chart.add(0, 0, extra, k);
    }
    return chart;
}

// Every node holds the patch printed with the node's axis values.
void expectLattice(const PatchGrid& grid, const Chart& chart, const std::vector<uint16_t>& axis) {
    ASSERT_TRUE(grid.found);
    ASSERT_EQ(grid.size, static_cast<int32_t>(axis.size()));
    for (int32_t i = 0; i < grid.size; ++i) {
        for (int32_t j = 0; j < grid.size; ++j) {
            for (int32_t l = 0; l < grid.size; ++l) {
                const PatchCode& p = chart.codes[static_cast<std::size_t>(grid.index(i, j, l))];
                EXPECT_EQ(p.c, axis[static_cast<std::size_t>(i)]);
                EXPECT_EQ(p.m, axis[static_cast<std::size_t>(j)]);
                EXPECT_EQ(p.y, axis[static_cast<std::size_t>(l)]);
                EXPECT_EQ(p.k, grid.kCode);
            }
        }
    }
}

TEST(FindPatchGrid, LatticeStepsNotExtraRampSteps) {
    const Chart chart = latticeChart(0);
    ASSERT_EQ(chart.codes.size(), 70u);
    PatchGrid grid;
    EXPECT_TRUE(findPatchGrid(grid, chart.list(), 0));
    expectLattice(grid, chart, kLattice4);
}

TEST(FindPatchGrid, OnlyPatchesAtTheKCodeCount) {
    Chart chart = latticeChart(65535);
    // A second, 2 × 2 × 2 lattice at K = 1000 among the full-black patches.
    for (uint16_t c : {uint16_t{0}, uint16_t{65535}}) {
        for (uint16_t m : {uint16_t{0}, uint16_t{65535}}) {
            for (uint16_t y : {uint16_t{0}, uint16_t{65535}}) {
                chart.add(c, m, y, 1000);
            }
        }
    }
    const PatchList all = chart.list();
    PatchGrid grid;
    EXPECT_TRUE(findPatchGrid(grid, all, 65535));
    expectLattice(grid, chart, kLattice4);
    EXPECT_TRUE(findPatchGrid(grid, all, 1000));
    expectLattice(grid, chart, {0, 65535});
    EXPECT_FALSE(findPatchGrid(grid, all, 0));
    EXPECT_EQ(grid.size, 0);
    EXPECT_TRUE(grid.indices.empty());
}

TEST(FindPatchGrid, ChartsWithoutALattice) {
    PatchGrid grid;
    // No C + M patch.
    EXPECT_FALSE(findPatchGrid(grid, latticeChart(0, false).list(), 0));

    // Seven patches: paper, the three inks and the three two-ink overprints.
    Chart seven;
    seven.add(0, 0, 0, 0);
    seven.add(65535, 0, 0, 0);
    seven.add(0, 65535, 0, 0);
    seven.add(0, 0, 65535, 0);
    seven.add(65535, 65535, 0, 0);
    seven.add(65535, 0, 65535, 0);
    seven.add(0, 65535, 65535, 0);
    EXPECT_FALSE(findPatchGrid(grid, seven.list(), 0));
    // The eighth (all three inks) completes a 2 × 2 × 2 lattice.
    seven.add(65535, 65535, 65535, 0);
    EXPECT_TRUE(findPatchGrid(grid, seven.list(), 0));
    expectLattice(grid, seven, {0, 65535});

    // A ramp that stops short of full ink.
    Chart shortRamp = latticeChart(0);
    for (PatchCode& p : shortRamp.codes) {
        if (p.m == 0 && p.y == 0 && p.c == 65535) {
            p.c = 65534;
        }
    }
    EXPECT_FALSE(findPatchGrid(grid, shortRamp.list(), 0));
}

}  // namespace

}  // namespace gamutforge
