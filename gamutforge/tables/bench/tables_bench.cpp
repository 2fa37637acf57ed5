// Cost of the table kernels that the profile builders run per output node.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "tables/grid3d.h"
#include "tables/grid4d.h"
#include "tables/grid_inversion.h"

namespace gamutforge {

namespace {

double labLike(double x, double y, double z, int c) {
    switch (c) {
        case 0:
            return 100.0 - 45.0 * x - 30.0 * y * y - 20.0 * std::sqrt(z + 0.01);
        case 1:
            return 60.0 * x * (1.2 - 0.3 * y) - 50.0 * y + 5.0 * z;
        default:
            return 70.0 * z - 30.0 * x * x + 10.0 * y * z;
    }
}

void fill(Grid3D& g, double w = 0.0) {
    for (int c = 0; c < 3; ++c)
        for (int z = 0; z < g.nz(); ++z)
            for (int y = 0; y < g.ny(); ++y)
                for (int x = 0; x < g.nx(); ++x)
                    g.set(x, y, z, c,
                          labLike(g.nodeCoordinate(x, 0), g.nodeCoordinate(y, 1),
                                  g.nodeCoordinate(z, 2), c) -
                              40.0 * w);
}

// A fixed set of points cycled through so the branch predictor cannot learn one.
std::vector<double> randomPoints(int dimensions, int count) {
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<double> points(static_cast<std::size_t>(dimensions) * count);
    for (double& p : points)
        p = u(rng);
    return points;
}

constexpr int kPoints = 4096;

// One evaluation of a 33^3 three-channel table per iteration.
template <typename Evaluate>
void grid33(benchmark::State& state, Evaluate evaluate) {
    Grid3D g;
    g.resize(33, 33, 33, 3, 1.0, 1.0, 1.0);
    fill(g);
    const std::vector<double> points = randomPoints(3, kPoints);
    double out[3];
    int i = 0;
    for (auto _ : state) {
        evaluate(g, &points[3 * i], out);
        benchmark::DoNotOptimize(out);
        i = (i + 1) & (kPoints - 1);
    }
}

void BM_Grid3D33_Tetrahedral(benchmark::State& state) {
    grid33(state, [](const Grid3D& g, const double* p, double* out) { g.interpolate(p, out); });
}
void BM_Grid3D33_CatmullRom(benchmark::State& state) {
    grid33(state,
           [](const Grid3D& g, const double* p, double* out) { g.interpolateCatmullRom(p, out); });
}
void BM_Grid3D33_BSpline(benchmark::State& state) {
    grid33(state,
           [](const Grid3D& g, const double* p, double* out) { g.interpolateBSpline(p, out); });
}
BENCHMARK(BM_Grid3D33_Tetrahedral);
BENCHMARK(BM_Grid3D33_CatmullRom);
BENCHMARK(BM_Grid3D33_BSpline);

void BM_Grid4D17_Tetrahedral(benchmark::State& state) {
    Grid4D g;
    g.resize(17, 17, 17, 17, 3, 1.0, 1.0, 1.0, 1.0);
    for (int w = 0; w < 17; ++w)
        fill(g.slice(w), g.nodeCoordinate(w, 3));
    const std::vector<double> points = randomPoints(4, kPoints);
    double out[3];
    int i = 0;
    for (auto _ : state) {
        g.interpolate(&points[4 * i], out);
        benchmark::DoNotOptimize(out);
        i = (i + 1) & (kPoints - 1);
    }
}
BENCHMARK(BM_Grid4D17_Tetrahedral);

void BM_FindNearestNode41(benchmark::State& state) {
    const int stride = static_cast<int>(state.range(0));
    Grid3D g;
    g.resize(41, 41, 41, 3, 1.0, 1.0, 1.0);
    fill(g);
    const std::vector<double> points = randomPoints(3, 64);
    double target[3], out[3];
    int i = 0;
    for (auto _ : state) {
        g.interpolate(&points[3 * i], target);
        if (stride == 1) {
            findNearestNode(g, target, out);
        } else {
            findNearestNode(g, target, out, stride);
        }
        benchmark::DoNotOptimize(out);
        i = (i + 1) & 63;
    }
}
BENCHMARK(BM_FindNearestNode41)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// One refinement from the nearest node (stride 2, as the inverse tables start),
// the search itself not timed.
void BM_Invert33(benchmark::State& state) {
    Grid3D g;
    g.resize(33, 33, 33, 3, 1.0, 1.0, 1.0);
    fill(g);
    const std::vector<double> points = randomPoints(3, 256);
    std::vector<double> targets(3 * 256), starts(3 * 256);
    for (int k = 0; k < 256; ++k) {
        g.interpolate(&points[3 * k], &targets[3 * k]);
        findNearestNode(g, &targets[3 * k], &starts[3 * k], 2);
    }
    double out[3];
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(invert(g, &starts[3 * i], &targets[3 * i], out));
        i = (i + 1) & 255;
    }
}
BENCHMARK(BM_Invert33);

}  // namespace

}  // namespace gamutforge
