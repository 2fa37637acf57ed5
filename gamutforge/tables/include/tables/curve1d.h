// Curve1D: a piecewise-linear curve through knots, and its inverse.
#pragma once

#include <cstdint>

#include "tables/owned_array.h"

namespace gamutforge {

// A piecewise-linear curve through knots (position, value). Positions are
// kept normalised to 0 ... 1 over [start, end]; the curve holds its end
// values beyond that range. A new curve, or one whose set-up was refused,
// has last index -1.
class Curve1D {
  public:
    // Knots from xs[0 ... n] and ys[0 ... n]. Refused (curve invalid) when
    // n < 1 or xs[0] == xs[n].
    void set(int32_t n, const double* xs, const double* ys);
    // Knots at start + i * (end - start) / n with values ys[0 ... n].
    void setUniform(int32_t n, double start, double end, const double* ys);

    double evaluate(double x) const;
    // The first position at which the curve takes `value`; outside the curve's
    // value range the position of the nearer end value.
    double inverse(double value) const;

    int32_t lastIndex() const { return n_; }
    bool valid() const { return n_ >= 1; }
    double knotPosition(int32_t i) const { return x_[i] * range_ + start_; }
    double knotValue(int32_t i) const { return y_[i]; }
    double start() const { return start_; }
    double end() const { return end_; }
    double range() const { return range_; }

  private:
    bool prepare(int32_t n, double start, double end);

    OwnedArray<double> x_;
    OwnedArray<double> y_;
    int32_t n_ = -1;
    double start_ = 0.0;
    double end_ = 0.0;
    double range_ = 0.0;
};

}  // namespace gamutforge
