// ShapedGrid4D: ShapedGrid3D slices at free positions along a fourth axis.
#include "tables/shaped_grid4d.h"

#include <algorithm>
#include <new>

namespace gamutforge {

void ShapedGrid4D::clear() {
    nw_ = 0;
    last_ = 0;
    channels_ = 0;
    scratchLo_.release();
    scratchHi_.release();
    slices_.reset();
    positions_.release();
}

bool ShapedGrid4D::build(int32_t nw, const double* positions, const ShapedGrid3D* sources) {
    clear();
    // With fewer than two slices or positions out of order the blend would
    // read past the stack or divide by a zero distance.
    if (nw < 2) {
        return false;
    }
    for (int32_t w = 1; w < nw; ++w) {
        if (!(positions[w] > positions[w - 1])) {
            return false;
        }
    }
    const int32_t channels = sources[0].grid().channels();
    for (int32_t w = 1; w < nw; ++w) {
        if (sources[w].grid().channels() != channels) {
            return false;
        }
    }
    const std::size_t count = static_cast<std::size_t>(nw);
    slices_.reset(new (std::nothrow) ShapedGrid3D[count]);
    if (!scratchLo_.allocate(static_cast<std::size_t>(channels)) ||
        !scratchHi_.allocate(static_cast<std::size_t>(channels)) || !positions_.allocate(count) ||
        !slices_) {
        clear();
        return false;
    }
    for (int32_t w = 0; w < nw; ++w) {
        positions_[w] = positions[w];
        if (!slices_[w].copyFrom(sources[w])) {
            clear();
            return false;
        }
    }
    nw_ = nw;
    last_ = nw - 1;
    channels_ = channels;
    return true;
}

void ShapedGrid4D::evaluate(const double point[4], double* out, InterpolationMethod method) {
    if (nw_ == 0) {
        return;
    }
    const double first = positions_[0];
    const double lastPosition = positions_[last_];
    double w = point[3];
    // The negated test also sends NaN to the first slice.
    if (!(w > first)) {
        w = first;
    } else if (w > lastPosition) {
        w = lastPosition;
    }
    int32_t lo = 0;
    int32_t hi = last_;
    while (hi - lo > 1) {
        const int32_t mid = (lo + hi) / 2;
        if (w >= positions_[mid]) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    if (w == first) {
        lo = 0;
    } else if (w == lastPosition) {
        lo = last_ - 1;
    }
    const double t = (w - positions_[lo]) / (positions_[lo + 1] - positions_[lo]);
    double* a = scratchLo_.data();
    double* b = scratchHi_.data();
    slices_[lo].evaluate(point, a, method);
    slices_[lo + 1].evaluate(point, b, method);
    for (int32_t c = 0; c < channels_; ++c) {
        out[c] = a[c] + t * (b[c] - a[c]);
    }
}

}  // namespace gamutforge
