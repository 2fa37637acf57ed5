// MultiCurve: piecewise-linear curves of several channels over one set of knots.
#include "tables/multi_curve.h"

#include <utility>

#include "knot_search.h"
#include "p1lut.h"

namespace gamutforge {

MultiCurve::~MultiCurve() {
    release();
}

MultiCurve::MultiCurve(MultiCurve&& other) noexcept {
    *this = std::move(other);
}

MultiCurve& MultiCurve::operator=(MultiCurve&& other) noexcept {
    std::swap(valid_, other.valid_);
    std::swap(x_, other.x_);
    std::swap(y_, other.y_);
    std::swap(n_, other.n_);
    std::swap(m_, other.m_);
    std::swap(start_, other.start_);
    std::swap(end_, other.end_);
    std::swap(range_, other.range_);
    return *this;
}

void MultiCurve::release() {
    if (y_ != nullptr) {
        freeP1lut(y_, n_ + 1, m_ + 1);
        y_ = nullptr;
    }
    x_.release();
    valid_ = false;
}

void MultiCurve::set(int32_t n, int32_t m, const double* xs) {
    // A refused set-up also drops the previous curve, so that a caller that
    // misses the validity test cannot read stale knots against the new shape.
    release();
    n_ = n;
    m_ = m;
    if (n < 1) {
        n_ = -1;
        return;
    }
    x_.reset(n + 1);
    y_ = p1lut(n + 1, m + 1);
    start_ = xs[0];
    end_ = xs[n];
    range_ = end_ - start_;
    if (range_ == 0.0) {
        return;
    }
    for (int32_t i = 0; i <= n; ++i) {
        x_[i] = (xs[i] - start_) / range_;
    }
    valid_ = true;
}

void MultiCurve::evaluate(double x, double* out) const {
    if (!valid_) {
        return;
    }
    double t = (x - start_) / range_;
    if (t >= 1.0) {
        for (int32_t c = 0; c <= m_; ++c) {
            out[c] = y_[c][n_];
        }
        return;
    }
    if (t <= 0.0) {
        for (int32_t c = 0; c <= m_; ++c) {
            out[c] = y_[c][0];
        }
        return;
    }
    int32_t i = knotSegment(x_.data(), n_, t);
    double f = (t - x_[i]) / (x_[i + 1] - x_[i]);
    for (int32_t c = 0; c <= m_; ++c) {
        out[c] = y_[c][i] + f * (y_[c][i + 1] - y_[c][i]);
    }
}

}  // namespace gamutforge
