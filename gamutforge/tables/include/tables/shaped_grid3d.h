// ShapedGrid3D: a three-axis table whose nodes sit at free positions on each axis.
#pragma once

#include <cstdint>

#include "tables/axis_curve.h"
#include "tables/grid3d.h"
#include "tables/interpolation.h"

namespace gamutforge {

// A Grid3D whose nodes sit at freely chosen ascending positions on each axis.
// A curve per axis maps an input coordinate onto the uniform lattice
// coordinate, where the grid is interpolated as usual.
class ShapedGrid3D {
  public:
    // Reports failed() until built.
    ShapedGrid3D() = default;
    ShapedGrid3D(const ShapedGrid3D&) = delete;
    ShapedGrid3D& operator=(const ShapedGrid3D&) = delete;

    // xs, ys and zs hold the ascending node positions of each axis (nx, ny and
    // nz values, at least 2 each). Values must be set after a build. Returns
    // !failed().
    bool build(const double* xs, const double* ys, const double* zs, int32_t nx, int32_t ny,
               int32_t nz, int32_t channels, int32_t degree);
    bool failed() const { return notReady_; }

    void set(int32_t x, int32_t y, int32_t z, int32_t channel, double value) {
        grid_.set(x, y, z, channel, value);
    }
    const Grid3D& grid() const { return grid_; }
    const AxisCurve& curve(int axis) const { return curves_[axis]; }

    // Rebuilds from the source's node positions, channels and degree and
    // copies every value. Returns !failed().
    bool copyFrom(const ShapedGrid3D& source);

    // Maps the point through the axis curves and evaluates the grid there.
    // Writes the curves' scratch, so it is not reentrant on one object.
    void evaluate(const double point[3], double* out, InterpolationMethod method);

  private:
    Grid3D grid_;
    AxisCurve curves_[3];
    bool notReady_ = true;
};

}  // namespace gamutforge
