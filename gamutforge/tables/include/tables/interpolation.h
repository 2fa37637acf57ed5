// The interpolation methods of the tables: tetrahedral, Catmull-Rom, cubic B-spline.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gamutforge {

// How a table is evaluated between its nodes. Parameter files carry the plain
// number, so any value other than 1 and 2 selects tetrahedral interpolation.
enum class InterpolationMethod : int32_t {
    Tetrahedral = 0,
    CatmullRom = 1,
    BSpline = 2,
};

// The method a parameter file's number selects.
inline InterpolationMethod interpolationMethodOf(int32_t code) {
    return code == 1   ? InterpolationMethod::CatmullRom
           : code == 2 ? InterpolationMethod::BSpline
                       : InterpolationMethod::Tetrahedral;
}

// One of the six tetrahedra of a lattice cell: the path c000 -> a -> b -> c111
// walks one axis at a time, and `order` names the fraction used on each leg.
// Offsets are relative to c000 in the node array of one channel.
struct Tetrahedron {
    std::ptrdiff_t a;
    std::ptrdiff_t b;
    std::ptrdiff_t c111;
    int order[3];

    // Picks the tetrahedron containing fractions (fx, fy, fz); ties take the
    // first matching case, and every tie gives the same value either way.
    static Tetrahedron select(const double f[3], const std::ptrdiff_t step[3]) {
        const double fx = f[0], fy = f[1], fz = f[2];
        const std::ptrdiff_t sx = step[0], sy = step[1], sz = step[2];
        const std::ptrdiff_t all = sx + sy + sz;
        if (fx >= fy && fy >= fz) {
            return {sx, sx + sy, all, {0, 1, 2}};
        }
        if (fx >= fz && fz >= fy) {
            return {sx, sx + sz, all, {0, 2, 1}};
        }
        if (fz >= fx && fx >= fy) {
            return {sz, sx + sz, all, {2, 0, 1}};
        }
        if (fy >= fx && fx >= fz) {
            return {sy, sx + sy, all, {1, 0, 2}};
        }
        if (fy >= fz && fz >= fx) {
            return {sy, sy + sz, all, {1, 2, 0}};
        }
        return {sz, sy + sz, all, {2, 1, 0}};
    }

    // c000 + f1 (a - c000) + f2 (b - a) + f3 (c111 - b) for the channel whose
    // lower corner is at `c000`.
    double evaluate(const double* c000, const double f[3]) const {
        const double v0 = c000[0];
        const double va = c000[a];
        const double vb = c000[b];
        const double v1 = c000[c111];
        return v0 + f[order[0]] * (va - v0) + f[order[1]] * (vb - va) + f[order[2]] * (v1 - vb);
    }
};

}  // namespace gamutforge
