#include "characterisation/printer_model.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/colour_arithmetic.h"
#include "base/lcms_handles.h"
#include "base/profile_params.h"
#include "base/separation_params.h"
#include "measurement/measurement_set.h"
#include "measurement/read_measurement_file.h"
#include "profiles/stage1_profile_writer.h"

namespace gamutforge {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFogra39 = "/usr/share/color/icc/FOGRA39L.ti3";
constexpr const char* kTr003 = "/usr/share/color/icc/TR003.ti3";

ProfileParams withResolution(int32_t value) {
    ProfileParams params;
    params.a2bResolution = value;
    return params;
}

struct Fit {
    double meanAll = 0.0;
    double meanLattice = 0.0;
    double worst = 0.0;
};

// Writes the model as a stage-1 profile and compares what lcms2 makes of its
// A2B1 at every measured patch with the measurement, relative to paper white.
Fit fitThroughProfile(PrinterModel& model, const MeasurementSet& set, const fs::path& path) {
    const SeparationParams separation;
    EXPECT_TRUE(
        writeStage1Profile({model.labTable(), model.isRgb(), model.paperWhiteXyz(), model.params()},
                           path.string(), separation));
    const ProfileHandle profile(cmsOpenProfileFromFile(path.string().c_str(), "r"));
    const ProfileHandle lab(cmsCreateLab4Profile(nullptr));
    const TransformHandle toLab(cmsCreateTransform(profile.get(), TYPE_CMYK_DBL, lab.get(),
                                                   TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                                   cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE));
    EXPECT_TRUE(toLab);
    const cmsCIEXYZ white = model.paperWhiteXyz();
    std::vector<bool> onLattice(set.samples.size(), false);
    for (int32_t u = 0; u < model.kLevelCount(); ++u) {
        const PatchGrid& grid = model.kLevelGrid(u);
        for (const int32_t index : grid.indices) {
            onLattice[static_cast<std::size_t>(index)] = true;
        }
    }
    Fit fit;
    int latticeCount = 0;
    for (std::size_t i = 0; i < set.samples.size(); ++i) {
        const MeasurementSample& s = set.samples[i];
        double cmyk[4];
        for (int ch = 0; ch < 4; ++ch) {
            const double ink = model.isRgb() ? (ch < 3 ? 1.0 - s.device[ch] : 0.0) : s.device[ch];
            cmyk[ch] = 100.0 * ink;
        }
        cmsCIELab predicted;
        cmsDoTransform(toLab.get(), cmyk, &predicted, 1);
        const ColourTriple measured = xyzToLab({s.X, s.Y, s.Z}, {white.X, white.Y, white.Z});
        const cmsCIELab measuredLab = {measured[0], measured[1], measured[2]};
        const double de = cmsCIE2000DeltaE(&predicted, &measuredLab, 1, 1, 1);
        fit.meanAll += de;
        fit.worst = std::max(fit.worst, de);
        if (onLattice[i]) {
            fit.meanLattice += de;
            ++latticeCount;
        }
    }
    fit.meanAll /= static_cast<double>(set.samples.size());
    fit.meanLattice /= std::max(latticeCount, 1);
    return fit;
}

class PrinterModelTest : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::path(testing::TempDir()) /
               ("printer-model-" +
                std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                std::to_string(static_cast<long>(getpid())));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    void report(const char* name, const PrinterModel& model, const Fit& fit) {
        std::ostringstream levels;
        for (int32_t u = 0; u < model.kLevelCount(); ++u) {
            levels << " K=" << model.kLevelPosition(u) << ":" << model.kLevelGrid(u).size;
        }
        const cmsCIEXYZ w = model.paperWhiteXyz();
        std::printf(
            "%s: levels%s; paper white %.4f %.4f %.4f; mean dE2000 all %.3f, lattice %.3f, worst "
            "%.2f\n",
            name, levels.str().c_str(), w.X, w.Y, w.Z, fit.meanAll, fit.meanLattice, fit.worst);
    }
    fs::path dir_;
};

