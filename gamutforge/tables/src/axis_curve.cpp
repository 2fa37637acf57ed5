// AxisCurve: the interpolating B-spline that shapes one axis of a shaped grid.
#include "tables/axis_curve.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "lu_decomposition.h"

namespace gamutforge {

bool AxisCurve::setup(int32_t n, const double* xs, const double* ys, int32_t degree) {
    ready_ = false;
    if (n < 1) {
        return false;
    }
    const std::size_t points = static_cast<std::size_t>(n) + 1;
    const int32_t k = degree > 0 && degree <= n ? degree : n;
    const std::size_t order = static_cast<std::size_t>(k) + 1;
    if (!xs_.allocate(points) || !ts_.allocate(points) || !coefficients_.allocate(points) ||
        !knots_.allocate(points + order) || !basis_.allocate(order) || !left_.allocate(order) ||
        !right_.allocate(order)) {
        return false;
    }
    n_ = n;
    k_ = k;
    std::memcpy(xs_.data(), xs, points * sizeof(double));
    span_ = xs[n] - xs[0];
    // A zero (or negative) span would put every parameter at 0/0.
    if (!(span_ > 0.0)) {
        return false;
    }
    for (int32_t i = 0; i <= n; ++i) {
        ts_[i] = (xs[i] - xs[0]) / span_;
    }

    // Knots by averaging the parameters, clamped at both ends.
    for (int32_t j = 0; j <= k; ++j) {
        knots_[j] = ts_[0];
    }
    for (int32_t j = 1; j <= n - k; ++j) {
        double sum = 0.0;
        for (int32_t i = j; i < j + k; ++i) {
            sum += ts_[i];
        }
        knots_[j + k] = sum / k;
    }
    for (int32_t j = n + 1; j <= n + k + 1; ++j) {
        knots_[j] = ts_[n];
    }

    const std::size_t cells = points * points;
    std::unique_ptr<double[]> matrix(new (std::nothrow) double[cells]);
    std::unique_ptr<double[]> scale(new (std::nothrow) double[points]);
    std::unique_ptr<int[]> pivots(new (std::nothrow) int[points]);
    if (!matrix || !scale || !pivots) {
        return false;
    }
    std::fill(matrix.get(), matrix.get() + cells, 0.0);
    for (int32_t i = 0; i <= n; ++i) {
        const int32_t m = knotSpan(ts_[i]);
        basisValues(ts_[i], m);
        for (int32_t r = 0; r <= k; ++r) {
            matrix[i * points + (m - k + r)] = basis_[r];
        }
    }
    const int size = static_cast<int>(points);
    if (!luDecompose(matrix.get(), size, scale.get(), pivots.get(), 1e-16)) {
        return false;
    }
    std::memcpy(coefficients_.data(), ys, points * sizeof(double));
    luSolve(matrix.get(), size, pivots.get(), coefficients_.data());
    ready_ = true;
    return true;
}

int32_t AxisCurve::knotSpan(double t) const {
    if (t == knots_[k_]) {
        return k_;
    }
    if (t == knots_[n_ + k_]) {
        return n_;
    }
    int32_t lo = k_;
    int32_t hi = n_ + k_;
    while (hi - lo > 1) {
        const int32_t mid = (lo + hi) / 2;
        if (t >= knots_[mid]) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return lo;
}

void AxisCurve::basisValues(double t, int32_t m) {
    double* basis = basis_.data();
    double* left = left_.data();
    double* right = right_.data();
    basis[0] = 1.0;
    for (int32_t j = 1; j <= k_; ++j) {
        left[j] = t - knots_[m + 1 - j];
        right[j] = knots_[m + j] - t;
        double saved = 0.0;
        for (int32_t r = 0; r < j; ++r) {
            const double temp = basis[r] / (right[r + 1] + left[j - r]);
            basis[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        basis[j] = saved;
    }
}

double AxisCurve::evaluate(double x) {
    if (!ready_) {
        return 0.0;
    }
    double t = (x - xs_[0]) / span_;
    t = std::clamp(t, ts_[0], ts_[n_]);
    const int32_t m = knotSpan(t);
    basisValues(t, m);
    double sum = 0.0;
    for (int32_t r = 0; r <= k_; ++r) {
        sum += basis_[r] * coefficients_[m - k_ + r];
    }
    return sum;
}

}  // namespace gamutforge
