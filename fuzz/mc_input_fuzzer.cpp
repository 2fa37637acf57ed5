// The inputs of the MC profile: the MC input profile, the link profile and
// the .spc text, all from outside. The final profile they are combined with
// is a real CMYK printer profile given the gamut table our final profiles carry. Input layout: two
// 32-bit little-endian lengths, the MC input's bytes, the link's bytes, then the .spc text.
#include <lcms2.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/lcms_handles.h"
#include "base/profile_params.h"
#include "base/separation_params.h"
#include "profiles/builder_job.h"
#include "profiles/mc_profile_writer.h"

using namespace gamutforge;

namespace {

void quietErrors(cmsContext, cmsUInt32Number, const char*) {}

cmsHPROFILE finalProfile = nullptr;
std::string folder;

uint32_t readLength(const uint8_t* data) {
    return static_cast<uint32_t>(data[0]) | static_cast<uint32_t>(data[1]) << 8 |
           static_cast<uint32_t>(data[2]) << 16 | static_cast<uint32_t>(data[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    cmsSetLogErrorHandler(quietErrors);
    finalProfile = cmsOpenProfileFromFile("/usr/share/color/icc/ghostscript/default_cmyk.icc", "r");
    if (finalProfile == nullptr) {
        return 1;
    }
    // Curves, table, curves: the only shape a v4 gamut tag can be stored in.
    const PipelineHandle gamut(cmsPipelineAlloc(nullptr, 3, 1));
    const cmsUInt32Number nodes[3] = {2, 2, 2};
    if (!gamut ||
        !cmsPipelineInsertStage(gamut.get(), cmsAT_END,
                                cmsStageAllocToneCurves(nullptr, 3, nullptr)) ||
        !cmsPipelineInsertStage(gamut.get(), cmsAT_END,
                                cmsStageAllocCLut16bitGranular(nullptr, nodes, 3, 1, nullptr)) ||
        !cmsPipelineInsertStage(gamut.get(), cmsAT_END,
                                cmsStageAllocToneCurves(nullptr, 1, nullptr)) ||
        !cmsWriteTag(finalProfile, cmsSigGamutTag, gamut.get())) {
        return 1;
    }
    const std::filesystem::path base =
        std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    folder = (base / ("inkharbor-mc-fuzz-" + std::to_string(getpid()))).string() + "/";
    std::filesystem::create_directories(folder);
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 8) {
        return 0;
    }
    const std::size_t mcSize = readLength(data);
    const std::size_t linkSize = readLength(data + 4);
    if (mcSize > size - 8 || linkSize > size - 8 - mcSize) {
        return 0;
    }
    const uint8_t* mcBytes = data + 8;
    const uint8_t* linkBytes = mcBytes + mcSize;
    const uint8_t* spcBytes = linkBytes + linkSize;
    const std::size_t spcSize = size - 8 - mcSize - linkSize;

    const ProfileHandle mcInput(
        cmsOpenProfileFromMem(mcBytes, static_cast<cmsUInt32Number>(mcSize)));
    const ProfileHandle link(
        cmsOpenProfileFromMem(linkBytes, static_cast<cmsUInt32Number>(linkSize)));
    if (!mcInput || !link) {
        return 0;
    }
    ProfileParams profileParams;
    profileParams.b2aResolution = 5;  // small grids keep each input quick
    SeparationParams separationParams;
    const BuilderJob job{folder,        folder,           "job",  folder, "job.mc.icc", false,
                         profileParams, separationParams, nullptr};
    const std::string spcPath = folder + "job.mc.icc.spc";
    if (spcSize > 0) {
        std::ofstream(spcPath, std::ios::binary)
            .write(reinterpret_cast<const char*>(spcBytes), static_cast<std::streamsize>(spcSize));
    }
    if (writeMcProfile(job, mcInput.get(), link.get(), finalProfile)) {
        // What was written must open again as a profile.
        const ProfileHandle written(cmsOpenProfileFromFile((folder + "job.mc.icc").c_str(), "r"));
        if (!written) {
            __builtin_trap();
        }
    }
    std::remove((folder + "job.mc.icc").c_str());
    std::remove(spcPath.c_str());
    return 0;
}
