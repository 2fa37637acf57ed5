#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>

#include "measurement/paper_white.h"
#include "measurement/patch_code.h"
#include "measurement/patch_grid.h"
#include "measurement/patch_list.h"
#include "test_support.h"

namespace gamutforge {

namespace {

const std::string kIccDir = "/usr/share/color/icc/";

struct RealFile {
    const char* name;
    int32_t samples;
    double whiteX, whiteY, whiteZ;  // first patch as printed in the file
    // Lattice nodes per axis at each K percentage, from a plain count of the
    // file's C, M, Y values at that K. The small 3 % and 7 % lattices of the
    // IT8.7/4 layout are not among them: their ramps stop short of full ink.
    std::map<int, int32_t> lattices;
};

class RealData : public testing::TestWithParam<RealFile> {};

TEST_P(RealData, ReadsChartPaperWhiteAndLattices) {
    const RealFile& file = GetParam();
    auto set = readMeasurementFile((kIccDir + file.name).c_str());
    if (!set && !std::ifstream(kIccDir + file.name).good()) {
        GTEST_SKIP() << "icc-profiles-free is not installed";
    }
    ASSERT_TRUE(set && set->loaded);
    ASSERT_EQ(set->sampleCount(), file.samples);
    EXPECT_EQ(set->declaredCount, file.samples);
    EXPECT_STREQ(set->fieldTable().deviceSpace, "CMYK");
    EXPECT_EQ(set->fieldTable().kind, MeasurementKind::Xyz);
    EXPECT_FALSE(set->spectral);
    for (int32_t i = 0; i < set->sampleCount(); ++i) {
        EXPECT_EQ(set->samples[static_cast<std::size_t>(i)].id, i + 1);
    }

    ASSERT_TRUE(averagePaperWhite(*set));
    ASSERT_EQ(set->paperWhiteIndex, 0);
    const MeasurementSample& white = set->samples[0];
    // Kept on the file's 0 … 100 scale (both white patches read the same).
    EXPECT_DOUBLE_EQ(white.X, file.whiteX);
    EXPECT_DOUBLE_EQ(white.Y, file.whiteY);
    EXPECT_DOUBLE_EQ(white.Z, file.whiteZ);

    PatchList all(set->sampleCount());
    std::set<uint16_t> kCodes;
    for (int32_t i = 0; i < set->sampleCount(); ++i) {
        const PatchCode code = toPatchCode(*set, i);
        all.addPatch(code);
        kCodes.insert(code.k);
    }
    std::map<int, int32_t> found;
    for (uint16_t k : kCodes) {
        PatchGrid grid;
        if (!findPatchGrid(grid, all, k)) {
            continue;
        }
        found[static_cast<int>(k * 100.0 / 65535.0 + 0.5)] = grid.size;
        for (int32_t index : grid.indices) {
            EXPECT_EQ(toPatchCode(*set, index).k, k);
        }
        std::cout << file.name << ": K " << k * 100.0 / 65535.0 << " % lattice " << grid.size
                  << "^3\n";
    }
    EXPECT_EQ(found, file.lattices);
}

INSTANTIATE_TEST_SUITE_P(
    IccProfilesFree, RealData,
    testing::Values(RealFile{"FOGRA39L.ti3",
                             1617,
                             84.48,
                             87.62,
                             74.57,
                             {{0, 9}, {10, 5}, {20, 6}, {40, 5}, {60, 5}, {80, 4}, {100, 3}}},
                    RealFile{"TR003.ti3",
                             1617,
                             78.90,
                             81.83,
                             67.53,
                             {{0, 9}, {10, 5}, {20, 6}, {40, 5}, {60, 5}, {80, 4}, {100, 3}}},
                    RealFile{"FOGRA28L.ti3",
                             1485,
                             78.26,
                             81.53,
                             65.62,
                             {{0, 9}, {20, 6}, {40, 5}, {60, 5}, {80, 4}, {100, 3}}}),
    [](const testing::TestParamInfo<RealFile>& info) {
        std::string name = info.param.name;
        return name.substr(0, name.find('.'));
    });

}  // namespace

}  // namespace gamutforge
