// What reading a measurement file may allocate, counted by replacing the
// global allocation functions of this test program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "counting_allocator.h"
#include "test_support.h"

namespace gamutforge {

namespace {

const char* const kFields = "SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K XYZ_X XYZ_Y XYZ_Z";

constexpr std::size_t kAllowedBytesPerFileByte = 64;
// The set's fixed parts (field table, span table) whatever the file's size.
constexpr std::size_t kFixedBytes = 64 * 1024;

}  // namespace

TEST(MemoryBound, HugeDeclaredCountCostsNoMoreThanTheLines) {
    const std::vector<std::string> rows(1000, "1 0 0 0 0 84 87 74");
    const std::string text = cgatsText(kFields, rows, "2000000000");
    std::unique_ptr<MeasurementSet> set;
    const std::size_t peak = peakBytesDuring([&] { set = readText(text); });
    ASSERT_TRUE(set);
    EXPECT_FALSE(set->loaded);
    EXPECT_LE(peak, kAllowedBytesPerFileByte * text.size() + kFixedBytes);
}

TEST(MemoryBound, ManyTinyDataLinesStayWithinASmallMultipleOfTheFile) {
    // A million one-value lines: two bytes of file per sample of a few hundred.
    const std::vector<std::string> rows(1000000, "1");
    const std::string text = cgatsText("SAMPLE_ID", rows, "1000000");
    std::unique_ptr<MeasurementSet> set;
    const std::size_t peak = peakBytesDuring([&] { set = readText(text); });
    ASSERT_TRUE(set);
    EXPECT_FALSE(set->loaded);
    EXPECT_LE(peak, kAllowedBytesPerFileByte * text.size() + kFixedBytes);
    std::cout << text.size() << "-byte file of one-value lines: peak " << peak << " bytes\n";
}

TEST(MemoryBound, TerseChartsAreStillRead) {
    // The shortest lines a CMYK chart with XYZ can have: one digit per value.
    const std::vector<std::string> rows(100000, "1 0 0 0 0 8 8 7");
    const std::string text = cgatsText(kFields, rows, "100000");
    std::unique_ptr<MeasurementSet> set;
    const std::size_t peak = peakBytesDuring([&] { set = readText(text); });
    ASSERT_TRUE(set);
    EXPECT_TRUE(set->loaded);
    EXPECT_EQ(set->sampleCount(), 100000);
    EXPECT_LE(peak, kAllowedBytesPerFileByte * text.size() + kFixedBytes);
    std::cout << text.size() << "-byte terse chart: peak " << peak << " bytes\n";
}

}  // namespace gamutforge
