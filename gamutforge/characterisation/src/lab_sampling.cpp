// Sampling a profile into Lab: the transform and the fill of a Grid4D.
#include "characterisation/lab_sampling.h"

#include "tables/grid4d.h"

namespace gamutforge {

TransformHandle labTransformOf(cmsHPROFILE profile, cmsUInt32Number format) {
    // The transform keeps what it needs of both profiles.
    const ProfileHandle lab(cmsCreateLab4Profile(nullptr));
    if (!lab) {
        return nullptr;
    }
    return TransformHandle(cmsCreateTransform(profile, format, lab.get(), TYPE_Lab_DBL,
                                              INTENT_RELATIVE_COLORIMETRIC,
                                              cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE));
}

void sampleCmykToLab(cmsHTRANSFORM toLab, Grid4D& grid) {
    for (int32_t i = 0; i < grid.nx(); ++i) {
        for (int32_t j = 0; j < grid.ny(); ++j) {
            for (int32_t l = 0; l < grid.nz(); ++l) {
                for (int32_t k = 0; k < grid.nw(); ++k) {
                    const double cmyk[4] = {
                        100.0 * grid.nodeCoordinate(i, 0), 100.0 * grid.nodeCoordinate(j, 1),
                        100.0 * grid.nodeCoordinate(l, 2), 100.0 * grid.nodeCoordinate(k, 3)};
                    cmsCIELab out;
                    cmsDoTransform(toLab, cmyk, &out, 1);
                    grid.set(i, j, l, k, 0, out.L);
                    grid.set(i, j, l, k, 1, out.a);
                    grid.set(i, j, l, k, 2, out.b);
                }
            }
        }
    }
}

}  // namespace gamutforge
