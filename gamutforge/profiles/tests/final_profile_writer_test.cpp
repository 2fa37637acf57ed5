#include "profiles/final_profile_writer.h"

#include <gtest/gtest.h>
#include <lcms2_plugin.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/lcms_handles.h"
#include "base/private_tags.h"
#include "files/atomic_file.h"
#include "contrast_table.h"
#include "gamutforge/builder_fixtures.h"
#include "gamutforge/nearest_code.h"
#include "profiles/a2b_tables.h"
#include "profiles/b2a_input_table.h"

namespace gamutforge {

namespace fs = std::filesystem;

namespace {

// The CLUT entries of a curves-CLUT-curves table, node by node.
std::vector<std::vector<cmsUInt16Number>> clutOutputs(const cmsPipeline* lut) {
    std::vector<std::vector<cmsUInt16Number>> outputs;
    for (ClutNode& node : clutNodes(lut)) {
        outputs.push_back(std::move(node.out));
    }
    return outputs;
}

// The first curve set of a table evaluated at `v`, channel `c`.
cmsUInt16Number inputCurve(const cmsPipeline* lut, int c, cmsUInt16Number v) {
    const auto* data = static_cast<const _cmsStageToneCurvesData*>(
        cmsStageData(cmsPipelineGetPtrToFirstStage(lut)));
    return cmsEvalToneCurve16(data->TheCurves[c], v);
}

const cmsPipeline* lutOf(cmsHPROFILE profile, cmsTagSignature tag) {
    return static_cast<const cmsPipeline*>(cmsReadTag(profile, tag));
}

class FinalProfileTest : public testing::Test {
  protected:
    FinalProfileTest() : scratch_("final") {}

    // Writes the separation file and opens the stage-2 stand-in (sRGB, for its white).
    void prepareStageFiles(JobRecords& records, ThreeToFourTransform& transform) {
        ASSERT_TRUE(transform.writeTransformFile(scratch_.file("job.3x4.icm")));
        stage2_.reset(cmsOpenProfileFromFile(kSrgbPath, "r"));
        ASSERT_TRUE(stage2_);
        records.job.profile = stage2_.get();
    }

    ProfileHandle openFinal() const {
        return ProfileHandle(cmsOpenProfileFromFile(scratch_.file("job").c_str(), "r"));
    }

