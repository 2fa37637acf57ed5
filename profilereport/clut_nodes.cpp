// Reading the colour lookup table of an A2B or B2A tag node by node.
#include "clut_nodes.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "base/lcms_handles.h"

using gamutforge::PipelineHandle;

namespace profilereport {

namespace {

struct Sampling {
    bool withValues = true;
    int inputs = 0;
    int tableOutputs = 0;
    std::vector<std::set<cmsUInt16Number>> positions;  // per input axis
    std::vector<float> raw;
};

int collect(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
    auto* s = static_cast<Sampling*>(cargo);
    for (int i = 0; i < s->inputs; ++i) {
        s->positions[i].insert(in[i]);
    }
    for (int o = 0; s->withValues && o < s->tableOutputs; ++o) {
        s->raw.push_back(static_cast<float>(out[o]) / 65535.0f);
    }
    return 1;
}

}  // namespace

bool readClutNodes(cmsHPROFILE profile, cmsTagSignature tag, ClutNodes& nodes, bool withValues) {
    nodes = ClutNodes{};
    if (!cmsIsTag(profile, tag)) {
        return false;
    }
    auto* pipeline = static_cast<cmsPipeline*>(cmsReadTag(profile, tag));
    if (pipeline == nullptr) {
        return false;
    }
    cmsStage* table = cmsPipelineGetPtrToFirstStage(pipeline);
    while (table != nullptr && cmsStageType(table) != cmsSigCLutElemType) {
        table = cmsStageNext(table);
    }
    if (table == nullptr) {
        return false;
    }
    Sampling s;
    s.withValues = withValues;
    s.inputs = static_cast<int>(cmsStageInputChannels(table));
    s.tableOutputs = static_cast<int>(cmsStageOutputChannels(table));
    s.positions.resize(static_cast<std::size_t>(s.inputs));
    // Tables read from A2B and B2A tags hold 16-bit entries; inspecting does
    // not change them.
    if (!cmsStageSampleCLut16bit(table, collect, &s, SAMPLER_INSPECT)) {
        return false;
    }
    for (const auto& axis : s.positions) {
        nodes.gridPoints.push_back(static_cast<int>(axis.size()));
    }
    if (!withValues) {
        return true;
    }

    // The stages after the table, evaluated on every node.
    const cmsContext context = cmsGetProfileContextID(profile);
    PipelineHandle after(cmsPipelineAlloc(context, static_cast<cmsUInt32Number>(s.tableOutputs),
                                          cmsPipelineOutputChannels(pipeline)));
    if (!after) {
        return false;
    }
    for (cmsStage* stage = cmsStageNext(table); stage != nullptr; stage = cmsStageNext(stage)) {
        cmsStage* copy = cmsStageDup(stage);
        if (copy == nullptr || !cmsPipelineInsertStage(after.get(), cmsAT_END, copy)) {
            if (copy != nullptr) {
                cmsStageFree(copy);
            }
            return false;
        }
    }
    nodes.outputs = static_cast<int>(cmsPipelineOutputChannels(pipeline));
    const std::size_t count = s.raw.size() / static_cast<std::size_t>(s.tableOutputs);
    nodes.values.resize(count * static_cast<std::size_t>(nodes.outputs));
    for (std::size_t n = 0; n < count; ++n) {
        cmsPipelineEvalFloat(&s.raw[n * static_cast<std::size_t>(s.tableOutputs)],
                             &nodes.values[n * static_cast<std::size_t>(nodes.outputs)],
                             after.get());
    }
    // Curves after the table may run outside 0..1, or to an infinity or a
    // non-number on a damaged profile; lcms2 saturates them the same way
    // whenever it encodes a value, so every figure read from a node stays
    // one the profile can really hand out.
    for (float& value : nodes.values) {
        value = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    }
    return true;
}

}  // namespace profilereport
