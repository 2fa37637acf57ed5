// A measurement file read from memory, its patches analysed as the printer
// model does, and, when the file was usable, the printer model itself on a
// small grid so that each input stays quick. What must hold: sample counts and
// indices stay within the set, and a model that calls itself valid has a
// finite paper white and a finite colour at every node.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>

#include "base/profile_params.h"
#include "characterisation/printer_model.h"
#include "measurement/measurement_set.h"
#include "measurement/paper_white.h"
#include "measurement/patch_code.h"
#include "measurement/patch_grid.h"
#include "measurement/patch_list.h"
#include "measurement/read_measurement_file.h"

using namespace gamutforge;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::unique_ptr<MeasurementSet> set =
        readMeasurementText(reinterpret_cast<const char*>(data), size);
    if (!set) {
        return 0;
    }
    if (set->sampleCount() > set->declaredCount && set->declaredCount >= 0) {
        __builtin_trap();
    }
    averagePaperWhite(*set);
    if (set->paperWhiteIndex < -1 || set->paperWhiteIndex >= set->sampleCount()) {
        __builtin_trap();
    }

    PatchList all(set->sampleCount());
    std::set<uint16_t> kCodes;
    // Indices outside the set give blank codes, never a read beyond it.
    toPatchCode(*set, -1);
    toPatchCode(*set, set->sampleCount());
    for (int32_t i = 0; i < set->sampleCount(); ++i) {
        const PatchCode code = toPatchCode(*set, i);
        all.addPatch(code);
        kCodes.insert(code.k);
    }
    all.sortPatches('K');
    for (const uint16_t k : kCodes) {
        PatchGrid grid;
        if (findPatchGrid(grid, all, k)) {
            for (const int32_t index : grid.indices) {
                if (index < 0 || index >= set->sampleCount()) {
                    __builtin_trap();
                }
            }
        }
    }

    if (set->loaded) {
        ProfileParams params;
        params.a2bResolution = 5;
        const PrinterModel model(*set, params);
        if (model.valid()) {
            const cmsCIEXYZ white = model.paperWhiteXyz();
            if (!std::isfinite(white.X) || !std::isfinite(white.Y) || !std::isfinite(white.Z)) {
                __builtin_trap();
            }
            if (!model.labTable().allFinite()) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
