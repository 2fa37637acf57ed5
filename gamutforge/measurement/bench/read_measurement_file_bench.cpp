#include <benchmark/benchmark.h>

#include "measurement/read_measurement_file.h"

namespace gamutforge {

namespace {

void BM_ReadFogra39L(benchmark::State& state) {
    for (auto _ : state) {
        auto set = readMeasurementFile("/usr/share/color/icc/FOGRA39L.ti3");
        if (!set || !set->loaded) {
            state.SkipWithError("FOGRA39L.ti3 could not be read");
            break;
        }
        benchmark::DoNotOptimize(set->samples.data());
    }
}
BENCHMARK(BM_ReadFogra39L)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace gamutforge
