// The first profile of a job: the forward model's Lab table as A2B, with the job's parameter tags.
#include "profiles/stage1_profile_writer.h"

#include "base/clut_pipeline.h"
#include "base/clut_table.h"
#include "base/context_counter.h"
#include "base/curve_stages.h"
#include "base/lcms_handles.h"
#include "base/private_tags.h"
#include "base/profile_header.h"
#include "base/profile_params.h"
#include "base/profile_tags.h"
#include "base/save_profile.h"
#include "base/separation_params.h"
#include "placeholder_b2a.h"
#include "tables/grid4d.h"

namespace gamutforge {

namespace {

bool writeA2bTable(cmsHPROFILE profile, cmsContext id, const Grid4D& labTable) {
    const int32_t sizes[4] = {labTable.nx(), labTable.ny(), labTable.nz(), labTable.nw()};
    ClutTable clut;
    if (labTable.channels() < 3 || !clut.setGrid(4, 3, sizes)) {
        return false;
    }
    uint16_t* table = clut.table();
    for (int32_t i = 0; i < sizes[0]; ++i) {
        for (int32_t j = 0; j < sizes[1]; ++j) {
            for (int32_t l = 0; l < sizes[2]; ++l) {
                for (int32_t k = 0; k < sizes[3]; ++k) {
                    const cmsCIELab lab = {labTable.get(i, j, l, k, 0), labTable.get(i, j, l, k, 1),
                                           labTable.get(i, j, l, k, 2)};
                    cmsFloat2LabEncoded(table + clut.index4(i, j, l, k, 0), &lab);
                }
            }
        }
    }
    const PipelineHandle lut =
        curvesClutCurves(id, identityCurves(4), clutStage(id, clut), identityCurves(3));
    return writeLinkedLut(profile, lut.get(), cmsSigAToB1Tag, cmsSigAToB0Tag, cmsSigAToB2Tag);
}

}  // namespace

files::WriteResult writeStage1Profile(const Stage1Source& source, const std::string& path,
                                      const SeparationParams& separationParams) {
    const cmsContext id = contextCounter();
    const ProfileHandle profile = startOutputProfile(
        id, cmsSigCmykData, INTENT_ABSOLUTE_COLORIMETRIC, profileDescription(path));
    const bool built =
        profile && cmsWriteTag(profile.get(), cmsSigMediaWhitePointTag, &source.paperWhite) &&
        writeA2bTable(profile.get(), id, source.labTable) &&
        writePlaceholderB2aTables(profile.get(), id, 4) &&
        writeTextTag(profile.get(), kProfileParamsTag, source.params.formatProfileParams()) &&
        writeTextTag(profile.get(), kSeparationParamsTag,
                     separationParams.formatSeparationParams()) &&
        writeDeviceKindTag(profile.get(), source.isRgb);
    if (!built) {
        return files::notAttempted();
    }
    return saveProfile(profile.get(), path);
}

}  // namespace gamutforge
