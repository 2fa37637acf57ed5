// Polygon2D: a closed ring of points, its area, winding and inside test.
#include "characterisation/polygon2d.h"

namespace gamutforge {

void Polygon2D::resize(int32_t n) {
    ready_ = false;
    n_ = n < 0 ? 0 : n;
    points_.reset(n_ + 1);
    edges_.reset(n_);
    ready_ = true;
}

void Polygon2D::setPoint(int32_t i, double x, double y) {
    points_[i] = {x, y};
    if (i < n_) {
        edges_[i].start = points_[i];
    }
    if (i > 0) {
        edges_[i - 1].end = points_[i];
    }
}

bool Polygon2D::contains(double x, double y) const {
    if (!ready_) {
        return false;
    }
    bool inside = false;
    for (int32_t i = 0, j = n_ - 1; i < n_; j = i++) {
        const Point2D& pi = points_[i];
        const Point2D& pj = points_[j];
        bool spans = (pi.y <= y && y < pj.y) || (pj.y <= y && y < pi.y);
        if (spans && x < pi.x + (y - pi.y) * (pj.x - pi.x) / (pj.y - pi.y)) {
            inside = !inside;
        }
    }
    return inside;
}

}  // namespace gamutforge