    ScratchFolder scratch_;
    InverseFixture inverse_{9};
    ProfileHandle stage2_;
    const cmsCIEXYZ white_ = {0.93, 0.96, 0.79};
};

// B2A nodes hold the separation of the inverse's device values (a
// separation without black), the gamut table its distances; paper white
// takes no ink. The A2B tables hold the grids, the white node exactly white.
TEST_F(FinalProfileTest, CmykTablesFollowTheirSources) {
    JobRecords records(scratch_.folder(), false);
    ThreeToFourTransform transform;
    ASSERT_TRUE(makePlainTransform(transform, false));
    Grid4D a2b1;
    Grid4D darker;
    fillPrinterGrid(a2b1, 5, 5, false);
    fillPrinterGrid(darker, 5, 5, false);
    darker.set(4, 4, 4, 4, 0, 3.0);
    ASSERT_TRUE(writeFinalProfileStage123(records.job, inverse_.tables(), {darker, a2b1, darker},
                                          white_, transform));
    const ProfileHandle profile = openFinal();
    ASSERT_TRUE(profile);
    EXPECT_EQ(cmsGetColorSpace(profile.get()), cmsSigCmykData);
    EXPECT_EQ(cmsGetHeaderRenderingIntent(profile.get()), 0u);
    const auto* wtpt =
        static_cast<const cmsCIEXYZ*>(cmsReadTag(profile.get(), cmsSigMediaWhitePointTag));
    ASSERT_TRUE(wtpt);
    EXPECT_NEAR(wtpt->Y, white_.Y, 1e-4);

    // A2B: node (i, j, k, l) of a 5-node table sits at input 16383.75 * index.
    const auto a2b1Nodes = clutOutputs(lutOf(profile.get(), cmsSigAToB1Tag));
    ASSERT_EQ(a2b1Nodes.size(), 625u);
    for (const int node : {0, 7, 312, 624}) {
        const int i = node / 125, j = node / 25 % 5, k = node / 5 % 5, l = node % 5;
        double lab[3];
        fixturePrinterLab(i / 4.0, j / 4.0, k / 4.0, l / 4.0, lab);
        if (node == 0) {
            lab[0] = 100.0, lab[1] = 0.0, lab[2] = 0.0;
        }
        cmsCIELab got;
        cmsLabEncoded2Float(&got, a2b1Nodes[static_cast<std::size_t>(node)].data());
        EXPECT_NEAR(got.L, lab[0], 0.002) << node;
        EXPECT_NEAR(got.a, lab[1], 0.005) << node;
        EXPECT_NEAR(got.b, lab[2], 0.005) << node;
    }
    const auto a2b0Nodes = clutOutputs(lutOf(profile.get(), cmsSigAToB0Tag));
    cmsCIELab darkest;
    cmsLabEncoded2Float(&darkest, a2b0Nodes.back().data());
    EXPECT_NEAR(darkest.L, 3.0, 0.002);
    EXPECT_EQ(a2b0Nodes, clutOutputs(lutOf(profile.get(), cmsSigAToB2Tag)));

    const Grid3D* sources[3] = {&inverse_.compensated, &inverse_.raw, &inverse_.saturated};
    const cmsTagSignature tags[3] = {cmsSigBToA0Tag, cmsSigBToA1Tag, cmsSigBToA2Tag};
    for (int t = 0; t < 3; ++t) {
        const auto nodes = clutOutputs(lutOf(profile.get(), tags[t]));
        ASSERT_EQ(nodes.size(), 729u);
        int mismatches = 0;
        for (int node = 0; node < 729; ++node) {
            const int i = node / 81, j = node / 9 % 9, k = node % 9;
            const auto& out = nodes[static_cast<std::size_t>(node)];
            ASSERT_EQ(out.size(), 4u);
            const bool white = i == 8 && j == 4 && k == 4;
            const InkValues ink = transform.evaluateTransform(sources[t]->get(i, j, k, 0),
                                                              sources[t]->get(i, j, k, 1),
                                                              sources[t]->get(i, j, k, 2));
            for (int c = 0; c < 4; ++c) {
                const uint16_t got = out[static_cast<std::size_t>(c)];
                mismatches +=
                    white ? got != 0 : !isNearestCode(got, ink[static_cast<std::size_t>(c)]);
            }
        }
        EXPECT_EQ(mismatches, 0) << t;
    }
    const auto gamut = clutOutputs(lutOf(profile.get(), cmsSigGamutTag));
    ASSERT_EQ(gamut.size(), 729u);
    for (const int node : {0, 40, 364, 728}) {
        EXPECT_TRUE(isNearestCode(gamut[static_cast<std::size_t>(node)][0],
                                  inverse_.outside.get(node / 81, node / 9 % 9, node % 9, 0)))
            << node;
    }
    ProfileParams params;
    params.contrast = 77;
    EXPECT_TRUE(readProfileParamsTag(profile.get(), params));
    EXPECT_EQ(params.contrast, records.profileParams.contrast);
}

// An RGB printer's final profile is an RGB profile: device values 1 = white,
// B2A stores 65535 minus the ink. Stage 123 hands grids on ink axes, stage 3
// on device axes; both must give the same A2B tables.
TEST_F(FinalProfileTest, RgbTablesRunOnDeviceAxes) {
    JobRecords records(scratch_.folder(), true);
    ThreeToFourTransform transform;
    ASSERT_TRUE(makePlainTransform(transform, true));
    Grid4D inkGrid;
    Grid4D deviceGrid;
    fillPrinterGrid(inkGrid, 5, 2, false);
    fillPrinterGrid(deviceGrid, 5, 2, true);
    prepareStageFiles(records, transform);
    std::vector<std::vector<cmsUInt16Number>> stage3Tables;
    for (const bool stage123 : {true, false}) {
        const files::WriteResult written =
            stage123 ? writeFinalProfileStage123(records.job, inverse_.tables(),
                                                 {inkGrid, inkGrid, inkGrid}, white_, transform)
                     : writeFinalProfile(records.job, inverse_.tables(),
                                         {deviceGrid, deviceGrid, deviceGrid});
        ASSERT_TRUE(written) << stage123 << " " << written.message;
        const ProfileHandle profile = openFinal();
        ASSERT_TRUE(profile);
        EXPECT_EQ(cmsGetColorSpace(profile.get()), cmsSigRgbData);
        const auto nodes = clutOutputs(lutOf(profile.get(), cmsSigAToB1Tag));
        ASSERT_EQ(nodes.size(), 125u);
        for (const int node : {0, 31, 62, 123}) {
            const int i = node / 25, j = node / 5 % 5, k = node % 5;
            double lab[3];
            fixturePrinterLab(1.0 - i / 4.0, 1.0 - j / 4.0, 1.0 - k / 4.0, 0.0, lab);
            cmsCIELab got;
            cmsLabEncoded2Float(&got, nodes[static_cast<std::size_t>(node)].data());
            EXPECT_NEAR(got.L, lab[0], 0.002) << node;
            EXPECT_NEAR(got.b, lab[2], 0.005) << node;
        }
        cmsCIELab top;
        cmsLabEncoded2Float(&top, nodes.back().data());
        EXPECT_EQ(top.L, 100.0);
        EXPECT_NEAR(top.a, 0.0, 1e-9);
        const auto b2a1 = clutOutputs(lutOf(profile.get(), cmsSigBToA1Tag));
        ASSERT_EQ(b2a1.size(), 729u);
        EXPECT_EQ(b2a1[(8 * 9 + 4) * 9 + 4], std::vector<cmsUInt16Number>(3, 65535));
        const int node = (3 * 9 + 6) * 9 + 2;
        const InkValues ink =
            transform.evaluateTransform(inverse_.raw.get(3, 6, 2, 0), inverse_.raw.get(3, 6, 2, 1),
                                        inverse_.raw.get(3, 6, 2, 2));
        for (int c = 0; c < 3; ++c) {
            // RGB device values are the inverted ink.
            EXPECT_TRUE(isNearestCode(65535 - b2a1[node][static_cast<std::size_t>(c)],
                                      ink[static_cast<std::size_t>(c)]))
                << c;
        }
        if (!stage123) {
            const auto* wtpt =
                static_cast<const cmsCIEXYZ*>(cmsReadTag(profile.get(), cmsSigMediaWhitePointTag));
            const auto* srgbWhite =
                static_cast<const cmsCIEXYZ*>(cmsReadTag(stage2_.get(), cmsSigMediaWhitePointTag));
            ASSERT_TRUE(wtpt && srgbWhite);
            EXPECT_NEAR(wtpt->X, srgbWhite->X, 1e-4);
        }
        stage3Tables.insert(stage3Tables.end(), nodes.begin(), nodes.end());
    }
    EXPECT_TRUE(
        std::equal(stage3Tables.begin(), stage3Tables.begin() + 125, stage3Tables.begin() + 125));
}

// lcms2 converts through the profile both ways, and paper white gets no ink.
TEST_F(FinalProfileTest, ConvertsInBothDirections) {
    JobRecords records(scratch_.folder(), false);
    ThreeToFourTransform transform;
    ASSERT_TRUE(makePlainTransform(transform, false));
    Grid4D grid;
    fillPrinterGrid(grid, 5, 5, false);
    ASSERT_TRUE(writeFinalProfileStage123(records.job, inverse_.tables(), {grid, grid, grid},
                                          white_, transform));
    const ProfileHandle profile = openFinal();
    const ProfileHandle lab(cmsCreateLab4Profile(cmsD50_xyY()));
    ASSERT_TRUE(profile && lab);
    const TransformHandle toLab(cmsCreateTransform(profile.get(), TYPE_CMYK_DBL, lab.get(),
                                                   TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0));
    const TransformHandle toCmyk(cmsCreateTransform(lab.get(), TYPE_Lab_DBL, profile.get(),
                                                    TYPE_CMYK_16, INTENT_RELATIVE_COLORIMETRIC,
                                                    cmsFLAGS_NOCACHE));
    ASSERT_TRUE(toLab && toCmyk);
    const double paper[4] = {0, 0, 0, 0};
    double paperLab[3];
    cmsDoTransform(toLab.get(), paper, paperLab, 1);
    EXPECT_NEAR(paperLab[0], 100.0, 0.01);
    const double whiteLab[3] = {100.0, 0.0, 0.0};
    cmsUInt16Number ink[4] = {9, 9, 9, 9};
    cmsDoTransform(toCmyk.get(), whiteLab, ink, 1);
    for (const cmsUInt16Number v : ink) {
        EXPECT_LE(v, 1);  // one 16-bit step of interpolation at most
    }
}

TEST_F(FinalProfileTest, ContrastPicksTheB2a0ShadowCurve) {
    ThreeToFourTransform transform;
    ASSERT_TRUE(makePlainTransform(transform, false));
    Grid4D grid;
    fillPrinterGrid(grid, 3, 3, false);
    for (const int contrast : {0, 1}) {
        JobRecords records(scratch_.folder(), false);
        records.profileParams.contrast = contrast;
        ASSERT_TRUE(writeFinalProfileStage123(records.job, inverse_.tables(), {grid, grid, grid},
                                              white_, transform));
        const ProfileHandle profile = openFinal();
        ASSERT_TRUE(profile);
        const cmsPipeline* b2a0 = lutOf(profile.get(), cmsSigBToA0Tag);
        const cmsPipeline* b2a1 = lutOf(profile.get(), cmsSigBToA1Tag);
        const cmsPipeline* b2a2 = lutOf(profile.get(), cmsSigBToA2Tag);
        ASSERT_TRUE(b2a0 && b2a1 && b2a2);
        int differing = 0;
        for (int e = 0; e < 256; ++e) {
            const auto v = static_cast<cmsUInt16Number>(e * 257);
            differing += inputCurve(b2a0, 0, v) != inputCurve(b2a2, 0, v);
        }
        EXPECT_EQ(differing > 0, contrast == 1) << contrast;
        // The shadow curves hold the nine darkest codes at 0; the Lab identity does not.
        EXPECT_EQ(inputCurve(b2a2, 0, 8 * 257), 0);
        EXPECT_EQ(inputCurve(b2a1, 0, 8 * 257), 8 * 257);
        EXPECT_EQ(inputCurve(b2a1, 1, 65535), 65279);
        if (contrast == 1) {
            // Entry 100 follows the contrast curve blended into the identity.
            EXPECT_NEAR(inputCurve(b2a0, 0, 100 * 257),
                        std::floor(contrastCurve().evaluate(100.0 / 255.0) * 65535.0 + 0.5), 1.0);
        }
    }
}

// A failed build writes nothing, and an older final profile stays as it was.
TEST_F(FinalProfileTest, FailuresWriteNothing) {
    JobRecords records(scratch_.folder(), false);
    ThreeToFourTransform transform;
    ASSERT_TRUE(makePlainTransform(transform, false));
    Grid4D grid;
    Grid4D smaller;
    fillPrinterGrid(grid, 5, 5, false);
    fillPrinterGrid(smaller, 3, 3, false);
    const std::string older = "older final profile";
    writeFile(scratch_.file("job"), older);

    // No separation file yet, then no white point, then mismatched grids.
    EXPECT_FALSE(writeFinalProfile(records.job, inverse_.tables(), {grid, grid, grid}));
    prepareStageFiles(records, transform);
    const ProfileHandle noWhite(cmsCreateProfilePlaceholder(nullptr));
    records.job.profile = noWhite.get();
    EXPECT_FALSE(writeFinalProfile(records.job, inverse_.tables(), {grid, grid, grid}));
    files::WriteResult saved;
    EXPECT_FALSE(writeFinalProfileStage4(records.job, inverse_.tables(), {grid, grid, grid}, saved));
    records.job.profile = stage2_.get();
    EXPECT_FALSE(writeFinalProfile(records.job, inverse_.tables(), {grid, smaller, grid}));
    InverseFixture coarse(5);
    EXPECT_FALSE(writeFinalProfile(
        records.job, {inverse_.raw, coarse.compensated, inverse_.saturated, inverse_.outside},
        {grid, grid, grid}));
    EXPECT_EQ(fileBytes(scratch_.file("job")), older);

    // Stage 4 hands back no profile when the save fails.
    records.job.outputPath = scratch_.file("missing-folder") + "/";
    EXPECT_FALSE(writeFinalProfileStage4(records.job, inverse_.tables(), {grid, grid, grid}, saved));
    EXPECT_EQ(saved.cause, files::WriteCause::MissingFolder);
    EXPECT_EQ(files::describeFailure(saved),
              "cannot write " + scratch_.file("missing-folder") + "/" + records.job.outputName +
                  ": the folder does not exist");
    records.job.outputPath = scratch_.folder();
    const ProfileHandle open =
        writeFinalProfileStage4(records.job, inverse_.tables(), {grid, grid, grid}, saved);
    ASSERT_TRUE(open);
    EXPECT_TRUE(cmsIsTag(open.get(), cmsSigBToA1Tag));
    EXPECT_NE(fileBytes(scratch_.file("job")), older);
}

TEST(ContrastTable, DipsInTheShadowsAndRisesInTheHighlights) {
    ASSERT_EQ(contrastTable.size(), 256u);
    EXPECT_EQ(contrastTable.front(), 0.0);
    EXPECT_EQ(contrastTable.back(), 1.0);
    int lowest = 0;
    int highest = 0;
    for (int k = 1; k < 256; ++k) {
        EXPECT_GT(contrastTable[k], contrastTable[k - 1]) << k;
        const double offset = contrastTable[k] - k / 255.0;
        lowest = offset < contrastTable[lowest] - lowest / 255.0 ? k : lowest;
        highest = offset > contrastTable[highest] - highest / 255.0 ? k : highest;
    }
    EXPECT_EQ(lowest, 22);
    EXPECT_EQ(highest, 169);
}

}  // namespace

namespace {

// sRGB stands in for an RGB printer: its stage-2 table feeds the real
// inverse, and colours well inside its gamut must come back through the
// final profile's B2A1 and A2B1.
TEST(FinalProfileRoundTrip, RgbPrinterThroughTheInverse) {
    ScratchFolder scratch("roundtrip");
    JobRecords records(scratch.folder(), true);
    records.profileParams.b2aResolution = 0;  // 17 nodes
    records.profileParams.a2bResolution = 9;
    const ProfileHandle srgb(cmsOpenProfileFromFile(kSrgbPath, "r"));
    ASSERT_TRUE(srgb);
    Grid3D input;
    ASSERT_TRUE(loadB2aInputTable(records.job, srgb.get(), input));
    const std::unique_ptr<InverseTable> inverse =
        buildInverseTable(input, kD50White, records.profileParams, nullptr);
    ASSERT_TRUE(inverse);
    ASSERT_EQ(inverse->errorCode(), 0);

    // The A2B grid on ink axes (ink = 1 - sRGB value), as a printer model gives it.
    const ProfileHandle lab(cmsCreateLab4Profile(cmsD50_xyY()));
    const TransformHandle toLab(cmsCreateTransform(srgb.get(), TYPE_RGB_DBL, lab.get(),
                                                   TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0));
    ASSERT_TRUE(toLab);
    const int n = 17;
    Grid4D grid;
    ASSERT_TRUE(grid.resize(n, n, n, 2, 3, 1.0, 1.0, 1.0, 1.0));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            for (int k = 0; k < n; ++k) {
                const double rgb[3] = {1.0 - i / (n - 1.0), 1.0 - j / (n - 1.0),
                                       1.0 - k / (n - 1.0)};
                double out[3];
                cmsDoTransform(toLab.get(), rgb, out, 1);
                for (int c = 0; c < 3; ++c) {
                    grid.set(i, j, k, 0, c, out[c]);
                    grid.set(i, j, k, 1, c, out[c]);
                }
            }
        }
    }
    Grid4D a2b0;
    Grid4D a2b2;
    ASSERT_TRUE(makeScaledA2BTables(*inverse, grid, a2b0, a2b2));
    ThreeToFourTransform transform;
    ASSERT_TRUE(makePlainTransform(transform, true));
    const cmsCIEXYZ white = {0.9642, 1.0, 0.8249};
    ASSERT_TRUE(writeFinalProfileStage123(records.job, inverseTablesOf(*inverse),
                                          {a2b0, grid, a2b2}, white, transform));

