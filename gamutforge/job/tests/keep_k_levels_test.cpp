#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "base/lcms_handles.h"
#include "base/private_tags.h"
#include "base/profile_params.h"
#include "chart_file.h"
#include "final_profile_checks.h"
#include "gamutforge/builder_fixtures.h"
#include "stage_test_support.h"

namespace gamutforge {

// The measured model told to keep every black level the chart measured, on
// press charts whose lattice at light black is finer than the one at none,
// judged through lcms2 against the chart itself.

namespace fs = std::filesystem;

namespace {

constexpr const char* kIccFolder = "/usr/share/color/icc/";
constexpr const char* kTables = "VERSION=400\nA2B_RESOLUTION=17\nB2A_RESOLUTION=33\n";

struct Accuracy {
    ErrorStats forward;    // A2B1 against the measured patches
    ErrorStats roundTrip;  // measured colours through B2A1 and back
};

Accuracy accuracy(cmsHPROFILE profile, const MeasuredPatches& chart) {
    return {deltaE2000(deviceToLab(profile, chart.inks), chart.colours),
            deltaE2000(deviceToLab(profile, labToDevice(profile, chart.colours)), chart.colours)};
}

void print(const char* chart, const char* setting, const Accuracy& a) {
    std::printf(
        "%s KEEP_K_LEVELS %s: A2B1 vs chart dE2000 mean %.3f, 95th %.3f, max %.3f; round trip "
        "mean %.3f, 95th %.3f, max %.3f\n",
        chart, setting, a.forward.mean, a.forward.p95, a.forward.max, a.roundTrip.mean,
        a.roundTrip.p95, a.roundTrip.max);
}

struct ChartCase {
    const char* name;
    const char* chart;
    // What keeping every level must at least achieve against the chart,
    // compared with the default: p95 and max of A2B1 no higher than these
    // shares of the default's.
    double p95Share;
    double maxShare;
};

void PrintTo(const ChartCase& c, std::ostream* out) {
    *out << c.name;
}

class KeepKLevels : public testing::TestWithParam<ChartCase> {};

TEST_P(KeepKLevels, OffChangesNothingAndOnFollowsTheChartCloser) {
    const ChartCase& c = GetParam();
    StageTest t(std::string("keep-k-") + c.name);
    t.writeFile("off.txt", std::string(kTables) + "KEEP_K_LEVELS=0\n");
    t.writeFile("on.txt", std::string(kTables) + "KEEP_K_LEVELS=1\n");
    struct Run {
        const char* name;
        std::string extra;
    };
    const std::vector<Run> runs = {
        {"none", ""},
        {"off", "PROFILE_PARAM=" + t.path("off.txt").string() + "\n"},
        {"on", "PROFILE_PARAM=" + t.path("on.txt").string() + "\n"},
    };
    std::map<std::string, ProfileHandle> made;
    for (const Run& run : runs) {
        const ProgramResult r = t.run(t.writeJob(123, kIccFolder, c.chart, run.extra));
        ASSERT_EQ(r.exitStatus, 0) << run.name << ": " << r.standardOutput;
        fs::rename(t.path("printer.icc"), t.path(std::string(run.name) + ".icc"));
        made[run.name].reset(
            cmsOpenProfileFromFile(t.path(std::string(run.name) + ".icc").c_str(), "r"));
        ASSERT_TRUE(made[run.name]) << run.name;
    }

    // Off is the default: every tag, tables and parameter texts included, is
    // the same as with no parameter file, and the text is the sixteen lines.
    EXPECT_EQ(rawTagsOf(made["off"].get()), rawTagsOf(made["none"].get()));
    const std::string defaultText = ProfileParams{}.formatProfileParams();
    EXPECT_EQ(profileParamsText(made["off"].get()), defaultText);
    EXPECT_EQ(profileParamsText(made["on"].get()), defaultText + "\nKEEP_K_LEVELS=1");

    ChartFile chart;
    ASSERT_TRUE(chart.read(std::string(kIccFolder) + c.chart));
    const MeasuredPatches patches = paperRelativePatches(chart);
    const Accuracy off = accuracy(made["off"].get(), patches);
    const Accuracy on = accuracy(made["on"].get(), patches);
    print(c.name, "0", off);
    print(c.name, "1", on);

    EXPECT_LE(on.forward.p95, c.p95Share * off.forward.p95);
    EXPECT_LE(on.forward.max, c.maxShare * off.forward.max);
    EXPECT_LE(on.forward.mean, off.forward.mean);
    // The inverse is built from the sharper table; it must not lose by it.
    // The allowance is a hundredth of the default's own figure.
    EXPECT_LE(on.roundTrip.mean, 1.01 * off.roundTrip.mean);
    EXPECT_LE(on.roundTrip.p95, 1.01 * off.roundTrip.p95);
}

INSTANTIATE_TEST_SUITE_P(PressCharts, KeepKLevels,
                         testing::Values(ChartCase{"Fogra39", "FOGRA39L.ti3", 0.6, 0.7},
                                         ChartCase{"Tr003", "TR003.ti3", 0.6, 0.7}),
                         [](const testing::TestParamInfo<ChartCase>& info) {
                             return std::string(info.param.name);
                         });

// Stage 1 records a model choice in its profile; the later stages take their
// parameters from that tag and carry it on to the final profile.
TEST(ModelChoiceStages, LaterStagesReadTheChoiceFromTheStage1Profile) {
    const struct {
        const char* line;
        int keepKLevels;
        int fitAllPatches;
    } cases[] = {{"KEEP_K_LEVELS=1", 1, 0}, {"FIT_ALL_PATCHES=1", 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        StageTest t(std::string("model-choice-") + std::to_string(c.fitAllPatches));
        t.writeFile("on.txt", std::string("VERSION=400\nA2B_RESOLUTION=9\nB2A_RESOLUTION=17\n") +
                                  c.line + "\n");
        ProgramResult r = t.run(t.writeJob(1, kIccFolder, "FOGRA39L.ti3",
                                           "PROFILE_PARAM=" + t.path("on.txt").string()));
        ASSERT_EQ(r.exitStatus, 0) << r.standardOutput;
        for (const int stage : {2, 3}) {
            r = t.run(t.writeJob(stage, kIccFolder, "FOGRA39L.ti3"));
            ASSERT_EQ(r.exitStatus, 0) << "stage " << stage << ": " << r.standardOutput;
        }
        for (const char* name : {"printer.icc.001.icm", "printer.icc.002.icm", "printer.icc"}) {
            const ProfileHandle profile(cmsOpenProfileFromFile(t.path(name).c_str(), "r"));
            ASSERT_TRUE(profile) << name;
            ProfileParams read;
            ASSERT_TRUE(readProfileParamsTag(profile.get(), read)) << name;
            EXPECT_EQ(read.keepKLevels, c.keepKLevels) << name;
            EXPECT_EQ(read.fitAllPatches, c.fitAllPatches) << name;
            EXPECT_EQ(read.a2bResolution, 9) << name;
            EXPECT_TRUE(profileParamsText(profile.get()).ends_with(std::string("\n") + c.line))
                << name;
        }
    }
}

}  // namespace

}  // namespace gamutforge
