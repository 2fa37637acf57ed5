// The A2B tables of the final profile: A2B1 from the stage-1 profile, A2B0 and A2B2 scaled.
#include "profiles/a2b_tables.h"

#include "base/input_file.h"
#include "base/lcms_handles.h"
#include "base/profile_params.h"
#include "profiles/builder_job.h"
#include "separation/inverse_table.h"
#include "tables/grid4d.h"

namespace gamutforge {

bool makeA2B1Table(const BuilderJob& job, Grid4D& grid) {
    const std::string path = job.tmpPath + job.outputName + ".001.icm";
    const ProfileHandle stage1 = openProfileFile(path).profile;
    if (!stage1) {
        return false;
    }
    const ProfileHandle lab(cmsCreateLab4Profile(cmsD50_xyY()));
    if (!lab) {
        return false;
    }
    const TransformHandle transform(cmsCreateTransform(stage1.get(), TYPE_CMYK_DBL, lab.get(),
                                                       TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                                       cmsFLAGS_NOCACHE));
    if (!transform) {
        return false;
    }
    const int32_t b = a2bGridSize(job.profileParams.a2bResolution, job.isRgb);
    const int32_t nw = job.isRgb ? 2 : b;
    if (!grid.resize(b, b, b, nw, 3, 1.0, 1.0, 1.0, 1.0)) {
        return false;
    }
    // RGB tables are sampled on device axes (1 = white) at ink = 1 - device,
    // without black; both fourth-axis nodes hold the same values.
    const int32_t sampledW = job.isRgb ? 1 : nw;
    for (int32_t i = 0; i < b; ++i) {
        for (int32_t j = 0; j < b; ++j) {
            for (int32_t k = 0; k < b; ++k) {
                for (int32_t l = 0; l < sampledW; ++l) {
                    const double x = grid.nodeCoordinate(i, 0);
                    const double y = grid.nodeCoordinate(j, 1);
                    const double z = grid.nodeCoordinate(k, 2);
                    const double ink[4] = {
                        job.isRgb ? (1.0 - x) * 100.0 : x * 100.0,
                        job.isRgb ? (1.0 - y) * 100.0 : y * 100.0,
                        job.isRgb ? (1.0 - z) * 100.0 : z * 100.0,
                        job.isRgb ? 0.0 : grid.nodeCoordinate(l, 3) * 100.0,
                    };
                    double lab3[3] = {0.0, 0.0, 0.0};
                    cmsDoTransform(transform.get(), ink, lab3, 1);
                    for (int32_t c = 0; c < 3; ++c) {
                        grid.set(i, j, k, l, c, lab3[c]);
                        if (job.isRgb) {
                            grid.set(i, j, k, 1, c, lab3[c]);
                        }
                    }
                }
            }
        }
    }
    return true;
}

bool makeScaledA2BTables(const ColourTriple& blackXyz, const Grid4D& source, Grid4D& a2b0,
                         Grid4D& a2b2) {
    const ColourTriple& white = kD50White;
    for (int m = 0; m < 3; ++m) {
        // A black at or beyond white has no range to scale into.
        if (!(white[m] - blackXyz[m] > 0.0)) {
            return false;
        }
    }
    const int32_t nx = source.nx();
    const int32_t ny = source.ny();
    const int32_t nz = source.nz();
    const int32_t nw = source.nw();
    if (source.failed() || source.channels() < 3 ||
        !a2b0.resize(nx, ny, nz, nw, 3, 1.0, 1.0, 1.0, 1.0) ||
        !a2b2.resize(nx, ny, nz, nw, 3, 1.0, 1.0, 1.0, 1.0)) {
        return false;
    }
    for (int32_t l = 0; l < nw; ++l) {
        for (int32_t k = 0; k < nz; ++k) {
            for (int32_t j = 0; j < ny; ++j) {
                for (int32_t i = 0; i < nx; ++i) {
                    const ColourTriple lab = {source.get(i, j, k, l, 0), source.get(i, j, k, l, 1),
                                              source.get(i, j, k, l, 2)};
                    ColourTriple xyz = labToXyz(lab, white);
                    for (int m = 0; m < 3; ++m) {
                        xyz[m] = white[m] * (xyz[m] - blackXyz[m]) / (white[m] - blackXyz[m]);
                    }
                    const ColourTriple scaled = xyzToLab(xyz, white);
                    for (int32_t c = 0; c < 3; ++c) {
                        a2b0.set(i, j, k, l, c, scaled[c]);
                        a2b2.set(i, j, k, l, c, scaled[c]);
                    }
                }
            }
        }
    }
    return true;
}

bool makeScaledA2BTables(const InverseTable& inverse, const Grid4D& source, Grid4D& a2b0,
                         Grid4D& a2b2) {
    return makeScaledA2BTables(inverse.blackXyz(), source, a2b0, a2b2);
}

}  // namespace gamutforge
