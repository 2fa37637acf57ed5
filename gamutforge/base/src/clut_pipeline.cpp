// The one way a profile table is built: input curves, a 16-bit CLUT, output curves.
#include "base/clut_pipeline.h"

#include "base/clut_table.h"

namespace gamutforge {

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

}  // namespace gamutforge
