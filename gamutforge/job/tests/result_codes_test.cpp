#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "base/lcms_handles.h"
#include "stage_test_support.h"

namespace gamutforge {

// Result codes of the later stages, each provoked through the real program on
// what an earlier run left in the folder, spoilt one way per case.

namespace fs = std::filesystem;

namespace {

constexpr const char* kGhostscriptFolder = "/usr/share/color/icc/ghostscript/";
const char* const kSmallTables = "VERSION=400\nA2B_RESOLUTION=9\nB2A_RESOLUTION=9\n";
constexpr cmsTagSignature kDeviceKind = static_cast<cmsTagSignature>(0x78737063);  // 'xspc'
constexpr cmsTagSignature kSeparation = static_cast<cmsTagSignature>(0x6F707A31);  // 'opz1'

// The result line: the last line, or the one before the line that names a
// failed file's cause ("cannot ...").
std::string resultLine(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    std::string previous;
    std::string last;
    while (std::getline(in, line)) {
        previous = last;
        last = line;
    }
    return last.rfind("cannot ", 0) == 0 ? previous : last;
}

// Opens `from`, lets `change` edit it and saves it as `to`.
void editProfile(const fs::path& from, const fs::path& to,
                 const std::function<void(cmsHPROFILE)>& change) {
    const ProfileHandle profile(cmsOpenProfileFromFile(from.c_str(), "r"));
    ASSERT_TRUE(profile) << from;
    change(profile.get());
    const fs::path saved = to.string() + ".new";
    ASSERT_TRUE(cmsSaveProfileToFile(profile.get(), saved.c_str()));
    fs::rename(saved, to);
}

void writeRaw(cmsHPROFILE profile, cmsTagSignature tag, const std::string& bytes) {
    ASSERT_TRUE(
        cmsWriteRawTag(profile, tag, bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
}

// A2B1 of 3 x 3 x 3 nodes over RGB-like device values (2 = no ink) with the
// colour `lab` gives each node.
void writeForwardTable(cmsHPROFILE profile,
                       const std::function<cmsCIELab(int r, int g, int b)>& lab) {
    cmsUInt16Number table[27 * 3];
    for (int r = 0; r < 3; ++r) {
        for (int g = 0; g < 3; ++g) {
            for (int b = 0; b < 3; ++b) {
                const cmsCIELab colour = lab(r, g, b);
                cmsFloat2LabEncoded(&table[((r * 3 + g) * 3 + b) * 3], &colour);
            }
        }
    }
    const PipelineHandle lut(cmsPipelineAlloc(nullptr, 3, 3));
    ASSERT_TRUE(lut);
    // Curves on both sides, as a version 4 device-to-Lab table needs them.
    ASSERT_TRUE(cmsPipelineInsertStage(lut.get(), cmsAT_END,
                                       cmsStageAllocToneCurves(nullptr, 3, nullptr)));
    ASSERT_TRUE(cmsPipelineInsertStage(lut.get(), cmsAT_END,
                                       cmsStageAllocCLut16bit(nullptr, 3, 3, 3, table)));
    ASSERT_TRUE(cmsPipelineInsertStage(lut.get(), cmsAT_END,
                                       cmsStageAllocToneCurves(nullptr, 3, nullptr)));
    for (const cmsTagSignature tag : {cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag}) {
        ASSERT_TRUE(cmsWriteTag(profile, tag, lut.get()));
    }
}

cmsCIELab lch(double lightness, double chroma, double hueDegrees) {
    const double h = hueDegrees * M_PI / 180.0;
    return {lightness, chroma * std::cos(h), chroma * std::sin(h)};
}

struct CodeCase {
    const char* name;
    int stage;
    int code;
    const char* line;
    // Spoils the folder, which holds the files of stages 1 and 2.
    std::function<void(const StageTest&)> spoil;
};

TEST(ResultCodes, EachReachableCodeComesFromTheProgram) {
    // Stages 1 and 2 once; every case works on its own copy of their files.
    StageTest base("codes-base");
    base.writeFile("profile.txt", kSmallTables);
    const std::string params = "PROFILE_PARAM=" + base.path("profile.txt").string() + "\n";
    for (const int stage : {1, 2}) {
        ASSERT_EQ(base.run(base.writeJob(stage, kGhostscriptFolder, "default_cmyk.icc", params))
                      .exitStatus,
                  0);
    }
    const auto stage1 = [](const StageTest& t) { return t.path("printer.icc.001.icm"); };
    const auto stage2 = [](const StageTest& t) { return t.path("printer.icc.002.icm"); };
    const std::string incomplete = "dataVERSION=400\nINKLIMIT=300\n";

    const std::vector<CodeCase> cases = {
        {"Stage1ProfileOfNoKnownDevice", 2, 20, "_check_inputs_2: wrong colorspace.",
         [&](const StageTest& t) {
             fs::copy_file(std::string(kGhostscriptFolder) + "default_cmyk.icc", stage1(t),
                           fs::copy_options::overwrite_existing);
         }},
        {"Stage1ProfileWithoutBlackSettings", 2, 22, "_check_inputs_2: cmyk params unset.",
         [&](const StageTest& t) {
             editProfile(stage1(t), stage1(t),
                         [&](cmsHPROFILE p) { writeRaw(p, kSeparation, incomplete); });
         }},
        {"Stage2ProfileOfNoKnownDevice", 3, 30, "_check_inputs_3: wrong colorspace.",
         [&](const StageTest& t) {
             editProfile(stage2(t), stage2(t),
                         [&](cmsHPROFILE p) { writeRaw(p, kDeviceKind, "dataGRAY"); });
         }},
        {"Stage2ProfileWithoutBlackSettings", 3, 32, "_check_inputs_3: cmyk params unset.",
         [&](const StageTest& t) {
             editProfile(stage2(t), stage2(t),
                         [&](cmsHPROFILE p) { writeRaw(p, kSeparation, incomplete); });
         }},
        // The stage-1 profile (CMYK) in the place of the stage-2 profile (RGB):
        // its tags pass the check, but it has no RGB table to sample.
        {"Stage2ProfileThatIsNotRgb", 3, 301, "_stage3_handler: load b2a input table.",
         [&](const StageTest& t) {
             fs::copy_file(stage1(t), stage2(t), fs::copy_options::overwrite_existing);
         }},
        {"Stage1ProfileGone", 3, 303, "_stage3_handler: make_A2B1_stage3.",
         [&](const StageTest& t) { fs::remove(stage1(t)); }},
        // Every colour bright and strongly coloured in one quarter of the hue
        // circle; only paper is neutral, so the darkest neutral is paper white
        // and there is no range to scale the black point into.
        {"PaperIsTheOnlyNeutral", 3, 304, "_stage3_handler: make_A2B02_stage3.",
         [&](const StageTest& t) {
             editProfile(stage2(t), stage2(t), [](cmsHPROFILE p) {
                 writeForwardTable(p, [](int r, int g, int b) {
                     if (r == 2 && g == 2 && b == 2) {
                         return cmsCIELab{100.0, 0.0, 0.0};
                     }
                     const double hue = 10.0 + 10.0 * (r + 2 * g) + 5.0 * b;
                     return r > 0 && g > 0 && b > 0 ? lch(100.0, 40.0, hue) : lch(98.0, 60.0, hue);
                 });
             });
         }},
        {"SeparationFileGone", 3, 305, "_stage3_handler: save_profile.",
         [&](const StageTest& t) { fs::remove(t.path("printer.icc.3x4.icm")); }},
        {"OutputFolderGone", 3, 305, "_stage3_handler: save_profile.",
         [&](const StageTest& t) { fs::remove_all(t.path("out")); }},
        // One colour everywhere but at paper white: no gamut to build.
        {"Stage2ProfileWithoutColours", 3, 3002, "_stage3_handler: b2a constructor ERROCODE 2.",
         [&](const StageTest& t) {
             editProfile(stage2(t), stage2(t), [](cmsHPROFILE p) {
                 writeForwardTable(p, [](int, int, int) { return cmsCIELab{50.0, 0.0, 0.0}; });
             });
         }},
    };
    for (const CodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        StageTest t(std::string("codes-") + c.name);
        for (const auto& entry : fs::directory_iterator(base.dir())) {
            fs::copy_file(entry.path(), t.path(entry.path().filename().string()));
        }
        fs::create_directories(t.path("out"));
        c.spoil(t);
        const std::string folder = t.dir().string() + "/";
        t.writeFile("job.txt", "STAGE=" + std::to_string(c.stage) + "\nINPUT_PATH=" +
                                   kGhostscriptFolder + "\nINPUT_NAME=default_cmyk.icc\n" +
                                   "OUTPUT_PATH=" + folder + "out/\nOUTPUT_NAME=printer.icc\n" +
                                   "TMP_PATH=" + folder + "\nICC_PATH=" + folder + "\n" +
                                   "PROFILE_PARAM=" + folder + "profile.txt\n");
        const ProgramResult r = t.run(t.path("job.txt").string());
        EXPECT_EQ(resultLine(r.standardOutput), c.line);
        EXPECT_EQ(r.exitStatus, c.code % 256);
        EXPECT_FALSE(fs::exists(t.path("out/printer.icc")));
    }
}

}  // namespace

}  // namespace gamutforge
