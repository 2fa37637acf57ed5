// The separation file: an RGB-to-CMYK device link that carries the
// parameters it was made with and whether the printer is RGB or CMYK.
#include <cmath>

#include "characterisation/colour_arithmetic.h"
#include "profiles/clut_table.h"
#include "profiles/context_counter.h"
#include "profiles/curve_stages.h"
#include "profiles/lcms_handles.h"
#include "profiles/name_tags.h"
#include "profiles/private_tags.h"
#include "profiles/save_profile.h"
#include "separation/three_to_four_transform.h"

namespace {

constexpr char kDescription[] = "service_3to4_transform";
constexpr char kDeviceModel[] = "service_device";

uint16_t encode16(double v) {
    // Out-of-range inks must not wrap around in the 16-bit entry.
    return static_cast<uint16_t>(std::floor(clampRange(v, 0.0, 1.0) * 65535.0 + 0.5));
}

PipelineHandle separationPipeline(cmsContext id, int32_t nodes, const ClutTable& clut) {
    PipelineHandle lut(cmsPipelineAlloc(id, 3, 4));
    StageHandle in = identityCurves(3);
    StageHandle table(
        cmsStageAllocCLut16bit(id, static_cast<cmsUInt32Number>(nodes), 3, 4, clut.table()));
    StageHandle out = identityCurves(4);
    if (!lut || !in || !table || !out ||
        !cmsPipelineInsertStage(lut.get(), cmsAT_BEGIN, in.release()) ||
        !cmsPipelineInsertStage(lut.get(), cmsAT_END, table.release()) ||
        !cmsPipelineInsertStage(lut.get(), cmsAT_END, out.release())) {
        return nullptr;
    }
    return lut;
}

}  // namespace

bool ThreeToFourTransform::writeTransformFile(const std::string& path) const {
    // Without a table every node would read as no ink.
    if (separationGrid_.failed()) {
        return false;
    }
    const int32_t nodes = isRgbPrinter_ ? 2 : 51;
    ClutTable clut;
    if (!clut.setUniform(3, 4, nodes)) {
        return false;
    }
    const double step = 1.0 / (nodes - 1);
    for (int32_t i = 0; i < nodes; ++i) {
        for (int32_t j = 0; j < nodes; ++j) {
            for (int32_t k = 0; k < nodes; ++k) {
                const InkValues ink = evaluateTransform(i * step, j * step, k * step);
                for (int32_t o = 0; o < 4; ++o) {
                    clut.table()[clut.index3(i, j, k, o)] = encode16(ink[o]);
                }
            }
        }
    }
    const cmsContext id = contextCounter();
    const PipelineHandle lut = separationPipeline(id, nodes, clut);
    const ProfileHandle profile(cmsCreateProfilePlaceholder(id));
    if (!lut || !profile) {
        return false;
    }
    cmsSetProfileVersion(profile.get(), 4.3);
    cmsSetDeviceClass(profile.get(), cmsSigLinkClass);
    cmsSetColorSpace(profile.get(), cmsSigRgbData);
    cmsSetPCS(profile.get(), cmsSigCmykData);
    cmsSetHeaderRenderingIntent(profile.get(), INTENT_PERCEPTUAL);
    return writeNameTags(profile.get(), kDescription) &&
           writeSequenceTag(profile.get(), kDeviceModel) &&
           cmsWriteTag(profile.get(), cmsSigAToB0Tag, lut.get()) &&
           writeTextTag(profile.get(), kSeparationParamsTag,
                        outputParams_.formatSeparationParams()) &&
           writeDeviceKindTag(profile.get(), isRgbPrinter_) && saveProfile(profile.get(), path);
}

bool ThreeToFourTransform::loadTransformFile(const std::string& path) {
    const ProfileHandle profile(cmsOpenProfileFromFileTHR(contextCounter(), path.c_str(), "r"));
    if (!profile) {
        return false;
    }
    const int kind = readDeviceKindTag(profile.get());
    if (kind != 0 && kind != 1) {
        return false;
    }
    const bool rgbPrinter = kind == 0;
    SeparationParams params = outputParams_;
    params.setPrinterDefaults(rgbPrinter);
    if (!readSeparationParamsTag(profile.get(), params)) {
        return false;
    }
    cmsHPROFILE profiles[1] = {profile.get()};
    const TransformHandle transform(
        cmsCreateMultiprofileTransformTHR(cmsGetProfileContextID(profile.get()), profiles, 1,
                                          TYPE_RGB_DBL, TYPE_CMYK_DBL, INTENT_PERCEPTUAL, 0));
    if (!transform) {
        return false;
    }
    // Only a file that loads completely replaces what the transform holds.
    Grid3D grid;
    if (!grid.resize(kHueNodes, kLightnessNodes, kSaturationNodes, 4, 1.0, 1.0, 1.0)) {
        return false;
    }
    for (int32_t i = 0; i < kHueNodes; ++i) {
        for (int32_t j = 0; j < kLightnessNodes; ++j) {
            for (int32_t k = 0; k < kSaturationNodes; ++k) {
                const ColourTriple rgb = hslToRgb({i / 6.0, j / 40.0, k / 40.0});
                double cmyk[4] = {0.0, 0.0, 0.0, 0.0};
                cmsDoTransform(transform.get(), rgb.data(), cmyk, 1);
                for (int32_t c = 0; c < 4; ++c) {
                    // The double CMYK format counts ink in percent.
                    grid.set(i, j, k, c, cmyk[c] / 100.0);
                }
            }
        }
    }
    if (!separationGrid_.copyFrom(grid)) {
        return false;
    }
    isRgbPrinter_ = rgbPrinter;
    outputParams_ = params;
    return true;
}
