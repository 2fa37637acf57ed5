#include <gtest/gtest.h>

#include <lcms2.h>

#include <cmath>
#include <string>

#include "clut_nodes.h"
#include "icc_structure.h"
#include "patch_groups.h"

using namespace profilereport;

namespace {

void putBigEndian(std::string& bytes, std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
    }
}

// An ICC header with one tag directory entry.
std::string profileBytes(uint32_t declared, std::size_t actual, uint32_t tagOffset,
                         uint32_t tagSize) {
    std::string bytes(actual, '\0');
    putBigEndian(bytes, 0, declared);
    bytes.replace(12, 12, "prtrCMYKLab ");
    bytes.replace(36, 4, "acsp");
    putBigEndian(bytes, 128, 1);
    bytes.replace(132, 4, "A2B1");
    putBigEndian(bytes, 136, tagOffset);
    putBigEndian(bytes, 140, tagSize);
    return bytes;
}

std::string withColourSpace(uint32_t space) {
    std::string bytes = profileBytes(400, 400, 144, 256);
    putBigEndian(bytes, 16, space);
    return bytes;
}

}  // namespace

TEST(IccStructure, NamesAProfileCutShortOrWithATagBeyondItsEndOrAHeaderOfNoSignatures) {
    const struct {
        std::string bytes;
        std::string damage;
    } cases[] = {
        {profileBytes(400, 400, 144, 256), ""},
        {"this is no profile at all, nothing to call damaged", ""},
        {profileBytes(400, 300, 144, 256),
         "it is truncated: its header declares 400 bytes but the file holds 300"},
        {profileBytes(400, 400, 144, 300),
         "it is damaged: its tag 'A2B1' (bytes 144 to 444) lies beyond the end of the file (400 "
         "bytes)"},
        {profileBytes(400, 400, 144, 256).substr(0, 100),
         "it is cut short: 100 bytes, less than an ICC header and tag count"},
        // A value lcms2 would hand back as an enum it cannot hold.
        {withColourSpace(0xB3A0B320u),
         "it is damaged: its header's colour space '??? ' is no ICC signature"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(damageOf(c.bytes), c.damage);
    }
}

TEST(PatchGroups, EachPatchInTheFirstGroupThatTakesIt) {
    const struct {
        std::array<double, 4> device;
        DeviceSpace space;
        cmsCIELab measured;
        PatchGroup group;
        int solid;
    } cases[] = {
        {{0, 0, 0, 0}, DeviceSpace::Cmyk, {100, 0, 0}, PatchGroup::Paper, -1},
        {{1, 1, 1, 0}, DeviceSpace::Rgb, {100, 0, 0}, PatchGroup::Paper, -1},
        {{0, 0, 0, 1}, DeviceSpace::Cmyk, {17, 0, 1}, PatchGroup::Solid, 3},
        {{1, 0, 1, 0}, DeviceSpace::Rgb, {50, 80, 0}, PatchGroup::Solid, 1},
        {{1, 1, 0, 0}, DeviceSpace::Cmyk, {24, 20, -45}, PatchGroup::Overprint, -1},
        {{0.5, 0.4, 0.4, 0}, DeviceSpace::Cmyk, {55, 1, 3}, PatchGroup::NearNeutral, -1},
        {{1, 1, 1, 1}, DeviceSpace::Cmyk, {9, 0.5, 0}, PatchGroup::NearNeutral, -1},
        {{1, 0.4, 1, 0.2}, DeviceSpace::Cmyk, {29, -38, 15}, PatchGroup::Dark, -1},
        {{0.2, 0.1, 0, 0}, DeviceSpace::Cmyk, {85, 1, -10}, PatchGroup::Rest, -1},
    };
    for (const auto& c : cases) {
        const ChartPatch patch{"id", "", c.device, {}};
        EXPECT_EQ(classifyPatch(patch, c.space, c.measured), c.group) << patchGroupKey(c.group);
        EXPECT_EQ(solidInk(patch, c.space), c.solid) << patchGroupKey(c.group);
    }
}

// Curves after a table may run beyond 0..1, or to infinity on a damaged
// profile; the nodes read are what lcms2 would hand out.
TEST(ClutNodes, ValuesAfterTheOutputCurvesStayWithinZeroToOne) {
    const cmsFloat64Number beyond[] = {1.0, 3.0, 0.0};          // type 2, (3x)^1: up to 3
    const cmsFloat64Number infinite[] = {-1.0};                 // type 1, x^-1: infinite at 0
    const cmsFloat64Number negative[] = {1.0, 1.0, 0.0, -2.0};  // type 6, x - 2: below 0
    const cmsFloat64Number plain[] = {1.0};                     // type 1, x
    cmsToneCurve* curves[4] = {cmsBuildParametricToneCurve(nullptr, 2, beyond),
                               cmsBuildParametricToneCurve(nullptr, 1, infinite),
                               cmsBuildParametricToneCurve(nullptr, 6, negative),
                               cmsBuildParametricToneCurve(nullptr, 1, plain)};
    for (cmsToneCurve* curve : curves) {
        ASSERT_NE(curve, nullptr);
    }
    const cmsUInt32Number grid[3] = {2, 2, 2};
    cmsUInt16Number table[8 * 4];
    for (int n = 0; n < 8 * 4; ++n) {
        table[n] = static_cast<cmsUInt16Number>(n < 4 ? 0 : (n * 9001) % 65536);
    }
    cmsPipeline* lut = cmsPipelineAlloc(nullptr, 3, 4);
    ASSERT_TRUE(cmsPipelineInsertStage(lut, cmsAT_END,
                                       cmsStageAllocCLut16bitGranular(nullptr, grid, 3, 4, table)));
    ASSERT_TRUE(cmsPipelineInsertStage(lut, cmsAT_END, cmsStageAllocToneCurves(nullptr, 4, curves)));
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    ASSERT_TRUE(cmsWriteTag(profile, cmsSigBToA1Tag, lut));
    cmsPipelineFree(lut);
    for (cmsToneCurve* curve : curves) {
        cmsFreeToneCurve(curve);
    }

    ClutNodes nodes;
    ASSERT_TRUE(readClutNodes(profile, cmsSigBToA1Tag, nodes));
    cmsCloseProfile(profile);
    ASSERT_EQ(nodes.values.size(), 8u * 4u);
    for (const float v : nodes.values) {
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
    // The first node is all zeros in the table: 0, then infinity, -2 and 0
    // after the curves.
    EXPECT_EQ(nodes.values[0], 0.0f);
    EXPECT_EQ(nodes.values[1], 1.0f);
    EXPECT_EQ(nodes.values[2], 0.0f);
}
