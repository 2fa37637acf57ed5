// Evaluation of a Grid3D between its nodes.
#include <algorithm>

#include "tables/grid3d.h"

namespace gamutforge {

namespace {

// A node's coordinate is index x step, and multiplying it back by the inverse
// step can miss the index by an ulp (node 3 of 41 over [0, 1] gives
// 2.9999999999999996). Snapping such inputs onto the node keeps node values
// exact at nodes on every lattice; other inputs are left alone. `s` must lie
// in (-1, n]; the cast rounds without a call to floor.
inline double snapToNode(double coordinate, double s, double step) {
    const int32_t nearest = static_cast<int32_t>(s + 0.5);
    return nearest * step == coordinate ? nearest : s;
}

// Lower node index, fraction and offset to the upper node on one axis for
// tetrahedral interpolation. The negated comparison also sends NaN (a
// coordinate on a one-node axis meets an infinite inverse step) to node 0.
struct TetraAxis {
    std::ptrdiff_t offset;
    std::ptrdiff_t next;
    double fraction;
};

inline TetraAxis tetraAxis(double coordinate, double step, double inverseStep, int32_t n,
                           std::ptrdiff_t stride) {
    const int32_t last = n - 1;
    double s = coordinate * inverseStep;
    if (!(s > 0.0)) {
        s = 0.0;
    } else if (s > last) {
        s = last;
    } else {
        s = snapToNode(coordinate, s, step);
    }
    const int32_t i = static_cast<int32_t>(s);
    return {i * stride, i < last ? stride : 0, s - i};
}

struct CatmullRomWeights {
    static void compute(double f, double w[4]) {
        w[0] = 0.0 + f * (-0.5 + f * (1.0 + f * -0.5));
        w[1] = 1.0 + f * (0.0 + f * (-2.5 + f * 1.5));
        w[2] = 0.0 + f * (0.5 + f * (2.0 + f * -1.5));
        w[3] = 0.0 + f * (0.0 + f * (-0.5 + f * 0.5));
    }
};

struct BSplineWeights {
    static void compute(double f, double w[4]) {
        w[0] = 1.0 / 6.0 + f * (-0.5 + f * (0.5 + f * (-1.0 / 6.0)));
        w[1] = 2.0 / 3.0 + f * (0.0 + f * (-1.0 + f * 0.5));
        w[2] = 1.0 / 6.0 + f * (0.5 + f * (0.5 + f * -0.5));
        w[3] = 0.0 + f * (0.0 + f * (0.0 + f * (1.0 / 6.0)));
    }
};

}  // namespace

std::ptrdiff_t Grid3D::tetrahedralCell(const double point[3], std::ptrdiff_t next[3],
                                       double f[3]) const {
    std::ptrdiff_t base = 0;
    for (int a = 0; a < 3; ++a) {
        const TetraAxis t =
            tetraAxis(point[a], axes_[a].step, axes_[a].inverseStep, axes_[a].n, strides_[a]);
        base += t.offset;
        next[a] = t.next;
        f[a] = t.fraction;
    }
    return base;
}

void Grid3D::interpolate(const double point[3], double* out) const {
    std::ptrdiff_t next[3];
    double f[3];
    const std::ptrdiff_t base = tetrahedralCell(point, next, f);
    const Tetrahedron tetra = Tetrahedron::select(f, next);
    const double* corner = values_.data() + base;
    for (int32_t c = 0; c < channels_; ++c, corner += strides_[3]) {
        out[c] = tetra.evaluate(corner, f);
    }
}

double Grid3D::interpolateChannel(const double point[3], int32_t channel) const {
    std::ptrdiff_t next[3];
    double f[3];
    const std::ptrdiff_t base = tetrahedralCell(point, next, f) + channel * strides_[3];
    return Tetrahedron::select(f, next).evaluate(values_.data() + base, f);
}

template <typename Weights>
bool Grid3D::interpolateCubic(const double point[3], double* out) const {
    std::ptrdiff_t offsets[3][4];
    double w[3][4];
    for (int a = 0; a < 3; ++a) {
        const UniformAxis& axis = axes_[a];
        // The origin of every axis is 0. A one-node axis always reads its node.
        double s = axis.n > 1 ? point[a] * axis.inverseStep : 0.0;
        // Truncation gives an index in 0 .. n-1 exactly when -1 < s < n;
        // written this way NaN also leaves `out` alone.
        if (!(s > -1.0 && s < axis.n)) {
            return false;
        }
        s = snapToNode(point[a], s, axis.step);
        if (s >= axis.n) {
            return false;
        }
        const int32_t i = static_cast<int32_t>(s);
        Weights::compute(s - i, w[a]);
        for (int r = 0; r < 4; ++r) {
            offsets[a][r] = std::clamp(i - 1 + r, 0, axis.n - 1) * strides_[a];
        }
    }
    const double* channel = values_.data();
    for (int32_t c = 0; c < channels_; ++c, channel += strides_[3]) {
        double sum = 0.0;
        for (int rz = 0; rz < 4; ++rz) {
            const double* plane = channel + offsets[2][rz];
            double planeSum = 0.0;
            for (int ry = 0; ry < 4; ++ry) {
                const double* row = plane + offsets[1][ry];
                const double rowSum = w[0][0] * row[offsets[0][0]] + w[0][1] * row[offsets[0][1]] +
                                      w[0][2] * row[offsets[0][2]] + w[0][3] * row[offsets[0][3]];
                planeSum += w[1][ry] * rowSum;
            }
            sum += w[2][rz] * planeSum;
        }
        out[c] = sum;
    }
    return true;
}

bool Grid3D::interpolateCatmullRom(const double point[3], double* out) const {
    return interpolateCubic<CatmullRomWeights>(point, out);
}

bool Grid3D::interpolateBSpline(const double point[3], double* out) const {
    return interpolateCubic<BSplineWeights>(point, out);
}

void Grid3D::evaluate(const double point[3], double* out, InterpolationMethod method) const {
    if (method == InterpolationMethod::BSpline) {
        interpolateBSpline(point, out);
    } else if (method == InterpolationMethod::CatmullRom) {
        interpolateCatmullRom(point, out);
    } else {
        interpolate(point, out);
    }
}

}  // namespace gamutforge
