#include "base/separation_params.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace gamutforge {

namespace {

struct Fields {
    double inkLimit, gcr, kOptimize, kLength, maxK, chromaTolerance;
    int interpolation, smoothing;
};

void expectFields(const SeparationParams& p, const Fields& f) {
    EXPECT_DOUBLE_EQ(p.inkLimit, f.inkLimit);
    EXPECT_DOUBLE_EQ(p.gcr, f.gcr);
    EXPECT_DOUBLE_EQ(p.kOptimize, f.kOptimize);
    EXPECT_DOUBLE_EQ(p.kLength, f.kLength);
    EXPECT_DOUBLE_EQ(p.maxK, f.maxK);
    EXPECT_DOUBLE_EQ(p.chromaTolerance, f.chromaTolerance);
    EXPECT_EQ(p.interpolation, f.interpolation);
    EXPECT_EQ(p.smoothing, f.smoothing);
    EXPECT_EQ(p.version, 400);
}

constexpr Fields kUnset{-1, -1, -1, -1, -1, -1, -1, -1};

TEST(SeparationParams, NewRecordIsUnsetAndFormatsAsNineLines) {
    const SeparationParams p;
    expectFields(p, kUnset);
    EXPECT_FALSE(p.isComplete());
    EXPECT_EQ(p.formatSeparationParams(),
              "VERSION=400\nINKLIMIT=-100\nKGCR=-1000\nKOPTIMIZE=-1000\nLENK=-1000\n"
              "MAXK=-1000\nCHROMATOL=-1000\nINTERPOLATION=-1\nSMOOTHING=-1");
}

TEST(SeparationParams, ParsedTextIsScaledAndWrittenBackUnchanged) {
    const std::string text =
        "VERSION=400\nINKLIMIT=113\nKGCR=250\nKOPTIMIZE=1000\nLENK=0\nMAXK=955\n"
        "CHROMATOL=50\nINTERPOLATION=2\nSMOOTHING=10";
    SeparationParams p;
    p.parseSeparationParams(text.c_str());
    expectFields(p, {1.13, 0.25, 1.0, 0.0, 0.955, 0.05, 2, 10});
    EXPECT_DOUBLE_EQ(p.neutralTolerance(), 0.5);
    EXPECT_EQ(p.formatSeparationParams(), text);
}

struct TextCase {
    const char* name;
    const char* text;
    Fields expected;
};

class SeparationParamsText : public testing::TestWithParam<TextCase> {};

TEST_P(SeparationParamsText, ReadsOnlyAcceptedValues) {
    SeparationParams p;
    p.parseSeparationParams(GetParam().text);
    expectFields(p, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SeparationParamsText,
    testing::Values(
        TextCase{"WrongVersion", "VERSION=401\nINKLIMIT=300\nKGCR=100", kUnset},
        TextCase{"NoVersion", "INKLIMIT=300\nKGCR=100", kUnset},
        TextCase{"InkLimitBelowRange", "VERSION=400\nINKLIMIT=99", kUnset},
        TextCase{"InkLimitAboveRange", "VERSION=400\nINKLIMIT=401", kUnset},
        TextCase{"InkLimitTop", "VERSION=400\nINKLIMIT=400", {4, -1, -1, -1, -1, -1, -1, -1}},
        TextCase{
            "InkLimitWithPercent", "VERSION=400\nINKLIMIT=300%", {3, -1, -1, -1, -1, -1, -1, -1}},
        TextCase{"LettersReadAsZero",
                 "VERSION=400\nINKLIMIT=abc\nKGCR=abc",
                 {-1, 0, -1, -1, -1, -1, -1, -1}},
        TextCase{
            "FirstLineWins", "VERSION=400\nKGCR=100\nKGCR=900", {-1, 0.1, -1, -1, -1, -1, -1, -1}},
        TextCase{"LongerKeyDoesNotMatch", "VERSION=400\nKGCRX=500", kUnset},
        TextCase{"LowerCaseKey", "VERSION=400\nkgcr=500", kUnset},
        TextCase{"PerMilleAboveRange", "VERSION=400\nMAXK=1001\nLENK=-1", kUnset},
        TextCase{"PlainRanges", "VERSION=400\nINTERPOLATION=3\nSMOOTHING=11", kUnset},
        TextCase{"CrLfAndBlankLines",
                 "\r\nVERSION=400\r\n\r\nSMOOTHING=0\r\nINTERPOLATION=1\r\n",
                 {-1, -1, -1, -1, -1, -1, 1, 0}},
        TextCase{"HugeNumber", "VERSION=400\nKGCR=99999999999\nMAXK=-99999999999", kUnset}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST(SeparationParams, PrinterDefaults) {
    SeparationParams rgb;
    rgb.setPrinterDefaults(true);
    expectFields(rgb, {3.0, 0, 0, 0, 0, -1, -1, 0});
    EXPECT_TRUE(rgb.isComplete());

    SeparationParams cmyk;
    cmyk.parseSeparationParams("VERSION=400\nINKLIMIT=300\nKGCR=100\nSMOOTHING=4");
    cmyk.setPrinterDefaults(false);
    expectFields(cmyk, kUnset);
}

TEST(SeparationParams, CompletenessIgnoresTheOptionalFields) {
    SeparationParams p;
    p.parseSeparationParams("VERSION=400\nINKLIMIT=300\nKGCR=0\nKOPTIMIZE=0\nLENK=0");
    EXPECT_FALSE(p.isComplete());
    p.parseSeparationParams("VERSION=400\nMAXK=1000");
    EXPECT_TRUE(p.isComplete());
    EXPECT_DOUBLE_EQ(p.neutralTolerance(), 0.5);
    p.parseSeparationParams("VERSION=400\nCHROMATOL=0");
    EXPECT_DOUBLE_EQ(p.neutralTolerance(), 0.0);
}

TEST(SeparationParams, CopyKeepsOwnVersion) {
    SeparationParams source;
    source.parseSeparationParams("VERSION=400\nINKLIMIT=250\nKGCR=300\nSMOOTHING=2");
    source.version = 999;
    SeparationParams target;
    target.copyParamsFrom(source);
    expectFields(target, {2.5, 0.3, -1, -1, -1, -1, -1, 2});
}

TEST(SeparationParams, ParameterFile) {
    const auto path = std::filesystem::path(testing::TempDir()) /
                      ("sep-" + std::to_string(static_cast<long>(getpid())) + ".txt");
    SeparationParams p;
    std::ofstream(path, std::ios::binary) << "V";
    EXPECT_FALSE(p.readSeparationParamFile(path.string()));
    EXPECT_FALSE(p.readSeparationParamFile("/nonexistent/sep.txt"));
    expectFields(p, kUnset);

    // No NUL or line end at the end of the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "VERSION=400\rMAXK=500";
    EXPECT_TRUE(p.readSeparationParamFile(path.string()));
    expectFields(p, {-1, -1, -1, -1, 0.5, -1, -1, -1});

    std::ofstream(path, std::ios::binary | std::ios::trunc) << "\x01\xff garbage \x00 bytes";
    EXPECT_TRUE(p.readSeparationParamFile(path.string()));
    expectFields(p, {-1, -1, -1, -1, 0.5, -1, -1, -1});
}

}  // namespace

}  // namespace gamutforge
