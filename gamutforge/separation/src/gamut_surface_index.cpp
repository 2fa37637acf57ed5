// GamutSurfaceIndex: the gamut surface laid out for nearest-point searches.
#include "separation/gamut_surface_index.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace gamutforge {

namespace {

// A point must come closer than this to be chosen at all.
constexpr double kNoPoint = 1e9;

// Box bounds are computed in a different order from the point distances and
// compared squared, so they are shrunk by far more than all that rounding
// before a box is skipped; the floor keeps tiny distances from underflowing
// into a false skip.
constexpr double kBoundShrink = 1.0 - 1e-9;
constexpr double kBoundFloor = 1e-300;

// Hues per block: each lightness row is split into blocks of neighbouring
// hues, whose boxes are much tighter than the row's.
constexpr int32_t kBlockColumns = 6;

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
    blocks_ = (columns_ + kBlockColumns - 1) / kBlockColumns;
    values_.assign(static_cast<std::size_t>(rows_) * kFields * columns_, 0.0);
    rowBoxes_.assign(static_cast<std::size_t>(rows_), Box{});
    blockBoxes_.assign(static_cast<std::size_t>(rows_) * blocks_, Box{});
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
        Box& rowBox = rowBoxes_[r];
        for (int f = 0; f < 3; ++f) {
            const double* v = row(r, static_cast<Field>(f));
            rowBox.lo[f] = std::numeric_limits<double>::infinity();
            rowBox.hi[f] = -std::numeric_limits<double>::infinity();
            for (int32_t b = 0; b < blocks_; ++b) {
                Box& box = blockBoxes_[static_cast<std::size_t>(r) * blocks_ + b];
                double lo = std::numeric_limits<double>::infinity();
                double hi = -lo;
                for (int32_t c = b * kBlockColumns; c < std::min(columns_, (b + 1) * kBlockColumns);
                     ++c) {
                    lo = std::min(lo, v[c]);
                    hi = std::max(hi, v[c]);
                }
                box.lo[f] = lo;
                box.hi[f] = hi;
                rowBox.lo[f] = std::min(rowBox.lo[f], lo);
                rowBox.hi[f] = std::max(rowBox.hi[f], hi);
            }
        }
    }
}

bool GamutSurfaceIndex::fartherThan(const Box& box, const Target& target, double w, double best) {
    const double dL = w * gap(target.lightness, box.lo[0], box.hi[0]);
    const double da = gap(target.a, box.lo[1], box.hi[1]);
    const double db = gap(target.b, box.lo[2], box.hi[2]);
    // An undefined value makes the comparison false: such a box is searched.
    return (da * da + dL * dL + db * db) * (kBoundShrink * kBoundShrink) >
           best * best + kBoundFloor;
}

double GamutSurfaceIndex::boxGap(const Box& box, const Target& target, double w) {
    const double dL = w * gap(target.lightness, box.lo[0], box.hi[0]);
    const double da = gap(target.a, box.lo[1], box.hi[1]);
    const double db = gap(target.b, box.lo[2], box.hi[2]);
    return da * da + dL * dL + db * db;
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
    // A good first answer from the block nearest the target lets most blocks
    // be skipped; ties are then settled by visiting order, as the plain scan
    // settles them.
    std::size_t seed = 0;
    double seedGap = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < blockBoxes_.size(); ++i) {
        const double g = boxGap(blockBoxes_[i], target, w);
        if (g < seedGap) {
            seedGap = g;
            seed = i;
        }
    }
    const int32_t seedRow = static_cast<int32_t>(seed / blocks_);
    const int32_t seedBlock = static_cast<int32_t>(seed % blocks_);
    double best = kNoPoint;
    int32_t bestIndex = -1;
    const auto scanBlock = [&](int32_t r, int32_t b) {
        const int32_t end = std::min(columns_, (b + 1) * kBlockColumns);
        for (int32_t c = b * kBlockColumns; c < end; ++c) {
            const double d = distance(r, c);
            const int32_t index = r * columns_ + c;
            if (d < best || (d == best && bestIndex >= 0 && index < bestIndex)) {
                best = d;
                bestIndex = index;
            }
        }
    };
    scanBlock(seedRow, seedBlock);
    for (int32_t r = 0; r < rows_; ++r) {
        if (fartherThan(rowBoxes_[r], target, w, best)) {
            continue;
        }
        for (int32_t b = 0; b < blocks_; ++b) {
            if ((r == seedRow && b == seedBlock) ||
                fartherThan(blockBoxes_[static_cast<std::size_t>(r) * blocks_ + b], target, w,
                            best)) {
                continue;
            }
            scanBlock(r, b);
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

}  // namespace gamutforge
