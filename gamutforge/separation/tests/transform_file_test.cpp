#include <gtest/gtest.h>
#include <lcms2.h>
#include <lcms2_plugin.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "separation/three_to_four_transform.h"
#include "separation_test_models.h"
#include "transform_file_reader.h"

namespace gamutforge {

namespace {

namespace fs = std::filesystem;

class TransformFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("gf_3x4_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        syntheticModel(model_, 3, [](double c, double m, double y, double k) {
            return 100.0 - 25.0 * (c + m + y) - 20.0 * k;
        });
    }
    void TearDown() override { fs::remove_all(dir_); }

    void buildRgb(ThreeToFourTransform& t) {
        SeparationParams given;
        given.interpolation = 1;
        ASSERT_TRUE(t.configureTransform(model_, given, true));
        ASSERT_TRUE(t.buildSeparation());
    }

    fs::path dir_;
    Grid4D model_;
};

TEST_F(TransformFileTest, RgbPrinterFileIsPlainInversion) {
    ThreeToFourTransform t;
    buildRgb(t);
    const std::string path = (dir_ / "a.3x4.icm").string();
    ASSERT_TRUE(t.writeTransformFile(path));

    SeparationFile file;
    ASSERT_TRUE(readSeparationFile(path, file));
    EXPECT_EQ(file.version, 4.3);
    EXPECT_EQ(file.deviceClass, cmsSigLinkClass);
    EXPECT_EQ(file.colourSpace, cmsSigRgbData);
    EXPECT_EQ(file.pcs, cmsSigCmykData);
    EXPECT_EQ(file.intent, 0u);
    EXPECT_EQ(file.description, "service_3to4_transform");
    EXPECT_EQ(file.deviceKind, "dataRGB_");
    EXPECT_EQ(file.params.rfind("dataVERSION=400\nINKLIMIT=300\n", 0), 0u) << file.params;
    EXPECT_NE(file.params.find("INTERPOLATION=1"), std::string::npos);
    ASSERT_EQ(file.nodes, 2u);
    for (int r = 0; r < 2; ++r) {
        for (int g = 0; g < 2; ++g) {
            for (int b = 0; b < 2; ++b) {
                const uint16_t* e = file.entry(r, g, b);
                EXPECT_EQ(e[0], (1 - r) * 65535);
                EXPECT_EQ(e[1], (1 - g) * 65535);
                EXPECT_EQ(e[2], (1 - b) * 65535);
                EXPECT_EQ(e[3], 0);
            }
        }
    }
}

TEST_F(TransformFileTest, LoadRestoresKindParametersAndTable) {
    ThreeToFourTransform t;
    buildRgb(t);
    const std::string path = (dir_ / "b.3x4.icm").string();
    ASSERT_TRUE(t.writeTransformFile(path));

    ThreeToFourTransform loaded;
    ASSERT_TRUE(loaded.loadTransformFile(path));
    EXPECT_TRUE(loaded.isRgbPrinter());
    EXPECT_EQ(loaded.outputParams().interpolation, 1);
    EXPECT_EQ(loaded.outputParams().inkLimit, 3.0);
    EXPECT_EQ(loaded.outputParams().chromaTolerance, 0.05);
    // A 2-node link is linear in R, G and B: plain inversion everywhere.
    for (const auto& rgb : {std::array<double, 3>{0.1, 0.5, 0.9}, {0.3, 0.3, 0.3}, {1, 0, 0.5}}) {
        const InkValues ink = loaded.evaluateTransform(rgb[0], rgb[1], rgb[2]);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(ink[c], 1.0 - rgb[c], 1e-4);
        }
        EXPECT_NEAR(ink[3], 0.0, 1e-6);
    }
}

// A failed load leaves the transform as it was.
TEST_F(TransformFileTest, RejectedFilesChangeNothing) {
    ThreeToFourTransform t;
    buildRgb(t);
    const InkValues before = t.evaluateTransform(0.2, 0.6, 0.9);
    const std::string notProfile = (dir_ / "text.icm").string();
    {
        std::FILE* f = std::fopen(notProfile.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("not a profile", f);
        std::fclose(f);
    }
    const std::string noKind = (dir_ / "nokind.icm").string();
    {
        cmsHPROFILE p = cmsCreate_sRGBProfile();
        ASSERT_TRUE(cmsSaveProfileToFile(p, noKind.c_str()));
        cmsCloseProfile(p);
    }
    // Tagged like a separation file, but an RGB-to-XYZ matrix profile.
    const std::string notLink = (dir_ / "notlink.icm").string();
    {
        cmsHPROFILE p = cmsCreate_sRGBProfile();
        const char kind[] = "dataCMYK";
        const char params[] = "dataVERSION=400\nINKLIMIT=300";
        ASSERT_TRUE(cmsWriteRawTag(p, static_cast<cmsTagSignature>(0x78737063), kind, 8));
        ASSERT_TRUE(
            cmsWriteRawTag(p, static_cast<cmsTagSignature>(0x6F707A31), params, sizeof params - 1));
        ASSERT_TRUE(cmsSaveProfileToFile(p, notLink.c_str()));
        cmsCloseProfile(p);
    }
    for (const std::string& path : {(dir_ / "missing.icm").string(), notProfile, noKind, notLink,
                                    std::string(kDefaultCmyk)}) {
        EXPECT_FALSE(t.loadTransformFile(path)) << path;
        EXPECT_TRUE(t.isRgbPrinter());
        EXPECT_EQ(t.evaluateTransform(0.2, 0.6, 0.9), before);
    }
}

TEST_F(TransformFileTest, FailedWriteLeavesNoFile) {
    ThreeToFourTransform t;
    buildRgb(t);
    const fs::path path = dir_ / "no_such_folder" / "c.3x4.icm";
    EXPECT_FALSE(t.writeTransformFile(path.string()));
    EXPECT_FALSE(fs::exists(path));
}

// A transform that was neither built nor loaded has no table to write.
TEST_F(TransformFileTest, NothingWrittenBeforeBuild) {
    ThreeToFourTransform t;
    SeparationParams given;
    ASSERT_TRUE(t.configureTransform(model_, given, true));
    const fs::path path = dir_ / "d.3x4.icm";
    EXPECT_FALSE(t.writeTransformFile(path.string()));
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace

}  // namespace gamutforge
