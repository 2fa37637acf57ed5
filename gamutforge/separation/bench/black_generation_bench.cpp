// Black generation on real printer models: the whole build with estimated
// parameters, one trial of the black search fresh and from the cache, and the
// table evaluation behind the separation file.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cstdio>
#include <memory>

#include "base/profile_params.h"
#include "characterisation/printer_model.h"
#include "characterisation/profile_model.h"
#include "measurement/read_measurement_file.h"
#include "separation/three_to_four_transform.h"
#include "trial_gamuts.h"

namespace gamutforge {

namespace {

constexpr const char* kDefaultCmyk = "/usr/share/color/icc/ghostscript/default_cmyk.icc";
constexpr const char* kFogra39 = "/usr/share/color/icc/FOGRA39L.ti3";

// The printer models a stage-1 job builds, made once.
struct Models {
    ProfileParams params;
    cmsHPROFILE profile = cmsOpenProfileFromFile(kDefaultCmyk, "r");
    std::unique_ptr<ProfileModel> sampled;
    std::unique_ptr<MeasurementSet> chart = readMeasurementFile(kFogra39);
    std::unique_ptr<PrinterModel> measured;

    Models() {
        if (profile != nullptr) {
            sampled = std::make_unique<ProfileModel>(profile, params);
        }
        if (chart && chart->loaded) {
            measured = std::make_unique<PrinterModel>(*chart, params);
        }
    }
    ~Models() {
        measured.reset();
        sampled.reset();
        if (profile != nullptr) {
            cmsCloseProfile(profile);
        }
    }
    Grid4D* model(int64_t which) {
        if (which == 0) {
            return sampled && sampled->valid() ? &sampled->labTable() : nullptr;
        }
        return measured && measured->valid() ? &measured->labTable() : nullptr;
    }
};

Models& models() {
    static Models m;
    return m;
}

// What stage 1 hands over without a separation parameter file.
SeparationParams stage1Params() {
    SeparationParams p;
    p.interpolation = models().params.interpolation;
    p.smoothing = models().params.smoothing;
    return p;
}

void report(const char* name, const ThreeToFourTransform& t) {
    const SeparationParams& e = t.outputParams();
    const InkValues black = t.blackPoint();
    std::fprintf(stderr,
                 "%s: ink limit %.3f, maxK %.2f, gcr %.3f, kLength %.3f, kOptimize %.3f, "
                 "chroma tolerance %.3f; black point C %.4f M %.4f Y %.4f K %.2f L* %.2f; "
                 "black start %.3f, family %.3f; %lld trial gamuts\n",
                 name, e.inkLimit, e.maxK, e.gcr, e.kLength, e.kOptimize, e.chromaTolerance,
                 black[0], black[1], black[2], black[3], 100.0 - 100.0 * t.blackDarkness(),
                 t.kStart(), t.familySelector(), static_cast<long long>(t.trialGamutsBuilt()));
}

void BM_BuildSeparation(benchmark::State& state) {
    Grid4D* model = models().model(state.range(0));
    if (model == nullptr) {
        state.SkipWithError("model not available");
        return;
    }
    int64_t trials = 0;
    bool reported = false;
    for (auto _ : state) {
        ThreeToFourTransform t;
        if (!t.configureTransform(*model, stage1Params(), false) || !t.buildSeparation()) {
            state.SkipWithError("separation failed");
            return;
        }
        trials = t.trialGamutsBuilt();
        if (!reported) {
            report(state.range(0) == 0 ? "default_cmyk.icc" : "FOGRA39L.ti3", t);
            reported = true;
        }
    }
    state.counters["trial_gamuts"] = static_cast<double>(trials);
}
BENCHMARK(BM_BuildSeparation)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The default profile with b* raised by `offset` plus `perBlack` for every
// 100 % of black: with a warm black the search gives way on black amount;
// with a tinted paper nothing is neutral and the search runs to its end.
Grid4D* tintedModel(double offset, double perBlack) {
    static Grid4D tinted;
    Grid4D* source = models().model(0);
    if (source == nullptr || !tinted.copyFrom(*source)) {
        return nullptr;
    }
    for (int32_t c = 0; c < tinted.nx(); ++c) {
        for (int32_t m = 0; m < tinted.ny(); ++m) {
            for (int32_t y = 0; y < tinted.nz(); ++y) {
                for (int32_t k = 0; k < tinted.nw(); ++k) {
                    const double black = tinted.nodeCoordinate(k, 3);
                    tinted.set(c, m, y, k, 2,
                               tinted.get(c, m, y, k, 2) + offset + perBlack * black);
                }
            }
        }
    }
    return &tinted;
}

// Arg: 1 with the trial cache, 0 building every trial afresh.
void BM_BuildSeparationWarmBlack(benchmark::State& state) {
    Grid4D* model = tintedModel(0.0, 14.0);
    if (model == nullptr) {
        state.SkipWithError("model not available");
        return;
    }
    int64_t trials = 0;
    for (auto _ : state) {
        ThreeToFourTransform t;
        t.setTrialCaching(state.range(0) != 0);
        if (!t.configureTransform(*model, stage1Params(), false) || !t.buildSeparation()) {
            state.SkipWithError("separation failed");
            return;
        }
        trials = t.trialGamutsBuilt();
        report(state.range(0) != 0 ? "warm black, cached" : "warm black, fresh", t);
    }
    state.counters["trial_gamuts"] = static_cast<double>(trials);
}
BENCHMARK(BM_BuildSeparationWarmBlack)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Nothing neutral: every black amount is tried at every tolerance before the
// build gives up. Arg: 1 with the trial cache, 0 building every trial afresh
// (about a hundred times as many).
void BM_BuildSeparationNoNeutral(benchmark::State& state) {
    Grid4D* model = tintedModel(80.0, 0.0);
    if (model == nullptr) {
        state.SkipWithError("model not available");
        return;
    }
    int64_t trials = 0;
    for (auto _ : state) {
        // A parameter file asks for black: estimation would find none.
        SeparationParams given = stage1Params();
        given.inkLimit = 3.0;
        given.gcr = 0.5;
        given.kOptimize = 0.5;
        given.kLength = 0.7;
        given.maxK = 0.9;
        ThreeToFourTransform t;
        t.setTrialCaching(state.range(0) != 0);
        if (!t.configureTransform(*model, given, false)) {
            state.SkipWithError("configuration failed");
            return;
        }
        const bool built = t.buildSeparation();
        trials = t.trialGamutsBuilt();
        std::fprintf(stderr, "no neutral: build %s\n", built ? "succeeded" : "failed");
        report("no neutral", t);
    }
    state.counters["trial_gamuts"] = static_cast<double>(trials);
}
BENCHMARK(BM_BuildSeparationNoNeutral)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// One trial of the black search: a coarse gamut and its grey axis.
void BM_TrialFresh(benchmark::State& state) {
    Grid4D* model = models().model(0);
    if (model == nullptr) {
        state.SkipWithError("model not available");
        return;
    }
    TrialGamuts trials(*model);
    trials.setCaching(false);
    NeutralEnds ends;
    for (auto _ : state) {
        benchmark::DoNotOptimize(trials.neutralEnds({3.0, 0.9, 3, 0}, 0.5, ends));
    }
}
BENCHMARK(BM_TrialFresh)->Unit(benchmark::kMillisecond);

// The same trial asked again at tolerances whose neutral ends were seen.
void BM_TrialCached(benchmark::State& state) {
    Grid4D* model = models().model(0);
    if (model == nullptr) {
        state.SkipWithError("model not available");
        return;
    }
    TrialGamuts trials(*model);
    NeutralEnds ends;
    const double tolerances[] = {0.5, 0.45, 0.4, 0.35};
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(trials.neutralEnds({3.0, 0.9, 3, 0}, tolerances[i++ & 3], ends));
    }
    state.counters["gamuts_built"] = static_cast<double>(trials.gamutsBuilt());
}
BENCHMARK(BM_TrialCached);

// The 51 x 51 x 51 evaluations behind the separation file.
void BM_EvaluateFileNodes(benchmark::State& state) {
    Grid4D* model = models().model(0);
    ThreeToFourTransform t;
    if (model == nullptr || !t.configureTransform(*model, stage1Params(), false) ||
        !t.buildSeparation()) {
        state.SkipWithError("separation failed");
        return;
    }
    for (auto _ : state) {
        double sum = 0.0;
        for (int r = 0; r <= 50; ++r) {
            for (int g = 0; g <= 50; ++g) {
                for (int b = 0; b <= 50; ++b) {
                    sum += t.evaluateTransform(r / 50.0, g / 50.0, b / 50.0)[3];
                }
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_EvaluateFileNodes)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace gamutforge
