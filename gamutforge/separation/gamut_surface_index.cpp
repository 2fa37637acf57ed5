#include "separation/gamut_surface_index.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// A point must come closer than this to be chosen at all.
constexpr double kNoPoint = 1e9;

// The row bound is computed in a different order from the point distances,
// so it is shrunk by far more than their rounding before rows are skipped.
constexpr double kBoundShrink = 1.0 - 1e-9;
constexpr double kBoundFloor = 1e-12;

double gap(double value, double lo, double hi) {
    if (value < lo) {
        return lo - value;
    }
    if (value > hi) {
        return value - hi;
    }
    return 0.0;
}

}  // namespace

void GamutSurfaceIndex::reserve(int32_t rows, int32_t columns) {
    rows_ = std::max(rows, 0);
    columns_ = std::max(columns, 0);
    values_.assign(static_cast<std::size_t>(rows_) * kFields * columns_, 0.0);
    boxes_.assign(static_cast<std::size_t>(rows_), Box{});
}

void GamutSurfaceIndex::setPoint(int32_t r, int32_t c, const double lab[3], double chroma,
                                 double hueX, double hueY) {
    double* base = values_.data() + static_cast<std::size_t>(r) * kFields * columns_ + c;
    base[kL * columns_] = lab[0];
    base[kA * columns_] = lab[1];
    base[kB * columns_] = lab[2];
    base[kChroma * columns_] = chroma;
    base[kHueX * columns_] = hueX;
    base[kHueY * columns_] = hueY;
}

void GamutSurfaceIndex::finish() {
    for (int32_t r = 0; r < rows_; ++r) {
        Box& box = boxes_[r];
        for (int f = 0; f < 3; ++f) {
            const double* v = row(r, static_cast<Field>(f));
            double lo = std::numeric_limits<double>::infinity();
            double hi = -lo;
            for (int32_t c = 0; c < columns_; ++c) {
                lo = std::min(lo, v[c]);
                hi = std::max(hi, v[c]);
            }
            box.lo[f] = lo;
            box.hi[f] = hi;
        }
    }
}

double GamutSurfaceIndex::rowBound(int32_t r, const Target& target, double w) const {
    const Box& box = boxes_[r];
    const double dL = w * gap(target.lightness, box.lo[0], box.hi[0]);
    const double da = gap(target.a, box.lo[1], box.hi[1]);
    const double db = gap(target.b, box.lo[2], box.hi[2]);
    // A row holding an undefined value gets an undefined box; never skip it.
    const double bound = std::sqrt(da * da + dL * dL + db * db) * kBoundShrink - kBoundFloor;
    return std::isnan(bound) ? -1.0 : bound;
}

template <typename Distance>
int32_t GamutSurfaceIndex::plainSearch(Distance distance) const {
    double best = kNoPoint;
    int32_t bestIndex = 0;
    for (int32_t r = 0; r < rows_; ++r) {
        for (int32_t c = 0; c < columns_; ++c) {
            const double d = distance(r, c);
            if (d < best) {
                best = d;
                bestIndex = r * columns_ + c;
            }
        }
    }
    return bestIndex;
}

template <typename Distance>
int32_t GamutSurfaceIndex::prunedSearch(const Target& target, double w, Distance distance) const {
    if (rows_ == 0 || columns_ == 0) {
        return 0;
    }
    // A good first answer from the row nearest the target lets most rows be
    // skipped; ties are then settled by visiting order, as the plain scan does.
    int32_t seedRow = 0;
    double seedBound = std::numeric_limits<double>::infinity();
    for (int32_t r = 0; r < rows_; ++r) {
        const double bound = rowBound(r, target, w);
        if (bound < seedBound) {
            seedBound = bound;
            seedRow = r;
        }
    }
    double best = kNoPoint;
    int32_t bestIndex = -1;
    for (int32_t c = 0; c < columns_; ++c) {
        const double d = distance(seedRow, c);
        if (d < best) {
            best = d;
            bestIndex = seedRow * columns_ + c;
        }
    }
    for (int32_t r = 0; r < rows_; ++r) {
        if (r == seedRow || rowBound(r, target, w) > best) {
            continue;
        }
        for (int32_t c = 0; c < columns_; ++c) {
            const double d = distance(r, c);
            const int32_t index = r * columns_ + c;
            if (d < best || (d == best && bestIndex >= 0 && index < bestIndex)) {
                best = d;
                bestIndex = index;
            }
        }
    }
    return bestIndex < 0 ? 0 : bestIndex;
}

namespace {

struct PlainDistance {
    const GamutSurfaceIndex::Target& t;
    double w;
    double operator()(const double* L, const double* a, const double* b, int32_t c) const {
        const double da = a[c] - t.a;
        const double dL = w * (L[c] - t.lightness);
        const double db = b[c] - t.b;
        return std::sqrt(da * da + dL * dL + db * db);
    }
};

struct HueWeightedDistance {
    const GamutSurfaceIndex::Target& t;
    double w;
    const GamutSurfaceIndex::HueTerms& terms;
    double operator()(const double* L, const double* a, const double* b, const double* chroma,
                      const double* hueX, const double* hueY, int32_t c) const {
        const double dL = w * (L[c] - t.lightness);
        const double da = a[c] - t.a;
        const double db = b[c] - t.b;
        const double dab2 = da * da + db * db;
        if (dab2 == 0.0) {
            return std::fabs(dL);
        }
        const double dC = chroma[c] - terms.chroma;
        const double hc = std::min(std::fabs(dC) / 100.0, 1.0);
        const double hx = hueX[c] - terms.hueX;
        const double hy = hueY[c] - terms.hueY;
        const double kc = std::min(std::sqrt(hx * hx + hy * hy) / terms.chordUnit, 1.0);
        const double dC2 = dC * dC;
        double sum = dL * dL + dC2;
        if (dab2 > dC2) {
            const double dH2 = std::max(dab2 - dC2, 0.0);
            sum += dH2 * (1.0 + terms.factor * ((1.0 - kc) + (1.0 - hc)));
        }
        return std::sqrt(sum);
    }
};

}  // namespace

int32_t GamutSurfaceIndex::nearest(const Target& target, double w) const {
    const PlainDistance d{target, w};
    return prunedSearch(
        target, w, [&](int32_t r, int32_t c) { return d(row(r, kL), row(r, kA), row(r, kB), c); });
}

int32_t GamutSurfaceIndex::nearestPlain(const Target& target, double w) const {
    const PlainDistance d{target, w};
    return plainSearch(
        [&](int32_t r, int32_t c) { return d(row(r, kL), row(r, kA), row(r, kB), c); });
}

int32_t GamutSurfaceIndex::weightedNearest(const Target& target, double w,
                                           const HueTerms& terms) const {
    const HueWeightedDistance d{target, w, terms};
    return prunedSearch(target, w, [&](int32_t r, int32_t c) {
        return d(row(r, kL), row(r, kA), row(r, kB), row(r, kChroma), row(r, kHueX), row(r, kHueY),
                 c);
    });
}

int32_t GamutSurfaceIndex::weightedNearestPlain(const Target& target, double w,
                                                const HueTerms& terms) const {
    const HueWeightedDistance d{target, w, terms};
    return plainSearch([&](int32_t r, int32_t c) {
        return d(row(r, kL), row(r, kA), row(r, kB), row(r, kChroma), row(r, kHueX), row(r, kHueY),
                 c);
    });
}
