// The final profile writer of stages 3, 4 and 123.
#pragma once

#include <lcms2.h>

#include "base/lcms_handles.h"
#include "files/atomic_file.h"
#include "separation/inverse_table.h"

namespace gamutforge {

class Grid4D;
class ThreeToFourTransform;
struct BuilderJob;

// The inverse's Lab-to-device tables (L*, a* + 128, b* + 128 to RGB-like
// device values, 1 = no ink) and its gamut distance table, all one shape.
struct InverseTables {
    const Grid3D& raw;
    const Grid3D& compensated;
    const Grid3D& saturated;
    const Grid3D& outside;
};

inline InverseTables inverseTablesOf(const InverseTable& inverse) {
    return {inverse.rawTable(), inverse.compensatedTable(), inverse.saturatedTable(),
            inverse.outsideTable()};
}

// The three device-to-Lab grids of the A2B tags, all one shape.
struct A2bGrids {
    const Grid4D& a2b0;
    const Grid4D& a2b1;
    const Grid4D& a2b2;
};

// Stage 3: builds the final profile from grids on the profile's device axes,
// the white point of the job's open stage-2 profile and the separation file
// (tmpPath + outputName + ".3x4.icm"), and saves it to outputPath +
// outputName. The save goes through a temporary file, so
// a failure leaves no partial file; the result tells why it failed.
files::WriteResult writeFinalProfile(const BuilderJob& job, const InverseTables& inverse,
                                     const A2bGrids& grids);

// Stage 123: the same from grids on ink axes (0 = no ink, as the printer
// model gives them), with the white and the separation computed in memory.
files::WriteResult writeFinalProfileStage123(const BuilderJob& job, const InverseTables& inverse,
                                             const A2bGrids& grids, const cmsCIEXYZ& white,
                                             const ThreeToFourTransform& transform);

// Stage 4: as stage 3, and the saved profile stays open for the MC profile.
// Null when any step, the save included, fails; `saved` tells why.
ProfileHandle writeFinalProfileStage4(const BuilderJob& job, const InverseTables& inverse,
                                      const A2bGrids& grids, files::WriteResult& saved);

}  // namespace gamutforge
