// The measured model told to fit every patch, judged on patches it never saw, through lcms2.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "base/lcms_handles.h"
#include "base/private_tags.h"
#include "base/profile_params.h"
#include "chart_file.h"
#include "final_profile_checks.h"
#include "gamutforge/builder_fixtures.h"
#include "held_out_folds.h"
#include "spectral_chart.h"
#include "stage_test_support.h"

namespace gamutforge {

namespace {

constexpr const char* kIccFolder = "/usr/share/color/icc/";
constexpr const char* kTables = "VERSION=400\nA2B_RESOLUTION=17\nB2A_RESOLUTION=33\n";
constexpr const char* kSmallTables = "VERSION=400\nA2B_RESOLUTION=9\nB2A_RESOLUTION=17\n";
constexpr int kFolds = 5;

std::string testDataFolder() {
    return std::string(std::getenv("INKHARBOR_SOURCE_DIR")) + "/gamutforge/job/tests/data/";
}

// Runs stage 1 on `folder` + `chart` with the parameter text (none when
// empty) and opens its profile, renamed to `name`; its separation link is
// kept as `name` + ".3x4.icm".
ProfileHandle stage1Profile(const StageTest& t, const std::string& folder, const std::string& chart,
                            const std::string& params, const std::string& name) {
    std::string extra;
    if (!params.empty()) {
        t.writeFile(name + ".txt", params);
        extra = "PROFILE_PARAM=" + t.path(name + ".txt").string() + "\n";
    }
    const ProgramResult r = t.run(t.writeJob(1, folder, chart, extra));
    EXPECT_EQ(r.exitStatus, 0) << name << ": " << r.standardOutput;
    std::error_code failed;
    std::filesystem::rename(t.path("printer.icc.001.icm"), t.path(name + ".icm"), failed);
    std::error_code linkFailed;
    std::filesystem::rename(t.path("printer.icc.3x4.icm"), t.path(name + ".3x4.icm"), linkFailed);
    if (failed || linkFailed) {
        return ProfileHandle();
    }
    return ProfileHandle(cmsOpenProfileFromFile(t.path(name + ".icm").c_str(), "r"));
}

// A2B1 lightness along the ink line from paper to `to` (percent), 256 steps.
std::vector<double> lightnessAlong(cmsHPROFILE profile, const Cmyk& to) {
    std::vector<Cmyk> inks;
    for (int s = 0; s < 256; ++s) {
        inks.push_back(
            {to[0] * s / 255.0, to[1] * s / 255.0, to[2] * s / 255.0, to[3] * s / 255.0});
    }
    std::vector<double> l;
    for (const cmsCIELab& lab : deviceToLab(profile, inks)) {
        l.push_back(lab.L);
    }
    return l;
}

// Steps at which lightness rises as ink grows.
std::vector<int> rises(const std::vector<double>& l) {
    std::vector<int> at;
    for (std::size_t s = 1; s < l.size(); ++s) {
        if (l[s] > l[s - 1] + 1e-6) {
            at.push_back(static_cast<int>(s));
        }
    }
    return at;
}

struct ChartCase {
    const char* name;
    const char* chart;
    bool rgb;
};

void PrintTo(const ChartCase& c, std::ostream* out) {
    *out << c.name;
}

std::string folderOf(const ChartCase& c) {
    return c.rgb ? testDataFolder() : kIccFolder;
}

class FitAllPatches : public testing::TestWithParam<ChartCase> {};

// Off is today's profile tag for tag; on is recorded, lays down today's ink
// (the separation link is unchanged), and lightness along every single-ink
// ramp and the grey axis still only falls as ink grows.
TEST_P(FitAllPatches, OffChangesNothingOnKeepsTheSeparationAndRampsStayMonotone) {
    const ChartCase& c = GetParam();
    StageTest t(std::string("fit-all-") + c.name);
    const ProfileHandle none = stage1Profile(t, folderOf(c), c.chart, "", "none");
    const ProfileHandle off =
        stage1Profile(t, folderOf(c), c.chart, std::string(kTables) + "FIT_ALL_PATCHES=0\n", "off");
    const ProfileHandle on =
        stage1Profile(t, folderOf(c), c.chart, std::string(kTables) + "FIT_ALL_PATCHES=1\n", "on");
    ASSERT_TRUE(none && off && on);
    EXPECT_EQ(rawTagsOf(off.get()), rawTagsOf(none.get()));
    EXPECT_EQ(profileParamsText(on.get()),
              ProfileParams{}.formatProfileParams() + "\nFIT_ALL_PATCHES=1");
    const ProfileHandle linkNone(cmsOpenProfileFromFile(t.path("none.3x4.icm").c_str(), "r"));
    const ProfileHandle linkOn(cmsOpenProfileFromFile(t.path("on.3x4.icm").c_str(), "r"));
    ASSERT_TRUE(linkNone && linkOn);
    EXPECT_EQ(rawTagsOf(linkOn.get()), rawTagsOf(linkNone.get()));

    // Along each single-ink ramp and the grey axis C = M = Y, lightness
    // falls wherever today's profile falls. TR002 measured a lighter full
    // yellow than 90 %; there the fitted profile may not rise more often.
    // The stage-1 profile of an RGB printer is written in inks, as CMYK.
    std::vector<Cmyk> lines = {{100, 0, 0, 0}, {0, 100, 0, 0}, {0, 0, 100, 0}, {100, 100, 100, 0}};
    if (!c.rgb) {
        lines.push_back({0, 0, 0, 100});
    }
    for (const Cmyk& to : lines) {
        const std::vector<int> before = rises(lightnessAlong(none.get(), to));
        const std::vector<int> after = rises(lightnessAlong(on.get(), to));
        if (before.empty()) {
            EXPECT_EQ(after, std::vector<int>{})
                << "towards " << to[0] << " " << to[1] << " " << to[2] << " " << to[3];
        } else {
            std::printf("%s towards %g %g %g %g: lightness rises at %zu steps today, %zu fitted\n",
                        c.name, to[0], to[1], to[2], to[3], before.size(), after.size());
            EXPECT_LE(after.size(), before.size());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Charts, FitAllPatches,
                         testing::Values(ChartCase{"Fogra39", "FOGRA39L.ti3", false},
                                         ChartCase{"Tr002", "TR002.ti3", false},
                                         ChartCase{"Rgb", "rgb_chart.ti3", true}),
                         [](const testing::TestParamInfo<ChartCase>& info) {
                             return std::string(info.param.name);
                         });

struct HeldOutCase {
    const char* name;
    const char* chart;
    // Sample ids that are predicted worse when in the chart than when left
    // out under the default rule; with every patch fitted they must not be.
    std::vector<int> partialLevelPatches;
    // The fitted model's worst held-out patch, as a share of the default's at
    // most. TR002's worst are full black with the grey balance, where only
    // the lattice's corners were printed: without the level below lending
    // its shape, with folds that free the lattice's own nodes, or with a
    // correction that sags between diagonal patches, 0.47 to 0.93 of the
    // default's miss is left; all mended, 0.28.
    double maxShare;
    // The fitted model's held-out mean, as a share of the default's at most.
    // IT8.7/3's 30 % lattice cells hold grey-balance patches the correction
    // follows only once those cells are split: 0.64 of the default's mean
    // unsplit, 0.59 split.
    double meanShare;
};

void PrintTo(const HeldOutCase& c, std::ostream* out) {
    *out << c.name;
}

class FitAllPatchesHeldOut : public testing::TestWithParam<HeldOutCase> {};

// Five folds of the patches the lattices do not need: each fold left out of
// the chart, the profile made without it judged on it.
TEST_P(FitAllPatchesHeldOut, NoWorseOnPatchesItNeverSaw) {
    const HeldOutCase& c = GetParam();
    StageTest t(std::string("fit-all-held-") + c.name);
    ChartFile chart;
    ASSERT_TRUE(chart.read(std::string(kIccFolder) + c.chart));
    const MeasuredPatches patches = paperRelativePatches(chart);
    const HeldOutFolds folds = HeldOutFolds::split(chart, kFolds);

    std::map<std::string, std::vector<double>> heldOut;
    std::map<std::size_t, double> heldOutOf;  // the fitted model's, by row
    for (int f = 0; f < kFolds; ++f) {
        const std::vector<std::size_t> rows = folds.rowsOf(f);
        ASSERT_FALSE(rows.empty());
        const std::string name = "fold" + std::to_string(f) + ".ti3";
        t.writeFile(name, chartWithout(chart, folds, f));
        MeasuredPatches held;
        for (const std::size_t r : rows) {
            held.inks.push_back(patches.inks[r]);
            held.colours.push_back(patches.colours[r]);
        }
        for (const char* setting : {"default", "fit"}) {
            const std::string params =
                std::string(kTables) + (std::string(setting) == "fit" ? "FIT_ALL_PATCHES=1\n" : "");
            const ProfileHandle profile =
                stage1Profile(t, t.dir().string() + "/", name, params, setting);
            ASSERT_TRUE(profile) << setting << " fold " << f;
            const std::vector<cmsCIELab> got = deviceToLab(profile.get(), held.inks);
            ASSERT_EQ(got.size(), rows.size());
            for (std::size_t i = 0; i < rows.size(); ++i) {
                const double e = cmsCIE2000DeltaE(&got[i], &held.colours[i], 1.0, 1.0, 1.0);
                heldOut[setting].push_back(e);
                if (std::string(setting) == "fit") {
                    heldOutOf[rows[i]] = e;
                }
            }
        }
    }
    const ErrorStats base = errorStats(heldOut["default"]);
    const ErrorStats fit = errorStats(heldOut["fit"]);
    std::printf(
        "%s held-out dE2000 (%zu patches): default %.3f / %.3f / %.3f, FIT_ALL_PATCHES "
        "%.3f / %.3f / %.3f\n",
        c.name, base.count, base.mean, base.p95, base.max, fit.mean, fit.p95, fit.max);
    EXPECT_LE(fit.mean, c.meanShare * base.mean);
    EXPECT_LE(fit.p95, base.p95);
    EXPECT_LE(fit.max, c.maxShare * base.max);

    // The patches of a partial black level, predicted with themselves in the
    // chart, no worse than without them.
    const ProfileHandle whole = stage1Profile(
        t, kIccFolder, c.chart, std::string(kTables) + "FIT_ALL_PATCHES=1\n", "whole");
    ASSERT_TRUE(whole);
    const int id = chart.column("SAMPLE_ID");
    for (const int sample : c.partialLevelPatches) {
        for (std::size_t r = 0; r < chart.rows.size(); ++r) {
            if (static_cast<int>(chart.rows[r][static_cast<std::size_t>(id)]) != sample) {
                continue;
            }
            ASSERT_EQ(heldOutOf.count(r), 1u) << "patch " << sample << " is never held out";
            const cmsCIELab got = deviceToLab(whole.get(), {patches.inks[r]})[0];
            const double included = cmsCIE2000DeltaE(&got, &patches.colours[r], 1.0, 1.0, 1.0);
            std::printf("%s patch %d: dE2000 %.3f in the chart, %.3f left out\n", c.name, sample,
                        included, heldOutOf[r]);
            EXPECT_LE(included, heldOutOf[r]) << "patch " << sample;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    PressCharts, FitAllPatchesHeldOut,
    testing::Values(HeldOutCase{"Fogra39", "FOGRA39L.ti3", {1615, 1616, 1617}, 0.8, 0.8},
                    HeldOutCase{"Tr002", "TR002.ti3", {}, 0.4, 0.6}),
    [](const testing::TestParamInfo<HeldOutCase>& info) { return std::string(info.param.name); });

// A spectral chart and its XYZ twin (a synthetic press, FOGRA39L's layout):
// fitted, each follows its own patches at least as closely as without the
// fit, and the two models meet at the patches.
TEST(FitAllPatchesSpectral, SpectralChartAndItsXyzTwinBothFollowThePatches) {
    StageTest t("fit-all-spectral");
    ChartFile layout;
    ASSERT_TRUE(layout.read(std::string(kIccFolder) + "FOGRA39L.ti3"));
    ASSERT_TRUE(
        writeSpectralCharts(layout, t.path("spectral.ti3").string(), t.path("xyz.ti3").string()));
    ChartFile twin;
    ASSERT_TRUE(twin.read(t.path("xyz.ti3").string()));
    const MeasuredPatches patches = paperRelativePatches(twin);
    const std::string folder = t.dir().string() + "/";
    std::map<std::string, std::vector<cmsCIELab>> predicted;
    for (const char* chart : {"spectral", "xyz"}) {
        for (const char* setting : {"default", "fit"}) {
            // Nine nodes a side: the spectral model is tabulated band by band.
            const std::string params = std::string(kSmallTables) +
                                       (std::string(setting) == "fit" ? "FIT_ALL_PATCHES=1\n" : "");
            const std::string name = std::string(chart) + "-" + setting;
            const ProfileHandle profile =
                stage1Profile(t, folder, std::string(chart) + ".ti3", params, name);
            ASSERT_TRUE(profile) << name;
            predicted[name] = deviceToLab(profile.get(), patches.inks);
        }
        const ErrorStats base =
            deltaE2000(predicted[std::string(chart) + "-default"], patches.colours);
        const ErrorStats fit = deltaE2000(predicted[std::string(chart) + "-fit"], patches.colours);
        std::printf(
            "%s chart, A2B1 vs its patches dE2000: default %.3f / %.3f / %.3f, fitted %.3f / "
            "%.3f / %.3f\n",
            chart, base.mean, base.p95, base.max, fit.mean, fit.p95, fit.max);
        EXPECT_LE(fit.mean, base.mean) << chart;
        EXPECT_LE(fit.p95, base.p95) << chart;
        EXPECT_LE(fit.max, base.max) << chart;
    }
    const ErrorStats apartBefore =
        deltaE2000(predicted["spectral-default"], predicted["xyz-default"]);
    const ErrorStats apartAfter = deltaE2000(predicted["spectral-fit"], predicted["xyz-fit"]);
    EXPECT_LE(apartAfter.max, apartBefore.max);
}

}  // namespace

}  // namespace gamutforge
