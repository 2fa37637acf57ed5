#include "profiles/stage2_profile_writer.h"

#include <cmath>

#include "job/profile_params.h"
#include "profiles/builder_job.h"
#include "profiles/clut_table.h"
#include "profiles/context_counter.h"
#include "profiles/curve_stages.h"
#include "profiles/grey_tag.h"
#include "profiles/private_tags.h"
#include "profiles/profile_assembly.h"
#include "profiles/save_profile.h"
#include "separation/separation_params.h"
#include "tables/grid3d.h"

namespace {

bool writeA2bTable(cmsHPROFILE profile, cmsContext id, const Grid3D& labGrid) {
    ClutTable clut;
    const int32_t sizes[3] = {labGrid.nx(), labGrid.ny(), labGrid.nz()};
    if (labGrid.failed() || labGrid.channels() < 3 || !clut.setGrid(3, 3, sizes)) {
        return false;
    }
    for (int32_t i = 0; i < sizes[0]; ++i) {
        for (int32_t j = 0; j < sizes[1]; ++j) {
            for (int32_t k = 0; k < sizes[2]; ++k) {
                const cmsCIELab lab = {labGrid.get(i, j, k, 0), labGrid.get(i, j, k, 1),
                                       labGrid.get(i, j, k, 2)};
                cmsFloat2LabEncoded(clut.table() + clut.index3(i, j, k, 0), &lab);
            }
        }
    }
    const PipelineHandle lut =
        curvesClutCurves(id, identityCurves(3), clutStage(id, clut), identityCurves(3));
    return writeLinkedLut(profile, lut.get(), cmsSigAToB1Tag, cmsSigAToB0Tag, cmsSigAToB2Tag);
}

// No stage reads the stage-2 B2A tables; they only make the profile complete.
bool writePlaceholderB2aTable(cmsHPROFILE profile, cmsContext id) {
    ClutTable clut;
    if (!clut.setUniform(3, 3, 5)) {
        return false;
    }
    for (int32_t a = 0; a < 5; ++a) {
        const auto v = static_cast<uint16_t>(std::floor((4 - a) * 0.25 * 65535.0));
        for (int32_t j = 0; j < 5; ++j) {
            for (int32_t k = 0; k < 5; ++k) {
                for (int32_t o = 0; o < 3; ++o) {
                    clut.table()[clut.index3(a, j, k, o)] = v;
                }
            }
        }
    }
    const PipelineHandle lut = curvesClutCurves(
        id, identityCurves(3), StageHandle(cmsStageAllocCLut16bit(id, 5, 3, 3, clut.table())),
        identityCurves(3));
    return writeLinkedLut(profile, lut.get(), cmsSigBToA1Tag, cmsSigBToA0Tag, cmsSigBToA2Tag);
}

}  // namespace

bool writeStage2Profile(const BuilderJob& job, const Grid3D& separatedLabGrid,
                        const ThreeToFourTransform& transform, const GreyAxis& greyAxis,
                        cmsHPROFILE stage1Profile) {
    if (stage1Profile == nullptr) {
        return false;
    }
    const cmsContext id = contextCounter();
    const ProfileHandle profile =
        startOutputProfile(id, cmsSigRgbData, INTENT_RELATIVE_COLORIMETRIC, job.outputName);
    if (!profile || !copyTag(profile.get(), stage1Profile, cmsSigMediaWhitePointTag) ||
        !writeA2bTable(profile.get(), id, separatedLabGrid) ||
        !writePlaceholderB2aTable(profile.get(), id) ||
        !writeTextTag(profile.get(), kProfileParamsTag, job.profileParams.formatProfileParams()) ||
        !writeTextTag(profile.get(), kSeparationParamsTag,
                      job.separationParams.formatSeparationParams()) ||
        !writeDeviceKindTag(profile.get(), job.isRgb)) {
        return false;
    }
    const std::string grey = greyTagBytes(greyAxis, transform);
    if (!cmsWriteRawTag(profile.get(), kGreyTag, grey.data(),
                        static_cast<cmsUInt32Number>(grey.size()))) {
        return false;
    }
    return saveProfile(profile.get(), job.tmpPath + job.outputName + ".002.icm");
}
