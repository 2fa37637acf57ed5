#include "gamut_boundary.h"

#include <lcms2.h>

#include <cmath>
#include <numbers>

#include "profile_transforms.h"

namespace {

// Coarse steps from outside, then halving the last step down to 8 / 2^9, about
// 0.016 chroma.
constexpr double kCoarseStep = 8.0;
constexpr int kBisections = 9;

double radians(int hue) {
    return hue * std::numbers::pi / 180.0;
}

// True for each colour that survives the round trip.
void survivors(cmsHTRANSFORM roundTrip, const std::vector<cmsCIELab>& in,
               std::vector<cmsCIELab>& out, std::vector<bool>& inside) {
    out.resize(in.size());
    cmsDoTransform(roundTrip, in.data(), out.data(), static_cast<cmsUInt32Number>(in.size()));
    inside.resize(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        inside[i] = cmsDeltaE(&in[i], &out[i]) <= GamutBoundary::kTolerance;
    }
}

// The boundary chroma of every hue at one L*. All rays step together so that
// lcms2 transforms whole rows.
void traceSlice(cmsHTRANSFORM roundTrip, double lightness, double* chroma) {
    constexpr int n = GamutBoundary::kHues;
    std::vector<double> low(n, -1.0);  // largest chroma known inside; -1: none yet
    std::vector<double> high(n, GamutBoundary::kMaxChroma + kCoarseStep);
    std::vector<cmsCIELab> in;
    std::vector<cmsCIELab> out;
    std::vector<bool> inside;
    std::vector<int> rays;
    // The last coarse step lands on the grey axis itself.
    for (double c = GamutBoundary::kMaxChroma, previous = c + 1.0; previous > 0.0;
         previous = c, c = std::max(c - kCoarseStep, 0.0)) {
        in.clear();
        rays.clear();
        for (int h = 0; h < n; ++h) {
            if (low[h] < 0.0) {
                in.push_back({lightness, c * std::cos(radians(h)), c * std::sin(radians(h))});
                rays.push_back(h);
            }
        }
        if (rays.empty()) {
            break;
        }
        survivors(roundTrip, in, out, inside);
        for (std::size_t k = 0; k < rays.size(); ++k) {
            if (inside[k]) {
                low[rays[k]] = c;
            } else {
                high[rays[k]] = c;
            }
        }
    }
    for (int step = 0; step < kBisections; ++step) {
        in.clear();
        rays.clear();
        for (int h = 0; h < n; ++h) {
            if (low[h] >= 0.0) {
                const double c = (low[h] + high[h]) / 2.0;
                in.push_back({lightness, c * std::cos(radians(h)), c * std::sin(radians(h))});
                rays.push_back(h);
            }
        }
        if (rays.empty()) {
            break;
        }
        survivors(roundTrip, in, out, inside);
        for (std::size_t k = 0; k < rays.size(); ++k) {
            const double c = (low[rays[k]] + high[rays[k]]) / 2.0;
            (inside[k] ? low : high)[rays[k]] = c;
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
    boundary.chroma.assign(static_cast<std::size_t>(GamutBoundary::kLightnesses) *
                               GamutBoundary::kHues,
                           0.0);
    for (int l = 0; l < GamutBoundary::kLightnesses; ++l) {
        traceSlice(roundTrip.get(), l * GamutBoundary::kLightnessStep,
                   &boundary.chroma[static_cast<std::size_t>(l) * GamutBoundary::kHues]);
    }
    return true;
}
