#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "measurement/paper_white.h"
#include "measurement/patch_code.h"
#include "test_support.h"

namespace gamutforge {

namespace {

const char* kFields = "SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K XYZ_X XYZ_Y XYZ_Z";
const std::string kGoodFile =
    cgatsText(kFields, {"1 0 0 0 0 84 87 74", "2 100 0 0 0 15 22 50"}, "2");

TEST(BadInput, TruncatedFilesAreNotLoaded) {
    // Every cut through a good file either still reads (the cut fell after
    // END_DATA's keyword) or gives a set that is not loaded; none may read
    // past the bytes it was given, which the sanitizer build checks.
    const std::size_t endData = kGoodFile.rfind("END_DATA");
    for (std::size_t cut = 0; cut < kGoodFile.size(); ++cut) {
        const std::string prefix = kGoodFile.substr(0, cut);
        const auto set = readMeasurementText(prefix.data(), prefix.size());
        ASSERT_TRUE(set) << cut;
        EXPECT_EQ(set->loaded, cut >= endData + 8) << cut;
    }
}

TEST(BadInput, DeclaredCountBeyondTheData) {
    for (const char* count : {"3", "2000000000", "99999999999999999999"}) {
        const auto set = readText(cgatsText(kFields, {"1 0 0 0 0 84 87 74"}, count));
        ASSERT_TRUE(set) << count;
        EXPECT_FALSE(set->loaded) << count;
        EXPECT_EQ(set->sampleCount(), 0) << count;
    }
}

TEST(BadInput, HugeDeclaredCountWithEnoughLinesMakesOnlyFilledSamples) {
    // 200,000 one-word lines pass the line-count check for 100,000 sets, but
    // none has all the columns: no sample is made for any of them.
    std::string text = std::string("BEGIN_DATA_FORMAT\n") + kFields +
                       "\nEND_DATA_FORMAT\nNUMBER_OF_SETS 100000\nBEGIN_DATA\n";
    text += "1 0 0 0 0 84 87 74\n";
    for (int i = 0; i < 200000; ++i) {
        text += "x\n";
    }
    text += "END_DATA\n";
    const auto set = readText(text);
    ASSERT_TRUE(set && set->loaded);
    EXPECT_EQ(set->declaredCount, 100000);
    EXPECT_EQ(set->sampleCount(), 1);
    EXPECT_LT(set->samples.capacity(), 16u);
}

TEST(BadInput, OversizedFieldLines) {
    // 100,000 columns: only the first 256 are columns; data lines need 256.
    std::string names;
    std::string values;
    for (int i = 0; i < 100000; ++i) {
        names += "COL" + std::to_string(i) + " ";
        values += std::to_string(i % 10) + " ";
    }
    auto set = readText(cgatsText(names, {values, "1 2 3"}, "1"));
    ASSERT_TRUE(set && set->loaded);
    EXPECT_EQ(set->fieldTable().fieldCount(), 256);
    ASSERT_EQ(set->sampleCount(), 1);
    EXPECT_STREQ(set->samples[0].cells.text(255), "5");

    // A 10,000-byte name is cut to 63 bytes, and so is a 10,000-byte value.
    const std::string longName = "SAMPLE_NAME" + std::string(10000, 'N');
    set = readText(cgatsText("ID " + longName, {"1 " + std::string(10000, 'v')}, "1"));
    ASSERT_TRUE(set && set->loaded);
    EXPECT_EQ(std::string(set->fieldTable().fields[1].name), longName.substr(0, 63));
    EXPECT_EQ(std::string(set->samples[0].cells.text(1)), std::string(63, 'v'));

    // More device columns than a sample holds: refused rather than dropped.
    std::string inks;
    for (int i = 0; i < 17; ++i) {
        inks += "XCLR_" + std::to_string(i) + " ";
    }
    set = readText(cgatsText(inks, {"0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0"}, "1"));
    ASSERT_TRUE(set);
    EXPECT_FALSE(set->loaded);
}

TEST(BadInput, NulByteEndsTheText) {
    std::string text = kGoodFile;
    text.insert(text.find("BEGIN_DATA\n"), 1, '\0');
    auto set = readText(text);
    ASSERT_TRUE(set);
    EXPECT_FALSE(set->loaded);

    text = kGoodFile + std::string(1, '\0') + "garbage BEGIN_DATA\n";
    set = readText(text);
    ASSERT_TRUE(set && set->loaded);
    EXPECT_EQ(set->sampleCount(), 2);
}

TEST(BadInput, OddNumbersInCellsAreKeptAndCodedSafely) {
    auto set = readText(cgatsText(kFields,
                                  {"1 0 0 0 0 84 87 74", "2 1e308 nan -1e308 inf 1e308 nan 3",
                                   "99999999999 abc 0x10 1,5 -0 2 3 4"},
                                  "3"));
    ASSERT_TRUE(set && set->loaded);
    ASSERT_EQ(set->sampleCount(), 3);
    const MeasurementSample& odd = set->samples[1];
    EXPECT_DOUBLE_EQ(odd.device[0], 1e306);
    EXPECT_TRUE(std::isnan(odd.device[1]));
    EXPECT_EQ(odd.X, 1e308);
    EXPECT_TRUE(std::isnan(odd.Y));
    // Ink codes of values that are no finite number are 0, never garbage.
    const PatchCode code = toPatchCode(*set, 1);
    EXPECT_EQ(code.m, 0);
    EXPECT_EQ(code.k, 0);

    const MeasurementSample& text = set->samples[2];
    EXPECT_EQ(text.id, 2147483647);   // saturated
    EXPECT_EQ(text.device[0], 0.0);   // "abc"
    EXPECT_EQ(text.device[1], 0.16);  // C library conversion reads hex
    EXPECT_EQ(text.device[2], 0.01);  // "1,5" stops at the comma
    EXPECT_TRUE(averagePaperWhite(*set));
    EXPECT_EQ(set->paperWhiteIndex, 0);
}

TEST(BadInput, DuplicateAndNearSpectralColumns) {
    // The later of two equal columns wins; "nm99x" is no spectral column.
    auto set = readText(cgatsText("ID CMYK_C CMYK_C CMYK_M CMYK_Y CMYK_K nm99x XYZ_X XYZ_Y XYZ_Z",
                                  {"1 10 20 0 0 0 5 1 2 3"}, "1"));
    ASSERT_TRUE(set && set->loaded);
    EXPECT_EQ(set->samples[0].device[0], 0.2);
    EXPECT_EQ(set->fieldTable().kind, MeasurementKind::Xyz);
    EXPECT_FALSE(set->spectral);
    // Five device columns, two of them C: not a CMYK set.
    EXPECT_STREQ(set->fieldTable().deviceSpace, "");

    // Three spectral columns that all read 380 nm collapse to one wavelength,
    // too few for a spectrum: the set stays a plain XYZ set.
    set = readText(
        cgatsText("ID nm380 SPECTRAL_NM380 nm1380 XYZ_X XYZ_Y XYZ_Z", {"1 5 6 7 1 2 3"}, "1"));
    ASSERT_TRUE(set && set->loaded);
    EXPECT_FALSE(set->spectral);
    EXPECT_TRUE(set->samples[0].spectrum.empty());
}

}  // namespace

}  // namespace gamutforge
