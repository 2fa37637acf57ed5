// Cost of one black-generation trial: a coarse gamut of a CMYK model at a
// trial black amount and the grey axis traced through it.
#include <benchmark/benchmark.h>

#include "gamutforge/gamut_test_tables.h"
#include "separation/gamut_model.h"
#include "separation/grey_axis.h"

namespace gamutforge {

namespace {

Grid4D& cmykModel() {
    static Grid4D model;
    if (model.failed()) {
        // 15 nodes per axis: what a profile of medium A2B resolution gives.
        sampleCmykProfile(model, 15, kDefaultCmykProfile);
    }
    return model;
}

// Arg 0: the quick build and axis black generation uses; 1: the reference
// build and axis (every edge tested, every node scanned), same results.
void BM_CoarseGamutAndGreyAxis(benchmark::State& state) {
    Grid4D& model = cmykModel();
    GamutModel gamut(true);
    GreyAxis axis;
    const bool reference = state.range(0) != 0;
    gamut.setReferenceBuild(reference);
    const GreyAxis::Method method =
        reference ? GreyAxis::Method::Reference : GreyAxis::Method::Quick;
    int32_t trial = 0;
    for (auto _ : state) {
        // Cycle through black amounts as black generation does.
        const double black = 0.05 * (trial++ % 20);
        const int32_t built =
            gamut.buildFromCmykModel(model, 3.0, black, 2, InterpolationMethod::Tetrahedral);
        const bool neutral = built == 0 && axis.buildGreyAxis(gamut, 3.0, 2, method);
        benchmark::DoNotOptimize(neutral);
    }
}
BENCHMARK(BM_CoarseGamutAndGreyAxis)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CoarseGamutOnly(benchmark::State& state) {
    Grid4D& model = cmykModel();
    GamutModel gamut(true);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            gamut.buildFromCmykModel(model, 3.0, 0.3, 2, InterpolationMethod::Tetrahedral));
    }
}
BENCHMARK(BM_CoarseGamutOnly)->Unit(benchmark::kMillisecond);

void BM_GreyAxisOnly(benchmark::State& state) {
    Grid4D& model = cmykModel();
    GamutModel gamut(true);
    gamut.buildFromCmykModel(model, 3.0, 0.3, 2, InterpolationMethod::Tetrahedral);
    GreyAxis axis;
    const auto method = static_cast<GreyAxis::Method>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(axis.buildGreyAxis(gamut, 3.0, 2, method));
    }
}
BENCHMARK(BM_GreyAxisOnly)
    ->Arg(static_cast<int>(GreyAxis::Method::Quick))
    ->Arg(static_cast<int>(GreyAxis::Method::Reference))
    ->Unit(benchmark::kMillisecond);

// Arg 0: nearest point, 1: hue-weighted nearest point, 2 and 3: the same
// by scanning every surface point (the reference the quick searches match).
void BM_NearestSurfaceDevice(benchmark::State& state) {
    Grid4D& model = cmykModel();
    GamutModel gamut(false);
    gamut.buildFromCmykModel(model, 3.0, 0.0, 2, InterpolationMethod::Tetrahedral);
    const GamutSurfaceIndex& index = gamut.surfaceIndex();
    const GamutSurfaceIndex::HueTerms terms = {20.0, 100.0, 0.0, 0.01, gamut.hueChordUnit()};
    int32_t i = 0;
    for (auto _ : state) {
        const double t = (i++ % 1000) / 1000.0;
        const ColourTriple lab = {100.0 * t, 120.0 * t - 60.0, 60.0 - 110.0 * t};
        const GamutSurfaceIndex::Target target = {lab[0], lab[1], lab[2]};
        switch (state.range(0)) {
            case 0:
                benchmark::DoNotOptimize(gamut.nearestSurfaceDevice(lab, 1.0));
                break;
            case 1:
                benchmark::DoNotOptimize(gamut.weightedNearestSurfaceDevice(lab, 1.0));
                break;
            case 2:
                benchmark::DoNotOptimize(index.nearestPlain(target, 1.0));
                break;
            default:
                benchmark::DoNotOptimize(index.weightedNearestPlain(target, 1.0, terms));
                break;
        }
    }
}
BENCHMARK(BM_NearestSurfaceDevice)->Arg(0)->Arg(1)->Arg(2)->Arg(3);

void BM_FineMappingTables(benchmark::State& state) {
    Grid4D& model = cmykModel();
    GamutModel gamut(false);
    gamut.buildFromCmykModel(model, 3.0, 0.0, 2, InterpolationMethod::Tetrahedral);
    for (auto _ : state) {
        gamut.buildMappingTables(1.0, 0.5, 0.2);
    }
}
BENCHMARK(BM_FineMappingTables)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace gamutforge
