// Polyline2D: the outline of a gamut slice, vertices with their device and Lab values.
#include "characterisation/polyline2d.h"

#include <cmath>

namespace gamutforge {

void Polyline2D::resize(int32_t n) {
    ready_ = false;
    n_ = n < 0 ? 0 : n;
    vertices_.reset(n_ + 1);
    plane_.resize(n_);
    chromaPlane_.resize(n_);
    ready_ = true;
}

void Polyline2D::release() {
    vertices_.release();
    plane_ = Polygon2D();
    chromaPlane_ = Polygon2D();
    n_ = 0;
    ready_ = false;
}

void Polyline2D::setFirst(int32_t i, double d0, double d1, double d2) {
    vertices_[i].pair.setFirst(d0, d1, d2);
}

void Polyline2D::setSecond(int32_t i, double lightness, double a, double b) {
    vertices_[i].pair.setSecond(lightness, a, b);
    plane_.setPoint(i, a, b);
    chromaPlane_.setPoint(i, std::sqrt(a * a + b * b), lightness);
}

void Polyline2D::setBoth(int32_t i, double d0, double d1, double d2, double lightness, double a,
                         double b) {
    setFirst(i, d0, d1, d2);
    setSecond(i, lightness, a, b);
}

bool Polyline2D::isClosed() const {
    return ready_ && plane_.point(n_) == plane_.point(0);
}

bool Polyline2D::contains(double a, double b) const {
    return ready_ && n_ > 2 && plane_.contains(a, b);
}

PathPoint Polyline2D::nearestOnPath(double a, double b) const {
    PathPoint best;
    if (!ready_) {
        return best;
    }
    int32_t bestSegment = -1;
    double bestT = 0.0;
    for (int32_t i = 0; i < n_; ++i) {
        double a0 = this->a(i);
        double b0 = this->b(i);
        double da = this->a(i + 1) - a0;
        double db = this->b(i + 1) - b0;
        double length2 = da * da + db * db;
        if (length2 == 0.0) {
            continue;
        }
        double t = ((a - a0) * da + (b - b0) * db) / length2;
        t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
        double pa = a0 + t * da;
        double pb = b0 + t * db;
        double distance = std::sqrt((a - pa) * (a - pa) + (b - pb) * (b - pb));
        if (distance < best.distance) {
            best.distance = distance;
            best.a = pa;
            best.b = pb;
            bestSegment = i;
            bestT = t;
        }
    }
    if (bestSegment < 0) {
        return best;
    }
    const TriplePair& from = vertices_[bestSegment].pair;
    const TriplePair& to = vertices_[bestSegment + 1].pair;
    for (int k = 0; k < 3; ++k) {
        best.first[k] = from.first[k] + bestT * (to.first[k] - from.first[k]);
    }
    best.lightness = from.second[0] + bestT * (to.second[0] - from.second[0]);
    best.squaredDeltaA = (a - best.a) * (a - best.a);
    best.squaredDeltaB = (b - best.b) * (b - best.b);
    best.found = true;
    return best;
}

}  // namespace gamutforge
