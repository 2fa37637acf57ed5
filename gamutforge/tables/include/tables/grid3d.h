// Grid3D: a regular three-axis table of doubles, its interpolation and smoothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tables/double_array.h"
#include "tables/interpolation.h"
#include "tables/uniform_axis.h"

namespace gamutforge {

// A regular lattice of nx x ny x nz nodes carrying `channels` doubles each.
// Node i of an axis sits at i x step with step = range / (n - 1), so every
// axis runs from 0 to its range. Values are stored channel by channel with x
// varying fastest ([channel][z][y][x]) and are not initialised by resize.
class Grid3D {
  public:
    // A 1 x 1 x 1 one-channel lattice that reports failed() until resized.
    Grid3D();
    Grid3D(const Grid3D&) = delete;
    Grid3D& operator=(const Grid3D&) = delete;

    // Discards the old values and allocates the new lattice. Ends the program
    // when memory runs out; a count or channel number below 1 leaves the grid
    // failed (1 x 1 x 1). Returns !failed().
    bool resize(int32_t nx, int32_t ny, int32_t nz, int32_t channels, double rangeX, double rangeY,
                double rangeZ);
    bool failed() const { return notReady_; }

    // No bounds checks: staying inside the lattice is the caller's duty.
    double get(int32_t x, int32_t y, int32_t z, int32_t channel) const {
        return values_[index(x, y, z, channel)];
    }
    void set(int32_t x, int32_t y, int32_t z, int32_t channel, double value) {
        values_[index(x, y, z, channel)] = value;
    }

    // index x step of axis 0 (x), 1 (y) or 2 (z).
    double nodeCoordinate(int32_t index, int axis) const { return index * axes_[axis].step; }

    int32_t nx() const { return axes_[0].n; }
    int32_t ny() const { return axes_[1].n; }
    int32_t nz() const { return axes_[2].n; }
    int32_t channels() const { return channels_; }
    double rangeX() const { return axes_[0].range; }
    double rangeY() const { return axes_[1].range; }
    double rangeZ() const { return axes_[2].range; }
    double step(int axis) const { return axes_[axis].step; }
    double inverseStep(int axis) const { return axes_[axis].inverseStep; }
    // Distance in the value array between neighbours along an axis (0, 1, 2)
    // or between channels (3).
    std::ptrdiff_t stride(int axis) const { return strides_[axis]; }
    const double* values() const { return values_.data(); }

    // Resizes to the source's shape and ranges and copies every value.
    bool copyFrom(const Grid3D& source);

    // Box filter of half-widths (hx, hy, hz) whose window repeats the edge
    // nodes, so a constant table stays constant. Non-positive widths on all
    // axes leave the table alone.
    void smooth(int32_t hx, int32_t hy, int32_t hz);

    // Maps each channel linearly onto [lo, hi]. The running extremes are kept
    // across channels, which only single-channel tables make meaningful.
    void rescale(double lo, double hi);

    // Tetrahedral interpolation of all channels; inputs are clamped into the
    // domain, and a node's coordinates give its values exactly.
    void interpolate(const double point[3], double* out) const;
    // Tetrahedral interpolation of one channel.
    double interpolateChannel(const double point[3], int32_t channel) const;
    // Cubic interpolation over the 4 x 4 x 4 neighbourhood (edge nodes
    // repeated). Catmull-Rom passes through the nodes, the B-spline smooths.
    // A point a whole step or more outside the domain leaves `out` unchanged
    // and returns false.
    bool interpolateCatmullRom(const double point[3], double* out) const;
    bool interpolateBSpline(const double point[3], double* out) const;
    // Dispatches on the method: B-spline, Catmull-Rom, otherwise tetrahedral.
    void evaluate(const double point[3], double* out, InterpolationMethod method) const;

  private:
    std::size_t index(int32_t x, int32_t y, int32_t z, int32_t channel) const {
        return static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * strides_[1] +
               static_cast<std::size_t>(z) * strides_[2] +
               static_cast<std::size_t>(channel) * strides_[3];
    }
    void makeEmpty();
    // Offset of the lower corner of the cell around `point` (clamped into the
    // domain), with the offsets to the upper neighbours and the fractions.
    std::ptrdiff_t tetrahedralCell(const double point[3], std::ptrdiff_t next[3],
                                   double f[3]) const;
    template <typename Weights>
    bool interpolateCubic(const double point[3], double* out) const;

    UniformAxis axes_[3];
    int32_t channels_ = 1;
    std::ptrdiff_t strides_[4] = {1, 1, 1, 1};
    DoubleArray values_;
    bool notReady_ = true;
};

}  // namespace gamutforge
