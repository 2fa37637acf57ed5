// Curve1D: a piecewise-linear curve through knots, and its inverse.
#include "tables/curve1d.h"

#include "knot_search.h"

namespace gamutforge {

bool Curve1D::prepare(int32_t n, double start, double end) {
    n_ = -1;
    if (n < 1) {
        return false;
    }
    x_.reset(n + 1);
    y_.reset(n + 1);
    start_ = start;
    end_ = end;
    range_ = end - start;
    return range_ != 0.0;
}

void Curve1D::set(int32_t n, const double* xs, const double* ys) {
    if (n < 1) {
        n_ = -1;
        return;
    }
    if (!prepare(n, xs[0], xs[n])) {
        return;
    }
    for (int32_t i = 0; i <= n; ++i) {
        x_[i] = (xs[i] - start_) / range_;
        y_[i] = ys[i];
    }
    n_ = n;
}

void Curve1D::setUniform(int32_t n, double start, double end, const double* ys) {
    if (!prepare(n, start, end)) {
        return;
    }
    for (int32_t i = 0; i <= n; ++i) {
        x_[i] = static_cast<double>(i) / n;
        y_[i] = ys[i];
    }
    n_ = n;
}

double Curve1D::evaluate(double x) const {
    if (n_ < 1) {
        return 0.0;
    }
    double t = (x - start_) / range_;
    if (t >= 1.0) {
        return y_[n_];
    }
    if (t <= 0.0) {
        return y_[0];
    }
    int32_t i = knotSegment(x_.data(), n_, t);
    return y_[i] + (t - x_[i]) / (x_[i + 1] - x_[i]) * (y_[i + 1] - y_[i]);
}

double Curve1D::inverse(double value) const {
    if (n_ < 1) {
        return 0.0;
    }
    for (int32_t i = 0; i < n_; ++i) {
        double y0 = y_[i];
        double y1 = y_[i + 1];
        if (y0 == y1) {
            continue;
        }
        if (y0 < y1 && y0 <= value && value <= y1) {
            return start_ + range_ * (x_[i] + (value - y0) / (y1 - y0) * (x_[i + 1] - x_[i]));
        }
        if (y1 < y0 && y1 <= value && value <= y0) {
            return start_ + range_ * (x_[i + 1] - (value - y1) / (y0 - y1) * (x_[i + 1] - x_[i]));
        }
    }
    double first = knotPosition(0);
    double last = knotPosition(n_);
    bool rising = y_[n_] > y_[0];
    double low = rising ? y_[0] : y_[n_];
    double high = rising ? y_[n_] : y_[0];
    if (value <= low) {
        return rising ? first : last;
    }
    if (value >= high) {
        return rising ? last : first;
    }
    return first;
}

}  // namespace gamutforge
