// Figures for the colour and curve kernels the printer models run for every
// table node and spectral band.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "base/colour_arithmetic.h"
#include "base/spectral_tables.h"
#include "characterisation/smoothers.h"
#include "tables/curve1d.h"
#include "tables/multi_curve.h"

namespace gamutforge {

namespace {

// Arguments that walk the domain without repeating a cache-friendly pattern.
std::vector<double> probes(double lo, double hi) {
    std::vector<double> xs(1024);
    for (std::size_t i = 0; i < xs.size(); ++i) {
        xs[i] = lo + (hi - lo) * std::fmod(i * 0.618033988749895, 1.0);
    }
    return xs;
}

void curveEvaluate(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    std::vector<double> xs(n + 1);
    std::vector<double> ys(n + 1);
    for (int32_t i = 0; i <= n; ++i) {
        xs[i] = i + 0.3 * std::sin(i);
        ys[i] = std::cos(0.1 * i);
    }
    Curve1D curve;
    curve.set(n, xs.data(), ys.data());
    std::vector<double> at = probes(0, n);
    std::size_t k = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(curve.evaluate(at[k++ & 1023]));
    }
}
BENCHMARK(curveEvaluate)->Arg(16)->Arg(71)->Arg(256);

void multiCurveEvaluate71Bands(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    std::vector<double> xs(n + 1);
    for (int32_t i = 0; i <= n; ++i) {
        xs[i] = static_cast<double>(i) / n;
    }
    MultiCurve curve;
    curve.set(n, kSpectralBandCount - 1, xs.data());
    for (int32_t k = 0; k <= n; ++k) {
        for (int32_t b = 0; b < kSpectralBandCount; ++b) {
            curve.setValue(k, b, 1.0 - 0.01 * k * (b % 7));
        }
    }
    std::vector<double> at = probes(0, 1);
    double out[kSpectralBandCount];
    std::size_t k = 0;
    for (auto _ : state) {
        curve.evaluate(at[k++ & 1023], out);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(multiCurveEvaluate71Bands)->Arg(10)->Arg(33);

void xyzToLabD50Call(benchmark::State& state) {
    std::vector<double> at = probes(0.001, 1.0);
    std::size_t k = 0;
    for (auto _ : state) {
        double v = at[k++ & 1023];
        benchmark::DoNotOptimize(xyzToLabD50({v * 0.9, v, v * 0.7}));
    }
}
BENCHMARK(xyzToLabD50Call);

void labToXyzD50Call(benchmark::State& state) {
    std::vector<double> at = probes(0.0, 100.0);
    std::size_t k = 0;
    for (auto _ : state) {
        double v = at[k++ & 1023];
        benchmark::DoNotOptimize(labToXyzD50({v, v - 50, 30 - v}));
    }
}
BENCHMARK(labToXyzD50Call);

void spectrumToXyzD50(benchmark::State& state) {
    SpectralTable spectrum;
    for (int32_t i = 0; i < kSpectralBandCount; ++i) {
        spectrum[i] = 0.5 + 0.4 * std::sin(0.2 * i);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(spectrumToXyz(spectrum.data(), kD50Table.data()));
    }
}
BENCHMARK(spectrumToXyzD50);

void smoothOpenSlice(benchmark::State& state) {
    const int32_t n = static_cast<int32_t>(state.range(0));
    std::vector<double> source(n + 1);
    for (int32_t i = 0; i <= n; ++i) {
        source[i] = std::sin(0.3 * i);
    }
    std::vector<double> v(n + 1);
    for (auto _ : state) {
        v = source;
        smoothOpen(n, v.data(), 4);
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(smoothOpenSlice)->Arg(100)->Arg(1000);

}  // namespace

}  // namespace gamutforge
