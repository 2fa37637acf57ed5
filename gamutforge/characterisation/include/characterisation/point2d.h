// Point2D: a point of the plane.
#pragma once

namespace gamutforge {

// A point of the plane; the origin when created.
struct Point2D {
    double x = 0.0;
    double y = 0.0;

    bool operator==(const Point2D&) const = default;
};

}  // namespace gamutforge
