#include <gtest/gtest.h>

#include <string>

#include "measurement/paper_white.h"
#include "measurement/patch_code.h"
#include "measurement/patch_list.h"
#include "test_support.h"

namespace gamutforge {

namespace {

TEST(AveragePaperWhite, MeanOfAllWhitePatches) {
    auto set = readText(cgatsText(
        "ID CMYK_C CMYK_M CMYK_Y CMYK_K XYZ_X XYZ_Y XYZ_Z",
        {"1 50 0 0 0 40 50 60", "2 0 0 0 0 80 90 70", "3 0 0 0 1 1 2 3", "4 0 0 0 0 82 92 71"},
        "4"));
    ASSERT_TRUE(set && set->loaded);
    EXPECT_TRUE(averagePaperWhite(*set));
    EXPECT_EQ(set->paperWhiteIndex, 1);
    for (int i : {1, 3}) {
        EXPECT_EQ(set->samples[static_cast<std::size_t>(i)].X, 81.0);
        EXPECT_EQ(set->samples[static_cast<std::size_t>(i)].Y, 91.0);
        EXPECT_EQ(set->samples[static_cast<std::size_t>(i)].Z, 70.5);
    }
    EXPECT_EQ(set->samples[0].Y, 50.0);
    EXPECT_EQ(set->samples[2].Y, 2.0);
}

TEST(AveragePaperWhite, SpectralAndRgbSets) {
    auto spectral = readMeasurementFile(fixturePath("spectral_nm.ti3").c_str());
    ASSERT_TRUE(spectral && spectral->loaded);
    EXPECT_TRUE(averagePaperWhite(*spectral));
    EXPECT_EQ(spectral->paperWhiteIndex, 0);
    for (double v : spectral->samples[0].spectrum) {
        EXPECT_DOUBLE_EQ(v, 91.0);
    }
    EXPECT_EQ(spectral->samples[3].spectrum, spectral->samples[0].spectrum);

    // RGB paper is full-scale RGB; the CGATS fixture's first patch is white.
    auto rgb = readMeasurementFile(fixturePath("spectral_cgats.txt").c_str());
    ASSERT_TRUE(rgb && rgb->loaded);
    EXPECT_TRUE(averagePaperWhite(*rgb));
    EXPECT_EQ(rgb->paperWhiteIndex, 0);
}

TEST(AveragePaperWhite, RefusesSetsWithoutWhiteOrColorimetry) {
    // A sample no data line filled is not a zeroed paper white.
    auto noWhite = readText(cgatsText("ID CMYK_C CMYK_M CMYK_Y CMYK_K XYZ_X XYZ_Y XYZ_Z",
                                      {"1 50 0 0 0 40 50 60"}, "2"));
    ASSERT_TRUE(noWhite && noWhite->loaded);
    EXPECT_FALSE(averagePaperWhite(*noWhite));
    EXPECT_EQ(noWhite->paperWhiteIndex, -1);

    auto noColorimetry =
        readText(cgatsText("ID CMYK_C CMYK_M CMYK_Y CMYK_K LAB_L", {"1 0 0 0 0 95"}, "1"));
    ASSERT_TRUE(noColorimetry && noColorimetry->loaded);
    EXPECT_FALSE(averagePaperWhite(*noColorimetry));
    EXPECT_EQ(noColorimetry->paperWhiteIndex, 0);
}

TEST(ToPatchCode, CmykDirectRgbInverted) {
    auto cmyk = readText(cgatsText("CMYK_C CMYK_M CMYK_Y CMYK_K",
                                   {"25 0 0 100", "0 0 0 0", "100.001 -0.001 50 10"}, "3"));
    auto rgb = readText(cgatsText("RGB_R RGB_G RGB_B", {"255 255 255", "0 127.5 255"}, "2"));
    auto xclr = readText(cgatsText("XCLR_1 XCLR_2", {"50 50"}, "1"));
    ASSERT_TRUE(cmyk && cmyk->loaded && rgb && rgb->loaded && xclr && xclr->loaded);
    struct Case {
        const MeasurementSet* set;
        int32_t index;
        uint16_t c, m, y, k;
    };
    const Case cases[] = {
        {cmyk.get(), 0, 16384, 0, 0, 65535},
        {cmyk.get(), 1, 0, 0, 0, 0},
        // Beyond 0 … 1 the 16-bit codes wrap: 65536 → 0, -0.66 rounds to -1 → 65535.
        {cmyk.get(), 2, 0, 65535, 32768, 6554},
        {rgb.get(), 0, 0, 0, 0, 0},
        {rgb.get(), 1, 65535, 32767, 0, 0},
        {xclr.get(), 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const PatchCode code = toPatchCode(*c.set, c.index);
        EXPECT_EQ(code.c, c.c) << c.index;
        EXPECT_EQ(code.m, c.m) << c.index;
        EXPECT_EQ(code.y, c.y) << c.index;
        EXPECT_EQ(code.k, c.k) << c.index;
        EXPECT_EQ(code.index, static_cast<uint32_t>(c.index));
    }
}

TEST(PatchList, UniqueIndicesAndCodesWithinCapacity) {
    PatchList list(3);
    EXPECT_TRUE(list.addPatch(1, 2, 3, 4, 0));
    EXPECT_FALSE(list.addPatch(1, 2, 3, 4, 9));  // same four codes
    EXPECT_FALSE(list.addPatch(5, 5, 5, 5, 0));  // same index
    EXPECT_TRUE(list.addPatch(PatchCode{1, 2, 3, 5, 1}));
    EXPECT_TRUE(list.addPatch(0, 0, 0, 0, 2));
    EXPECT_FALSE(list.addPatch(9, 9, 9, 9, 3));  // full
    EXPECT_EQ(list.count(), 3);

    PatchList none(-5);
    EXPECT_EQ(none.capacity(), 0);
    EXPECT_FALSE(none.addPatch(0, 0, 0, 0, 0));
}

TEST(PatchList, StableSortByChannel) {
    PatchList list(4);
    list.addPatch(0, 0, 0, 65535, 10);
    list.addPatch(0, 0, 0, 0, 11);
    list.addPatch(1, 0, 0, 65535, 12);
    const auto indices = [&list] {
        std::vector<uint32_t> out;
        for (const PatchCode& p : list.items()) {
            out.push_back(p.index);
        }
        return out;
    };
    EXPECT_TRUE(list.sortPatches('k'));
    EXPECT_EQ(indices(), (std::vector<uint32_t>{11, 10, 12}));
    EXPECT_FALSE(list.sortPatches('X'));
    EXPECT_EQ(indices(), (std::vector<uint32_t>{11, 10, 12}));
    EXPECT_TRUE(list.sortPatches('C'));
    EXPECT_EQ(indices(), (std::vector<uint32_t>{11, 10, 12}));
}

}  // namespace

}  // namespace gamutforge
