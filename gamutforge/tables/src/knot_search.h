// knotSegment: the knot interval of a position, shared by the piecewise-linear curves.
#pragma once

#include <cstdint>

namespace gamutforge {

// Segment of a normalised position t among ascending knots x[0 ... n]: the
// index i with x[i] <= t found by bisection, with t at the first knot giving
// 0 and t at the last knot giving n - 1, so that x[i + 1] always exists.
inline int32_t knotSegment(const double* x, int32_t n, double t) {
    if (n < 2) {
        return 0;
    }
    int32_t lo = 0;
    int32_t hi = n;
    while (hi - lo > 1) {
        int32_t mid = (lo + hi) >> 1;
        if (x[mid] <= t) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    if (t == x[0]) {
        return 0;
    }
    if (t == x[n]) {
        return n - 1;
    }
    return lo;
}

}  // namespace gamutforge
