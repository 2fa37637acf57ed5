// Grid4D: a stack of Grid3D slices along a fourth axis, and its interpolation.
#pragma once

#include <cstdint>
#include <memory>

#include "tables/double_array.h"
#include "tables/grid3d.h"
#include "tables/interpolation.h"
#include "tables/uniform_axis.h"

namespace gamutforge {

// A stack of nw equally shaped Grid3D slices along a fourth axis with uniform
// spacing (CMYK-input tables: w is black). Evaluation blends the two slices
// around w and writes them to scratch vectors owned by the grid, so one
// Grid4D must not be evaluated from two places at once.
class Grid4D {
  public:
    // One fresh (failed) slice; reports failed() until resized.
    Grid4D();
    Grid4D(const Grid4D&) = delete;
    Grid4D& operator=(const Grid4D&) = delete;

    // Replaces all slices with fresh ones of the given shape. Returns
    // !failed(); a failure other than exhausted lattice memory (which ends
    // the program) leaves the grid failed.
    bool resize(int32_t nx, int32_t ny, int32_t nz, int32_t nw, int32_t channels, double rangeX,
                double rangeY, double rangeZ, double rangeW);
    bool failed() const { return notReady_; }

    double get(int32_t x, int32_t y, int32_t z, int32_t w, int32_t channel) const {
        return slices_[w].get(x, y, z, channel);
    }
    void set(int32_t x, int32_t y, int32_t z, int32_t w, int32_t channel, double value) {
        slices_[w].set(x, y, z, channel, value);
    }
    // Axis 3 (or above) is w; the others are those of the slices.
    double nodeCoordinate(int32_t index, int axis) const {
        return axis > 2 ? index * axisW_.step : slices_[0].nodeCoordinate(index, axis);
    }

    int32_t nx() const { return slices_[0].nx(); }
    int32_t ny() const { return slices_[0].ny(); }
    int32_t nz() const { return slices_[0].nz(); }
    int32_t nw() const { return nw_; }
    int32_t channels() const { return slices_[0].channels(); }
    double rangeW() const { return axisW_.range; }
    double stepW() const { return axisW_.step; }
    const Grid3D& slice(int32_t w) const { return slices_[w]; }
    Grid3D& slice(int32_t w) { return slices_[w]; }

    // True when every value of every node is a finite number.
    bool allFinite() const;

    // Resizes to the source's shape and ranges and copies every value.
    bool copyFrom(const Grid4D& source);

    // Each 3-D method applied to the two slices around w, blended linearly;
    // w at or beyond either end uses the end slice alone.
    void interpolate(const double point[4], double* out);
    void interpolateCatmullRom(const double point[4], double* out);
    void interpolateBSpline(const double point[4], double* out);
    double interpolateChannel(const double point[4], int32_t channel);
    // Dispatches on the method: B-spline, Catmull-Rom, otherwise tetrahedral.
    void evaluate(const double point[4], double* out, InterpolationMethod method);

  private:
    struct SlicePair {
        int32_t lo;
        int32_t hi;
        double fraction;
    };
    SlicePair locate(double w) const;
    template <typename Evaluate3D>
    void blend(const double point[4], double* out, Evaluate3D evaluate3D);

    std::unique_ptr<Grid3D[]> slices_;
    int32_t nw_ = 1;
    UniformAxis axisW_;
    bool notReady_ = true;
    DoubleArray scratchLo_;
    DoubleArray scratchHi_;
};

}  // namespace gamutforge
