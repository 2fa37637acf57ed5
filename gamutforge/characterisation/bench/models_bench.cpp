#include <benchmark/benchmark.h>

#include "base/lcms_handles.h"
#include "base/profile_params.h"
#include "characterisation/printer_model.h"
#include "characterisation/profile_model.h"
#include "measurement/read_measurement_file.h"

namespace gamutforge {

namespace {

// Arguments: nodes per axis, and KEEP_K_LEVELS.
void BM_PrinterModelFogra39(benchmark::State& state) {
    ProfileParams params;
    params.a2bResolution = static_cast<int32_t>(state.range(0));
    params.keepKLevels = static_cast<int32_t>(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        auto set = readMeasurementFile("/usr/share/color/icc/FOGRA39L.ti3");
        state.ResumeTiming();
        PrinterModel model(*set, params);
        if (!model.valid()) {
            state.SkipWithError("model not valid");
        }
    }
}
BENCHMARK(BM_PrinterModelFogra39)
    ->ArgsProduct({{17, 33}, {0, 1}})
    ->ArgNames({"nodes", "keep"})
    ->Unit(benchmark::kMillisecond);

void BM_ProfileModelDefaultCmyk(benchmark::State& state) {
    const ProfileHandle profile(
        cmsOpenProfileFromFile("/usr/share/color/icc/ghostscript/default_cmyk.icc", "r"));
    ProfileParams params;
    params.a2bResolution = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        ProfileModel model(profile.get(), params);
        if (!model.valid()) {
            state.SkipWithError("model not valid");
        }
    }
}
BENCHMARK(BM_ProfileModelDefaultCmyk)->Arg(33)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace gamutforge
