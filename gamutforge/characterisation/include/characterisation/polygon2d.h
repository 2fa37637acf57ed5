// Polygon2D: a closed ring of points, its area, winding and inside test.
#pragma once

#include <cstdint>

#include "characterisation/point2d.h"
#include "characterisation/segment2d.h"
#include "tables/owned_array.h"

namespace gamutforge {

// A ring of points 0 ... n - 1 with edge i running from point i to point
// i + 1. Point n repeats point 0 when the ring is closed, so the last edge
// closes it.
class Polygon2D {
  public:
    // n points (plus the closing one) at the origin, n edges; old content is
    // discarded.
    void resize(int32_t n);

    // Moves point i and the edge ends that meet there.
    void setPoint(int32_t i, double x, double y);

    // Even-odd containment over the ring of points 0 ... n - 1.
    bool contains(double x, double y) const;

    int32_t count() const { return n_; }
    int32_t last() const { return n_ - 1; }
    bool ready() const { return ready_; }
    const Point2D& point(int32_t i) const { return points_[i]; }
    const Segment2D& edge(int32_t i) const { return edges_[i]; }

  private:
    OwnedArray<Point2D> points_;
    OwnedArray<Segment2D> edges_;
    int32_t n_ = 0;
    bool ready_ = false;
};

}  // namespace gamutforge
