// Grid4D: a stack of Grid3D slices along a fourth axis, and its interpolation.
#include "tables/grid4d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace gamutforge {

Grid4D::Grid4D() : slices_(new Grid3D[1]) {
    scratchLo_.allocate(1);
    scratchHi_.allocate(1);
}

bool Grid4D::resize(int32_t nx, int32_t ny, int32_t nz, int32_t nw, int32_t channels, double rangeX,
                    double rangeY, double rangeZ, double rangeW) {
    notReady_ = true;
    slices_.reset();
    nw_ = 0;
    // A grid always keeps at least one slice so that the accessors stay valid.
    slices_.reset(new (std::nothrow) Grid3D[nw >= 1 ? nw : 1]);
    if (!slices_) {
        slices_.reset(new Grid3D[1]);
        nw_ = 1;
        axisW_.set(1, 0.0);
        return false;
    }
    nw_ = nw >= 1 ? nw : 1;
    // Set before anything can fail, so that the w axis always matches the
    // slices held, even on a grid left failed.
    axisW_.set(nw_, nw >= 1 ? rangeW : 0.0);
    if (nw < 1) {
        return false;
    }
    for (int32_t w = 0; w < nw; ++w) {
        if (!slices_[w].resize(nx, ny, nz, channels, rangeX, rangeY, rangeZ)) {
            return false;
        }
    }
    const bool scratchReady = scratchLo_.allocate(static_cast<std::size_t>(channels)) &&
                              scratchHi_.allocate(static_cast<std::size_t>(channels));
    notReady_ = !scratchReady;
    return scratchReady;
}

bool Grid4D::allFinite() const {
    for (int32_t w = 0; w < nw(); ++w) {
        for (int32_t z = 0; z < nz(); ++z) {
            for (int32_t y = 0; y < ny(); ++y) {
                for (int32_t x = 0; x < nx(); ++x) {
                    for (int32_t c = 0; c < channels(); ++c) {
                        if (!std::isfinite(get(x, y, z, w, c))) {
                            return false;
                        }
                    }
                }
            }
        }
    }
    return true;
}

bool Grid4D::copyFrom(const Grid4D& source) {
    if (&source == this) {
        return !notReady_;
    }
    const Grid3D& first = source.slice(0);
    if (!resize(first.nx(), first.ny(), first.nz(), source.nw(), first.channels(), first.rangeX(),
                first.rangeY(), first.rangeZ(), source.rangeW())) {
        return false;
    }
    for (int32_t w = 0; w < nw_; ++w) {
        if (!slices_[w].copyFrom(source.slice(w))) {
            notReady_ = true;
            return false;
        }
    }
    return true;
}

Grid4D::SlicePair Grid4D::locate(double w) const {
    // The negated test also sends NaN to the first slice.
    if (!(w > 0.0) || nw_ == 1) {
        return {0, 0, 0.0};
    }
    if (w >= axisW_.range) {
        return {nw_ - 1, nw_ - 1, 0.0};
    }
    const double s = w * axisW_.inverseStep;
    const int32_t lo = static_cast<int32_t>(s);
    const int32_t hi = std::min(s > lo ? lo + 1 : lo, nw_ - 1);
    return {lo, hi, s - lo};
}

template <typename Evaluate3D>
void Grid4D::blend(const double point[4], double* out, Evaluate3D evaluate3D) {
    const SlicePair pair = locate(point[3]);
    if (pair.lo == pair.hi && pair.fraction == 0.0) {
        evaluate3D(slices_[pair.lo], point, out);
        return;
    }
    double* a = scratchLo_.data();
    double* b = scratchHi_.data();
    // Both slices share the x, y, z axes, so a point the cubic evaluators
    // refuse is refused by both; `out` then stays as it was.
    if (!evaluate3D(slices_[pair.lo], point, a) || !evaluate3D(slices_[pair.hi], point, b)) {
        return;
    }
    const int32_t channels = slices_[0].channels();
    for (int32_t c = 0; c < channels; ++c) {
        out[c] = a[c] + pair.fraction * (b[c] - a[c]);
    }
}

void Grid4D::interpolate(const double point[4], double* out) {
    blend(point, out, [](const Grid3D& g, const double* p, double* o) {
        g.interpolate(p, o);
        return true;
    });
}

void Grid4D::interpolateCatmullRom(const double point[4], double* out) {
    blend(point, out, [](const Grid3D& g, const double* p, double* o) {
        return g.interpolateCatmullRom(p, o);
    });
}

void Grid4D::interpolateBSpline(const double point[4], double* out) {
    blend(point, out,
          [](const Grid3D& g, const double* p, double* o) { return g.interpolateBSpline(p, o); });
}

double Grid4D::interpolateChannel(const double point[4], int32_t channel) {
    const SlicePair pair = locate(point[3]);
    const double a = slices_[pair.lo].interpolateChannel(point, channel);
    if (pair.lo == pair.hi && pair.fraction == 0.0) {
        return a;
    }
    const double b = slices_[pair.hi].interpolateChannel(point, channel);
    return a + pair.fraction * (b - a);
}

void Grid4D::evaluate(const double point[4], double* out, InterpolationMethod method) {
    if (method == InterpolationMethod::BSpline) {
        interpolateBSpline(point, out);
    } else if (method == InterpolationMethod::CatmullRom) {
        interpolateCatmullRom(point, out);
    } else {
        interpolate(point, out);
    }
}

}  // namespace gamutforge
