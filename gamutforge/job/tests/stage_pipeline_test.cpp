#include <gtest/gtest.h>
#include <lcms2_plugin.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/colour_arithmetic.h"
#include "base/lcms_handles.h"
#include "measurement/measurement_set.h"
#include "measurement/read_measurement_file.h"
#include "stage_test_support.h"

namespace gamutforge {

namespace fs = std::filesystem;

namespace {

constexpr const char* kIccFolder = "/usr/share/color/icc/";
constexpr const char* kGhostscriptFolder = "/usr/share/color/icc/ghostscript/";
const char* const kSmallTables = "VERSION=400\nA2B_RESOLUTION=9\nB2A_RESOLUTION=17\n";

struct RoundTrip {
    double mean = 0.0;
    double p95 = 0.0;
};

// Lab -> B2A1 -> A2B1 -> Lab through lcms2 for each colour.
RoundTrip roundTrip(const fs::path& profilePath, const std::vector<cmsCIELab>& colours) {
    const ProfileHandle profile(cmsOpenProfileFromFile(profilePath.c_str(), "r"));
    const ProfileHandle lab(cmsCreateLab4Profile(nullptr));
    EXPECT_TRUE(profile);
    // An RGB printer's final profile speaks RGB.
    const cmsUInt32Number device =
        cmsGetColorSpace(profile.get()) == cmsSigRgbData ? TYPE_RGB_DBL : TYPE_CMYK_DBL;
    const TransformHandle toDevice(cmsCreateTransform(lab.get(), TYPE_Lab_DBL, profile.get(),
                                                      device, INTENT_RELATIVE_COLORIMETRIC,
                                                      cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE));
    const TransformHandle toLab(cmsCreateTransform(profile.get(), device, lab.get(), TYPE_Lab_DBL,
                                                   INTENT_RELATIVE_COLORIMETRIC,
                                                   cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE));
    EXPECT_TRUE(toDevice && toLab);
    std::vector<double> errors;
    if (!toDevice || !toLab) {
        return {};
    }
    for (const cmsCIELab& colour : colours) {
        double values[4];
        cmsCIELab back;
        cmsDoTransform(toDevice.get(), &colour, values, 1);
        cmsDoTransform(toLab.get(), values, &back, 1);
        errors.push_back(cmsCIE2000DeltaE(&colour, &back, 1, 1, 1));
    }
    std::sort(errors.begin(), errors.end());
    RoundTrip r;
    for (const double e : errors) {
        r.mean += e;
    }
    r.mean /= static_cast<double>(errors.size());
    r.p95 = errors[errors.size() * 95 / 100];
    return r;
}

// The chart's measured colours relative to its paper white.
std::vector<cmsCIELab> chartColours(const char* path) {
    auto set = readMeasurementFile(path);
    const MeasurementSample& paper = set->samples[0];
    std::vector<cmsCIELab> colours;
    for (const MeasurementSample& s : set->samples) {
        const ColourTriple lab = xyzToLab({s.X, s.Y, s.Z}, {paper.X, paper.Y, paper.Z});
        colours.push_back({lab[0], lab[1], lab[2]});
    }
    return colours;
}

// Colours the profile's own forward table prints, on a coarse ink lattice.
std::vector<cmsCIELab> printableColours(const fs::path& profilePath) {
    const ProfileHandle profile(cmsOpenProfileFromFile(profilePath.c_str(), "r"));
    const ProfileHandle lab(cmsCreateLab4Profile(nullptr));
    const TransformHandle toLab(cmsCreateTransform(profile.get(), TYPE_CMYK_DBL, lab.get(),
                                                   TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0));
    std::vector<cmsCIELab> colours;
    for (double c = 0; c <= 100; c += 25) {
        for (double m = 0; m <= 100; m += 25) {
            for (double y = 0; y <= 100; y += 25) {
                const double cmyk[4] = {c, m, y, 0.0};
                cmsCIELab out;
                cmsDoTransform(toLab.get(), cmyk, &out, 1);
                colours.push_back(out);
            }
        }
    }
    return colours;
}

void expectWhiteNodes(const fs::path& profilePath) {
    const ProfileHandle profile(cmsOpenProfileFromFile(profilePath.c_str(), "r"));
    ASSERT_TRUE(profile);
    const auto* a2b = static_cast<cmsPipeline*>(cmsReadTag(profile.get(), cmsSigAToB1Tag));
    const auto* b2a = static_cast<cmsPipeline*>(cmsReadTag(profile.get(), cmsSigBToA1Tag));
    ASSERT_NE(a2b, nullptr);
    ASSERT_NE(b2a, nullptr);
    const cmsUInt16Number noInk[4] = {0, 0, 0, 0};
    cmsUInt16Number white[3];
    cmsPipelineEval16(noInk, white, a2b);
    EXPECT_EQ(white[0], 65535);
    EXPECT_EQ(white[1], 0x8080);
    EXPECT_EQ(white[2], 0x8080);
    // The node itself: lcms2 evaluates the a and b input curves in 16 bits, which
    // puts a* = 0 half a code beside the centre node.
    for (const cmsTagSignature tag : {cmsSigBToA0Tag, cmsSigBToA1Tag, cmsSigBToA2Tag}) {
        const auto* lut = static_cast<cmsPipeline*>(cmsReadTag(profile.get(), tag));
        const cmsStage* clut = cmsStageNext(cmsPipelineGetPtrToFirstStage(lut));
        ASSERT_EQ(cmsStageType(clut), cmsSigCLutElemType);
        const auto* data = static_cast<const _cmsStageCLutData*>(cmsStageData(clut));
        const cmsUInt32Number* n = data->Params->nSamples;
        const cmsUInt32Number outputs = data->Params->nOutputs;
        const cmsUInt32Number node = (((n[0] - 1) * n[1] + (n[1] - 1) / 2) * n[2] + (n[2] - 1) / 2);
        for (cmsUInt32Number o = 0; o < outputs; ++o) {
            EXPECT_EQ(data->Tab.T[node * outputs + o], 0) << "output " << o;
        }
    }
}

// transicc, lcms2's own calculator, converts with the profile both ways.
void expectTransiccConverts(const StageTest& t, const fs::path& profilePath) {
    t.writeFile("transicc-in.txt", "50 20 -10\n");
    const std::string command = "transicc -n -t1 -i '*Lab' -o '" + profilePath.string() + "' < " +
                                t.path("transicc-in.txt").string() + " && echo 0 0 0 0 | " +
                                "transicc -n -t1 -i '" + profilePath.string() + "' -o '*Lab'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        out += buffer;
    }
    EXPECT_EQ(pclose(pipe), 0) << out;
    EXPECT_NE(out.find("100.0000 0.0000 0.0000"), std::string::npos) << out;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

TEST(StagePipeline, StagesOneTwoThreeAsSeparateRunsOnACmykProfile) {
    StageTest t("pipeline-separate");
    t.writeFile("profile.txt", kSmallTables);
    const std::string params = "PROFILE_PARAM=" + t.path("profile.txt").string() + "\n";
    for (const int stage : {1, 2, 3}) {
        const ProgramResult r =
            t.run(t.writeJob(stage, kGhostscriptFolder, "default_cmyk.icc", params));
        EXPECT_EQ(lines(r.standardOutput).back(), "done.") << "stage " << stage;
        EXPECT_EQ(r.exitStatus, 0) << "stage " << stage;
    }
    for (const char* name : {"printer.icc.001.icm", "printer.icc.3x4.icm", "printer.icc.002.icm",
                             "printer.icc.002.gmt", "printer.icc"}) {
        EXPECT_TRUE(fs::exists(t.path(name))) << name;
    }
    EXPECT_EQ(fs::file_size(t.path("printer.icc.002.gmt")), 72942u);
    expectWhiteNodes(t.path("printer.icc"));
    expectTransiccConverts(t, t.path("printer.icc"));
    const RoundTrip r = roundTrip(t.path("printer.icc"), printableColours(t.path("printer.icc")));
    std::printf("default_cmyk stages 1-2-3: round trip dE2000 mean %.3f, 95th %.3f\n", r.mean,
                r.p95);
    EXPECT_LT(r.mean, 3.0);
    EXPECT_LT(r.p95, 4.0);
}

TEST(StagePipeline, Stage123RunsInMemoryWithItsProgressLines) {
    StageTest t("pipeline-123");
    t.writeFile("profile.txt", kSmallTables);
    const ProgramResult r = t.run(t.writeJob(123, kIccFolder, "FOGRA39L.ti3",
                                             "PROFILE_PARAM=" + t.path("profile.txt").string()));
    EXPECT_EQ(r.exitStatus, 0);
    std::vector<std::string> stages;
    bool dollarsBetween60And70 = false;
    for (const std::string& line : lines(r.standardOutput)) {
        if (line[0] == '%') {
            stages.push_back(line);
        } else if (line[0] == '$') {
            dollarsBetween60And70 = !stages.empty() && stages.back() == "%60";
        }
    }
    EXPECT_EQ(stages, (std::vector<std::string>{"%10", "%20", "%30", "%40", "%60", "%70", "%100"}));
    EXPECT_TRUE(dollarsBetween60And70);
    EXPECT_EQ(lines(r.standardOutput).back(), "done.");
    // Nothing but the final profile is written.
    std::vector<std::string> written;
    for (const auto& entry : fs::directory_iterator(t.dir())) {
        written.push_back(entry.path().filename().string());
    }
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"job.txt", "printer.icc", "profile.txt"}));
    expectWhiteNodes(t.path("printer.icc"));
    const RoundTrip fit =
        roundTrip(t.path("printer.icc"), chartColours("/usr/share/color/icc/FOGRA39L.ti3"));
    std::printf("FOGRA39L stage 123: round trip dE2000 mean %.3f, 95th %.3f\n", fit.mean, fit.p95);
    EXPECT_LT(fit.mean, 3.0);
    EXPECT_LT(fit.p95, 4.0);
}

