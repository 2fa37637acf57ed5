// The separation file: an RGB-to-CMYK device link that carries the parameters it was made with.
#include "separation_link_file.h"

#include "base/clut_pipeline.h"
#include "base/clut_table.h"
#include "base/colour_arithmetic.h"
#include "base/context_counter.h"
#include "base/curve_stages.h"
#include "base/device_code.h"
#include "base/input_file.h"
#include "base/lcms_handles.h"
#include "base/private_tags.h"
#include "base/profile_header.h"
#include "base/profile_tags.h"
#include "base/save_profile.h"
#include "separation/three_to_four_transform.h"

namespace gamutforge {

namespace {

constexpr char kDescription[] = "service_3to4_transform";
constexpr char kDeviceModel[] = "service_device";

}  // namespace

files::WriteResult writeSeparationLink(const ThreeToFourTransform& transform,
                                       const std::string& path) {
    // Without a table every node would read as no ink.
    if (transform.separationGrid().failed()) {
        return files::notAttempted();
    }
    const int32_t nodes = transform.isRgbPrinter() ? 2 : 51;
    ClutTable clut;
    if (!clut.setUniform(3, 4, nodes)) {
        return files::notAttempted();
    }
    // Each coordinate divided directly, so that the last node is exactly 1
    // and every node is the nearest double to i / (nodes - 1).
    const double last = nodes - 1;
    for (int32_t i = 0; i < nodes; ++i) {
        for (int32_t j = 0; j < nodes; ++j) {
            for (int32_t k = 0; k < nodes; ++k) {
                const InkValues ink = transform.evaluateTransform(i / last, j / last, k / last);
                for (int32_t o = 0; o < 4; ++o) {
                    clut.table()[clut.index3(i, j, k, o)] = encodeDevice(ink[o]);
                }
            }
        }
    }
    const cmsContext id = contextCounter();
    const PipelineHandle lut =
        curvesClutCurves(id, identityCurves(3), clutStage(id, clut), identityCurves(4));
    const ProfileHandle profile = startProfile(
        id, {cmsSigLinkClass, cmsSigRgbData, cmsSigCmykData, INTENT_PERCEPTUAL}, kDescription);
    const bool built = lut && profile && writeSequenceTag(profile.get(), kDeviceModel) &&
                       cmsWriteTag(profile.get(), cmsSigAToB0Tag, lut.get()) &&
                       writeTextTag(profile.get(), kSeparationParamsTag,
                                    transform.outputParams().formatSeparationParams()) &&
                       writeDeviceKindTag(profile.get(), transform.isRgbPrinter());
    if (!built) {
        return files::notAttempted();
    }
    return saveProfile(profile.get(), path);
}

bool readSeparationLink(const std::string& path, const SeparationParams& start,
                        SeparationLink& link) {
    const ProfileHandle profile = openProfileFile(path, contextCounter()).profile;
    if (!profile) {
        return false;
    }
    const int kind = readDeviceKindTag(profile.get());
    if (kind != 0 && kind != 1) {
        return false;
    }
    const bool rgbPrinter = kind == 0;
    SeparationParams params = start;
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
    if (!grid.resize(ThreeToFourTransform::kHueNodes, ThreeToFourTransform::kLightnessNodes,
                     ThreeToFourTransform::kSaturationNodes, 4, 1.0, 1.0, 1.0)) {
        return false;
    }
    for (int32_t i = 0; i < ThreeToFourTransform::kHueNodes; ++i) {
        for (int32_t j = 0; j < ThreeToFourTransform::kLightnessNodes; ++j) {
            for (int32_t k = 0; k < ThreeToFourTransform::kSaturationNodes; ++k) {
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
    if (!link.table.copyFrom(grid)) {
        return false;
    }
    link.rgbPrinter = rgbPrinter;
    link.params = params;
    return true;
}

}  // namespace gamutforge
