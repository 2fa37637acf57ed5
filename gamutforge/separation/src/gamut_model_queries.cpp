// Queries and derived tables of a built GamutModel.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "characterisation/smoothers.h"
#include "separation/gamut_model.h"

namespace gamutforge {

namespace {

constexpr int32_t kRows = GamutModel::kLightnessSteps + 1;
constexpr double kNoSlice = 1e9;

}  // namespace

void GamutModel::smoothSlice(Polyline2D& outline, int32_t halfWidth) {
    const int32_t last = outline.count();
    if (last < 2) {
        return;
    }
    // Outlines hold one vertex per hue plus the closing one.
    constexpr int32_t kMaxVertices = 128;
    double a[kMaxVertices];
    double b[kMaxVertices];
    std::vector<double> wide;
    double* pa = a;
    double* pb = b;
    if (last >= kMaxVertices) {
        wide.resize(2 * static_cast<std::size_t>(last + 1));
        pa = wide.data();
        pb = pa + last + 1;
    }
    for (int32_t v = 0; v <= last; ++v) {
        pa[v] = outline.a(v);
        pb[v] = outline.b(v);
    }
    smoothCircular(last, pa, halfWidth);
    smoothCircular(last, pb, halfWidth);
    for (int32_t v = 0; v <= last; ++v) {
        outline.setSecond(v, outline.lightness(v), pa[v], pb[v]);
    }
}

void GamutModel::smoothSurface(int32_t halfWidth, int32_t passes) {
    const int32_t h = std::max(halfWidth, 0);
    const double count = static_cast<double>(2 * h + 1) * (2 * h + 1);
    std::vector<double> copy(static_cast<std::size_t>(hueSteps_) * kRows * 3);
    for (int32_t pass = 0; pass < passes; ++pass) {
        for (int32_t k = 0; k < hueSteps_; ++k) {
            for (int32_t i = 0; i < kRows; ++i) {
                std::copy(surfaceAt(k, i), surfaceAt(k, i) + 3,
                          copy.begin() + (static_cast<std::ptrdiff_t>(k) * kRows + i) * 3);
            }
        }
        for (int32_t k = 0; k < hueSteps_; ++k) {
            for (int32_t i = 0; i < kRows; ++i) {
                double sum[3] = {0.0, 0.0, 0.0};
                for (int32_t dk = -h; dk <= h; ++dk) {
                    // The hues form a ring; lightness stops at black and white.
                    const int32_t kk = ((k + dk) % hueSteps_ + hueSteps_) % hueSteps_;
                    for (int32_t di = -h; di <= h; ++di) {
                        const int32_t ii = std::clamp(i + di, 0, kRows - 1);
                        const double* p = &copy[(static_cast<std::size_t>(kk) * kRows + ii) * 3];
                        sum[0] += p[0];
                        sum[1] += p[1];
                        sum[2] += p[2];
                    }
                }
                double* point = surfaceAt(k, i);
                for (int32_t c = 0; c < 3; ++c) {
                    point[c] = sum[c] / count;
                }
            }
        }
    }
    updatePolar();
    if (passes > 0) {
        for (int32_t i = 0; i < kRows; ++i) {
            std::copy(surfaceAt(0, i), surfaceAt(0, i) + 3, surfaceAt(hueSteps_, i));
            std::copy(polarAt(0, i), polarAt(0, i) + kPolarFields, polarAt(hueSteps_, i));
        }
        surfaceSmoothed_ = true;
    }
    refreshSurfaceIndex();
}

double GamutModel::distanceToSurface(double lightness, double a, double b) const {
    double best = kNoSlice;
    for (int32_t s = 1; s < kLightnessSteps; ++s) {
        const Polyline2D& outline = slices_[s];
        if (outline.count() <= 2) {
            continue;
        }
        const double dl = s - lightness;
        // The lightness gap alone already exceeds the best: the minimum cannot
        // come from this slice (the shrink factor covers rounding).
        if (std::fabs(dl) * (1.0 - 1e-9) > best) {
            continue;
        }
        const PathPoint nearest = outline.nearestOnPath(a, b);
        if (!nearest.found) {
            continue;
        }
        const double d = std::sqrt(dl * dl + (nearest.squaredDeltaA + nearest.squaredDeltaB));
        if (d < best) {
            best = d;
        }
    }
    return best;
}

ColourTriple GamutModel::nearestSurfaceDevice(const ColourTriple& lab,
                                              double lightnessWeight) const {
    const int32_t index = surfaceIndex_.nearest({lab[0], lab[1], lab[2]}, lightnessWeight);
    const double* point = surfacePoint(index % hueSteps_, index / hueSteps_);
    return {point[3], point[4], point[5]};
}

ColourTriple GamutModel::weightedNearestSurfaceDevice(const ColourTriple& lab,
                                                      double lightnessWeight) const {
    const double angle = hueAngle(lab[1], lab[2]);
    const GamutSurfaceIndex::HueTerms terms = {
        std::sqrt(lab[1] * lab[1] + lab[2] * lab[2]),
        100.0 * std::cos(angle),
        100.0 * std::sin(angle),
        0.7 * hueWeight_.evaluate(angle),
        hueChordUnit_,
    };
    const int32_t index =
        surfaceIndex_.weightedNearest({lab[0], lab[1], lab[2]}, lightnessWeight, terms);
    const double* point = surfacePoint(index % hueSteps_, index / hueSteps_);
    return {point[3], point[4], point[5]};
}

void GamutModel::buildMappingTables(double light, double mid, double shadow) {
    buildOutsideDistance();
    buildLightnessWeight(light, mid, shadow);
}

void GamutModel::buildOutsideDistance() {
    Grid3D& table = outsideDistance_;
    Polyline2D outline;
    double largest = 0.0;
    for (int32_t x = 0; x < table.nx(); ++x) {
        const double lightness = table.nodeCoordinate(x, 0);
        // The outline depends on L* alone, so one per lightness plane serves.
        sliceAt(lightness, outline);
        for (int32_t z = 0; z < table.nz(); ++z) {
            const double b = table.nodeCoordinate(z, 2) - 128.0;
            for (int32_t y = 0; y < table.ny(); ++y) {
                const double a = table.nodeCoordinate(y, 1) - 128.0;
                const double value =
                    outline.contains(a, b) ? 0.0 : distanceToSurface(lightness, a, b);
                table.set(x, y, z, 0, value);
                largest = std::max(largest, value);
            }
        }
    }
    for (int32_t z = 0; z < table.nz(); ++z) {
        for (int32_t y = 0; y < table.ny(); ++y) {
            for (int32_t x = 0; x < table.nx(); ++x) {
                const double value = table.get(x, y, z, 0);
                table.set(x, y, z, 0, value > 0.0 ? value / largest : 0.0);
            }
        }
    }
    table.smooth(1, 1, 1);
    table.rescale(0.0, 1.0);
}

void GamutModel::buildLightnessWeight(double light, double mid, double shadow) {
    Grid3D& table = lightnessWeight_;
    Curve1D cusp;
    if (cuspLightnessCurve(cusp, smoothing_) != 0) {
        return;
    }
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -lowest;
    for (int32_t z = 0; z < table.nz(); ++z) {
        const double b = table.nodeCoordinate(z, 2) - 128.0;
        for (int32_t y = 0; y < table.ny(); ++y) {
            const double a = table.nodeCoordinate(y, 1) - 128.0;
            const double cuspL = cusp.evaluate(hueAngle(a, b));
            for (int32_t x = 0; x < table.nx(); ++x) {
                const double lightness = table.nodeCoordinate(x, 0);
                double value;
                if (cuspL < lightness) {
                    const double ratio = (100.0 - lightness) / (100.0 - cuspL);
                    if (ratio < 0.0) {
                        value = light;
                    } else {
                        const double v = std::min(ratio, 1.0) * std::min(ratio, 1.0);
                        value = light * (1.0 - v) + mid * v;
                    }
                } else {
                    // A cusp at L* = 0 can only meet L* = 0 here: that is the
                    // cusp lightness itself, where the weight is `mid`.
                    const double v = cuspL > 0.0 ? (lightness / cuspL) * (lightness / cuspL) : 1.0;
                    value = shadow * (1.0 - v) + mid * v;
                }
                table.set(x, y, z, 0, value);
                lowest = std::min(lowest, value);
                highest = std::max(highest, value);
            }
        }
    }
    table.smooth(1, 1, 1);
    table.smooth(2, 2, 2);
    table.smooth(3, 3, 3);
    table.rescale(lowest, highest);
    maxLightnessWeight_ = highest;
}

double GamutModel::outsideDistanceAt(const ColourTriple& lab) const {
    const double point[3] = {lab[0], lab[1] + 128.0, lab[2] + 128.0};
    return outsideDistance_.interpolateChannel(point, 0);
}

double GamutModel::lightnessWeightAt(const ColourTriple& lab) const {
    const double point[3] = {lab[0], lab[1] + 128.0, lab[2] + 128.0};
    return lightnessWeight_.interpolateChannel(point, 0);
}

int32_t GamutModel::cuspLightnessCurve(Curve1D& curve, int32_t halfWidth) const {
    std::vector<double> values(static_cast<std::size_t>(hueNodes_));
    for (int32_t k = 0; k <= hueSteps_; ++k) {
        values[k] = cuspLine_.lightness(k);
    }
    if (halfWidth > 0) {
        smoothCircular(hueSteps_, values.data(), halfWidth);
    }
    curve.setUniform(hueSteps_, 0.0, 2.0 * std::numbers::pi, values.data());
    return curve.valid() ? 0 : -1;
}

}  // namespace gamutforge
