// ThreeToFourTransform's black generation: the black point, the black curve, the grey separation.
#include <algorithm>
#include <cmath>
#include <vector>

#include "characterisation/smoothers.h"
#include "separation/three_to_four_transform.h"
#include "trial_gamuts.h"

namespace gamutforge {

namespace {

// A trial counts as having a neutral only when its neutral part is more than
// a sliver of the axis.
constexpr double kMinNeutralFraction = 0.001;
constexpr int32_t kCurveKnots = 40;
constexpr int32_t kBlackCurveSteps = 50;
constexpr int32_t kNeutralLevels = 15;

double darknessOfL(double lightness) {
    return (100.0 - lightness) / 100.0;
}

double chromaOf(const EndPoint& point) {
    return std::sqrt(point.lab[1] * point.lab[1] + point.lab[2] * point.lab[2]);
}

TrialSettings trialFor(const SeparationParams& p, double gcr, double black) {
    return {inkForBlack(p.inkLimit, p.maxK, gcr, black), black, p.smoothing, p.interpolation};
}

// The curve through (0, 0), (knee, knee), (end, knee) rounded off at the knee,
// or a straight line from (0, 0) to (end, top) when the knee lies beyond the end.
void kneeCurve(double end, double knee, double top, Curve1D& curve) {
    if (end > knee) {
        const double xs[3] = {0.0, knee, end};
        const double ys[3] = {0.0, knee, knee};
        Curve1D corner;
        corner.set(2, xs, ys);
        curve = resampleSmooth(corner, kCurveKnots, 5);
    } else {
        const double xs[3] = {0.0, end / 2.0, end};
        const double ys[3] = {0.0, top / 2.0, top};
        curve.set(2, xs, ys);
    }
}

// A curve through recorded points; a single point gives a constant.
void curveThrough(const std::vector<double>& xs, const std::vector<double>& ys, Curve1D& curve) {
    if (xs.size() == 1) {
        const double x2[2] = {xs[0], xs[0] + 1.0};
        const double y2[2] = {ys[0], ys[0]};
        curve.set(1, x2, y2);
        return;
    }
    curve.set(static_cast<int32_t>(xs.size()) - 1, xs.data(), ys.data());
}

}  // namespace

double ThreeToFourTransform::blackAlongCurve(double position, double start, double family) const {
    if (position <= start) {
        return 0.0;
    }
    const double share = families_->share((position - start) / (1.0 - start), start, family);
    return search_.blackLinear.evaluate(share * outputParams_.maxK);
}

void ThreeToFourTransform::adjustGcrForBlack(SeparationParams& params, double black,
                                             double tolerance, NeutralEnds& ends) {
    const auto neutral = [&](double gcr) {
        return trials_->neutralEnds(trialFor(params, gcr, black), tolerance, ends) &&
               ends.neutralFraction > kMinNeutralFraction;
    };
    if (neutral(params.gcr)) {
        return;
    }
    const long w = std::lround(100.0 * params.gcr);
    for (long j = 1; j <= 100; ++j) {
        bool tried = false;
        if (w - j >= 0) {
            tried = true;
            if (neutral((w - j) / 100.0)) {
                params.gcr = (w - j) / 100.0;
                return;
            }
        }
        if (w + j <= 100) {
            tried = true;
            if (neutral((w + j) / 100.0)) {
                params.gcr = (w + j) / 100.0;
                return;
            }
        }
        if (!tried) {
            break;
        }
    }
    params.gcr = -1.0;
}

bool ThreeToFourTransform::findBlackPoint(double tolerance) {
    const long d = std::lround(100.0 * tolerance);
    const long o = std::lround(100.0 * outputParams_.maxK);
    NeutralEnds ends;
    for (long count = 0; count <= 100; ++count) {
        bool tried = false;
        for (const long k : {o - count, o + count}) {
            if (k < 0 || k > 100) {
                continue;
            }
            tried = true;
            const double black = k / 100.0;
            SeparationParams params = outputParams_;
            params.maxK = black;
            adjustGcrForBlack(params, black, tolerance, ends);
            if (params.gcr < 0) {
                continue;
            }
            outputParams_.maxK = black;
            outputParams_.gcr = params.gcr;
            search_.blackPoint = {ends.blackEnd.device[0], ends.blackEnd.device[1],
                                  ends.blackEnd.device[2], black};
            search_.blackDarkness = darknessOfL(ends.blackEnd.lab[0]);
            if (std::lround(100.0 * chromaOf(ends.blackEnd)) < d) {
                return true;
            }
        }
        if (!tried) {
            return false;
        }
    }
    return false;
}

void ThreeToFourTransform::buildDarknessCurves() {
    const double maxK = outputParams_.maxK;
    double blackOnly[kCurveKnots + 1] = {0.0};
    double grey[kCurveKnots + 1] = {0.0};
    search_.maxGreyDarkness = 0.0;
    for (int32_t i = 1; i <= kCurveKnots; ++i) {
        const double f = static_cast<double>(i) / kCurveKnots;
        blackOnly[i] = darknessOf(0.0, 0.0, 0.0, f * maxK);
        grey[i] = darknessOf(f, f, f, 0.0);
        search_.maxGreyDarkness = std::max(search_.maxGreyDarkness, grey[i]);
    }
    search_.blackOnlyDarkness.setUniform(kCurveKnots, 0.0, maxK, blackOnly);
    search_.greyDarkness.setUniform(kCurveKnots, 0.0, 1.0, grey);
    search_.maxBlackOnlyDarkness = blackOnly[kCurveKnots];

    // Black amounts spaced evenly in darkness rather than in ink.
    double linear[kCurveKnots + 1];
    linear[0] = 0.0;
    linear[kCurveKnots] = maxK;
    for (int32_t j = 1; j < kCurveKnots; ++j) {
        linear[j] = search_.blackOnlyDarkness.inverse(static_cast<double>(j) / kCurveKnots *
                                                      search_.maxBlackOnlyDarkness);
    }
    search_.blackLinear.setUniform(kCurveKnots, 0.0, maxK, linear);

    // Greys darker than the black point aim at the black point instead.
    Curve1D clip;
    kneeCurve(search_.maxGreyDarkness, search_.blackDarkness, search_.blackDarkness, clip);
    double target[kCurveKnots + 1];
    target[0] = 0.0;
    for (int32_t k = 1; k <= kCurveKnots; ++k) {
        target[k] = clip.evaluate(search_.greyDarkness.knotValue(k));
    }
    search_.greyTargetDarkness.setUniform(kCurveKnots, 0.0, 1.0, target);
}

void ThreeToFourTransform::buildNeutralRanges(double tolerance) {
    std::vector<double> blacks;
    std::vector<double> upper;
    std::vector<double> lower;
    const SeparationParams& p = outputParams_;
    NeutralEnds ends;
    for (int32_t level = kNeutralLevels; level >= 0; --level) {
        const double black =
            search_.blackLinear.evaluate(static_cast<double>(level) / kNeutralLevels * p.maxK);
        if (trials_->neutralEnds(trialFor(p, p.gcr, black), tolerance, ends) &&
            ends.neutralFraction > kMinNeutralFraction) {
            blacks.push_back(black);
            upper.push_back(darknessOfL(ends.blackEnd.lab[0]));
            lower.push_back(darknessOfL(ends.whiteEnd.lab[0]));
        }
    }
    search_.upperDarknessMin = upper.empty() ? 0.0 : *std::min_element(upper.begin(), upper.end());
    if (blacks.empty()) {
        search_.neutralUpper = Curve1D();
        search_.neutralLower = Curve1D();
        return;
    }
    curveThrough(blacks, upper, search_.neutralUpper);
    curveThrough(blacks, lower, search_.neutralLower);
}

int32_t ThreeToFourTransform::blackStartCost(double start, double family) const {
    int32_t cost = 0;
    for (int32_t i = 1; i < kBlackCurveSteps; ++i) {
        const double c = static_cast<double>(i) / kBlackCurveSteps;
        const double target = c * search_.blackDarkness;
        const double black = blackAlongCurve(c, start, family);
        const double upper = search_.neutralUpper.evaluate(black);
        const double lower = search_.neutralLower.evaluate(black);
        double miss = 0.0;
        if (!(lower <= target && target <= upper)) {
            miss = std::min(std::fabs(target - upper), std::fabs(target - lower));
        }
        cost += static_cast<int32_t>(std::floor(100.0 * miss + 0.5));
    }
    return cost;
}

void ThreeToFourTransform::chooseBlackStart() {
    const double gcr = outputParams_.gcr;
    const double c = std::min(0.8 * search_.blackDarkness, search_.upperDarknessMin);
    const double s0 = search_.blackDarkness > 0.0
                          ? c * (1.0 - outputParams_.kLength) / search_.blackDarkness
                          : 0.0;
    search_.kStart = s0;
    search_.familySelector = gcr;
    int32_t best = 1000000;
    for (int32_t count = 0; count <= 100; ++count) {
        const double u = count / 100.0;
        const double start = (1.0 - u) * s0;
        // Widen the search both ways from the requested family.
        for (const double family : {gcr + u * (1.0 - gcr), gcr * (1.0 - u)}) {
            const int32_t cost = blackStartCost(start, family);
            if (cost < best) {
                best = cost;
                search_.kStart = start;
                search_.familySelector = family;
            }
            if (cost == 0) {
                return;
            }
        }
    }
}

bool ThreeToFourTransform::buildGreySeparation(double tolerance) {
    const double maxK = outputParams_.maxK;
    double xs[kBlackCurveSteps + 1];
    double blacks[kBlackCurveSteps + 1];
    for (int32_t i = 0; i <= kBlackCurveSteps; ++i) {
        const double c = static_cast<double>(i) / kBlackCurveSteps;
        xs[i] = c * search_.blackDarkness;
        blacks[i] = blackAlongCurve(c, search_.kStart, search_.familySelector);
    }
    xs[kBlackCurveSteps] = search_.blackDarkness;
    blacks[0] = 0.0;
    blacks[kBlackCurveSteps] = maxK;
    Curve1D darknessToBlack;
    darknessToBlack.set(kBlackCurveSteps, xs, blacks);

    std::vector<double> ls = {0.0};
    const InkValues& black = search_.blackPoint;
    std::vector<double> inks[4] = {{black[0]}, {black[1]}, {black[2]}, {maxK}};
    std::vector<double> actual = {search_.blackDarkness};

    SeparationParams params = outputParams_;
    double lastFoundGcr = params.gcr;
    double previousBlack = 0.0;
    NeutralEnds ends;
    for (int32_t r = 1; r < kLightnessNodes - 1; ++r) {
        const double l = static_cast<double>(r) / (kLightnessNodes - 1);
        const double h = search_.greyTargetDarkness.evaluate(1.0 - l);
        const double black = darknessToBlack.evaluate(h);
        if (r == 1 || black != previousBlack) {
            // A level without a neutral leaves no usable gcr behind; the
            // next level searches from the last one that worked, as a
            // negative gcr would allow more ink than the limit.
            if (params.gcr < 0) {
                params.gcr = lastFoundGcr;
            }
            adjustGcrForBlack(params, black, tolerance, ends);
            if (params.gcr >= 0) {
                lastFoundGcr = params.gcr;
            }
        }
        previousBlack = black;
        if (params.gcr < 0) {
            continue;
        }
        const GreyAxis* axis = trials_->greyAxis(trialFor(params, params.gcr, black), tolerance);
        if (axis == nullptr) {
            continue;
        }
        const double lightness = 100.0 - 100.0 * h;
        const double ink[4] = {axis->greyC(lightness), axis->greyM(lightness),
                               axis->greyY(lightness), black};
        ls.push_back(l);
        for (int c = 0; c < 4; ++c) {
            inks[c].push_back(ink[c]);
        }
        actual.push_back(darknessOf(ink[0], ink[1], ink[2], ink[3]));
    }
    ls.push_back(1.0);
    for (std::vector<double>& channel : inks) {
        channel.push_back(0.0);
    }
    actual.push_back(0.0);

    const int32_t last = static_cast<int32_t>(ls.size()) - 1;
    for (int c = 0; c < 3; ++c) {
        smoothOpen(last, inks[c].data(), outputParams_.smoothing + 3);
    }
    greySeparation_.set(last, 3, ls.data());
    if (!greySeparation_.valid()) {
        return false;
    }
    for (int32_t i = 0; i <= last; ++i) {
        for (int c = 0; c < 4; ++c) {
            greySeparation_.setValue(i, c, inks[c][i]);
        }
    }

    // The black that alone is as dark as each grey, for the dark colours
    // that hand coloured ink over to black.
    Curve1D clip;
    kneeCurve(search_.blackDarkness, search_.maxBlackOnlyDarkness, search_.maxBlackOnlyDarkness,
              clip);
    std::vector<double> equivalent(ls.size(), 0.0);
    for (int32_t i = 0; i < last; ++i) {
        equivalent[i] = search_.blackOnlyDarkness.inverse(clip.evaluate(actual[i]));
    }
    greyBlackEquivalent_.set(last, ls.data(), equivalent.data());
    return greyBlackEquivalent_.valid();
}

bool ThreeToFourTransform::buildSeparation() {
    if (isRgbPrinter_ || outputParams_.maxK == 0.0) {
        fillSeparationGrid(true);
        return true;
    }
    if (model_.failed()) {
        return false;
    }
    const double requested = outputParams_.chromaTolerance;
    bool found = false;
    for (int32_t n = 100; n >= 0 && !found; --n) {
        outputParams_.chromaTolerance = n * requested / 100.0;
        found = findBlackPoint(neutralTolerance());
    }
    if (!found) {
        return false;
    }
    if (outputParams_.maxK <= 0.0) {
        // The darkest neutral needs no black: there is no black to generate.
        fillSeparationGrid(true);
        return true;
    }
    const double tolerance = neutralTolerance();
    buildDarknessCurves();
    buildNeutralRanges(tolerance);
    chooseBlackStart();
    if (!buildGreySeparation(tolerance)) {
        return false;
    }
    fillSeparationGrid(false);
    return true;
}

}  // namespace gamutforge
