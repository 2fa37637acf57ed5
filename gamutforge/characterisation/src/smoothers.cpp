// Moving-average smoothers for sampled curves and outlines.
#include "characterisation/smoothers.h"

#include <algorithm>
#include <cstring>

#include "tables/owned_array.h"

namespace gamutforge {

namespace {

// A snapshot of the values being smoothed. The smoothers run inside the
// black-generation and gamut trials many thousand times, mostly on short
// sequences, so those stay on the stack.
class Snapshot {
  public:
    Snapshot(const double* values, int32_t count) {
        double* target = local_;
        if (count > kLocal) {
            heap_.reset(count);
            target = heap_.data();
        }
        std::memcpy(target, values, sizeof(double) * static_cast<std::size_t>(count));
        data_ = target;
    }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    void refresh(const double* values, int32_t count) {
        std::memcpy(data_, values, sizeof(double) * static_cast<std::size_t>(count));
    }

    const double* data() const { return data_; }

  private:
    static constexpr int32_t kLocal = 512;
    double local_[kLocal];
    OwnedArray<double> heap_;
    double* data_ = nullptr;
};

// Mean of copy[centre - a ... centre + a].
double centredMean(const double* copy, int32_t centre, int32_t a) {
    double sum = 0.0;
    for (int32_t j = centre - a; j <= centre + a; ++j) {
        sum += copy[j];
    }
    return sum / (2 * a + 1);
}

}  // namespace

void smoothOpen(int32_t n, double* values, int32_t w) {
    // Without an inner value or a window there is nothing to average.
    if (n < 2 || w < 1) {
        return;
    }
    Snapshot copy(values, n + 1);
    for (int32_t i = 1; i < n; ++i) {
        int32_t a = std::min({i, w, n - i});
        values[i] = centredMean(copy.data(), i, a);
    }
}

void smoothCircular(int32_t n, double* values, int32_t w) {
    if (n < 1 || w < 0) {
        return;
    }
    Snapshot snapshot(values, n + 1);
    const double* copy = snapshot.data();
    double scale = 1.0 / (2 * w + 1);
    for (int32_t i = 0; i <= n; ++i) {
        double sum = 0.0;
        for (int32_t k = -w; k <= w; ++k) {
            int32_t j = (i + k) % n;  // index n wraps to 0
            if (j < 0) {
                j += n;
            }
            sum += copy[j];
        }
        values[i] = scale * sum;
    }
}

Curve1D resampleSmooth(const Curve1D& curve, int32_t n, int32_t passes) {
    Curve1D result;
    if (!curve.valid() || n < 1) {
        return result;
    }
    OwnedArray<double> q;
    q.reset(n + 1);
    double start = curve.start();
    double range = curve.range();
    for (int32_t i = 0; i <= n; ++i) {
        q[i] = curve.evaluate(start + range * i / n);
    }
    if (passes > 0) {
        Snapshot copy(q.data(), n + 1);
        for (int32_t p = 1; p <= passes; ++p) {
            copy.refresh(q.data(), n + 1);
            for (int32_t k = 1; k < n; ++k) {
                int32_t g = std::min({k, p, n - k});
                q[k] = centredMean(copy.data(), k, g);
            }
        }
    }
    result.setUniform(n, start, start + range, q.data());
    return result;
}

}  // namespace gamutforge
