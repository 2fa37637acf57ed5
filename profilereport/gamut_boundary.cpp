// The gamut of a profile as the largest chroma per L* and hue, and its volume.
#include "gamut_boundary.h"

#include <lcms2.h>

#include <cmath>
#include <numbers>

#include "profile_transforms.h"

namespace profilereport {

namespace {

// Steps of 4 chroma from outside, then of 1 inside the last coarse step, then
// halving down to 1 / 2^6, about 0.016 chroma. The round trip need not fail
// steadily outside the edge nor pass steadily inside it (an inaccurate table
// can put a bump of error just inside), so the search walks inwards in
// steps small enough not to stride over the outer rim, and halving is left
// to the last whole chroma.
constexpr double kCoarseStep = 4.0;
constexpr int kFineSteps = 4;
constexpr int kBisections = 6;

double radians(int hue) {
    return hue * std::numbers::pi / 180.0;
}

// Round trips the colours at `lightness` and chroma[h] in the direction of
// hue h for every ray with chroma[h] >= 0; inside[h] tells whether it came
// back within the tolerance. All rays go to lcms2 as one row.
class RayProbe {
  public:
    explicit RayProbe(cmsHTRANSFORM roundTrip) : roundTrip_(roundTrip) {}

    void test(double lightness, const std::vector<double>& chroma, std::vector<bool>& inside) {
        in_.clear();
        rays_.clear();
        for (int h = 0; h < GamutBoundary::kHues; ++h) {
            if (chroma[h] >= 0.0) {
                in_.push_back({lightness, chroma[h] * std::cos(radians(h)),
                               chroma[h] * std::sin(radians(h))});
                rays_.push_back(h);
            }
        }
        out_.resize(in_.size());
        cmsDoTransform(roundTrip_, in_.data(), out_.data(),
                       static_cast<cmsUInt32Number>(in_.size()));
        for (std::size_t k = 0; k < rays_.size(); ++k) {
            inside[rays_[k]] = cmsDeltaE(&in_[k], &out_[k]) <= GamutBoundary::kTolerance;
        }
    }

  private:
    cmsHTRANSFORM roundTrip_;
    std::vector<cmsCIELab> in_;
    std::vector<cmsCIELab> out_;
    std::vector<int> rays_;
};

// The boundary chroma of every hue at one L*.
void traceSlice(RayProbe& probe, double lightness, double* chroma) {
    constexpr int n = GamutBoundary::kHues;
    std::vector<double> low(n, -1.0);  // largest chroma known inside; -1: none yet
    std::vector<double> high(n, GamutBoundary::kMaxChroma + kCoarseStep);
    std::vector<double> trial(n);
    std::vector<bool> inside(n);
    // From outside inwards until every ray has met its gamut; the last
    // coarse step lands on the grey axis itself.
    for (double c = GamutBoundary::kMaxChroma, previous = c + 1.0; previous > 0.0;
         previous = c, c = std::max(c - kCoarseStep, 0.0)) {
        for (int h = 0; h < n; ++h) {
            trial[h] = low[h] < 0.0 ? c : -1.0;
        }
        probe.test(lightness, trial, inside);
        for (int h = 0; h < n; ++h) {
            if (trial[h] >= 0.0) {
                (inside[h] ? low : high)[h] = c;
            }
        }
    }
    // The outermost whole-chroma step inside, scanning down from the coarse
    // step that failed.
    const std::vector<double> coarse = low;
    std::vector<bool> settled(n, false);
    for (int d = kFineSteps - 1; d >= 1; --d) {
        for (int h = 0; h < n; ++h) {
            trial[h] = coarse[h] >= 0.0 && !settled[h] ? coarse[h] + d : -1.0;
        }
        probe.test(lightness, trial, inside);
        for (int h = 0; h < n; ++h) {
            if (trial[h] >= 0.0 && inside[h]) {
                low[h] = trial[h];
                settled[h] = true;
            }
        }
    }
    for (int h = 0; h < n; ++h) {
        high[h] = low[h] + 1.0;
    }
    for (int step = 0; step < kBisections; ++step) {
        for (int h = 0; h < n; ++h) {
            trial[h] = low[h] >= 0.0 ? (low[h] + high[h]) / 2.0 : -1.0;
        }
        probe.test(lightness, trial, inside);
        for (int h = 0; h < n; ++h) {
            if (trial[h] >= 0.0) {
                (inside[h] ? low : high)[h] = trial[h];
            }
        }
    }
    for (int h = 0; h < n; ++h) {
        chroma[h] = std::max(low[h], 0.0);
    }
}

double sliceArea(const double* chroma) {
    const double sine = std::sin(radians(1));
    double area = 0.0;
    for (int h = 0; h < GamutBoundary::kHues; ++h) {
        area += 0.5 * chroma[h] * chroma[(h + 1) % GamutBoundary::kHues] * sine;
    }
    return area;
}

}  // namespace

std::vector<double> GamutBoundary::topOutline() const {
    std::vector<double> top(kHues, 0.0);
    for (int l = 0; l < kLightnesses; ++l) {
        for (int h = 0; h < kHues; ++h) {
            top[h] = std::max(top[h], chromaAt(l, h));
        }
    }
    return top;
}

std::vector<double> GamutBoundary::cuspLightness() const {
    std::vector<double> cusp(kHues, 50.0);
    std::vector<double> best(kHues, -1.0);
    for (int l = 0; l < kLightnesses; ++l) {
        for (int h = 0; h < kHues; ++h) {
            if (chromaAt(l, h) > best[h]) {
                best[h] = chromaAt(l, h);
                cusp[h] = l * kLightnessStep;
            }
        }
    }
    return cusp;
}

double GamutBoundary::volume() const {
    double v = 0.0;
    for (int l = 0; l < kLightnesses; ++l) {
        const double weight = (l == 0 || l == kLightnesses - 1) ? 0.5 : 1.0;
        v += weight * kLightnessStep * sliceArea(&chroma[static_cast<std::size_t>(l) * kHues]);
    }
    return v;
}

bool computeGamutBoundary(const OutputProfile& profile, GamutBoundary& boundary,
                          std::string& error) {
    const TransformHandle roundTrip = makeLabRoundTrip(profile);
    if (!roundTrip) {
        error = "lcms2 cannot evaluate the A2B1 and B2A1 tables of " + profile.path;
        return false;
    }
    boundary.chroma.assign(
        static_cast<std::size_t>(GamutBoundary::kLightnesses) * GamutBoundary::kHues, 0.0);
    RayProbe probe(roundTrip.get());
    for (int l = 0; l < GamutBoundary::kLightnesses; ++l) {
        traceSlice(probe, l * GamutBoundary::kLightnessStep,
                   &boundary.chroma[static_cast<std::size_t>(l) * GamutBoundary::kHues]);
    }
    return true;
}

}  // namespace profilereport
