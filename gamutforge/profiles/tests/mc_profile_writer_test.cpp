#include "profiles/mc_profile_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "base/lcms_handles.h"
#include "base/private_tags.h"
#include "gamutforge/builder_fixtures.h"
#include "profiles/final_profile_writer.h"

namespace gamutforge {

namespace fs = std::filesystem;

namespace {

class McProfileTest : public testing::Test {
  protected:
    McProfileTest() : scratch_("mc"), records_(scratch_.folder()) {}

    void SetUp() override {
        records_.profileParams.b2aResolution = 0;  // 17 nodes per axis
        ASSERT_TRUE(makePlainTransform(transform_, false));
        ASSERT_TRUE(transform_.writeTransformFile(scratch_.file("job.3x4.icm")));
        stage2_.reset(cmsOpenProfileFromFile(kSrgbPath, "r"));
        ASSERT_TRUE(stage2_);
        records_.job.profile = stage2_.get();
        fillPrinterGrid(a2b_, 5, 5, false);
        files::WriteResult saved;
        finalProfile_ =
            writeFinalProfileStage4(records_.job, inverse_.tables(), {a2b_, a2b_, a2b_}, saved);
        ASSERT_TRUE(finalProfile_);
        ASSERT_TRUE(writeMcInputProfile(mcInputPath(), {}));
        ASSERT_TRUE(writeLinkProfile(linkPath(), 4, 6));
    }

    std::string mcInputPath() const { return scratch_.file("input.mc.icc"); }
    std::string linkPath() const { return scratch_.file("link.icc"); }
    std::string mcPath() const { return scratch_.file("job.mc.icc"); }
    std::string spcPath() const { return scratch_.file("job.mc.icc.spc"); }

    // Writes the MC profile from the fixture files; its result.
    bool writeMc() {
        const ProfileHandle mcInput(cmsOpenProfileFromFile(mcInputPath().c_str(), "r"));
        const ProfileHandle link(cmsOpenProfileFromFile(linkPath().c_str(), "r"));
        return mcInput && link &&
               writeMcProfile(records_.job, mcInput.get(), link.get(), finalProfile_.get());
    }