TEST(StagePipeline, RgbChartChainsStageTwoAfterStageOne) {
    StageTest t("pipeline-rgb");
    t.writeFile("profile.txt", kSmallTables);
    const std::string chartFolder =
        std::string(std::getenv("INKHARBOR_SOURCE_DIR")) + "/gamutforge/job/tests/data/";
    const std::string params = "PROFILE_PARAM=" + t.path("profile.txt").string() + "\n";
    ProgramResult r = t.run(t.writeJob(1, chartFolder, "rgb_chart.ti3", params));
    EXPECT_EQ(r.standardOutput, "done.\n");
    EXPECT_EQ(r.exitStatus, 0);
    for (const char* name : {"printer.icc.001.icm", "printer.icc.3x4.icm", "printer.icc.002.icm",
                             "printer.icc.002.gmt"}) {
        EXPECT_TRUE(fs::exists(t.path(name))) << name;
    }
    r = t.run(t.writeJob(3, chartFolder, "rgb_chart.ti3", params));
    EXPECT_EQ(lines(r.standardOutput).back(), "done.");
    const RoundTrip fit =
        roundTrip(t.path("printer.icc"), chartColours((chartFolder + "rgb_chart.ti3").c_str()));
    std::printf("RGB chart stages 1(+2) and 3: round trip dE2000 mean %.3f, 95th %.3f\n", fit.mean,
                fit.p95);
    EXPECT_LT(fit.mean, 3.0);
    EXPECT_LT(fit.p95, 4.0);
}

