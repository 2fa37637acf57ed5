// Segment2D: a directed segment of the plane and its intersections.
#pragma once

#include "characterisation/point2d.h"

namespace gamutforge {

// A directed segment from `start` to `end`.
struct Segment2D {
    Point2D start;
    Point2D end;

    void set(double x0, double y0, double x1, double y1) {
        start = {x0, y0};
        end = {x1, y1};
    }

    // Where `other` crosses this segment, as the fraction 0 ... 1 of the way
    // from start to end; -1 when it does not cross (or lies along it). An end
    // of `other` that coincides with an end of this segment counts as a
    // crossing there.
    double crossingFraction(const Segment2D& other) const;
};

}  // namespace gamutforge
