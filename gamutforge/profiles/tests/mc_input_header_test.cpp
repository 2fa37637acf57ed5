#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/lcms_handles.h"
#include "gamutforge/builder_fixtures.h"
#include "profiles/mc_profile_writer.h"

namespace gamutforge {

namespace {

// A real CMYK printer profile given the gamut table the MC profile copies.
ProfileHandle finalWithGamut() {
    ProfileHandle profile(cmsOpenProfileFromFile(kDefaultCmykPath, "r"));
    const PipelineHandle gamut(cmsPipelineAlloc(nullptr, 3, 1));
    const cmsUInt32Number nodes[3] = {2, 2, 2};
    if (!profile || !gamut ||
        !cmsPipelineInsertStage(gamut.get(), cmsAT_END,
                                cmsStageAllocToneCurves(nullptr, 3, nullptr)) ||
        !cmsPipelineInsertStage(gamut.get(), cmsAT_END,
                                cmsStageAllocCLut16bitGranular(nullptr, nodes, 3, 1, nullptr)) ||
        !cmsPipelineInsertStage(gamut.get(), cmsAT_END,
                                cmsStageAllocToneCurves(nullptr, 1, nullptr)) ||
        !cmsWriteTag(profile.get(), cmsSigGamutTag, gamut.get())) {
        return nullptr;
    }
    return profile;
}

}  // namespace

// The colour space in the MC input's header is read from outside: a number
// that names no colour space (here one beyond the enumeration's range) is
// refused, and no MC profile is written.
TEST(McInputHeader, UnknownColourSpaceIsRefused) {
    ScratchFolder scratch("mc-header");
    JobRecords records(scratch.folder());
    records.profileParams.b2aResolution = 5;
    ASSERT_TRUE(writeMcInputProfile(scratch.file("input.mc.icc"), {}));
    ASSERT_TRUE(writeLinkProfile(scratch.file("link.icc"), 4, 6));
    // lcms counts three channels for a colour space it does not know, so a
    // three-channel link would fit it.
    ASSERT_TRUE(writeLinkProfile(scratch.file("link3.icc"), 4, 3));
    const ProfileHandle finalProfile = finalWithGamut();
    ASSERT_TRUE(finalProfile);
    std::ifstream in(scratch.file("input.mc.icc"), std::ios::binary);
    const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(good.size(), 20u);
    const ProfileHandle link(cmsOpenProfileFromFile(scratch.file("link.icc").c_str(), "r"));
    const ProfileHandle link3(cmsOpenProfileFromFile(scratch.file("link3.icc").c_str(), "r"));
    ASSERT_TRUE(link && link3);

    // The untouched MC input is accepted with the same final profile and link.
    {
        const ProfileHandle mcInput(
            cmsOpenProfileFromMem(good.data(), static_cast<cmsUInt32Number>(good.size())));
        ASSERT_TRUE(mcInput);
        EXPECT_TRUE(writeMcProfile(records.job, mcInput.get(), link.get(), finalProfile.get()));
        std::filesystem::remove(scratch.file("job.mc.icc"));
    }
    for (const uint32_t space : {0xD2BD34ADu, 0x7A7A7A7Au}) {
        std::string bad = good;
        for (int i = 0; i < 4; ++i) {
            bad[16 + i] = static_cast<char>(space >> (24 - 8 * i));
        }
        const ProfileHandle mcInput(
            cmsOpenProfileFromMem(bad.data(), static_cast<cmsUInt32Number>(bad.size())));
        ASSERT_TRUE(mcInput);
        EXPECT_FALSE(writeMcProfile(records.job, mcInput.get(), link3.get(), finalProfile.get()))
            << std::hex << space;
        EXPECT_FALSE(std::filesystem::exists(scratch.file("job.mc.icc"))) << std::hex << space;
    }
}

}  // namespace gamutforge
