// Segment2D: a directed segment of the plane and its intersections.
#include "characterisation/segment2d.h"

#include <cmath>

#include "base/colour_arithmetic.h"

namespace gamutforge {

double Segment2D::crossingFraction(const Segment2D& other) const {
    const Point2D& a = start;
    const Point2D& b = end;
    const Point2D& p = other.start;
    const Point2D& q = other.end;
    if (p == q) {
        return -1.0;
    }
    if (p == a) {
        return 0.0;
    }
    if (p == b) {
        return 1.0;
    }
    if (q == a) {
        return 0.0;
    }
    if (q == b) {
        return 1.0;
    }
    double dx = b.x - a.x;
    double dy = b.y - a.y;
    double length = std::sqrt(dx * dx + dy * dy);
    // Turn the plane so that this segment lies on the positive x axis.
    double theta = vectorAngle(dx, dy);
    double c = std::cos(theta);
    double s = std::sin(theta);
    double px = (p.x - a.x) * c + (p.y - a.y) * s;
    double py = (p.y - a.y) * c - (p.x - a.x) * s;
    double qx = (q.x - a.x) * c + (q.y - a.y) * s;
    double qy = (q.y - a.y) * c - (q.x - a.x) * s;
    if (py * qy > 0.0) {
        return -1.0;
    }
    // A degenerate segment, or an other segment along this one's line, has no
    // single crossing point: the formula below would give 0 / 0.
    if (length == 0.0 || qy == py) {
        return -1.0;
    }
    double crossing = qx + qy * (px - qx) / (qy - py);
    if (crossing < 0.0 || crossing > length) {
        return -1.0;
    }
    return crossing / length;
}

}  // namespace gamutforge
