// ShapedGrid4D: ShapedGrid3D slices at free positions along a fourth axis.
#pragma once

#include <cstdint>
#include <memory>

#include "tables/double_array.h"
#include "tables/interpolation.h"
#include "tables/shaped_grid3d.h"

namespace gamutforge {

// A stack of ShapedGrid3D slices at freely chosen, strictly ascending
// positions on a fourth axis. Evaluation blends the two slices around w in
// scratch vectors owned by the object, so it is not reentrant.
class ShapedGrid4D {
  public:
    ShapedGrid4D() = default;
    ShapedGrid4D(const ShapedGrid4D&) = delete;
    ShapedGrid4D& operator=(const ShapedGrid4D&) = delete;

    // Deep-copies nw source slices placed at `positions`. Leaves the object
    // empty and returns false when the sources differ in channel count, nw is
    // below 2, the positions are not strictly ascending, memory runs out or a
    // slice cannot be copied.
    bool build(int32_t nw, const double* positions, const ShapedGrid3D* sources);
    bool empty() const { return nw_ == 0; }
    int32_t nw() const { return nw_; }
    int32_t channels() const { return channels_; }
    double position(int32_t w) const { return positions_[w]; }
    const ShapedGrid3D& slice(int32_t w) const { return slices_[w]; }

    // w is clamped to the first and last positions. An empty object leaves
    // `out` unchanged.
    void evaluate(const double point[4], double* out, InterpolationMethod method);

  private:
    void clear();

    int32_t nw_ = 0;
    int32_t last_ = 0;
    int32_t channels_ = 0;
    DoubleArray scratchLo_;
    DoubleArray scratchHi_;
    std::unique_ptr<ShapedGrid3D[]> slices_;
    DoubleArray positions_;
};

}  // namespace gamutforge
