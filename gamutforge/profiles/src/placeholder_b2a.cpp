// The B2A tables of the intermediate profiles, which only make a profile complete.
#include "placeholder_b2a.h"

#include <cmath>

#include "base/clut_pipeline.h"
#include "base/clut_table.h"
#include "base/curve_stages.h"

namespace gamutforge {

bool writePlaceholderB2aTables(cmsHPROFILE profile, cmsContext id, int32_t outputs) {
    constexpr int32_t kNodes = 5;
    ClutTable clut;
    if (!clut.setUniform(3, outputs, kNodes)) {
        return false;
    }
    for (int32_t l = 0; l < kNodes; ++l) {
        // Floored, not rounded: the values the stored profiles have always held.
        const auto v = static_cast<uint16_t>(std::floor((kNodes - 1 - l) * 0.25 * 65535.0));
        for (int32_t a = 0; a < kNodes; ++a) {
            for (int32_t b = 0; b < kNodes; ++b) {
                for (int32_t o = 0; o < outputs; ++o) {
                    clut.table()[clut.index3(l, a, b, o)] = v;
                }
            }
        }
    }
    const PipelineHandle lut =
        curvesClutCurves(id, identityCurves(3), clutStage(id, clut), identityCurves(outputs));
    return writeLinkedLut(profile, lut.get(), cmsSigBToA1Tag, cmsSigBToA0Tag, cmsSigBToA2Tag);
}

}  // namespace gamutforge
