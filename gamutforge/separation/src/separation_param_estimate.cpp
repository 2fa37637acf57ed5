// ThreeToFourTransform's estimate of the separation parameters a caller left open.
#include <algorithm>
#include <cmath>

#include "separation/three_to_four_transform.h"
#include "trial_gamuts.h"

namespace gamutforge {

double ThreeToFourTransform::estimateInkLimit() {
    constexpr int32_t kSteps = 100;
    double darkest[kSteps + 1];
    int32_t coverage[kSteps + 1];
    for (int32_t k = 0; k <= kSteps; ++k) {
        const double black = k / 100.0;
        const double blackOnly[4] = {0.0, 0.0, 0.0, black};
        double lowest = model_.interpolateChannel(blackOnly, 0);
        int32_t at = 0;
        for (int32_t p = 1; p <= kSteps; ++p) {
            const double v = p / 100.0;
            const double point[4] = {v, v, v, black};
            const double lightness = model_.interpolateChannel(point, 0);
            if (!(lightness < lowest)) {
                break;
            }
            lowest = lightness;
            at = p;
        }
        darkest[k] = lowest;
        coverage[k] = at;
    }
    // The lightest black level that, with coloured ink added, already gets
    // darker than full black does.
    int32_t c = kSteps;
    for (int32_t k = 0; k < kSteps; ++k) {
        if (darkest[k] < darkest[kSteps]) {
            c = k;
            break;
        }
    }
    const double limit = (3.0 * coverage[c] + c) / 100.0 + 0.1;
    return clampRange(limit, 2.0, 4.0);
}

void ThreeToFourTransform::estimateSeparationParams() {
    const SeparationParams& supplied = outputParams_;
    SeparationParams& e = effectiveParams_;
    e.inkLimit = supplied.inkLimit > 0.1 && supplied.inkLimit <= 4.0 ? supplied.inkLimit
                                                                     : estimateInkLimit();
    e.maxK = 0.0;
    e.interpolation = supplied.interpolation > 0 ? supplied.interpolation : 0;
    e.smoothing = supplied.smoothing >= 0 ? supplied.smoothing : 0;
    e.chromaTolerance = supplied.chromaTolerance >= 0 ? supplied.chromaTolerance : 0.05;
    const double tolerance = std::max(0.05, e.chromaTolerance * 10.0);
    const long m = std::lround(100.0 * tolerance);

    // The darkest black point whose neutral stays within the tolerance,
    // first in tenths of black, then in hundredths around the best tenth.
    NeutralEnds ends;
    const auto darkestNeutral = [&](long black, double& bestL) {
        const TrialSettings settings{e.inkLimit, black / 100.0, e.smoothing, e.interpolation};
        if (!trials_->neutralEnds(settings, tolerance, ends)) {
            return false;
        }
        const EndPoint& p = ends.blackEnd;
        const double chroma = std::sqrt(p.lab[1] * p.lab[1] + p.lab[2] * p.lab[2]);
        if (std::lround(100.0 * chroma) >= m || !(p.lab[0] < bestL)) {
            return false;
        }
        bestL = p.lab[0];
        return true;
    };
    long tenth = 0;
    double bestL = 101.0;
    for (long o = 9; o >= 1; --o) {
        if (darkestNeutral(10 * o, bestL)) {
            tenth = o;
        }
    }
    if (tenth > 0) {
        bestL = 101.0;
        for (long k = 10 * tenth + 10; k >= 10 * tenth - 10; --k) {
            if (darkestNeutral(k, bestL)) {
                e.maxK = k / 100.0;
                search_.estimatedBlackPoint = {ends.blackEnd.device[0], ends.blackEnd.device[1],
                                               ends.blackEnd.device[2], e.maxK};
            }
        }
    }

    if (e.maxK > 0.0) {
        const InkValues& estimated = search_.estimatedBlackPoint;
        const double allowance = std::min(e.inkLimit - estimated[3], 3.0);
        const double share =
            allowance <= 0.0
                ? 1.0
                : std::min(1.0, (estimated[0] + estimated[1] + estimated[2]) / allowance);
        e.gcr = 1.0 - share;
        e.kLength = std::min(1.0, 0.7 * e.gcr + 0.55);
        e.kOptimize = std::min(0.75, 0.5 * e.gcr + 0.5);
    } else {
        e.gcr = e.kLength = e.kOptimize = 0.0;
    }
}

}  // namespace gamutforge
