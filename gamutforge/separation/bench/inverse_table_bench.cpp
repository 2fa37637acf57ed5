// Cost of the inverse table: the nearest-node searches (k-d tree against the
// plain lattice scan) and whole builds in each mode on a CMY printer table of
// 41 nodes per axis, the size stage 3 samples for a CMYK printer.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "gamutforge/cmy_printer_table.h"
#include "separation/inverse_table.h"
#include "separation/nearest_node_index.h"
#include "tables/grid_inversion.h"

namespace gamutforge {

namespace {

const Grid3D& printerTable() {
    static Grid3D table;
    if (table.failed()) {
        CmyPrinter printer;
        printer.sample(table, 41);
    }
    return table;
}

// Lab targets spread over the output grid's range, as the inversion asks.
const std::vector<double>& targets() {
    static std::vector<double> values;
    if (values.empty()) {
        std::mt19937 random(11);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int i = 0; i < 4096; ++i) {
            values.push_back(100.0 * unit(random));
            values.push_back(256.0 * unit(random) - 128.0);
            values.push_back(256.0 * unit(random) - 128.0);
        }
    }
    return values;
}

// Argument: 0 plain, 1 stride 2 plain, 2 weighted plain.
void BM_NearestNodePlainScan(benchmark::State& state) {
    const Grid3D& table = printerTable();
    const std::vector<double>& t = targets();
    const double weights[3] = {3.5, 1.0, 1.0};
    std::size_t i = 0;
    for (auto _ : state) {
        double out[3];
        const double* target = &t[i];
        if (state.range(0) == 0) {
            findNearestNode(table, target, out);
        } else if (state.range(0) == 1) {
            findNearestNode(table, target, out, 2);
        } else {
            findNearestNode(table, target, out, weights);
        }
        benchmark::DoNotOptimize(out);
        i = (i + 3) % t.size();
    }
}
BENCHMARK(BM_NearestNodePlainScan)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_NearestNodeIndex(benchmark::State& state) {
    const Grid3D& table = printerTable();
    const std::vector<double>& t = targets();
    const double weights[3] = {3.5, 1.0, 1.0};
    NearestNodeIndex index;
    index.build(table, state.range(0) == 1 ? 2 : 1);
    std::size_t i = 0;
    for (auto _ : state) {
        double out[3];
        const double* target = &t[i];
        if (state.range(0) == 2) {
            index.findWeighted(target, weights, out);
        } else {
            index.find(target, out);
        }
        benchmark::DoNotOptimize(out);
        i = (i + 3) % t.size();
    }
}
BENCHMARK(BM_NearestNodeIndex)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_NearestNodeIndexBuild(benchmark::State& state) {
    const Grid3D& table = printerTable();
    for (auto _ : state) {
        NearestNodeIndex index;
        index.build(table, 1);
        benchmark::DoNotOptimize(index);
    }
}
BENCHMARK(BM_NearestNodeIndexBuild)->Unit(benchmark::kMillisecond);

// Arguments: mode, B2A grid size.
void BM_BuildInverseTable(benchmark::State& state) {
    const Grid3D& table = printerTable();
    ProfileParams params;
    params.mode = static_cast<int32_t>(state.range(0));
    params.b2aResolution = static_cast<int32_t>(state.range(1));
    for (auto _ : state) {
        auto inverse = buildInverseTable(table, kD50White, params, nullptr);
        benchmark::DoNotOptimize(inverse->errorCode());
    }
}
BENCHMARK(BM_BuildInverseTable)
    ->Args({1, 33})
    ->Args({2, 33})
    ->Args({3, 33})
    ->Args({1, 65})
    ->Args({2, 65})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

}  // namespace gamutforge