TEST_F(PrinterModelTest, PressChartModelReproducesItsMeasurements) {
    auto set = readMeasurementFile(kFogra39);
    ASSERT_TRUE(set && set->loaded);
    const ProfileParams params = withResolution(17);
    PrinterModel model(*set, params);
    ASSERT_TRUE(model.valid());
    EXPECT_FALSE(model.isRgb());
    EXPECT_EQ(model.labTable().nx(), 17);
    EXPECT_EQ(model.labTable().nw(), 17);
    // Percent colorimetry is brought to the ICC scale.
    EXPECT_NEAR(model.paperWhiteXyz().X, 0.8448, 1e-9);
    EXPECT_NEAR(model.paperWhiteXyz().Y, 0.8762, 1e-9);
    EXPECT_NEAR(model.paperWhiteXyz().Z, 0.7457, 1e-9);
    EXPECT_GE(model.kLevelCount(), 2);
    EXPECT_DOUBLE_EQ(model.kLevelPosition(model.kLevelCount() - 1), 1.0);
    for (int32_t u = 1; u < model.kLevelCount(); ++u) {
        EXPECT_LE(model.kLevelGrid(u).size, model.kLevelGrid(u - 1).size);
    }
    // Paper is the white of relative colorimetry.
    EXPECT_NEAR(model.labTable().get(0, 0, 0, 0, 0), 100.0, 1e-6);
    EXPECT_NEAR(model.labTable().get(0, 0, 0, 0, 1), 0.0, 1e-6);

    const Fit fit = fitThroughProfile(model, *set, dir_ / "fogra39.001.icm");
    report("FOGRA39L", model, fit);
    EXPECT_LT(fit.meanAll, 2.0);
    EXPECT_LT(fit.meanLattice, 1.0);
}

TEST_F(PrinterModelTest, SecondPressChartBuildsToo) {
    auto set = readMeasurementFile(kTr003);
    ASSERT_TRUE(set && set->loaded);
    const ProfileParams params = withResolution(17);
    PrinterModel model(*set, params);
    ASSERT_TRUE(model.valid());
    const Fit fit = fitThroughProfile(model, *set, dir_ / "tr003.001.icm");
    report("TR003", model, fit);
    EXPECT_LT(fit.meanAll, 2.0);
}

// An RGB printer made from the press chart's K = 0 lattice: RGB = 255 (1 - CMY).
TEST_F(PrinterModelTest, RgbChartIsModelledAsInvertedInks) {
    auto press = readMeasurementFile(kFogra39);
    ASSERT_TRUE(press && press->loaded);
    const ProfileParams pressParams = withResolution(17);
    PrinterModel pressModel(*press, pressParams);
    ASSERT_TRUE(pressModel.valid());
    const PatchGrid& lattice = pressModel.kLevelGrid(0);

    std::ostringstream chart;
    chart << "CTI3\nNUMBER_OF_FIELDS 7\nBEGIN_DATA_FORMAT\n"
             "SAMPLE_ID RGB_R RGB_G RGB_B XYZ_X XYZ_Y XYZ_Z\nEND_DATA_FORMAT\n"
          << "NUMBER_OF_SETS " << lattice.indices.size() << "\nBEGIN_DATA\n";
    int id = 1;
    for (const int32_t index : lattice.indices) {
        const MeasurementSample& s = press->samples[static_cast<std::size_t>(index)];
        chart << id++ << ' ' << 255.0 * (1.0 - s.device[0]) << ' ' << 255.0 * (1.0 - s.device[1])
              << ' ' << 255.0 * (1.0 - s.device[2]) << ' ' << 100.0 * s.X << ' ' << 100.0 * s.Y
              << ' ' << 100.0 * s.Z << '\n';
    }
    chart << "END_DATA\n";
    const fs::path chartPath = dir_ / "rgb.ti3";
    std::ofstream(chartPath) << chart.str();

    auto set = readMeasurementFile(chartPath.string().c_str());
    ASSERT_TRUE(set && set->loaded);
    const ProfileParams params = withResolution(2);
    PrinterModel model(*set, params);
    ASSERT_TRUE(model.valid());
    EXPECT_TRUE(model.isRgb());
    EXPECT_EQ(model.labTable().nx(), 33);
    ASSERT_EQ(model.labTable().nw(), 2);
    for (int ch = 0; ch < 3; ++ch) {
        EXPECT_EQ(model.labTable().get(5, 20, 31, 0, ch), model.labTable().get(5, 20, 31, 1, ch));
    }
    const Fit fit = fitThroughProfile(model, *set, dir_ / "rgb.001.icm");
    report("RGB chart", model, fit);
    EXPECT_LT(fit.meanAll, 1.0);
}

