#include "spectral_chart.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/lcms_handles.h"
#include "final_profile_checks.h"
#include "stage_test_support.h"

namespace gamutforge {

namespace fs = std::filesystem;

namespace {

TEST(SyntheticChart, ObserverAndIlluminantTablesGiveTheD50White) {
    ChartSpectrum perfect;
    perfect.fill(100.0);
    const std::array<double, 3> white = spectrumXyz(perfect);
    // Summed at 10 nm and cut at 730 nm the white is within a few hundredths
    // of the tabulated D50 white.
    EXPECT_NEAR(white[0], 96.42, 0.1);
    EXPECT_DOUBLE_EQ(white[1], 100.0);
    EXPECT_NEAR(white[2], 82.49, 0.1);
    // Paper is a light, slightly warm white; full black is dark and neutral.
    const std::array<double, 3> paper = spectrumXyz(patchSpectrum({0.0, 0.0, 0.0, 0.0}));
    const std::array<double, 3> black = spectrumXyz(patchSpectrum({0.0, 0.0, 0.0, 1.0}));
    EXPECT_GT(paper[1], 85.0);
    EXPECT_LT(black[1], 2.0);
}

// The same chart measured spectrally and as XYZ: the measured model must make
// the same printer of both, so the final profiles agree.
TEST(SyntheticChart, SpectralChartAndItsXyzTwinGiveTheSameProfile) {
    StageTest t("spectral-twin");
    ChartFile layout;
    ASSERT_TRUE(layout.read("/usr/share/color/icc/FOGRA39L.ti3"));
    ASSERT_TRUE(
        writeSpectralCharts(layout, t.path("spectral.ti3").string(), t.path("xyz.ti3").string()));
    t.writeFile("profile.txt", "VERSION=400\nA2B_RESOLUTION=17\nB2A_RESOLUTION=17\n");
    const std::string folder = t.dir().string() + "/";
    const std::string params = "PROFILE_PARAM=" + t.path("profile.txt").string() + "\n";
    for (const char* chart : {"spectral.ti3", "xyz.ti3"}) {
        const ProgramResult r = t.run(t.writeJob(123, folder, chart, params));
        ASSERT_EQ(r.exitStatus, 0) << chart << ": " << r.standardOutput;
        fs::rename(t.path("printer.icc"), t.path(std::string(chart) + ".icc"));
    }
    const ProfileHandle fromSpectra(
        cmsOpenProfileFromFile(t.path("spectral.ti3.icc").c_str(), "r"));
    const ProfileHandle fromXyz(cmsOpenProfileFromFile(t.path("xyz.ti3.icc").c_str(), "r"));
    ASSERT_TRUE(fromSpectra && fromXyz);

    // What the printer prints, from the mixing model itself, at every node of
    // the 17-node A2B1 table, relative to its paper white.
    const std::vector<Cmyk> nodes = inkLattice(16);
    const std::array<double, 3> paper = spectrumXyz(patchSpectrum({0.0, 0.0, 0.0, 0.0}));
    const cmsCIEXYZ* d50 = cmsD50_XYZ();
    std::vector<cmsCIELab> printed;
    for (const Cmyk& n : nodes) {
        const std::array<double, 3> xyz =
            spectrumXyz(patchSpectrum({n[0] / 100.0, n[1] / 100.0, n[2] / 100.0, n[3] / 100.0}));
        const cmsCIEXYZ scaled = {xyz[0] / paper[0] * d50->X, xyz[1] / paper[1] * d50->Y,
                                  xyz[2] / paper[2] * d50->Z};
        cmsCIELab lab;
        cmsXYZ2Lab(d50, &lab, &scaled);
        printed.push_back(lab);
    }
    const std::vector<cmsCIELab> spectralNodes = deviceToLab(fromSpectra.get(), nodes);
    const std::vector<cmsCIELab> xyzNodes = deviceToLab(fromXyz.get(), nodes);
    const ErrorStats spectralFit = deltaE2000(spectralNodes, printed);
    EXPECT_LT(spectralFit.mean, 0.25);
    EXPECT_LT(spectralFit.p95, 0.4);
    EXPECT_LT(spectralFit.max, 0.8);

    // Where the chart has lattice patches both models are anchored to the
    // same colours and agree closely. Patches off the lattices (full two- and
    // three-colour overprints at 10 and 20 % black) are where a model on
    // three broad bands predicts overprints less well than one on 71 narrow
    // bands; between the patches the same holds, most in dark overprints
    // between the chart's black levels.
    ChartFile twinChart;
    ASSERT_TRUE(twinChart.read(t.path("xyz.ti3").string()));
    const MeasuredPatches patches = paperRelativePatches(twinChart);
    const ErrorStats atPatches = deltaE2000(deviceToLab(fromSpectra.get(), patches.inks),
                                            deviceToLab(fromXyz.get(), patches.inks));
    EXPECT_LT(atPatches.mean, 0.25);
    EXPECT_LT(atPatches.p95, 0.5);
    EXPECT_LT(atPatches.max, 6.0);

    const ErrorStats atNodes = deltaE2000(spectralNodes, xyzNodes);
    const ErrorStats xyzFit = deltaE2000(xyzNodes, printed);
    EXPECT_LT(atNodes.mean, 0.4);
    EXPECT_LT(atNodes.p95, 1.2);
    EXPECT_LT(atNodes.max, 8.0);

    std::printf(
        "spectral chart and its XYZ twin, stage 123, A2B1 dE2000 (mean, 95th, max): twins at the "
        "%zu patches %.3f, %.3f, %.3f; at the %zu table nodes %.3f, %.3f, %.3f; against the "
        "print at the nodes: spectral %.3f, %.3f, %.3f, XYZ %.3f, %.3f, %.3f\n",
        atPatches.count, atPatches.mean, atPatches.p95, atPatches.max, atNodes.count, atNodes.mean,
        atNodes.p95, atNodes.max, spectralFit.mean, spectralFit.p95, spectralFit.max, xyzFit.mean,
        xyzFit.p95, xyzFit.max);
}

}  // namespace

}  // namespace gamutforge
