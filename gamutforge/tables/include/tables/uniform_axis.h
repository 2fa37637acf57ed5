// UniformAxis: one axis of a regular table, node positions and cell lookup.
#pragma once

#include <cstdint>
#include <limits>

namespace gamutforge {

// One axis of a regular lattice: node i sits at i x step, step = range / (n-1).
// The inverse step is kept so evaluation multiplies instead of dividing; it is
// infinite on a one-node axis, which has step 0 and is never interpolated.
struct UniformAxis {
    int32_t n = 1;
    double range = 0.0;
    double step = 0.0;
    double inverseStep = std::numeric_limits<double>::infinity();

    void set(int32_t count, double axisRange) {
        n = count;
        range = axisRange;
        step = n > 1 ? range / (n - 1) : 0.0;
        inverseStep = step != 0.0 ? 1.0 / step : std::numeric_limits<double>::infinity();
    }
};

}  // namespace gamutforge
