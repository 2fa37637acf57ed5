#include "profiles/stage1_profile_writer.h"

#include <cmath>

#include "job/profile_params.h"
#include "profiles/clut_table.h"
#include "profiles/context_counter.h"
#include "profiles/curve_stages.h"
#include "profiles/lcms_handles.h"
#include "profiles/name_tags.h"
#include "profiles/private_tags.h"
#include "profiles/save_profile.h"
#include "separation/separation_params.h"
#include "tables/grid4d.h"

namespace {

bool writeHeaderTags(cmsHPROFILE profile, const std::string& path, const cmsCIEXYZ& white) {
    cmsSetProfileVersion(profile, 4.3);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsSetHeaderRenderingIntent(profile, INTENT_ABSOLUTE_COLORIMETRIC);
    static const cmsFloat64Number kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    return writeNameTags(profile, profileDescription(path)) &&
           cmsWriteTag(profile, cmsSigChromaticAdaptationTag, kIdentity) &&
           cmsWriteTag(profile, cmsSigMediaWhitePointTag, &white);
}

// Writes `lut` to `tag` and links the two other intents' tags to it.
bool writeLinkedLut(cmsHPROFILE profile, const cmsPipeline* lut, cmsTagSignature tag,
                    cmsTagSignature link1, cmsTagSignature link2) {
    return cmsWriteTag(profile, tag, lut) && cmsLinkTag(profile, link1, tag) &&
           cmsLinkTag(profile, link2, tag);
}

PipelineHandle curvesClutCurves(cmsContext id, int inputs, int outputs, StageHandle clut) {
    StageHandle in = identityCurves(inputs);
    StageHandle out = identityCurves(outputs);
    PipelineHandle lut(cmsPipelineAlloc(id, static_cast<cmsUInt32Number>(inputs),
                                        static_cast<cmsUInt32Number>(outputs)));
    if (!lut || !in || !clut || !out ||
        !cmsPipelineInsertStage(lut.get(), cmsAT_BEGIN, in.release()) ||
        !cmsPipelineInsertStage(lut.get(), cmsAT_END, clut.release()) ||
        !cmsPipelineInsertStage(lut.get(), cmsAT_END, out.release())) {
        return nullptr;
    }
    return lut;
}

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
    StageHandle stage(
        cmsStageAllocCLut16bitGranular(id, clut.gridPointsUnsigned(), 4, 3, clut.table()));
    const PipelineHandle lut = curvesClutCurves(id, 4, 3, std::move(stage));
    return lut &&
           writeLinkedLut(profile, lut.get(), cmsSigAToB1Tag, cmsSigAToB0Tag, cmsSigAToB2Tag);
}

// Only makes the profile complete: later stages write the real inverse.
bool writePlaceholderB2aTable(cmsHPROFILE profile, cmsContext id) {
    ClutTable clut;
    if (!clut.setUniform(3, 4, 5)) {
        return false;
    }
    for (int32_t h = 0; h < 5; ++h) {
        const auto v = static_cast<uint16_t>(std::floor((4 - h) * 0.25 * 65535.0));
        for (int32_t a = 0; a < 5; ++a) {
            for (int32_t b = 0; b < 5; ++b) {
                for (int32_t o = 0; o < 4; ++o) {
                    clut.table()[clut.index3(h, a, b, o)] = v;
                }
            }
        }
    }
    StageHandle stage(cmsStageAllocCLut16bit(id, 5, 3, 4, clut.table()));
    const PipelineHandle lut = curvesClutCurves(id, 3, 4, std::move(stage));
    return lut &&
           writeLinkedLut(profile, lut.get(), cmsSigBToA1Tag, cmsSigBToA0Tag, cmsSigBToA2Tag);
}

}  // namespace

bool writeStage1Profile(const Stage1Source& source, const std::string& path,
                        const SeparationParams& separationParams) {
    const cmsContext id = contextCounter();
    const ProfileHandle profile(cmsCreateProfilePlaceholder(id));
    return profile && writeHeaderTags(profile.get(), path, source.paperWhite) &&
           writeA2bTable(profile.get(), id, source.labTable) &&
           writePlaceholderB2aTable(profile.get(), id) &&
           writeTextTag(profile.get(), kProfileParamsTag, source.params.formatProfileParams()) &&
           writeTextTag(profile.get(), kSeparationParamsTag,
                        separationParams.formatSeparationParams()) &&
           writeDeviceKindTag(profile.get(), source.isRgb) && saveProfile(profile.get(), path);
}
