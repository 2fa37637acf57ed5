// Grid inversion: the nearest node and the Newton-Raphson search for a wanted output.
#include "tables/grid_inversion.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <limits>

#include "lu_decomposition.h"
#include "tables/interpolation.h"

namespace gamutforge {

namespace {

// A node must come closer than this to replace the initial choice (0, 0, 0).
constexpr double kNoNodeDistance = 100000000.0;

// The plain search visits x outermost and z innermost, keeping a node only
// when its distance is strictly smaller. That picks, among the nodes at the
// smallest distance, the one first in (x, y, z) order. Scanning in storage
// order instead (x innermost) is much kinder to the cache, and comparing the
// visit-order key on equal distances keeps the plain search's choice exactly.
class NearestNode {
  public:
    NearestNode() { tighten(); }

    // `squared` is the sum of squared channel differences, accumulated in
    // channel order as the plain search does before its square root.
    void consider(double squared, int32_t x, int32_t y, int32_t z, int64_t key) {
        // Below `bound_` the square root might equal or beat the best
        // distance; anything above it is strictly farther and cannot win even
        // a tie, so the square root is only taken for real candidates.
        if (!(squared <= bound_)) {
            return;
        }
        const double distance = std::sqrt(squared);
        const bool closer = distance < distance_;
        const bool earlierTie = distance == distance_ && found_ && key < key_;
        if (!closer && !earlierTie) {
            return;
        }
        distance_ = distance;
        key_ = key;
        found_ = true;
        node_[0] = x;
        node_[1] = y;
        node_[2] = z;
        tighten();
    }

    void write(const Grid3D& grid, double out[3]) const {
        for (int a = 0; a < 3; ++a) {
            out[a] = grid.nodeCoordinate(node_[a], a);
        }
    }

  private:
    // Any squared sum above distance^2 (1 + 1e-13) has a square root strictly
    // greater than the distance: the factor covers the rounding of both the
    // square and the root with a wide margin. The floor keeps the bound
    // meaningful when the square would underflow.
    void tighten() { bound_ = std::max(distance_ * distance_ * (1.0 + 1e-13), 4.0 * DBL_MIN); }

