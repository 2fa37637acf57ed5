// Grid2D: a regular two-axis table of doubles, with smoothing.
#include "tables/grid2d.h"

#include <algorithm>
#include <cstring>

#include "base/fatal_error.h"

namespace gamutforge {

namespace {

// Half-width used at node i of an axis with last index `last`: the window
// shrinks symmetrically so that it never reaches past either end.
inline int32_t shrunkWidth(int32_t i, int32_t last, int32_t h) {
    if (i <= h) {
        return i;
    }
    if (i >= last - h) {
        return last - i;
    }
    return h;
}

}  // namespace

Grid2D::Grid2D() {
    makeEmpty();
}

void Grid2D::makeEmpty() {
    resize(1, 1, 1, 0.0, 0.0);
    notReady_ = true;
}

bool Grid2D::resize(int32_t nx, int32_t ny, int32_t channels, double rangeX, double rangeY) {
    notReady_ = true;
    values_.release();
    if (nx < 1 || ny < 1 || channels < 1) {
        makeEmpty();
        return false;
    }
    if (!values_.allocate(latticeCount({nx, ny, channels}))) {
        fatalError("Allocation failure in p2lut()");
    }
    const int32_t counts[2] = {nx, ny};
    const double ranges[2] = {rangeX, rangeY};
    for (int a = 0; a < 2; ++a) {
        axes_[a].set(counts[a], ranges[a]);
    }
    channels_ = channels;
    rowStride_ = nx;
    channelStride_ = static_cast<std::ptrdiff_t>(nx) * ny;
    notReady_ = false;
    return true;
}

void Grid2D::smooth(int32_t hx, int32_t hy) {
    if (hx <= 0 && hy <= 0) {
        return;
    }
    const int32_t lastX = axes_[0].n - 1;
    const int32_t lastY = axes_[1].n - 1;
    hx = std::clamp(hx, 0, std::max(lastX / 2 - 1, 0));
    hy = std::clamp(hy, 0, std::max(lastY / 2 - 1, 0));
    DoubleArray copy;
    if (!copy.allocate(values_.size())) {
        fatalError("Allocation failure in p2lut()");
    }
    std::memcpy(copy.data(), values_.data(), values_.size() * sizeof(double));
    for (int32_t c = 0; c < channels_; ++c) {
        const double* source = copy.data() + c * channelStride_;
        for (int32_t y = 0; y <= lastY; ++y) {
            const int32_t dy = shrunkWidth(y, lastY, hy);
            for (int32_t x = 0; x <= lastX; ++x) {
                const int32_t dx = shrunkWidth(x, lastX, hx);
                double sum = 0.0;
                for (int32_t j = y - dy; j <= y + dy; ++j) {
                    const double* row = source + j * rowStride_;
                    for (int32_t i = x - dx; i <= x + dx; ++i) {
                        sum += row[i];
                    }
                }
                values_[index(x, y, c)] = sum / ((2.0 * dx + 1.0) * (2.0 * dy + 1.0));
            }
        }
    }
}

double Grid2D::interpolateChannel(const double point[2], int32_t channel) const {
    std::ptrdiff_t offset = channel * channelStride_;
    std::ptrdiff_t next[2];
    double f[2];
    const std::ptrdiff_t strides[2] = {1, rowStride_};
    for (int a = 0; a < 2; ++a) {
        const UniformAxis& axis = axes_[a];
        if (axis.n == 1) {
            // No cell to interpolate in: the single node is the value.
            next[a] = 0;
            f[a] = 0.0;
            continue;
        }
        double s;
        if (!(point[a] > 0.0)) {
            s = 0.0;
        } else if (point[a] >= axis.range) {
            s = axis.n - 1;
        } else {
            s = point[a] * axis.inverseStep;
        }
        // The last cell also serves the upper end, which it reaches with
        // fraction 1.
        const int32_t i = std::min(static_cast<int32_t>(s), axis.n - 2);
        offset += i * strides[a];
        next[a] = strides[a];
        f[a] = s - i;
    }
    const double* c00 = values_.data() + offset;
    const double v00 = c00[0];
    const double v11 = c00[next[0] + next[1]];
    if (f[0] >= f[1]) {
        const double v10 = c00[next[0]];
        return v00 + f[0] * (v10 - v00) + f[1] * (v11 - v10);
    }
    const double v01 = c00[next[1]];
    return v00 + f[1] * (v01 - v00) + f[0] * (v11 - v01);
}

}  // namespace gamutforge
