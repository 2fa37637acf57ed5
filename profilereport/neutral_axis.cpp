// The inks a CMYK profile's B2A tables put down along the grey axis.
#include "neutral_axis.h"

#include <algorithm>
#include <cmath>

#include "profile_transforms.h"

namespace profilereport {

namespace {

// The first four bytes of a tag name its type.
cmsTagTypeSignature tagType(cmsHPROFILE profile, cmsTagSignature tag) {
    unsigned char head[4] = {0, 0, 0, 0};
    if (cmsReadRawTag(profile, tag, head, sizeof head) < sizeof head) {
        return static_cast<cmsTagTypeSignature>(0);
    }
    return static_cast<cmsTagTypeSignature>((cmsUInt32Number{head[0]} << 24) |
                                            (cmsUInt32Number{head[1]} << 16) |
                                            (cmsUInt32Number{head[2]} << 8) | head[3]);
}

// The greys through the table of `tag` itself. Its input is L*a*b* in the
// tag type's own encoding: lut16 tables keep the version 2 encoding (L* 100
// at 0xFF00, a* 0 at 0x8000), the others the version 4 one (L* 100 at 1.0,
// a* 0 at 128/255).
bool sweepTable(const OutputProfile& profile, cmsTagSignature tag, std::vector<InkAmounts>& inks) {
    cmsHPROFILE p = profile.handle.get();
    const auto* table = static_cast<const cmsPipeline*>(cmsReadTag(p, tag));
    if (table == nullptr || cmsPipelineInputChannels(table) != 3 ||
        cmsPipelineOutputChannels(table) != 4) {
        return false;
    }
    const bool version2 = tagType(p, tag) == cmsSigLut16Type;
    const float lightnessScale = version2 ? 65280.0f / 65535.0f / 100.0f : 1.0f / 100.0f;
    const float neutral = version2 ? 32768.0f / 65535.0f : 128.0f / 255.0f;
    inks.resize(NeutralAxis::kSteps);
    for (int l = 0; l < NeutralAxis::kSteps; ++l) {
        const float in[3] = {static_cast<float>(l) * lightnessScale, neutral, neutral};
        float out[4];
        cmsPipelineEvalFloat(in, out, table);
        for (int k = 0; k < 4; ++k) {
            inks[l][k] = 100.0 * std::clamp(static_cast<double>(out[k]), 0.0, 1.0);
        }
    }
    return true;
}

}  // namespace

bool computeNeutralAxis(const OutputProfile& profile, NeutralAxis& axis, std::string& error) {
    axis = NeutralAxis{};
    if (!sweepTable(profile, cmsSigBToA1Tag, axis.colorimetric)) {
        error = "lcms2 cannot evaluate the B2A1 table of " + profile.path;
        return false;
    }
    if (!sweepTable(profile, cmsSigBToA0Tag, axis.perceptual)) {
        // lcms2 prints perceptual colours through B2A1 when B2A0 is missing.
        axis.perceptual = axis.colorimetric;
        axis.perceptualFromB2A1 = true;
    }
    return true;
}

bool inkFor(const OutputProfile& profile, double lightness, double a, double b, InkAmounts& ink) {
    const TransformHandle toDevice = makeLabToDevice(profile, INTENT_RELATIVE_COLORIMETRIC);
    if (!toDevice) {
        return false;
    }
    const cmsCIELab lab{lightness, a, b};
    cmsDoTransform(toDevice.get(), &lab, ink.data(), 1);
    return true;
}

std::vector<InkReversal> findInkReversals(const NeutralAxis& axis, int fromLightness) {
    std::vector<InkReversal> found;
    const std::pair<const std::vector<InkAmounts>*, const char*> tables[] = {
        {&axis.colorimetric, "B2A1"}, {&axis.perceptual, "B2A0"}};
    for (const auto& [inks, name] : tables) {
        if (inks == &axis.perceptual && axis.perceptualFromB2A1) {
            continue;
        }
        const int steps = static_cast<int>(inks->size());
        for (int k = 0; k < 4; ++k) {
            int l = std::max(0, fromLightness);
            while (l + 1 < steps) {
                if ((*inks)[l + 1][k] <= (*inks)[l][k]) {
                    ++l;
                    continue;
                }
                int end = l + 1;
                while (end + 1 < steps && (*inks)[end + 1][k] >= (*inks)[end][k]) {
                    ++end;
                }
                const double rise = (*inks)[end][k] - (*inks)[l][k];
                if (rise > kReversalPercent) {
                    found.push_back({name, k, l, end, (*inks)[l][k], (*inks)[end][k], (*inks)[l][3],
                                     (*inks)[end][3]});
                }
                l = end;
            }
        }
    }
    return found;
}

}  // namespace profilereport
