// The MC profile of stage 4: the final profile through the link onto the MC inks.
#include "profiles/mc_profile_writer.h"

#include <lcms2_plugin.h>

#include <limits>
#include <string>

#include "base/clut_pipeline.h"
#include "base/clut_table.h"
#include "base/context_counter.h"
#include "base/curve_stages.h"
#include "base/input_file.h"
#include "base/line_store.h"
#include "base/private_tags.h"
#include "base/profile_header.h"
#include "base/profile_params.h"
#include "base/profile_tags.h"
#include "base/save_profile.h"
#include "base/separation_params.h"
#include "profiles/builder_job.h"

namespace gamutforge {

namespace {

constexpr cmsFloat64Number kD50[3] = {0.9642, 1.0, 0.8249};

// The 16-bit Lab entries of a curves-CLUT-curves table, or null for any
// other kind of table.
_cmsStageCLutData* labClutOf(cmsPipeline* lut) {
    cmsStage* in = nullptr;
    cmsStage* clut = nullptr;
    cmsStage* out = nullptr;
    if (!cmsPipelineCheckAndRetreiveStages(lut, 3, cmsSigCurveSetElemType, cmsSigCLutElemType,
                                           cmsSigCurveSetElemType, &in, &clut, &out) ||
        cmsStageOutputChannels(clut) != 3) {
        return nullptr;
    }
    auto* data = static_cast<_cmsStageCLutData*>(cmsStageData(clut));
    if (data == nullptr || data->HasFloatValues || data->Tab.T == nullptr || data->nEntries < 3) {
        return nullptr;
    }
    return data;
}

// Moves every Lab entry so that `black` becomes XYZ 0 and D50 white stays.
void scaleToBlack(_cmsStageCLutData& clut, const cmsCIEXYZ& black) {
    const cmsFloat64Number b[3] = {black.X, black.Y, black.Z};
    const cmsCIEXYZ white = {kD50[0], kD50[1], kD50[2]};
    for (cmsUInt32Number e = 0; e + 3 <= clut.nEntries; e += 3) {
        cmsUInt16Number* node = clut.Tab.T + e;
        cmsCIELab lab;
        cmsLabEncoded2Float(&lab, node);
        cmsCIEXYZ xyz;
        cmsLab2XYZ(&white, &xyz, &lab);
        cmsFloat64Number v[3] = {xyz.X, xyz.Y, xyz.Z};
        for (int m = 0; m < 3; ++m) {
            v[m] = (v[m] - b[m]) / (kD50[m] - b[m]) * kD50[m];
        }
        const cmsCIEXYZ scaled = {v[0], v[1], v[2]};
        cmsXYZ2Lab(&white, &lab, &scaled);
        cmsFloat2LabEncoded(node, &lab);
    }
}

// "data", then each line of the .spc text and a line feed; false only when
// the file opened but the tag cannot be written.
bool writeSpcTextTag(cmsHPROFILE profile, const std::string& path) {
    // Spectral text of a large chart: held to a chart's limit.
    files::ReadResult read = files::readRegularFile(path, kChartLimit);
    if (!read) {
        return true;  // no text file: no tag
    }
    std::string bytes = std::move(read.bytes);
    const LineStore lines(bytes.data(), bytes.size(), SplitMode::Lines);
    bytes.clear();
    bytes.shrink_to_fit();
    std::string text;
    for (int32_t i = 0; i < lines.count(); ++i) {
        text.append(lines.item(i), static_cast<std::size_t>(lines.itemLength(i)));
        text.push_back('\n');
    }
    // A tag's size is a 32-bit number.
    if (text.size() > std::numeric_limits<cmsUInt32Number>::max() - 4) {
        return false;
    }
    return writeTextTag(profile, kSpcTextTag, text);
}

}  // namespace

bool makeMcA2BTables(cmsHPROFILE mcProfile, cmsHPROFILE finalProfile, cmsHPROFILE mcInput) {
    if (mcProfile == nullptr || finalProfile == nullptr || mcInput == nullptr) {
        return false;
    }
    cmsCIEXYZ black = {0.0, 0.0, 0.0};
    if (!cmsDetectBlackPoint(&black, finalProfile, INTENT_RELATIVE_COLORIMETRIC, 0)) {
        black = {0.0, 0.0, 0.0};
    }
    // A black at or beyond white has no range to scale into.
    if (!(black.X < kD50[0] && black.Y < kD50[1] && black.Z < kD50[2])) {
        return false;
    }
    const auto* a2b1 = static_cast<const cmsPipeline*>(cmsReadTag(mcInput, cmsSigAToB1Tag));
    if (a2b1 == nullptr || !cmsWriteTag(mcProfile, cmsSigAToB1Tag, a2b1)) {
        return false;
    }
    // The scaled table is a copy: the MC input profile keeps its own.
    const PipelineHandle scaled(cmsPipelineDup(a2b1));
    _cmsStageCLutData* clut = scaled ? labClutOf(scaled.get()) : nullptr;
    if (clut == nullptr) {
        return false;
    }
    scaleToBlack(*clut, black);
    return cmsWriteTag(mcProfile, cmsSigAToB0Tag, scaled.get()) &&
           cmsWriteTag(mcProfile, cmsSigAToB2Tag, scaled.get());
}

bool makeMcB2ATable(cmsHPROFILE mcProfile, cmsHPROFILE finalProfile, const cmsPipeline* linkA2B0,
                    int32_t intent, const ProfileParams& params) {
    static const cmsTagSignature kFinalTags[3] = {cmsSigBToA0Tag, cmsSigBToA1Tag, cmsSigBToA2Tag};
    if (intent < 0 || intent > 2 || mcProfile == nullptr || finalProfile == nullptr ||
        linkA2B0 == nullptr) {
        return false;
    }
    const cmsTagSignature tag = kFinalTags[intent];
    const cmsUInt32Number c = cmsPipelineOutputChannels(linkA2B0);
    const auto* finalB2a = static_cast<const cmsPipeline*>(cmsReadTag(finalProfile, tag));
    // The two tables must fit each other and the channel buffers below.
    if (finalB2a == nullptr || cmsPipelineInputChannels(finalB2a) != 3 || c < 1 ||
        c >= cmsMAXCHANNELS || cmsPipelineOutputChannels(finalB2a) >= cmsMAXCHANNELS ||
        cmsPipelineOutputChannels(finalB2a) != cmsPipelineInputChannels(linkA2B0)) {
        return false;
    }
    const int32_t n = b2aGridSize(params.b2aResolution);
    ClutTable clut;
    if (n < 2 || !clut.setUniform(3, static_cast<int32_t>(c), n)) {
        return false;
    }
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = 0; j < n; ++j) {
            for (int32_t k = 0; k < n; ++k) {
                const cmsCIELab lab = {i / (n - 1.0) * 100.0, j / (n - 1.0) * 256.0 - 128.0,
                                       k / (n - 1.0) * 256.0 - 128.0};
                cmsUInt16Number encoded[3];
                cmsFloat2LabEncoded(encoded, &lab);
                cmsUInt16Number device[cmsMAXCHANNELS] = {};
                cmsPipelineEval16(encoded, device, finalB2a);
                cmsPipelineEval16(device, clut.table() + clut.index3(i, j, k, 0), linkA2B0);
            }
        }
    }
    // Paper white takes no ink, whatever the link makes of it.
    uint16_t* white = clut.table() + clut.index3(n - 1, (n - 1) / 2, (n - 1) / 2, 0);
    for (cmsUInt32Number o = 0; o < c; ++o) {
        white[o] = 0;
    }
    const cmsContext id = cmsGetProfileContextID(mcProfile);
    const PipelineHandle lut = curvesClutCurves(id, labIdentityCurves(), clutStage(id, clut),
                                                identityCurves(static_cast<int>(c)));
    return lut && cmsWriteTag(mcProfile, tag, lut.get());
}

