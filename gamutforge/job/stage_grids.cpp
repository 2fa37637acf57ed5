#include "job/stage_grids.h"

#include <algorithm>

#include "job/profile_params.h"
#include "profiles/lcms_handles.h"
#include "separation/gamut_model.h"
#include "separation/grey_axis.h"
#include "separation/separation_params.h"
#include "separation/three_to_four_transform.h"
#include "tables/grid3d.h"
#include "tables/grid4d.h"

bool buildLabGrid(cmsHPROFILE stage1Profile, int32_t n, bool isRgb, Grid4D& grid) {
    const ProfileHandle lab(cmsCreateLab4Profile(nullptr));
    if (!lab) {
        return false;
    }
    const TransformHandle toLab(cmsCreateTransform(stage1Profile, TYPE_CMYK_DBL, lab.get(),
                                                   TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC,
                                                   cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE));
    if (!toLab || !grid.resize(n, n, n, isRgb ? 2 : n, 3, 1.0, 1.0, 1.0, 1.0)) {
        return false;
    }
    for (int32_t i = 0; i < grid.nx(); ++i) {
        for (int32_t j = 0; j < grid.ny(); ++j) {
            for (int32_t l = 0; l < grid.nz(); ++l) {
                for (int32_t k = 0; k < grid.nw(); ++k) {
                    const double cmyk[4] = {
                        100.0 * grid.nodeCoordinate(i, 0), 100.0 * grid.nodeCoordinate(j, 1),
                        100.0 * grid.nodeCoordinate(l, 2), 100.0 * grid.nodeCoordinate(k, 3)};
                    cmsCIELab out;
                    cmsDoTransform(toLab.get(), cmyk, &out, 1);
                    grid.set(i, j, l, k, 0, out.L);
                    grid.set(i, j, l, k, 1, out.a);
                    grid.set(i, j, l, k, 2, out.b);
                }
            }
        }
    }
    return true;
}

bool buildSeparatedLabGrid(const ThreeToFourTransform& transform, Grid4D& printerTable, int32_t n,
                           bool isRgb, int32_t interpolation, Grid3D& grid) {
    const int32_t m = isRgb ? n : std::max(n, 41);
    if (!grid.resize(m, m, m, 3, 1.0, 1.0, 1.0)) {
        return false;
    }
    const InterpolationMethod method = interpolationMethodOf(interpolation);
    for (int32_t x = 0; x < m; ++x) {
        for (int32_t y = 0; y < m; ++y) {
            for (int32_t z = 0; z < m; ++z) {
                const InkValues ink = transform.evaluateTransform(grid.nodeCoordinate(x, 0),
                                                                  grid.nodeCoordinate(y, 1),
                                                                  grid.nodeCoordinate(z, 2));
                double lab[3] = {0.0, 0.0, 0.0};
                printerTable.evaluate(ink.data(), lab, method);
                for (int32_t ch = 0; ch < 3; ++ch) {
                    grid.set(x, y, z, ch, lab[ch]);
                }
            }
        }
    }
    return true;
}

bool buildGamutAndGreyAxis(const Grid3D& separatedLab, const ProfileParams& params,
                           const SeparationParams& separation, bool isRgb, GamutModel& gamut,
                           GreyAxis& greyAxis) {
    if (gamut.buildFromRgbTable(separatedLab, params.smoothing,
                                interpolationMethodOf(params.interpolation)) < 0) {
        return false;
    }
    if (isRgb && params.preserveGrey == 1) {
        return greyAxis.buildGreyAxisFromEqualRgb(separatedLab, params.smoothing);
    }
    return greyAxis.buildGreyAxis(gamut, separation.neutralTolerance(), params.smoothing);
}