TEST_F(PrinterModelTest, ChartsThatCannotBeModelledGiveAnInvalidModel) {
    struct Case {
        const char* name;
        std::string text;
    };
    const std::string header =
        "CTI3\nNUMBER_OF_FIELDS 8\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K "
        "XYZ_X XYZ_Y XYZ_Z\nEND_DATA_FORMAT\n";
    const std::string ramps =
        "2 100 0 0 0 20 30 60\n3 0 100 0 0 40 20 30\n4 0 0 100 0 80 90 10\n"
        "5 0 0 0 100 3 3 3\n6 100 100 0 0 5 4 20\n7 100 0 100 0 8 20 6\n8 0 100 100 0 30 15 3\n"
        "9 100 100 100 0 2 2 2\n";
    const std::vector<Case> cases = {
        {"NoPaperWhite", header + "NUMBER_OF_SETS 8\nBEGIN_DATA\n" + ramps + "END_DATA\n"},
        {"KRampStopsShort",
         header + "NUMBER_OF_SETS 9\nBEGIN_DATA\n1 0 0 0 0 85 88 75\n" +
             std::string(ramps).replace(ramps.find("5 0 0 0 100"), 11, "5 0 0 0 70 ") +
             "END_DATA\n"},
        {"TooFewSamples", header + "NUMBER_OF_SETS 3\nBEGIN_DATA\n1 0 0 0 0 85 88 75\n"
                                   "2 100 0 0 0 20 30 60\n3 0 100 0 0 40 20 30\nEND_DATA\n"},
        {"NoColorimetry",
         "CTI3\nNUMBER_OF_FIELDS 5\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K\n"
         "END_DATA_FORMAT\nNUMBER_OF_SETS 2\nBEGIN_DATA\n1 0 0 0 0\n2 100 0 0 0\nEND_DATA\n"},
    };
    const ProfileParams params = withResolution(5);
    for (const Case& c : cases) {
        auto set = readMeasurementText(c.text.data(), c.text.size());
        ASSERT_TRUE(set) << c.name;
        PrinterModel model(*set, params);
        EXPECT_FALSE(model.valid()) << c.name;
    }
}

// Cells that read as NaN or infinity, or a paper white that reflects nothing,
// must not become a "valid" model full of NaNs.
TEST_F(PrinterModelTest, MeasurementsThatAreNotNumbersGiveAnInvalidModel) {
    // Every C, M, Y combination of 0 and 100 % at K 0 and 100 %: the device
    // part and the XYZ part of each data line.
    std::vector<std::pair<std::string, std::string>> rows;
    for (int k = 0; k <= 100; k += 100) {
        for (int c = 0; c <= 100; c += 100) {
            for (int m = 0; m <= 100; m += 100) {
                for (int y = 0; y <= 100; y += 100) {
                    const double lum = 90.0 * (1.0 - 0.007 * c) * (1.0 - 0.008 * m) *
                                           (1.0 - 0.001 * y) * (1.0 - 0.009 * k) +
                                       1.0;
                    char device[64];
                    char xyz[64];
                    std::snprintf(device, sizeof device, "%zu %d %d %d %d", rows.size() + 1, c, m,
                                  y, k);
                    std::snprintf(xyz, sizeof xyz, "%.3f %.3f %.3f", 0.96 * lum, lum,
                                  (y == 0 ? 0.82 : 0.2) * lum);
                    rows.emplace_back(device, xyz);
                }
            }
        }
    }
    // The chart with the XYZ of line `row` replaced (none when row < 0).
    const auto chart = [&](int row, const std::string& xyz) {
        std::string text =
            "CTI3\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K XYZ_X XYZ_Y XYZ_Z\n"
            "END_DATA_FORMAT\nNUMBER_OF_SETS 16\nBEGIN_DATA\n";
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            const auto& [device, measured] = rows[static_cast<std::size_t>(i)];
            text += device + " " + (i == row ? xyz : measured) + "\n";
        }
        return text + "END_DATA\n";
    };
    struct Case {
        const char* name;
        std::string text;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"Measured", chart(-1, ""), true},
        {"NotANumber", chart(5, "20 nan 30"), false},
        {"Infinite", chart(5, "inf 20 30"), false},
        {"BlackPaper", chart(0, "0 0 0"), false},
    };
    const ProfileParams params = withResolution(5);
    for (const Case& c : cases) {
        auto set = readMeasurementText(c.text.data(), c.text.size());
        ASSERT_TRUE(set && set->loaded) << c.name;
        ASSERT_EQ(set->sampleCount(), 16) << c.name;
        PrinterModel model(*set, params);
        EXPECT_EQ(model.valid(), c.valid) << c.name;
    }
}

