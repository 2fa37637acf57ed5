// GamutModel: building the gamut boundary from a device-to-Lab table.
#include "separation/gamut_model.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "characterisation/segment2d.h"
#include "characterisation/smoothers.h"
#include "gamut_hue_weights.h"
#include "tables/multi_curve.h"

namespace gamutforge {

namespace {

constexpr int32_t kRows = GamutModel::kLightnessSteps + 1;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Far ends of the probe segments: beyond any chroma a printer reaches.
constexpr double kProbeLength = 500.0;
constexpr double kProbeStart = -1.0;

// The crossing test rotates each probe into the edge's frame, which costs a
// few transcendental calls. Edges that lie clearly to one side of the probe
// (by far more than the rotation's rounding) cannot be crossed and are not
// handed to it; edges near the probe always are, so results stay those of
// testing every edge.
constexpr double kSideMargin = 1e-6;

}  // namespace

GamutModel::GamutModel(bool coarse)
    : coarse_(coarse),
      hueNodes_(coarse ? 49 : 91),
      hueSteps_(hueNodes_ - 1),
      hueChordUnit_(std::sqrt(100.0 * 100.0 + 100.0 * 100.0)) {
    const std::size_t points = static_cast<std::size_t>(hueNodes_) * kRows;
    surface_.assign(points * kSurfaceFields, 0.0);
    surfacePolar_.assign(points * kPolarFields, 0.0);
    lightnessCurves_.resize(static_cast<std::size_t>(hueNodes_));
    hueMinL_.assign(static_cast<std::size_t>(hueNodes_), 0.0);
    hueMaxL_.assign(static_cast<std::size_t>(hueNodes_), 0.0);

    double hueAngles[kGamutHueWeights.size()];
    for (std::size_t k = 0; k < kGamutHueWeights.size(); ++k) {
        hueAngles[k] = static_cast<double>(k) * std::numbers::pi / 60.0;
    }
    hueWeight_.set(static_cast<int32_t>(kGamutHueWeights.size()) - 1, hueAngles,
                   kGamutHueWeights.data());

    // Tables read before they are built answer 0 rather than stale memory.
    maxChroma_.resize(hueNodes_, kRows, 1, kTwoPi, 100.0);
    for (int32_t i = 0; i < kRows; ++i) {
        for (int32_t k = 0; k < hueNodes_; ++k) {
            maxChroma_.set(k, i, 0, 0.0);
        }
    }
    outsideDistance_.resize(20, 20, 20, 1, 100.0, 256.0, 256.0);
    lightnessWeight_.resize(28, 28, 28, 1, 100.0, 256.0, 256.0);
    for (Grid3D* table : {&outsideDistance_, &lightnessWeight_}) {
        for (int32_t z = 0; z < table->nz(); ++z) {
            for (int32_t y = 0; y < table->ny(); ++y) {
                for (int32_t x = 0; x < table->nx(); ++x) {
                    table->set(x, y, z, 0, 0.0);
                }
            }
        }
    }

    cuspLine_.resize(hueSteps_);
    slices_.resize(kRows);
    boundaryLine_.resize(kLightnessSteps);
    surfaceIndex_.reserve(kRows, hueSteps_);
    scratch_.assign(static_cast<std::size_t>(std::max(hueNodes_, kRows)), 0.0);
    rays_.resize(static_cast<std::size_t>(hueSteps_));
    for (int32_t k = 0; k < hueSteps_; ++k) {
        const double angle = kTwoPi * k / hueSteps_;
        rays_[k].set(0.0, 0.0, kProbeLength * std::cos(angle), kProbeLength * std::sin(angle));
    }
}

int32_t GamutModel::buildFromRgbTable(const Grid3D& table, int32_t smoothing,
                                      InterpolationMethod method) {
    valid_ = false;
    if (!sampler_.sampleRgbTable(coarse_ ? 21 : 41, table, method)) {
        return -1;
    }
    return build(smoothing);
}

int32_t GamutModel::buildFromCmykModel(Grid4D& model, double inkLimit, double black,
                                       int32_t smoothing, InterpolationMethod method) {
    valid_ = false;
    if (!sampler_.sampleCmykModel(coarse_ ? 21 : 41, model, inkLimit, black, method)) {
        return -1;
    }
    return build(smoothing);
}

int32_t GamutModel::build(int32_t smoothing) {
    valid_ = false;
    smoothing_ = smoothing;
    surfaceSmoothed_ = false;
    traceSurface();
    smoothSurfaceRows(smoothing);
    smoothSurfaceColumns(smoothing);
    updatePolar();
    if (!buildLightnessCurves()) {
        return -1;
    }
    buildSlicesAndChroma();
    if (!buildCuspLine()) {
        return -1;
    }
    refreshSurfaceIndex();
    valid_ = true;
    return 0;
}

void GamutModel::traceSurface() {
    for (int32_t i = 0; i < kRows; ++i) {
        for (int32_t k = 0; k < hueNodes_; ++k) {
            const ColourTriple rgb = hslToRgb({static_cast<double>(k) / hueSteps_, i / 100.0, 1.0});
            const double device[3] = {1.0 - rgb[0], 1.0 - rgb[1], 1.0 - rgb[2]};
            double* point = surfaceAt(k, i);
            sampler_.labGrid.interpolate(device, point);
            point[3] = rgb[0];
            point[4] = rgb[1];
            point[5] = rgb[2];
        }
    }
}

void GamutModel::smoothSurfaceRows(int32_t smoothing) {
    // Each sector runs between two pure colours, which stay where they are so
    // the corners of the device cube are not rounded off.
    const int32_t sector = hueSteps_ / 6;
    double* v = scratch_.data();
    for (int32_t i = 0; i < kRows; ++i) {
        for (int32_t c = 0; c < 3; ++c) {
            for (int32_t k = 0; k < hueNodes_; ++k) {
                v[k] = surfaceAt(k, i)[c];
            }
            for (int32_t s = 0; s < 6; ++s) {
                for (int32_t w = smoothing + 3; w >= 1; --w) {
                    smoothOpen(sector, v + s * sector, w);
                }
            }
            for (int32_t k = 0; k < hueNodes_; ++k) {
                surfaceAt(k, i)[c] = v[k];
            }
        }
    }
}

void GamutModel::smoothSurfaceColumns(int32_t smoothing) {
    // Black, the pure colour and white are the ends of the two halves and keep
    // their values; the dark half gets a single pass only.
    const int32_t half = kLightnessSteps / 2;
    double* v = scratch_.data();
    for (int32_t k = 0; k < hueNodes_; ++k) {
        for (int32_t c = 0; c < 3; ++c) {
            for (int32_t i = 0; i < kRows; ++i) {
                v[i] = surfaceAt(k, i)[c];
            }
            if (smoothing + 2 >= 1) {
                smoothOpen(half, v, smoothing + 2);
            }
            for (int32_t w = smoothing + 2; w >= 1; --w) {
                smoothOpen(half, v + half, w);
            }
            for (int32_t i = 0; i < kRows; ++i) {
                surfaceAt(k, i)[c] = v[i];
            }
        }
    }
}

void GamutModel::updatePolar() {
    maxSurfaceChroma_ = 0.0;
    for (int32_t k = 0; k < hueNodes_; ++k) {
        for (int32_t i = 0; i < kRows; ++i) {
            const double* point = surfaceAt(k, i);
            double* polar = polarAt(k, i);
            const double angle = hueAngle(point[1], point[2]);
            polar[0] = angle;
            polar[1] = std::sqrt(point[1] * point[1] + point[2] * point[2]);
            polar[2] = 100.0 * std::cos(angle);
            polar[3] = 100.0 * std::sin(angle);
            maxSurfaceChroma_ = std::max(maxSurfaceChroma_, polar[1]);
        }
    }
}

bool GamutModel::buildLightnessCurves() {
    blackL_ = kNoBlackL;
    whiteL_ = -1.0;
    for (int32_t k = 0; k < hueSteps_; ++k) {
        buildLightnessCurve(k);
        if (hueMinL_[k] < blackL_) {
            blackL_ = hueMinL_[k];
        }
        if (hueMaxL_[k] > whiteL_) {
            whiteL_ = hueMaxL_[k];
        }
    }
    lightnessCurves_[hueSteps_] = lightnessCurves_[0];
    hueMinL_[hueSteps_] = hueMinL_[0];
    hueMaxL_[hueSteps_] = hueMaxL_[0];
    return blackL_ != kNoBlackL;
}

void GamutModel::listEdgesByLevel(int32_t k, double minL, double span, int32_t m) {
    // Level d lies at minL + d span / m, rising with d, so an edge can only
    // meet the levels of a run of d around its own lightness range. The run
    // is widened by one level each way against rounding in the division;
    // the side test then decides exactly as it does for any other edge.
    const double scale = m / span;
    const auto levelRange = [&](int32_t e, int32_t& first, int32_t& last) {
        const double l0 = surfaceAt(k, e)[0];
        const double l1 = surfaceAt(k, e + 1)[0];
        if (std::isnan(l0) || std::isnan(l1)) {
            // Listed everywhere and left to the crossing test.
            first = 1;
            last = m - 1;
            return;
        }
        const double low = (std::min(l0, l1) - kSideMargin - minL) * scale;
        const double high = (std::max(l0, l1) + kSideMargin - minL) * scale;
        first = static_cast<int32_t>(std::floor(std::clamp(low, 0.0, double(m)))) - 1;
        last = static_cast<int32_t>(std::ceil(std::clamp(high, 0.0, double(m)))) + 1;
        first = std::max(first, 1);
        last = std::min(last, m - 1);
    };
    levelEdgeStart_.assign(static_cast<std::size_t>(m) + 1, 0);
    int32_t first = 0;
    int32_t last = 0;
    for (int32_t e = 0; e < kLightnessSteps; ++e) {
        levelRange(e, first, last);
        for (int32_t d = first; d <= last; ++d) {
            ++levelEdgeStart_[d + 1];
        }
    }
    for (int32_t d = 1; d <= m; ++d) {
        levelEdgeStart_[d] += levelEdgeStart_[d - 1];
    }
    levelEdges_.resize(static_cast<std::size_t>(levelEdgeStart_[m]));
    levelEdgeFill_.assign(levelEdgeStart_.begin(), levelEdgeStart_.end());
    // Filled in edge order, so each level sums its crossings in edge order.
    for (int32_t e = 0; e < kLightnessSteps; ++e) {
        levelRange(e, first, last);
        for (int32_t d = first; d <= last; ++d) {
            levelEdges_[levelEdgeFill_[d]++] = e;
        }
    }
}

void GamutModel::buildLightnessCurve(int32_t k) {
    Polyline2D& line = boundaryLine_;
    double minL = std::numeric_limits<double>::infinity();
    double maxL = -minL;
    int32_t iMin = 0;
    int32_t iMax = 0;
    for (int32_t i = 0; i < kRows; ++i) {
        const double* p = surfaceAt(k, i);
        line.setBoth(i, p[3], p[4], p[5], p[0], p[1], p[2]);
        if (p[0] < minL) {
            minL = p[0];
            iMin = i;
        }
        if (p[0] > maxL) {
            maxL = p[0];
            iMax = i;
        }
    }
    Curve1D& curve = lightnessCurves_[k];
    if (!std::isfinite(minL) || !std::isfinite(maxL)) {
        // No usable lightness on this hue: it takes part in no outline.
        hueMinL_[k] = std::numeric_limits<double>::quiet_NaN();
        hueMaxL_[k] = std::numeric_limits<double>::quiet_NaN();
        curve.set(0, nullptr, nullptr);
        return;
    }
    const double span = maxL - minL;
    const int64_t m = std::llround(span);
    curveX_.clear();
    curveY_.clear();
    curveX_.push_back(minL);
    curveY_.push_back(iMin / 100.0);
    if (m < 2) {
        if (!(maxL > minL)) {
            maxL = minL + 0.01;
        }
    } else {
        if (!reference_) {
            listEdgesByLevel(k, minL, span, static_cast<int32_t>(m));
        }
        Segment2D probe;
        for (int32_t d = 1; d < m; ++d) {
            const double u = minL + d * span / m;
            probe.set(kProbeStart, u, kProbeLength, u);
            double sum = 0.0;
            int32_t crossings = 0;
            const int32_t begin = reference_ ? 0 : levelEdgeStart_[d];
            const int32_t end = reference_ ? kLightnessSteps : levelEdgeStart_[d + 1];
            for (int32_t j = begin; j < end; ++j) {
                const int32_t e = reference_ ? j : levelEdges_[j];
                const double l0 = surfaceAt(k, e)[0];
                const double l1 = surfaceAt(k, e + 1)[0];
                if (!reference_ && ((l0 < u - kSideMargin && l1 < u - kSideMargin) ||
                                    (l0 > u + kSideMargin && l1 > u + kSideMargin))) {
                    continue;
                }
                const double f = line.chromaPlane().edge(e).crossingFraction(probe);
                if (f >= 0.0 && f <= 1.0) {
                    sum += e + f;
                    ++crossings;
                }
            }
            if (crossings > 0) {
                curveX_.push_back(u);
                curveY_.push_back(sum / crossings / 100.0);
            }
        }
    }
    curveX_.push_back(maxL);
    curveY_.push_back(iMax / 100.0);
    hueMinL_[k] = minL;
    hueMaxL_[k] = maxL;
    curve.set(static_cast<int32_t>(curveX_.size()) - 1, curveX_.data(), curveY_.data());
}

void GamutModel::sliceAt(double lightness, Polyline2D& outline) const {
    // One vertex per hue and a closing copy of the first.
    constexpr int32_t kMaxVertices = 92;
    double vertices[kMaxVertices][6];
    int32_t count = 0;
    for (int32_t k = 0; k < hueSteps_; ++k) {
        if (!(hueMinL_[k] <= lightness && lightness <= hueMaxL_[k])) {
            continue;
        }
        const double t = lightnessCurves_[k].evaluate(lightness);
        const ColourTriple rgb = hslToRgb({static_cast<double>(k) / hueSteps_, t, 1.0});
        const double device[3] = {1.0 - rgb[0], 1.0 - rgb[1], 1.0 - rgb[2]};
        sampler_.deviceGrid.interpolate(device, vertices[count]);
        sampler_.labGrid.interpolate(device, vertices[count] + 3);
        ++count;
    }
    if (count < 3) {
        count = 0;
    } else {
        const double* first = vertices[0];
        const double* last = vertices[count - 1];
        if (last[4] != first[4] || last[5] != first[5]) {
            std::copy(first, first + 6, vertices[count]);
            ++count;
        }
    }
    // An outline of the same size is overwritten in place: every vertex,
    // point and edge end is set below, which leaves exactly what a fresh
    // resize would, without reallocating for each of the many slices.
    const int32_t last = count > 0 ? count - 1 : 0;
    if (reference_ || !outline.ready() || outline.count() != last) {
        outline.resize(last);
    }
    if (count == 0) {
        outline.setBoth(0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0);
        outline.vertex(0).spare = 0.0;
        return;
    }
    for (int32_t v = 0; v < count; ++v) {
        const double* p = vertices[v];
        outline.setBoth(v, p[0], p[1], p[2], p[3], p[4], p[5]);
        outline.vertex(v).spare = 0.0;
    }
}

void GamutModel::buildSlicesAndChroma() {
    for (int32_t i = 0; i < kRows; ++i) {
        for (int32_t k = 0; k < hueNodes_; ++k) {
            maxChroma_.set(k, i, 0, 0.0);
        }
    }
    for (int32_t s = 0; s < kRows; ++s) {
        Polyline2D& outline = slices_[s];
        sliceAt(s, outline);
        if (outline.count() <= 1 || !(blackL_ < s && s < whiteL_)) {
            continue;
        }
        if (!reference_) {
            listEdgesByRay(outline);
        }
        for (int32_t k = 0; k < hueSteps_; ++k) {
            maxChroma_.set(k, s, 0, rayChroma(outline, k));
        }
    }
    for (int32_t s = 0; s < kRows; ++s) {
        maxChroma_.set(hueSteps_, s, 0, maxChroma_.get(0, s, 0));
    }
}

void GamutModel::listEdgesByRay(const Polyline2D& outline) {
    // A ray can only cross an edge whose angular extent, seen from the
    // origin, covers the ray's angle. The extent is widened far beyond the
    // rounding of the crossing test; an edge passing close to the origin
    // subtends nearly half a turn or more and is listed for every ray.
    constexpr double kAngleMargin = 1e-6;
    constexpr double kOriginMargin = 1e-3;
    const int32_t last = outline.count();
    const int32_t rays = hueSteps_;
    const double raysPerRadian = rays / kTwoPi;
    vertexAngles_.resize(static_cast<std::size_t>(last) + 1);
    for (int32_t v = 0; v <= last; ++v) {
        vertexAngles_[v] = std::atan2(outline.b(v), outline.a(v));
    }
    // Per edge: first ray index (any integer, taken modulo the ray count) and
    // how many rays follow it.
    edgeRays_.resize(static_cast<std::size_t>(last));
    rayEdgeStart_.assign(static_cast<std::size_t>(rays) + 1, 0);
    for (int32_t e = 0; e < last; ++e) {
        const double pa = outline.a(e);
        const double pb = outline.b(e);
        const double da = outline.a(e + 1) - pa;
        const double db = outline.b(e + 1) - pb;
        const double length2 = da * da + db * db;
        const double t = length2 > 0.0 ? std::clamp(-(pa * da + pb * db) / length2, 0.0, 1.0) : 0.0;
        const double na = pa + t * da;
        const double nb = pb + t * db;
        const double from = vertexAngles_[e];
        double sweep = vertexAngles_[e + 1] - from;
        if (sweep > std::numbers::pi) {
            sweep -= kTwoPi;
        } else if (sweep < -std::numbers::pi) {
            sweep += kTwoPi;
        }
        int32_t first = 0;
        int32_t count = rays;
        if (na * na + nb * nb > kOriginMargin * kOriginMargin &&
            std::fabs(sweep) < std::numbers::pi - kOriginMargin) {
            const double low = std::min(from, from + sweep) - kAngleMargin;
            const double high = std::max(from, from + sweep) + kAngleMargin;
            first = static_cast<int32_t>(std::ceil(low * raysPerRadian)) + rays;
            count = std::clamp(
                static_cast<int32_t>(std::floor(high * raysPerRadian)) + rays - first + 1, 0, rays);
        }
        edgeRays_[e] = {first, count};
        for (int32_t j = 0; j < count; ++j) {
            ++rayEdgeStart_[(first + j) % rays + 1];
        }
    }
    for (int32_t k = 1; k <= rays; ++k) {
        rayEdgeStart_[k] += rayEdgeStart_[k - 1];
    }
    rayEdges_.resize(static_cast<std::size_t>(rayEdgeStart_[rays]));
    rayEdgeFill_.assign(rayEdgeStart_.begin(), rayEdgeStart_.end());
    // Filled in edge order; the largest crossing does not depend on it.
    for (int32_t e = 0; e < last; ++e) {
        const auto [first, count] = edgeRays_[e];
        for (int32_t j = 0; j < count; ++j) {
            rayEdges_[rayEdgeFill_[(first + j) % rays]++] = e;
        }
    }
}

double GamutModel::rayChroma(const Polyline2D& outline, int32_t k) const {
    const Segment2D& ray = rays_[k];
    const int32_t begin = reference_ ? 0 : rayEdgeStart_[k];
    const int32_t end = reference_ ? outline.count() : rayEdgeStart_[k + 1];
    double best = 0.0;
    for (int32_t j = begin; j < end; ++j) {
        const int32_t e = reference_ ? j : rayEdges_[j];
        const double t = ray.crossingFraction(outline.plane().edge(e));
        if (t >= 0.0 && t <= 1.0) {
            best = std::max(best, kProbeLength * t);
        }
    }
    return best;
}

bool GamutModel::buildCuspLine() {
    // Records (hue fraction, L*, a*, b*) of the most chromatic point per hue.
    curveX_.clear();
    curveY_.clear();
    for (int32_t k = 0; k < hueSteps_; ++k) {
        double best = 0.0;
        int32_t at = -1;
        for (int32_t j = 0; j < kLightnessSteps; ++j) {
            const double chroma = maxChroma_.get(k, j, 0);
            if (chroma > best) {
                best = chroma;
                at = j;
            }
        }
        if (at < 0) {
            continue;
        }
        const double angle = kTwoPi * k / hueSteps_;
        curveX_.push_back(static_cast<double>(k) / hueSteps_);
        curveY_.push_back(at);
        curveY_.push_back(std::cos(angle) * best);
        curveY_.push_back(std::sin(angle) * best);
    }
    if (curveX_.empty()) {
        return false;
    }
    // The copy of the first record one turn later closes the hue circle.
    curveX_.push_back(curveX_[0] + 1.0);
    for (int32_t c = 0; c < 3; ++c) {
        curveY_.push_back(curveY_[c]);
    }
    const int32_t last = static_cast<int32_t>(curveX_.size()) - 1;
    cuspCurve_.set(last, 2, curveX_.data());
    for (int32_t j = 0; j <= last; ++j) {
        for (int32_t c = 0; c < 3; ++c) {
            cuspCurve_.setValue(j, c, curveY_[static_cast<std::size_t>(j) * 3 + c]);
        }
    }
    for (int32_t k = 0; k < hueSteps_; ++k) {
        double fraction = static_cast<double>(k) / hueSteps_;
        if (fraction < curveX_[0]) {
            fraction += 1.0;
        }
        double lab[3];
        cuspCurve_.evaluate(fraction, lab);
        cuspLine_.setBoth(k, 0.0, 0.0, 0.0, lab[0], lab[1], lab[2]);
    }
    cuspLine_.setBoth(hueSteps_, 0.0, 0.0, 0.0, cuspLine_.lightness(0), cuspLine_.a(0),
                      cuspLine_.b(0));
    return true;
}

void GamutModel::refreshSurfaceIndex() {
    for (int32_t i = 0; i < kRows; ++i) {
        for (int32_t k = 0; k < hueSteps_; ++k) {
            const double* polar = polarAt(k, i);
            surfaceIndex_.setPoint(i, k, surfaceAt(k, i), polar[1], polar[2], polar[3]);
        }
    }
    surfaceIndex_.finish();
}

}  // namespace gamutforge
