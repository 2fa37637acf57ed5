// BlackCurveFamilies: how quickly black takes over the grey scale once it starts.
#include "separation/black_curve_families.h"

#include "tables/axis_curve.h"
#include "tables/grid2d.h"

namespace gamutforge {

namespace {

// Five points of one curve, as drawn on a 360-step grid.
struct CurvePoints {
    double x[5];
    double y[5];
    int32_t degree;
};

// For each family its three curves: the shape at an early start, the middle
// shape and the shape at a late start.
constexpr CurvePoints kFamilyCurves[3][3] = {
    {
        {{0, 0.1027778, 0.5083333, 0.7472222, 1.0}, {0, 0.025, 0.4027778, 0.6888889, 1.0}, 2},
        {{0, 0.1027778, 0.5472222, 0.7833333, 1.0}, {0, 0.025, 0.3527778, 0.6472222, 1.0}, 2},
        {{0, 0.1055556, 0.5583333, 0.875, 1.0}, {0, 0.0194444, 0.2361111, 0.6722222, 1.0}, 2},
    },
    {
        {{0, 0.1027778, 0.5083333, 0.7472222, 1.0}, {0, 0.025, 0.4027778, 0.6888889, 1.0}, 2},
        {{0, 0.0972222, 0.5472222, 0.8194444, 1.0}, {0, 0.0333333, 0.3666667, 0.6888889, 1.0}, 2},
        {{0, 0.0972222, 0.5861111, 0.8444444, 1.0}, {0, 0.0333333, 0.3444444, 0.6833333, 1.0}, 2},
    },
    {
        {{0, 0.1027778, 0.5083333, 0.7472222, 1.0}, {0, 0.025, 0.4027778, 0.6888889, 1.0}, 2},
        {{0, 0.0916667, 0.5305556, 0.8194444, 1.0}, {0, 0.0444444, 0.4138889, 0.7638889, 1.0}, 2},
        {{0, 0.25, 0.5, 0.75, 1.0}, {0, 0.25, 0.5, 0.75, 1.0}, 1},
    },
};

constexpr int32_t kBlendNodes = 41;

}  // namespace

BlackCurveFamilies::BlackCurveFamilies() {
    ready_ = build();
}

bool BlackCurveFamilies::build() {
    if (!table_.resize(kPositions, kStarts, kFamilies, 1, 1.0, 1.0, 1.0)) {
        return false;
    }
    Grid2D blend;
    if (!blend.resize(kPositions, kBlendNodes, 1, 1.0, 1.0)) {
        return false;
    }
    const int32_t half = (kBlendNodes - 1) / 2;
    for (int32_t f = 0; f < kFamilies; ++f) {
        AxisCurve curves[3];
        for (int32_t c = 0; c < 3; ++c) {
            const CurvePoints& p = kFamilyCurves[f][c];
            if (!curves[c].setup(4, p.x, p.y, p.degree)) {
                return false;
            }
        }
        // g = 0 is the first curve, 0.5 the second, 1 the third, linear between.
        for (int32_t i = 0; i < kPositions; ++i) {
            const double x = i / 100.0;
            const double c1 = curves[0].evaluate(x);
            const double c2 = curves[1].evaluate(x);
            const double c3 = curves[2].evaluate(x);
            for (int32_t j = 0; j < kBlendNodes; ++j) {
                const double v = j <= half
                                     ? c1 + (j / static_cast<double>(half)) * (c2 - c1)
                                     : c2 + ((j - half) / static_cast<double>(half)) * (c3 - c2);
                blend.set(i, j, 0, v);
            }
        }
        blend.smooth(1, 4);
        // An early black start reads the last curve, a late one the first.
        for (int32_t k = 0; k < kPositions; ++k) {
            for (int32_t n = 0; n < kStarts; ++n) {
                const double point[2] = {k / 100.0, 1.0 - n / 100.0};
                table_.set(k, n, f, 0, blend.interpolateChannel(point, 0));
            }
        }
    }
    table_.smooth(1, 1, 0);
    return true;
}

double BlackCurveFamilies::share(double x, double start, double family) const {
    const double point[3] = {x, start, family};
    return table_.interpolateChannel(point, 0);
}

}  // namespace gamutforge
