#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "base/lcms_handles.h"
#include "chart_file.h"
#include "final_profile_checks.h"
#include "stage_test_support.h"

namespace gamutforge {

// The final profile judged against what it was made from, through lcms2:
// its forward table against the measurements or the source profile, its
// inverse against the ink limit and the neutral axis, and both together.

namespace {

constexpr const char* kIccFolder = "/usr/share/color/icc/";
constexpr const char* kGhostscriptFolder = "/usr/share/color/icc/ghostscript/";

// Largest error of 16-bit rounding on the sum of four table outputs.
constexpr double kTotalInkRounding = 4 * 0.5 / 65535.0;

struct Limits {
    double mean;
    double p95;
    double max;
};

struct FinalProfileCase {
    const char* name;
    const char* folder;
    const char* input;
    bool separateStages;  // stages 1, 2 and 3 as three runs, or stage 123
    // The ink limit given in a separation parameter file (percent), or 0 to
    // let the program estimate it.
    int inkLimit;
    Limits forward;    // A2B1 against the source, CIEDE2000
    Limits roundTrip;  // source colours through B2A1 and back through A2B1
};

// The colours the profile was made from, at the inks that printed them.
MeasuredPatches sourceColours(const FinalProfileCase& c) {
    const std::string path = std::string(c.folder) + c.input;
    if (std::string(c.input).ends_with(".ti3")) {
        ChartFile chart;
        EXPECT_TRUE(chart.read(path));
        return paperRelativePatches(chart);
    }
    const ProfileHandle source(cmsOpenProfileFromFile(path.c_str(), "r"));
    EXPECT_TRUE(source);
    MeasuredPatches patches;
    patches.inks = inkLattice(6);
    patches.colours = deviceToLab(source.get(), patches.inks);
    return patches;
}

void expectWithin(const ErrorStats& s, const Limits& limits, const char* what) {
    EXPECT_LT(s.mean, limits.mean) << what;
    EXPECT_LT(s.p95, limits.p95) << what;
    EXPECT_LT(s.max, limits.max) << what;
}

void PrintTo(const FinalProfileCase& c, std::ostream* out) {
    *out << c.name;
}

class FinalProfile : public testing::TestWithParam<FinalProfileCase> {};

TEST_P(FinalProfile, FollowsItsSourceKeepsTheInkLimitAndPrintsNeutralsNeutral) {
    const FinalProfileCase& c = GetParam();
    StageTest t(std::string("final-") + c.name);
    std::string extra;
    if (c.inkLimit > 0) {
        t.writeFile("sep.txt", "VERSION=400\nINKLIMIT=" + std::to_string(c.inkLimit) + "\n");
        extra = "CMYK_PARAM=" + t.path("sep.txt").string() + "\n";
    }
    const std::vector<int> stages =
        c.separateStages ? std::vector<int>{1, 2, 3} : std::vector<int>{123};
    for (const int stage : stages) {
        const ProgramResult r = t.run(t.writeJob(stage, c.folder, c.input, extra));
        ASSERT_EQ(r.exitStatus, 0) << "stage " << stage << ": " << r.standardOutput;
    }
    const ProfileHandle profile(cmsOpenProfileFromFile(t.path("printer.icc").c_str(), "r"));
    ASSERT_TRUE(profile);
    ASSERT_EQ(cmsGetColorSpace(profile.get()), cmsSigCmykData);

    const MeasuredPatches source = sourceColours(c);
    ASSERT_FALSE(source.inks.empty());
    const ErrorStats forward = deltaE2000(deviceToLab(profile.get(), source.inks), source.colours);
    expectWithin(forward, c.forward, "A2B1 against the source");

    const double inkLimit = separationInkLimit(profile.get());
    if (c.inkLimit > 0) {
        EXPECT_DOUBLE_EQ(inkLimit, c.inkLimit / 100.0);
    }
    ASSERT_GT(inkLimit, 0.0);
    const double largestInk = largestB2a1TotalInk(profile.get());
    EXPECT_LE(largestInk, inkLimit + kTotalInkRounding);

    // Neutrals from paper white down past the printer's black. The darkest
    // greys all print as the black end of the grey axis, which may give up
    // some neutrality for depth; from a little above it they must be neutral.
    std::vector<cmsCIELab> greys;
    for (int lightness = 0; lightness <= 100; ++lightness) {
        greys.push_back({static_cast<double>(lightness), 0.0, 0.0});
    }
    const std::vector<cmsCIELab> printedGreys =
        deviceToLab(profile.get(), labToDevice(profile.get(), greys));
    ASSERT_EQ(printedGreys.size(), greys.size());
    const double black = printedGreys.front().L;
    double blackChroma = 0.0;
    double greyChroma = 0.0;
    for (std::size_t i = 0; i < greys.size(); ++i) {
        const double chroma = std::hypot(printedGreys[i].a, printedGreys[i].b);
        double& largest = greys[i].L < black + 2.0 ? blackChroma : greyChroma;
        largest = std::max(largest, chroma);
    }
    EXPECT_LT(blackChroma, 2.5);
    EXPECT_LT(greyChroma, 0.6);

    const ErrorStats roundTrip = deltaE2000(
        deviceToLab(profile.get(), labToDevice(profile.get(), source.colours)), source.colours);
    expectWithin(roundTrip, c.roundTrip, "B2A1 then A2B1 on the source colours");

    std::printf(
        "%s: A2B1 vs source dE2000 mean %.3f, 95th %.3f, max %.3f (%zu colours); round trip mean "
        "%.3f, 95th %.3f, max %.3f; B2A1 total ink max %.4f of limit %.4f; printed black L* %.2f, "
        "chroma max %.3f near it, %.3f above\n",
        c.name, forward.mean, forward.p95, forward.max, forward.count, roundTrip.mean,
        roundTrip.p95, roundTrip.max, largestInk, inkLimit, black, blackChroma, greyChroma);
}

// Limits: what the program achieves today with a margin (the figures are
// printed by the test).
INSTANTIATE_TEST_SUITE_P(Inputs, FinalProfile,
                         testing::Values(FinalProfileCase{"PressChartStages",
                                                          kIccFolder,
                                                          "FOGRA39L.ti3",
                                                          true,
                                                          300,
                                                          {0.3, 0.8, 5.0},
                                                          {1.0, 3.5, 8.0}},
                                         FinalProfileCase{"PressChartStage123",
                                                          kIccFolder,
                                                          "FOGRA39L.ti3",
                                                          false,
                                                          300,
                                                          {0.3, 0.8, 5.0},
                                                          {1.0, 3.5, 8.0}},
                                         FinalProfileCase{"CmykProfileStages",
                                                          kGhostscriptFolder,
                                                          "default_cmyk.icc",
                                                          true,
                                                          0,
                                                          {0.1, 0.3, 0.6},
                                                          {1.0, 3.5, 8.0}},
                                         FinalProfileCase{"CmykProfileStage123",
                                                          kGhostscriptFolder,
                                                          "default_cmyk.icc",
                                                          false,
                                                          0,
                                                          {0.1, 0.3, 0.6},
                                                          {1.0, 3.5, 8.0}}),
                         [](const testing::TestParamInfo<FinalProfileCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

}  // namespace gamutforge