    double distance_ = kNoNodeDistance;
    double bound_ = 0.0;
    int64_t key_ = 0;
    bool found_ = false;
    int32_t node_[3] = {0, 0, 0};
};

template <bool Weighted>
void scanNodes(const Grid3D& grid, const double* target, double out[3], int32_t stride,
               const double* weights) {
    // Distances go through a small block per row so the channel loop can run
    // over contiguous x values; each node's sum still adds its channels in
    // order, giving the same doubles as a node-by-node sum.
    constexpr int32_t kBlock = 64;
    double squared[kBlock];
    stride = std::max(stride, 1);
    const int32_t nx = grid.nx();
    const int32_t ny = grid.ny();
    const int32_t nz = grid.nz();
    const int32_t channels = grid.channels();
    const std::ptrdiff_t channelStride = grid.stride(3);
    NearestNode best;
    for (int32_t z = 0; z < nz; z += stride) {
        for (int32_t y = 0; y < ny; y += stride) {
            const double* row = grid.values() + z * grid.stride(2) + y * grid.stride(1);
            for (int32_t x0 = 0; x0 < nx; x0 += kBlock * stride) {
                const int32_t count = std::min(kBlock, (nx - x0 + stride - 1) / stride);
                std::fill(squared, squared + count, 0.0);
                for (int32_t c = 0; c < channels; ++c) {
                    const double* v = row + c * channelStride + x0;
                    const double t = target[c];
                    const double w = Weighted ? weights[c] : 1.0;
                    for (int32_t i = 0; i < count; ++i) {
                        double d = t - v[i * stride];
                        if constexpr (Weighted) {
                            d *= w;
                        }
                        squared[i] += d * d;
                    }
                }
                for (int32_t i = 0; i < count; ++i) {
                    const int32_t x = x0 + i * stride;
                    best.consider(squared[i], x, y, z, (static_cast<int64_t>(x) * ny + y) * nz + z);
                }
            }
        }
    }
    best.write(grid, out);
}

// The cell and tetrahedron around a point for the refinement: the cell index
// is held inside the lattice while the fractions are not, so the value can be
// taken both at the clamped position and linearly extrapolated beyond it.
double extendedResidual(const Grid3D& grid, const double p[3], const double target[3],
                        double residual[3]) {
    std::ptrdiff_t base = 0;
    std::ptrdiff_t next[3];
    double f[3];
    double clamped[3];
    for (int a = 0; a < 3; ++a) {
        const int32_t n = a == 0 ? grid.nx() : a == 1 ? grid.ny() : grid.nz();
        // floor(s) <= 0 takes cell 0 and floor(s) >= n-1 the last cell; in
        // between s is positive and truncation is floor.
        const double s = p[a] * grid.inverseStep(a);
        int32_t i;
        if (!(s >= 1.0)) {
            i = 0;
        } else if (s >= n - 1) {
            i = n - 2;
        } else {
            i = static_cast<int32_t>(s);
        }
        f[a] = (p[a] - i * grid.step(a)) * grid.inverseStep(a);
        clamped[a] = std::clamp(f[a], 0.0, 1.0);
        base += i * grid.stride(a);
        next[a] = grid.stride(a);
    }
    const Tetrahedron tetra = Tetrahedron::select(clamped, next);
    const double* corner = grid.values() + base;
    double error = 0.0;
    for (int c = 0; c < 3; ++c, corner += grid.stride(3)) {
        residual[c] = tetra.evaluate(corner, f) - target[c];
        error += std::fabs(tetra.evaluate(corner, clamped) - target[c]);
    }
    return error;
}

}  // namespace

void findNearestNode(const Grid3D& grid, const double* target, double out[3]) {
    scanNodes<false>(grid, target, out, 1, nullptr);
}

void findNearestNode(const Grid3D& grid, const double* target, double out[3], int32_t stride) {
    scanNodes<false>(grid, target, out, stride, nullptr);
}

void findNearestNode(const Grid3D& grid, const double* target, double out[3],
                     const double* weights) {
    scanNodes<true>(grid, target, out, 1, weights);
}

double invert(const Grid3D& grid, const double start[3], const double target[3], double out[3]) {
    constexpr double kTolerance = 1e-9;
    constexpr double kDifferenceStep = 1e-9;
    constexpr int kMaxIterations = 100;
    std::copy(start, start + 3, out);
    if (grid.channels() < 3 || grid.nx() < 2 || grid.ny() < 2 || grid.nz() < 2) {
        return std::numeric_limits<double>::infinity();
    }
    double startError = 0.0;
    for (int c = 0; c < 3; ++c) {
        startError += std::fabs(grid.interpolateChannel(start, c) - target[c]);
    }
    if (startError <= kTolerance) {
        return startError;
    }

    double x[3] = {start[0], start[1], start[2]};
    double best = startError;
    double bestPoint[3] = {start[0], start[1], start[2]};
    // Every point a step lands on is judged, the last one included: a step
    // small enough to end the search still carries the final correction.
    bool settled = false;
    for (int iteration = 0;; ++iteration) {
        double residual[3];
        const double error = extendedResidual(grid, x, target, residual);
        if (error < best) {
            best = error;
            std::copy(x, x + 3, bestPoint);
            if (error <= kTolerance) {
                break;
            }
        }
        if (settled || iteration == kMaxIterations) {
            break;
        }
        // Forward differences; below 0 the step points outward so that both
        // evaluations stay on the same side of the lower edge.
        double jacobian[9];
        for (int c = 0; c < 3; ++c) {
            const double h = x[c] < 0.0 ? -kDifferenceStep : kDifferenceStep;
            const double saved = x[c];
            x[c] += h;
            double shifted[3];
            extendedResidual(grid, x, target, shifted);
            x[c] = saved;
            for (int r = 0; r < 3; ++r) {
                jacobian[r * 3 + c] = (shifted[r] - residual[r]) / h;
            }
        }
        double scale[3];
        int pivots[3];
        if (!luDecompose(jacobian, 3, scale, pivots, kTolerance)) {
            break;  // a channel that does not change: no step can be solved for
        }
        double step[3] = {-residual[0], -residual[1], -residual[2]};
        luSolve(jacobian, 3, pivots, step);
        for (int c = 0; c < 3; ++c) {
            x[c] += step[c];
        }
        settled = std::fabs(step[0]) + std::fabs(step[1]) + std::fabs(step[2]) <= kTolerance;
    }
    if (best < startError) {
        std::copy(bestPoint, bestPoint + 3, out);
        return best;
    }
    return startError;
}

}  // namespace gamutforge
