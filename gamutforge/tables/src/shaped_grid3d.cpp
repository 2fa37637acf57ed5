// ShapedGrid3D: a three-axis table whose nodes sit at free positions on each axis.
#include "tables/shaped_grid3d.h"

#include <memory>
#include <new>

namespace gamutforge {

bool ShapedGrid3D::build(const double* xs, const double* ys, const double* zs, int32_t nx,
                         int32_t ny, int32_t nz, int32_t channels, int32_t degree) {
    notReady_ = true;
    const double* positions[3] = {xs, ys, zs};
    const int32_t counts[3] = {nx, ny, nz};
    double spans[3];
    for (int a = 0; a < 3; ++a) {
        const int32_t n = counts[a];
        if (n < 2) {
            return false;
        }
        const double* p = positions[a];
        // The uniform lattice coordinate of each node.
        std::unique_ptr<double[]> targets(new (std::nothrow) double[n]);
        if (!targets) {
            return false;
        }
        for (int32_t i = 0; i < n; ++i) {
            targets[i] = (p[n - 1] - p[0]) * i / (n - 1);
        }
        if (!curves_[a].setup(n - 1, p, targets.get(), degree)) {
            return false;
        }
        spans[a] = curves_[a].span();
    }
    grid_.resize(nx, ny, nz, channels, spans[0], spans[1], spans[2]);
    notReady_ = grid_.failed();
    return !notReady_;
}

bool ShapedGrid3D::copyFrom(const ShapedGrid3D& source) {
    if (&source == this) {
        return !notReady_;
    }
    if (source.notReady_) {
        notReady_ = true;
        return false;
    }
    const AxisCurve* c = source.curves_;
    if (!build(c[0].xs(), c[1].xs(), c[2].xs(), c[0].intervals() + 1, c[1].intervals() + 1,
               c[2].intervals() + 1, source.grid_.channels(), c[0].degree())) {
        return false;
    }
    // The build reproduced the source's counts, channels and spans.
    notReady_ = !grid_.copyFrom(source.grid_);
    return !notReady_;
}

void ShapedGrid3D::evaluate(const double point[3], double* out, InterpolationMethod method) {
    const double u[3] = {curves_[0].evaluate(point[0]), curves_[1].evaluate(point[1]),
                         curves_[2].evaluate(point[2])};
    grid_.evaluate(u, out, method);
}

}  // namespace gamutforge