// A CMYK chart with a K ramp of 0, 25, 50, 75 and 100 % and, at each of those
// levels, a full C x M x Y lattice of the given size (0: the K patch alone).
std::string latticeChart(const std::vector<int>& sizes) {
    std::string rows;
    int id = 0;
    const auto patch = [&](double c, double m, double y, double k) {
        // A smooth printer whose inks interact, so the lattices carry residuals.
        const double reflect =
            (1.0 - 0.0085 * c) * (1.0 - 0.0080 * m) * (1.0 - 0.0020 * y) * (1.0 - 0.0090 * k) +
            0.00002 * c * m * (1.0 - 0.01 * k);
        const double lum = 88.0 * reflect + 1.0;
        char line[160];
        std::snprintf(line, sizeof line, "%d %.4f %.4f %.4f %.4f %.4f %.4f %.4f\n", ++id, c, m, y,
                      k, 0.96 * lum, lum, (0.85 - 0.006 * y) * lum + 0.5);
        rows += line;
    };
    for (std::size_t level = 0; level < sizes.size(); ++level) {
        const double k = 25.0 * static_cast<double>(level);
        const int n = sizes[level];
        if (n == 0) {
            patch(0.0, 0.0, 0.0, k);
            continue;
        }
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                for (int l = 0; l < n; ++l) {
                    const double step = 100.0 / (n - 1);
                    patch(i * step, j * step, l * step, k);
                }
            }
        }
    }
    return "CTI3\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K XYZ_X XYZ_Y XYZ_Z\n"
           "END_DATA_FORMAT\nNUMBER_OF_SETS " +
           std::to_string(id) + "\nBEGIN_DATA\n" + rows + "END_DATA\n";
}

// Which black levels the model accepts: by default only lattices that never
// grow as black increases; on request every level with a lattice.
TEST_F(PrinterModelTest, BlackLevelsFollowTheLatticeRuleOrAreAllKept) {
    struct Case {
        const char* name;
        std::vector<int> sizes;
        std::vector<double> keptByDefault;
        std::vector<double> keptOnRequest;
    };
    const std::vector<Case> cases = {
        {"Shrinking", {6, 5, 5, 4, 3}, {0, 0.25, 0.5, 0.75, 1}, {0, 0.25, 0.5, 0.75, 1}},
        {"OneLevelGrows", {6, 4, 5, 4, 3}, {0, 0.25, 0.75, 1}, {0, 0.25, 0.5, 0.75, 1}},
        {"GrowsAfterTheFirst", {4, 6, 0, 3, 2}, {0, 0.75, 1}, {0, 0.25, 0.75, 1}},
    };
    for (const Case& c : cases) {
        const std::string text = latticeChart(c.sizes);
        for (const int keep : {0, 1}) {
            auto set = readMeasurementText(text.data(), text.size());
            ASSERT_TRUE(set && set->loaded) << c.name;
            ProfileParams params = withResolution(9);
            params.keepKLevels = keep;
            PrinterModel model(*set, params);
            ASSERT_TRUE(model.valid()) << c.name << " keep " << keep;
            std::vector<double> kept;
            for (int32_t u = 0; u < model.kLevelCount(); ++u) {
                kept.push_back(model.kLevelPosition(u));
                const auto level = static_cast<std::size_t>(4.0 * model.kLevelPosition(u) + 0.5);
                EXPECT_EQ(model.kLevelGrid(u).size, c.sizes[level]) << c.name << " level " << u;
            }
            EXPECT_EQ(kept, keep == 1 ? c.keptOnRequest : c.keptByDefault)
                << c.name << " keep " << keep;
        }
    }
}

}  // namespace

}  // namespace gamutforge
