// AxisCurve: the interpolating B-spline that shapes one axis of a shaped grid.
#pragma once

#include <cstdint>

#include "tables/double_array.h"

namespace gamutforge {

// An interpolating B-spline through n+1 points (xs ascending), used by the
// shaped grids to map freely spaced node positions onto a uniform lattice.
// Degree 1 gives the polyline through the points.
class AxisCurve {
  public:
    AxisCurve() = default;
    AxisCurve(const AxisCurve&) = delete;
    AxisCurve& operator=(const AxisCurve&) = delete;

    // Fits the curve through (xs[i], ys[i]), i = 0 .. n. A degree outside
    // 1 .. n means degree n. Fails, leaving the curve unusable, when memory
    // runs out, n < 1 or xs[n] <= xs[0].
    bool setup(int32_t n, const double* xs, const double* ys, int32_t degree);
    bool ready() const { return ready_; }

    // The curve at x; inputs outside [xs[0], xs[n]] give the end values.
    // Uses the curve's own basis scratch, so one curve must not be evaluated
    // from two places at once. An unusable curve gives 0.
    double evaluate(double x);

    int32_t intervals() const { return n_; }
    int32_t degree() const { return k_; }
    double span() const { return span_; }
    double x(int32_t i) const { return xs_[i]; }
    const double* xs() const { return xs_.data(); }

  private:
    int32_t knotSpan(double t) const;
    // The k+1 basis values that are non-zero at t in span m, into basis_.
    void basisValues(double t, int32_t m);

    int32_t n_ = 0;
    int32_t k_ = 0;
    double span_ = 0.0;
    bool ready_ = false;
    DoubleArray xs_;
    DoubleArray ts_;
    DoubleArray knots_;
    DoubleArray coefficients_;
    DoubleArray basis_;
    DoubleArray left_;
    DoubleArray right_;
};

}  // namespace gamutforge
