// Polyline2D: the outline of a gamut slice, vertices with their device and Lab values.
#pragma once

#include <cstdint>

#include "characterisation/polygon2d.h"
#include "characterisation/triple_pair.h"
#include "tables/owned_array.h"

namespace gamutforge {

// One vertex of a gamut slice: the device triple (first), (L*, a*, b*)
// (second) and a spare value for the caller.
struct PolylineVertex {
    TriplePair pair;
    double spare = 0.0;
};

// The point of a polyline nearest to a target in the (a*, b*) plane.
struct PathPoint {
    bool found = false;      // false when the path has no segment of length > 0
    double first[3] = {};    // device triple interpolated along the segment
    double lightness = 0.0;  // L* interpolated along the segment
    double a = 0.0;          // the nearest point
    double b = 0.0;
    double squaredDeltaA = 0.0;  // (target a - a)^2
    double squaredDeltaB = 0.0;  // (target b - b)^2
    double distance = 1e9;
};

// The vertex chain of one gamut slice, with its projections kept current: the
// (a*, b*) polygon and the (chroma, L*) polygon.
class Polyline2D {
  public:
    // n + 1 vertices (0 ... n) at zero, both projections with n edges.
    void resize(int32_t n);
    void release();

    void setFirst(int32_t i, double d0, double d1, double d2);
    // Sets (L*, a*, b*) of vertex i and moves its points in both projections.
    void setSecond(int32_t i, double lightness, double a, double b);
    void setBoth(int32_t i, double d0, double d1, double d2, double lightness, double a, double b);

    double lightness(int32_t i) const { return vertices_[i].pair.second[0]; }
    double a(int32_t i) const { return vertices_[i].pair.second[1]; }
    double b(int32_t i) const { return vertices_[i].pair.second[2]; }
    const PolylineVertex& vertex(int32_t i) const { return vertices_[i]; }
    PolylineVertex& vertex(int32_t i) { return vertices_[i]; }

    // The last vertex repeats the first in the (a*, b*) plane.
    bool isClosed() const;
    // Even-odd containment in the (a*, b*) plane; false for fewer than three
    // vertices.
    bool contains(double a, double b) const;
    // Nearest point over the segments vertex i -> i + 1; the first segment
    // wins ties.
    PathPoint nearestOnPath(double a, double b) const;

    int32_t count() const { return n_; }
    bool ready() const { return ready_; }
    const Polygon2D& plane() const { return plane_; }
    const Polygon2D& chromaPlane() const { return chromaPlane_; }

  private:
    OwnedArray<PolylineVertex> vertices_;
    int32_t n_ = 0;
    Polygon2D plane_;
    Polygon2D chromaPlane_;
    bool ready_ = false;
};

}  // namespace gamutforge
