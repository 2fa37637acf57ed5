// The stage-2 profile: the separated printer as an RGB profile, with the grey tag.
#include "profiles/stage2_profile_writer.h"

#include "base/clut_pipeline.h"
#include "base/clut_table.h"
#include "base/context_counter.h"
#include "base/curve_stages.h"
#include "base/private_tags.h"
#include "base/profile_header.h"
#include "base/profile_params.h"
#include "base/profile_tags.h"
#include "base/save_profile.h"
#include "base/separation_params.h"
#include "grey_tag.h"
#include "placeholder_b2a.h"
#include "profiles/builder_job.h"
#include "tables/grid3d.h"

namespace gamutforge {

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

}  // namespace

files::WriteResult writeStage2Profile(const BuilderJob& job, const Grid3D& separatedLabGrid,
                                      const ThreeToFourTransform& transform,
                                      const GreyAxis& greyAxis, cmsHPROFILE stage1Profile) {
    if (stage1Profile == nullptr) {
        return files::notAttempted();
    }
    const cmsContext id = contextCounter();
    const ProfileHandle profile =
        startOutputProfile(id, cmsSigRgbData, INTENT_RELATIVE_COLORIMETRIC, job.outputName);
    if (!profile || !copyTag(profile.get(), stage1Profile, cmsSigMediaWhitePointTag) ||
        !writeA2bTable(profile.get(), id, separatedLabGrid) ||
        !writePlaceholderB2aTables(profile.get(), id, 3) ||
        !writeTextTag(profile.get(), kProfileParamsTag, job.profileParams.formatProfileParams()) ||
        !writeTextTag(profile.get(), kSeparationParamsTag,
                      job.separationParams.formatSeparationParams()) ||
        !writeDeviceKindTag(profile.get(), job.isRgb)) {
        return files::notAttempted();
    }
    const std::string grey = greyTagBytes(greyAxis, transform);
    if (!cmsWriteRawTag(profile.get(), kGreyTag, grey.data(),
                        static_cast<cmsUInt32Number>(grey.size()))) {
        return files::notAttempted();
    }
    return saveProfile(profile.get(), job.tmpPath + job.outputName + ".002.icm");
}

}  // namespace gamutforge