    ScratchFolder scratch_;
    JobRecords records_;
    ThreeToFourTransform transform_;
    ProfileHandle stage2_;
    InverseFixture inverse_{9};
    Grid4D a2b_;
    ProfileHandle finalProfile_;
};

TEST_F(McProfileTest, TakesDeviceTablesFromTheMcInput) {
    ASSERT_TRUE(writeMc());
    const ProfileHandle mc(cmsOpenProfileFromFile(mcPath().c_str(), "r"));
    const ProfileHandle mcInput(cmsOpenProfileFromFile(mcInputPath().c_str(), "r"));
    const ProfileHandle finalFile(cmsOpenProfileFromFile(scratch_.file("job").c_str(), "r"));
    ASSERT_TRUE(mc && mcInput && finalFile);
    EXPECT_EQ(cmsGetColorSpace(mc.get()), cmsSig6colorData);
    EXPECT_EQ(cmsGetDeviceClass(mc.get()), cmsSigOutputClass);
    EXPECT_EQ(cmsGetPCS(mc.get()), cmsSigLabData);
    EXPECT_DOUBLE_EQ(cmsGetProfileVersion(mc.get()), 4.3);

    const std::string a2b1 = rawTagOf(mc.get(), cmsSigAToB1Tag);
    const std::string a2b0 = rawTagOf(mc.get(), cmsSigAToB0Tag);
    EXPECT_FALSE(a2b1.empty());
    EXPECT_EQ(a2b1, rawTagOf(mcInput.get(), cmsSigAToB1Tag));
    EXPECT_EQ(a2b0, rawTagOf(mc.get(), cmsSigAToB2Tag));
    EXPECT_NE(a2b0, a2b1);
    for (const cmsTagSignature tag : {cmsSigMediaWhitePointTag, cmsSigColorantTableTag}) {
        EXPECT_EQ(rawTagOf(mc.get(), tag), rawTagOf(mcInput.get(), tag)) << tag;
    }
    EXPECT_EQ(rawTagOf(mc.get(), cmsSigGamutTag), rawTagOf(finalFile.get(), cmsSigGamutTag));
    std::string text;
    EXPECT_TRUE(readTextTag(mc.get(), kProfileParamsTag, text));
    EXPECT_EQ(text, records_.profileParams.formatProfileParams());
    EXPECT_TRUE(readTextTag(mc.get(), kSeparationParamsTag, text));
    EXPECT_EQ(text, records_.separationParams.formatSeparationParams());
    EXPECT_FALSE(cmsIsTag(mc.get(), kSpcTextTag));  // no .spc file
}

// A2B0 keeps the MC input's table but reads it against the final profile's
// black point: that black becomes XYZ 0 and D50 white stays.
TEST_F(McProfileTest, PerceptualTablesAreScaledToTheFinalBlack) {
    cmsCIEXYZ black;
    ASSERT_TRUE(cmsDetectBlackPoint(&black, finalProfile_.get(), INTENT_RELATIVE_COLORIMETRIC, 0));
    ASSERT_GT(black.Y, 0.01);
    ASSERT_TRUE(writeMc());
    const ProfileHandle mc(cmsOpenProfileFromFile(mcPath().c_str(), "r"));
    ASSERT_TRUE(mc);
    const auto* a2b1 = static_cast<const cmsPipeline*>(cmsReadTag(mc.get(), cmsSigAToB1Tag));
    const auto* a2b0 = static_cast<const cmsPipeline*>(cmsReadTag(mc.get(), cmsSigAToB0Tag));
    ASSERT_TRUE(a2b1 && a2b0);
    // Corner inputs sit on CLUT nodes whatever the input curves do in between.
    const cmsUInt16Number paper[6] = {0, 0, 0, 0, 0, 0};
    const cmsUInt16Number solid[6] = {65535, 0, 0, 0, 0, 0};
    for (const cmsUInt16Number* in : {paper, solid}) {
        cmsUInt16Number plain[3];
        cmsUInt16Number scaled[3];
        cmsPipelineEval16(in, plain, a2b1);
        cmsPipelineEval16(in, scaled, a2b0);
        cmsCIELab lab;
        cmsLabEncoded2Float(&lab, plain);
        cmsCIEXYZ xyz;
        cmsLab2XYZ(cmsD50_XYZ(), &xyz, &lab);
        const cmsCIEXYZ expectedXyz = {(xyz.X - black.X) / (0.9642 - black.X) * 0.9642,
                                       (xyz.Y - black.Y) / (1.0 - black.Y),
                                       (xyz.Z - black.Z) / (0.8249 - black.Z) * 0.8249};
        cmsCIELab expected;
        cmsXYZ2Lab(cmsD50_XYZ(), &expected, &expectedXyz);
        cmsCIELab got;
        cmsLabEncoded2Float(&got, scaled);
        EXPECT_NEAR(got.L, expected.L, 0.01);
        EXPECT_NEAR(got.a, expected.a, 0.01);
        EXPECT_NEAR(got.b, expected.b, 0.01);
        EXPECT_LT(got.L, lab.L);
    }
}

// The scaling works on a copy: the open MC input keeps its own table.
TEST_F(McProfileTest, McInputTableStaysAsRead) {
    const ProfileHandle mcInput(cmsOpenProfileFromFile(mcInputPath().c_str(), "r"));
    ASSERT_TRUE(mcInput);
    const ProfileHandle mc(cmsCreateProfilePlaceholder(nullptr));
    const cmsUInt16Number in[6] = {40000, 20000, 0, 30000, 0, 65535};
    cmsUInt16Number before[3];
    cmsUInt16Number after[3];
    cmsPipelineEval16(in, before,
                      static_cast<const cmsPipeline*>(cmsReadTag(mcInput.get(), cmsSigAToB1Tag)));
    ASSERT_TRUE(makeMcA2BTables(mc.get(), finalProfile_.get(), mcInput.get()));
    cmsPipelineEval16(in, after,
                      static_cast<const cmsPipeline*>(cmsReadTag(mcInput.get(), cmsSigAToB1Tag)));
    EXPECT_EQ(std::vector<cmsUInt16Number>(before, before + 3),
              std::vector<cmsUInt16Number>(after, after + 3));
}

// Every B2A node is the Lab of the node through the final profile's B2A of
// the same number and then the link, except paper white, which takes no ink.
TEST_F(McProfileTest, B2aTablesChainFinalProfileAndLink) {
    ASSERT_TRUE(writeMc());
    const ProfileHandle mc(cmsOpenProfileFromFile(mcPath().c_str(), "r"));
    const ProfileHandle finalFile(cmsOpenProfileFromFile(scratch_.file("job").c_str(), "r"));
    const ProfileHandle link(cmsOpenProfileFromFile(linkPath().c_str(), "r"));
    ASSERT_TRUE(mc && finalFile && link);
    const auto* linkLut = static_cast<const cmsPipeline*>(cmsReadTag(link.get(), cmsSigAToB0Tag));
    ASSERT_TRUE(linkLut);
    const int n = 17;
    const cmsTagSignature tags[3] = {cmsSigBToA0Tag, cmsSigBToA1Tag, cmsSigBToA2Tag};
    for (const cmsTagSignature tag : tags) {
        const auto* finalLut = static_cast<const cmsPipeline*>(cmsReadTag(finalFile.get(), tag));
        const auto* mcLut = static_cast<const cmsPipeline*>(cmsReadTag(mc.get(), tag));
        ASSERT_TRUE(finalLut && mcLut);
        const std::vector<ClutNode> nodes = clutNodes(mcLut);
        ASSERT_EQ(nodes.size(), static_cast<std::size_t>(n * n * n));
        int mismatches = 0;
        for (std::size_t node = 0; node < nodes.size(); ++node) {
            const int i = static_cast<int>(node) / (n * n);
            const int j = static_cast<int>(node) / n % n;
            const int k = static_cast<int>(node) % n;
            const cmsCIELab lab = {i * 100.0 / (n - 1), j * 256.0 / (n - 1) - 128.0,
                                   k * 256.0 / (n - 1) - 128.0};
            cmsUInt16Number encoded[3];
            cmsFloat2LabEncoded(encoded, &lab);
            cmsUInt16Number device[cmsMAXCHANNELS] = {};
            cmsUInt16Number expected[cmsMAXCHANNELS] = {};
            cmsPipelineEval16(encoded, device, finalLut);
            cmsPipelineEval16(device, expected, linkLut);
            ASSERT_EQ(nodes[node].out.size(), 6u);
            const bool white = i == n - 1 && j == (n - 1) / 2 && k == (n - 1) / 2;
            for (int c = 0; c < 6; ++c) {
                if (white) {
                    EXPECT_GT(expected[c], 0) << "the link lays a tint on paper white";
                    EXPECT_EQ(nodes[node].out[static_cast<std::size_t>(c)], 0) << c;
                } else if (nodes[node].out[static_cast<std::size_t>(c)] != expected[c]) {
                    ++mismatches;
                }
            }
        }
        EXPECT_EQ(mismatches, 0) << tag;
    }
}

// A colour-managed conversion of paper white through the MC profile gives no
// ink. The version 4 code of a* = 0 (0x8080) lands a hair short of the
// centre node after the 0..65279 Lab input curve, so interpolation may lend
// it one 16-bit step from the neighbouring node.
TEST_F(McProfileTest, PaperWhiteGivesNoInkThroughTransforms) {
    ASSERT_TRUE(writeMc());
    const ProfileHandle mc(cmsOpenProfileFromFile(mcPath().c_str(), "r"));
    const ProfileHandle lab(cmsCreateLab4Profile(cmsD50_xyY()));
    ASSERT_TRUE(mc && lab);
    const cmsUInt32Number sixChannels16 = COLORSPACE_SH(PT_MCH6) | CHANNELS_SH(6) | BYTES_SH(2);
    for (const cmsUInt32Number intent : {0u, 1u, 2u}) {
        const TransformHandle toDevice(cmsCreateTransform(lab.get(), TYPE_Lab_DBL, mc.get(),
                                                          sixChannels16, intent, cmsFLAGS_NOCACHE));
        ASSERT_TRUE(toDevice) << intent;
        const double white[3] = {100.0, 0.0, 0.0};
        cmsUInt16Number ink[6] = {1, 1, 1, 1, 1, 1};
        cmsDoTransform(toDevice.get(), white, ink, 1);
        for (const cmsUInt16Number v : ink) {
            EXPECT_LE(v, 1) << intent;
        }
    }
}

TEST_F(McProfileTest, ResolutionFortyGivesFortyOneNodesCentredOnNeutral) {
    records_.profileParams.b2aResolution = 40;
    ASSERT_TRUE(writeMc());
    const ProfileHandle mc(cmsOpenProfileFromFile(mcPath().c_str(), "r"));
    ASSERT_TRUE(mc);
    for (const cmsTagSignature tag : {cmsSigBToA0Tag, cmsSigBToA1Tag, cmsSigBToA2Tag}) {
        const std::vector<ClutNode> nodes =
            clutNodes(static_cast<const cmsPipeline*>(cmsReadTag(mc.get(), tag)));
        ASSERT_EQ(nodes.size(), 41u * 41u * 41u) << tag;
        // Node (40, 20, 20) is L 100, a 0, b 0: the only all-zero node there.
        const ClutNode& white = nodes[(40u * 41u + 20u) * 41u + 20u];
        EXPECT_EQ(white.in[1], 32768);  // half way along the a axis
        EXPECT_EQ(white.out, std::vector<cmsUInt16Number>(6, 0));
    }
}

TEST_F(McProfileTest, SpcTextIsStoredLineByLine) {
    struct Case {
        const char* name;
        std::string file;
        std::string tag;
    };
    const Case cases[] = {
        {"crlf and blank lines", "INK=6\r\n\r\nNAME=light cyan\r\n\r\n",
         "dataINK=6\nNAME=light cyan\n"},
        {"bar starts a line", "A=1|B=2\n", "dataA=1\nB=2\n"},
        {"carriage returns only", "A=1\rB=2\r\rC=3", "dataA=1\nB=2\nC=3\n"},
        {"text ends at NUL", std::string("A=1\nB=2\0C=3\n", 12), "dataA=1\nB=2\n"},
        {"empty", "", "data"},
    };
    for (const Case& c : cases) {
        writeFile(spcPath(), c.file);
        ASSERT_TRUE(writeMc()) << c.name;
        const ProfileHandle mc(cmsOpenProfileFromFile(mcPath().c_str(), "r"));
        ASSERT_TRUE(mc) << c.name;
        EXPECT_EQ(rawTagOf(mc.get(), kSpcTextTag), c.tag) << c.name;
    }
}

TEST_F(McProfileTest, FiftyMegabyteSpcTextIsKept) {
    const std::string line = "SPECTRAL_VALUE_0123456789=0.123456789 0.987654321\n";
    std::string text;
    text.reserve(50u << 20);
    while (text.size() + line.size() <= (50u << 20)) {
        text += line;
    }
    writeFile(spcPath(), text);
    ASSERT_TRUE(writeMc());
    const ProfileHandle mc(cmsOpenProfileFromFile(mcPath().c_str(), "r"));
    ASSERT_TRUE(mc);
    const std::string tag = rawTagOf(mc.get(), kSpcTextTag);
    ASSERT_EQ(tag.size(), text.size() + 4);
    EXPECT_EQ(tag.compare(0, 4, "data"), 0);
    EXPECT_EQ(tag.compare(4, std::string::npos, text), 0);
}

// What cannot make a sound MC profile makes none: the older file stays and
// no temporary file is left behind.
TEST_F(McProfileTest, RejectedInputsLeaveTheOlderProfile) {
    struct Case {
        const char* name;
        McInputOptions mcInput;
        int linkInputs;
        int linkOutputs;
    };
    const Case cases[] = {
        {"matrix stage in A2B1", {true, true}, 4, 6}, {"no colorant table", {false, false}, 4, 6},
        {"link with 15 outputs", {}, 4, 15},          {"link with fewer outputs", {}, 4, 4},
        {"link from three channels", {}, 3, 6},
    };
    const std::string older = "older MC profile";
    for (const Case& c : cases) {
        writeFile(mcPath(), older);
        ASSERT_TRUE(writeMcInputProfile(mcInputPath(), c.mcInput)) << c.name;
        ASSERT_TRUE(writeLinkProfile(linkPath(), c.linkInputs, c.linkOutputs)) << c.name;
        EXPECT_FALSE(writeMc()) << c.name;
        EXPECT_EQ(fileBytes(mcPath()), older) << c.name;
        int files = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(scratch_.folder())) {
            ++files;
        }
        EXPECT_EQ(files, 5) << c.name;  // separation, final, MC input, link, older MC
    }
}

TEST_F(McProfileTest, OnlyThreeB2aNumbers) {
    const ProfileHandle link(cmsOpenProfileFromFile(linkPath().c_str(), "r"));
    const ProfileHandle mc(cmsCreateProfilePlaceholder(nullptr));
    ASSERT_TRUE(link && mc);
    const auto* linkLut = static_cast<const cmsPipeline*>(cmsReadTag(link.get(), cmsSigAToB0Tag));
    for (const int intent : {-1, 3}) {
        EXPECT_FALSE(
            makeMcB2ATable(mc.get(), finalProfile_.get(), linkLut, intent, records_.profileParams));
    }
    EXPECT_TRUE(makeMcB2ATable(mc.get(), finalProfile_.get(), linkLut, 2, records_.profileParams));
    EXPECT_TRUE(cmsIsTag(mc.get(), cmsSigBToA2Tag));
    EXPECT_FALSE(cmsIsTag(mc.get(), cmsSigBToA0Tag));
}

}  // namespace

}  // namespace gamutforge
