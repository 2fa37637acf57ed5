#include "profiles/profile_assembly.h"

#include <cmath>

#include "profiles/clut_table.h"
#include "profiles/name_tags.h"

ProfileHandle startOutputProfile(cmsContext id, cmsColorSpaceSignature colourSpace,
                                 cmsUInt32Number intent, const std::string& description) {
    ProfileHandle profile(cmsCreateProfilePlaceholder(id));
    if (!profile) {
        return nullptr;
    }
    cmsSetProfileVersion(profile.get(), 4.3);
    cmsSetDeviceClass(profile.get(), cmsSigOutputClass);
    cmsSetColorSpace(profile.get(), colourSpace);
    cmsSetPCS(profile.get(), cmsSigLabData);
    cmsSetHeaderRenderingIntent(profile.get(), intent);
    static const cmsFloat64Number kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (!writeNameTags(profile.get(), description) ||
        !cmsWriteTag(profile.get(), cmsSigChromaticAdaptationTag, kIdentity)) {
        return nullptr;
    }
    return profile;
}

StageHandle clutStage(cmsContext id, const ClutTable& table) {
    if (table.inputs() < 1 || table.outputs() < 1) {
        return nullptr;
    }
    return StageHandle(cmsStageAllocCLut16bitGranular(
        id, table.gridPointsUnsigned(), static_cast<cmsUInt32Number>(table.inputs()),
        static_cast<cmsUInt32Number>(table.outputs()), table.table()));
}

PipelineHandle curvesClutCurves(cmsContext id, StageHandle in, StageHandle clut, StageHandle out) {
    if (!in || !clut || !out) {
        return nullptr;
    }
    PipelineHandle lut(
        cmsPipelineAlloc(id, cmsStageInputChannels(in.get()), cmsStageOutputChannels(out.get())));
    if (!lut || !cmsPipelineInsertStage(lut.get(), cmsAT_BEGIN, in.release()) ||
        !cmsPipelineInsertStage(lut.get(), cmsAT_END, clut.release()) ||
        !cmsPipelineInsertStage(lut.get(), cmsAT_END, out.release())) {
        return nullptr;
    }
    return lut;
}

bool writeLinkedLut(cmsHPROFILE profile, const cmsPipeline* lut, cmsTagSignature tag,
                    cmsTagSignature link1, cmsTagSignature link2) {
    return lut != nullptr && cmsWriteTag(profile, tag, lut) && cmsLinkTag(profile, link1, tag) &&
           cmsLinkTag(profile, link2, tag);
}

bool copyTag(cmsHPROFILE target, cmsHPROFILE source, cmsTagSignature tag) {
    const void* data = cmsReadTag(source, tag);
    return data != nullptr && cmsWriteTag(target, tag, data);
}

uint16_t encodeDevice(double v) {
    if (!(v > 0.0)) {
        return 0;
    }
    if (v >= 1.0) {
        return 65535;
    }
    return static_cast<uint16_t>(std::floor(v * 65535.0 + 0.5));
}