    const ProfileHandle profile(cmsOpenProfileFromFile(scratch.file("job").c_str(), "r"));
    ASSERT_TRUE(profile);
    const TransformHandle toDevice(cmsCreateTransform(lab.get(), TYPE_Lab_DBL, profile.get(),
                                                      TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                                      cmsFLAGS_NOCACHE));
    const TransformHandle back(cmsCreateTransform(profile.get(), TYPE_RGB_DBL, lab.get(),
                                                  TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                                  cmsFLAGS_NOCACHE));
    ASSERT_TRUE(toDevice && back);
    double worst = 0.0;
    for (const auto& colour : std::vector<std::array<double, 3>>{
             {50, 0, 0}, {70, 20, -10}, {40, -15, 25}, {80, 5, 30}, {30, 20, -30}, {60, -30, 10}}) {
        double device[3];
        double again[3];
        cmsDoTransform(toDevice.get(), colour.data(), device, 1);
        cmsDoTransform(back.get(), device, again, 1);
        const cmsCIELab a = {colour[0], colour[1], colour[2]};
        const cmsCIELab b = {again[0], again[1], again[2]};
        worst = std::max(worst, cmsDeltaE(&a, &b));
    }
    EXPECT_LT(worst, 3.0);
}

}  // namespace

}  // namespace gamutforge
