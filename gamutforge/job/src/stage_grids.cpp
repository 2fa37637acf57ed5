// The Lab grids of stages 2 and 123: sampled, through the separation, and the gamut and grey axis.
#include "stage_grids.h"

#include <algorithm>

#include "base/lcms_handles.h"
#include "base/profile_params.h"
#include "base/separation_params.h"
#include "characterisation/lab_sampling.h"
#include "separation/gamut_model.h"
#include "separation/grey_axis.h"
#include "separation/three_to_four_transform.h"
#include "tables/grid3d.h"
#include "tables/grid4d.h"

namespace gamutforge {

bool buildLabGrid(cmsHPROFILE stage1Profile, int32_t n, bool isRgb, Grid4D& grid) {
    const TransformHandle toLab = labTransformOf(stage1Profile, TYPE_CMYK_DBL);
    if (!toLab || !grid.resize(n, n, n, isRgb ? 2 : n, 3, 1.0, 1.0, 1.0, 1.0)) {
        return false;
    }
    sampleCmykToLab(toLab.get(), grid);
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

}  // namespace gamutforge
