#include <gtest/gtest.h>
#include <lcms2_plugin.h>

#include <filesystem>
#include <set>
#include <string>

#include "base/lcms_handles.h"
#include "base/private_tags.h"
#include "base/profile_params.h"
#include "base/separation_params.h"
#include "stage_test_support.h"

namespace gamutforge {

namespace fs = std::filesystem;

namespace {

constexpr const char* kIccFolder = "/usr/share/color/icc/";
constexpr const char* kGhostscriptFolder = "/usr/share/color/icc/ghostscript/";

std::set<std::string> filesIn(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// The CLUT node count per input of a profile's tag pipeline.
std::vector<cmsUInt32Number> clutNodes(cmsHPROFILE profile, cmsTagSignature tag) {
    const auto* lut = static_cast<cmsPipeline*>(cmsReadTag(profile, tag));
    std::vector<cmsUInt32Number> nodes;
    for (cmsStage* s = lut ? cmsPipelineGetPtrToFirstStage(lut) : nullptr; s != nullptr;
         s = cmsStageNext(s)) {
        if (cmsStageType(s) == cmsSigCLutElemType) {
            const auto* data = static_cast<const _cmsStageCLutData*>(cmsStageData(s));
            nodes.assign(data->Params->nSamples, data->Params->nSamples + cmsStageInputChannels(s));
        }
    }
    return nodes;
}

std::string separationText(cmsHPROFILE profile) {
    SeparationParams params;
    EXPECT_TRUE(readSeparationParamsTag(profile, params));
    return params.formatSeparationParams();
}

struct InputCase {
    const char* name;
    const char* folder;
    const char* file;
    const char* extra;
};

class Stage1Inputs : public testing::TestWithParam<InputCase> {};

TEST_P(Stage1Inputs, WritesTheSeparationFileAndTheStage1Profile) {
    const InputCase& c = GetParam();
    StageTest t(std::string("stage1-") + c.name);
    t.writeFile("profile.txt", "VERSION=400\nA2B_RESOLUTION=9\nSMOOTHING=2\n");
    t.writeFile("sep.txt",
                "VERSION=400\nINKLIMIT=300\nKGCR=500\nKOPTIMIZE=300\nLENK=600\nMAXK=950\n");
    std::string extra = c.extra;
    if (!extra.empty()) {
        extra = "CMYK_PARAM=" + t.path("sep.txt").string() + "\n";
    }
    const ProgramResult r = t.run(t.writeJob(
        1, c.folder, c.file, "PROFILE_PARAM=" + t.path("profile.txt").string() + "\n" + extra));
    EXPECT_EQ(r.standardOutput, "done.\n");
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(filesIn(t.dir()),
              (std::set<std::string>{"job.txt", "profile.txt", "sep.txt", "printer.icc.001.icm",
                                     "printer.icc.3x4.icm"}));

    const ProfileHandle stage1(cmsOpenProfileFromFile(t.path("printer.icc.001.icm").c_str(), "r"));
    const ProfileHandle link(cmsOpenProfileFromFile(t.path("printer.icc.3x4.icm").c_str(), "r"));
    ASSERT_TRUE(stage1);
    ASSERT_TRUE(link);
    EXPECT_EQ(cmsGetDeviceClass(link.get()), cmsSigLinkClass);
    EXPECT_EQ(clutNodes(link.get(), cmsSigAToB0Tag), (std::vector<cmsUInt32Number>{51, 51, 51}));
    EXPECT_EQ(clutNodes(stage1.get(), cmsSigAToB1Tag), (std::vector<cmsUInt32Number>{9, 9, 9, 9}));
    EXPECT_EQ(readDeviceKindTag(stage1.get()), 1);
    ProfileParams params;
    ASSERT_TRUE(readProfileParamsTag(stage1.get(), params));
    EXPECT_EQ(params.smoothing, 2);
    // The stage-1 profile carries the parameters the separation was made with.
    EXPECT_EQ(separationText(stage1.get()), separationText(link.get()));
    SeparationParams used;
    readSeparationParamsTag(stage1.get(), used);
    EXPECT_TRUE(used.isComplete());
    if (!extra.empty()) {
        EXPECT_DOUBLE_EQ(used.inkLimit, 3.0);
        EXPECT_DOUBLE_EQ(used.maxK, 0.95);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Stage1Inputs,
    testing::Values(InputCase{"PressChart", kIccFolder, "FOGRA39L.ti3", ""},
                    InputCase{"PressChartWithSeparationFile", kIccFolder, "FOGRA39L.ti3",
                              "with separation file"},
                    InputCase{"CmykProfile", kGhostscriptFolder, "default_cmyk.icc", ""}),
    [](const testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    const char* input;  // file name in the test folder
    int exitStatus;
    const char* line;
};

class Stage1Failures : public testing::TestWithParam<FailureCase> {};

void saveProfile(cmsHPROFILE profile, const fs::path& path) {
    ASSERT_TRUE(cmsSaveProfileToFile(profile, path.c_str()));
    cmsCloseProfile(profile);
}

// A chart whose black ramp stops at 70 %: no lattice at full black.
const char* const kShortBlackChart =
    "CTI3\nNUMBER_OF_FIELDS 8\nBEGIN_DATA_FORMAT\nSAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K XYZ_X "
    "XYZ_Y XYZ_Z\nEND_DATA_FORMAT\nNUMBER_OF_SETS 9\nBEGIN_DATA\n1 0 0 0 0 85 88 75\n"
    "2 100 0 0 0 20 30 60\n3 0 100 0 0 40 20 30\n4 0 0 100 0 80 90 10\n5 0 0 0 70 10 10 10\n"
    "6 100 100 0 0 5 4 20\n7 100 0 100 0 8 20 6\n8 0 100 100 0 30 15 3\n9 100 100 100 0 2 2 2\n"
    "END_DATA\n";

TEST_P(Stage1Failures, PrintsTheCodeAndWritesNothing) {
    const FailureCase& c = GetParam();
    StageTest t(std::string("stage1-fail-") + c.name);
    cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
    saveProfile(cmsCreateLab4Profile(nullptr), t.path("lab.icc"));
    saveProfile(cmsCreateGrayProfile(cmsD50_xyY(), gamma), t.path("gray.icc"));
    cmsFreeToneCurve(gamma);
    t.writeFile("notes.txt", "just some text\nwith lines\n");
    t.writeFile("short-black.ti3", kShortBlackChart);
    const auto before = filesIn(t.dir());

    const ProgramResult r = t.run(t.writeJob(1, t.dir().string() + "/", c.input));
    // The fixed line first; a file that cannot be read adds its cause.
    EXPECT_EQ(r.standardOutput.substr(0, r.standardOutput.find('\n') + 1), std::string(c.line) + "\n");
    EXPECT_EQ(r.exitStatus, c.exitStatus);
    auto after = filesIn(t.dir());
    after.erase("job.txt");
    EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Stage1Failures,
    testing::Values(
        FailureCase{"LabProfile", "lab.icc", 10, "_check_inputs_1: wrong colorspace."},
        FailureCase{"GrayProfile", "gray.icc", 10, "_check_inputs_1: wrong colorspace."},
        FailureCase{"TextFile", "notes.txt", 11, "_check_inputs_1: input file error."},
        FailureCase{"MissingInput", "missing.ti3", 11, "_check_inputs_1: input file error."},
        FailureCase{"BlackRampStopsShort", "short-black.ti3", 12,
                    "_stage1_handler: printer model error."}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace gamutforge