bool writeMcProfile(const BuilderJob& job, cmsHPROFILE mcInput, cmsHPROFILE link,
                    cmsHPROFILE finalProfile) {
    if (mcInput == nullptr || link == nullptr || finalProfile == nullptr) {
        return false;
    }
    // The header may hold any 32-bit number; only a colour space lcms knows
    // names the device the MC profile is for. Checked as a number first: a
    // value outside the enumeration may not even be held in its type.
    const auto rawSpace = static_cast<uint32_t>(cmsGetColorSpace(mcInput));
    if (rawSpace > 0x7FFFFFFFu ||
        cmsChannelsOfColorSpace(static_cast<cmsColorSpaceSignature>(rawSpace)) < 1) {
        return false;
    }
    const auto space = static_cast<cmsColorSpaceSignature>(rawSpace);
    const ProfileHandle profile =
        startOutputProfile(contextCounter(), space, INTENT_PERCEPTUAL, job.outputMcName);
    if (!profile || !copyTag(profile.get(), mcInput, cmsSigMediaWhitePointTag) ||
        !makeMcA2BTables(profile.get(), finalProfile, mcInput)) {
        return false;
    }
    const auto* linkA2B0 = static_cast<const cmsPipeline*>(cmsReadTag(link, cmsSigAToB0Tag));
    // B2A tables with another channel count than the device's would not fit the profile.
    if (linkA2B0 == nullptr || cmsPipelineOutputChannels(linkA2B0) != cmsChannelsOf(space)) {
        return false;
    }
    for (int32_t intent = 0; intent <= 2; ++intent) {
        if (!makeMcB2ATable(profile.get(), finalProfile, linkA2B0, intent, job.profileParams)) {
            return false;
        }
    }
    if (!copyTag(profile.get(), finalProfile, cmsSigGamutTag) ||
        !copyTag(profile.get(), mcInput, cmsSigColorantTableTag) ||
        !writeTextTag(profile.get(), kProfileParamsTag, job.profileParams.formatProfileParams()) ||
        !writeTextTag(profile.get(), kSeparationParamsTag,
                      job.separationParams.formatSeparationParams()) ||
        !writeSpcTextTag(profile.get(), job.tmpPath + job.outputMcName + ".spc")) {
        return false;
    }
    return saveProfile(profile.get(), job.outputMcPath + job.outputMcName).ok;
}

}  // namespace gamutforge
