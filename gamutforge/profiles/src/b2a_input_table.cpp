// The B2A input table: the stage-2 profile sampled into the grid the inverse is built from.
#include "profiles/b2a_input_table.h"

#include "base/lcms_handles.h"
#include "base/profile_params.h"
#include "profiles/builder_job.h"
#include "tables/grid3d.h"

namespace gamutforge {

namespace {

// The inverse of a CMYK printer needs a finer table than its A2B resolution.
constexpr int32_t kMinCmykNodes = 41;

}  // namespace

bool loadB2aInputTable(const BuilderJob& job, cmsHPROFILE stage2Profile, Grid3D& grid) {
    if (stage2Profile == nullptr) {
        return false;
    }
    const ProfileHandle lab(cmsCreateLab4Profile(cmsD50_xyY()));
    if (!lab) {
        return false;
    }
    const TransformHandle transform(cmsCreateTransform(stage2Profile, TYPE_RGB_DBL, lab.get(),
                                                       TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                                       cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE));
    if (!transform) {
        return false;
    }
    int32_t n = a2bGridSize(job.profileParams.a2bResolution, job.isRgb);
    if (!job.isRgb && n < kMinCmykNodes) {
        n = kMinCmykNodes;
    }
    if (!grid.resize(n, n, n, 3, 1.0, 1.0, 1.0)) {
        return false;
    }
    for (int32_t i = 0; i < n; ++i) {
        for (int32_t j = 0; j < n; ++j) {
            for (int32_t k = 0; k < n; ++k) {
                const double device[3] = {grid.nodeCoordinate(i, 0), grid.nodeCoordinate(j, 1),
                                          grid.nodeCoordinate(k, 2)};
                double lab3[3] = {0.0, 0.0, 0.0};
                cmsDoTransform(transform.get(), device, lab3, 1);
                for (int32_t c = 0; c < 3; ++c) {
                    grid.set(i, j, k, c, lab3[c]);
                }
            }
        }
    }
    grid.set(n - 1, n - 1, n - 1, 0, 100.0);
    grid.set(n - 1, n - 1, n - 1, 1, 0.0);
    grid.set(n - 1, n - 1, n - 1, 2, 0.0);
    return true;
}

}  // namespace gamutforge
