// Grid3D: a regular three-axis table of doubles, its interpolation and smoothing.
#include "tables/grid3d.h"

#include <algorithm>
#include <cstring>

#include "base/fatal_error.h"

namespace gamutforge {

namespace {

// out[e] = sum of in[] over a window of half-width h along one axis, indices
// clamped so that the edge node is repeated.
void boxSumAlong(const double* in, double* out, std::size_t total, std::ptrdiff_t stride, int32_t n,
                 int32_t h) {
    const std::size_t lineLength = static_cast<std::size_t>(stride) * n;
    for (std::size_t e = 0; e < total; ++e) {
        const int32_t i = static_cast<int32_t>((e % lineLength) / stride);
        const double* line = in + (e - static_cast<std::size_t>(i) * stride);
        double sum = 0.0;
        for (int32_t d = -h; d <= h; ++d) {
            const int32_t j = std::clamp(i + d, 0, n - 1);
            sum += line[j * stride];
        }
        out[e] = sum;
    }
}

}  // namespace

Grid3D::Grid3D() {
    makeEmpty();
}

void Grid3D::makeEmpty() {
    resize(1, 1, 1, 1, 0.0, 0.0, 0.0);
    notReady_ = true;
}

bool Grid3D::resize(int32_t nx, int32_t ny, int32_t nz, int32_t channels, double rangeX,
                    double rangeY, double rangeZ) {
    notReady_ = true;
    values_.release();
    if (nx < 1 || ny < 1 || nz < 1 || channels < 1) {
        makeEmpty();
        return false;
    }
    if (!values_.allocate(latticeCount({nx, ny, nz, channels}))) {
        fatalError("Allocation failure in p3lut()");
    }
    const int32_t counts[3] = {nx, ny, nz};
    const double ranges[3] = {rangeX, rangeY, rangeZ};
    for (int a = 0; a < 3; ++a) {
        axes_[a].set(counts[a], ranges[a]);
    }
    channels_ = channels;
    strides_[0] = 1;
    strides_[1] = nx;
    strides_[2] = static_cast<std::ptrdiff_t>(nx) * ny;
    strides_[3] = strides_[2] * nz;
    notReady_ = false;
    return true;
}

bool Grid3D::copyFrom(const Grid3D& source) {
    if (&source == this) {
        return !notReady_;
    }
    if (!resize(source.nx(), source.ny(), source.nz(), source.channels(), source.rangeX(),
                source.rangeY(), source.rangeZ())) {
        return false;
    }
    std::memcpy(values_.data(), source.values_.data(), values_.size() * sizeof(double));
    return true;
}

void Grid3D::smooth(int32_t hx, int32_t hy, int32_t hz) {
    if (hx <= 0 && hy <= 0 && hz <= 0) {
        return;
    }
    const int32_t widths[3] = {std::max(hx, 0), std::max(hy, 0), std::max(hz, 0)};
    const std::size_t total = values_.size();
    DoubleArray scratch;
    if (!scratch.allocate(total)) {
        fatalError("Allocation failure in p3lut()");
    }
    // The box is separable: summing along x, then y, then z gives the same
    // window sums as the full 3-D window at a fraction of the cost.
    double* buffers[2] = {values_.data(), scratch.data()};
    int from = 0;
    for (int a = 0; a < 3; ++a) {
        if (widths[a] == 0) {
            continue;
        }
        boxSumAlong(buffers[from], buffers[1 - from], total, strides_[a], axes_[a].n, widths[a]);
        from = 1 - from;
    }
    const double window =
        (2.0 * widths[0] + 1.0) * (2.0 * widths[1] + 1.0) * (2.0 * widths[2] + 1.0);
    const double* sums = buffers[from];
    double* values = values_.data();
    for (std::size_t e = 0; e < total; ++e) {
        values[e] = sums[e] / window;
    }
}

void Grid3D::rescale(double lo, double hi) {
    double minimum = 100000.0;
    double maximum = -100000.0;
    const std::size_t perChannel = static_cast<std::size_t>(strides_[3]);
    for (int32_t c = 0; c < channels_; ++c) {
        double* v = values_.data() + c * perChannel;
        for (std::size_t e = 0; e < perChannel; ++e) {
            minimum = std::min(minimum, v[e]);
            maximum = std::max(maximum, v[e]);
        }
        const double spread = maximum - minimum;
        if (spread == 0.0) {
            continue;
        }
        for (std::size_t e = 0; e < perChannel; ++e) {
            v[e] = lo + (hi - lo) * (v[e] - minimum) / spread;
        }
    }
}

}  // namespace gamutforge
