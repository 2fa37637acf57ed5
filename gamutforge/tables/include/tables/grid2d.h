// Grid2D: a regular two-axis table of doubles, with smoothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tables/double_array.h"
#include "tables/uniform_axis.h"

namespace gamutforge {

// A regular nx x ny lattice of nodes carrying `channels` doubles each, stored
// [channel][y][x]. Node i of an axis sits at i x step, step = range / (n - 1).
class Grid2D {
  public:
    // A 1 x 1 one-channel lattice that reports failed() until resized.
    Grid2D();
    Grid2D(const Grid2D&) = delete;
    Grid2D& operator=(const Grid2D&) = delete;

    // Discards the old values and allocates the new lattice. Ends the program
    // when memory runs out; a count or channel number below 1 leaves the grid
    // failed (1 x 1). Returns !failed().
    bool resize(int32_t nx, int32_t ny, int32_t channels, double rangeX, double rangeY);
    bool failed() const { return notReady_; }

    // No bounds checks: staying inside the lattice is the caller's duty.
    double get(int32_t x, int32_t y, int32_t channel) const {
        return values_[index(x, y, channel)];
    }
    void set(int32_t x, int32_t y, int32_t channel, double value) {
        values_[index(x, y, channel)] = value;
    }

    // index x step of axis 0 (x) or 1 (y).
    double nodeCoordinate(int32_t index, int axis) const { return index * axes_[axis].step; }
    int32_t nx() const { return axes_[0].n; }
    int32_t ny() const { return axes_[1].n; }
    int32_t channels() const { return channels_; }
    double rangeX() const { return axes_[0].range; }
    double rangeY() const { return axes_[1].range; }

    // Mean over a (2hx+1) x (2hy+1) window that shrinks near the edges so it
    // never leaves the lattice; the corners keep their values. Each width is
    // capped at (n-1)/2 - 1 (and never below 0).
    void smooth(int32_t hx, int32_t hy);

    // Linear interpolation over the two triangles of a cell; coordinates are
    // clamped into the domain.
    double interpolateChannel(const double point[2], int32_t channel) const;

  private:
    std::size_t index(int32_t x, int32_t y, int32_t channel) const {
        return static_cast<std::size_t>(x) + static_cast<std::size_t>(y) * rowStride_ +
               static_cast<std::size_t>(channel) * channelStride_;
    }
    void makeEmpty();

    UniformAxis axes_[2];
    int32_t channels_ = 1;
    std::ptrdiff_t rowStride_ = 1;
    std::ptrdiff_t channelStride_ = 1;
    DoubleArray values_;
    bool notReady_ = true;
};

}  // namespace gamutforge
