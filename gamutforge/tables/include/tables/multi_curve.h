// MultiCurve: piecewise-linear curves of several channels over one set of knots.
#pragma once

#include <cstdint>

#include "tables/owned_array.h"

namespace gamutforge {

// Piecewise-linear curves of several channels over one set of knots: the
// transmission of every spectral band along an ink ramp, or C, M, Y, K along
// the grey axis. Positions are normalised to 0 ... 1 over [start, end]; the
// end values hold beyond that range.
class MultiCurve {
  public:
    MultiCurve() = default;
    ~MultiCurve();
    MultiCurve(const MultiCurve&) = delete;
    MultiCurve& operator=(const MultiCurve&) = delete;
    MultiCurve(MultiCurve&& other) noexcept;
    MultiCurve& operator=(MultiCurve&& other) noexcept;

    // n + 1 knots at xs[0 ... n], m + 1 channels; the values follow through
    // setValue. Refused (invalid) when n < 1 or xs[0] == xs[n].
    void set(int32_t n, int32_t m, const double* xs);
    void setValue(int32_t knot, int32_t channel, double value) { y_[channel][knot] = value; }

    // Writes the m + 1 channel values at x to out.
    void evaluate(double x, double* out) const;

    void release();

    bool valid() const { return valid_; }
    int32_t lastKnot() const { return n_; }
    int32_t lastChannel() const { return m_; }
    double value(int32_t knot, int32_t channel) const { return y_[channel][knot]; }
    double start() const { return start_; }
    double end() const { return end_; }
    double range() const { return range_; }

  private:
    bool valid_ = false;
    OwnedArray<double> x_;
    double** y_ = nullptr;  // p1lut [channel][knot]
    int32_t n_ = -1;
    int32_t m_ = -1;
    double start_ = 0.0;
    double end_ = 0.0;
    double range_ = 0.0;
};

}  // namespace gamutforge