// Later stages on what earlier stages left, or did not leave, in the folder.
TEST(StagePipeline, LaterStagesReportWhatTheyMiss) {
    StageTest t("pipeline-missing");
    t.writeFile("profile.txt", kSmallTables);
    const std::string params = "PROFILE_PARAM=" + t.path("profile.txt").string() + "\n";
    auto runStage = [&](int stage, const std::string& extra = "") {
        return t.run(t.writeJob(stage, kGhostscriptFolder, "default_cmyk.icc", params + extra));
    };
    ProgramResult r = runStage(2);
    EXPECT_EQ(r.standardOutput, "_check_inputs_2: input file error.\ncannot open " +
                                    t.path("printer.icc.001.icm").string() +
                                    ": No such file or directory\n");
    EXPECT_EQ(r.exitStatus, 21);
    r = runStage(3);
    EXPECT_EQ(r.standardOutput, "_check_inputs_3: input file error.\ncannot open " +
                                    t.path("printer.icc.002.icm").string() +
                                    ": No such file or directory\n");
    EXPECT_EQ(r.exitStatus, 31);

    ASSERT_EQ(runStage(1).exitStatus, 0);
    // Stand-alone stage 2 loads the separation file unless told to recompute it.
    fs::remove(t.path("printer.icc.3x4.icm"));
    r = runStage(2);
    EXPECT_EQ(r.standardOutput, "_stage2_handler: separation error.\n");
    EXPECT_EQ(r.exitStatus, 24);
    EXPECT_FALSE(fs::exists(t.path("printer.icc.002.icm")));
    r = runStage(2, "UPDATECMYK=1\n");
    EXPECT_EQ(r.standardOutput, "done.\n");
    EXPECT_TRUE(fs::exists(t.path("printer.icc.3x4.icm")));
    EXPECT_TRUE(fs::exists(t.path("printer.icc.002.icm")));

    // A stage-2 profile that lost its media white point.
    {
        const ProfileHandle stage2(
            cmsOpenProfileFromFile(t.path("printer.icc.002.icm").c_str(), "r"));
        ASSERT_TRUE(stage2);
        ASSERT_TRUE(cmsWriteTag(stage2.get(), cmsSigMediaWhitePointTag, nullptr));
        ASSERT_TRUE(cmsSaveProfileToFile(stage2.get(), t.path("no-white.icm").c_str()));
    }
    fs::rename(t.path("no-white.icm"), t.path("printer.icc.002.icm"));
    r = runStage(3);
    EXPECT_EQ(r.standardOutput, "_stage3_handler: media white point missing.\n");
    EXPECT_EQ(r.exitStatus, 46);  // 302 as an exit status
    EXPECT_FALSE(fs::exists(t.path("printer.icc")));
}

}  // namespace

}  // namespace gamutforge
