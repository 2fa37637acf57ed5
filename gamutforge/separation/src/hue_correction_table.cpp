// HueCorrectionTable: keeps each colour's hue when the inverse maps it into the gamut.
#include "hue_correction_table.h"

#include <lcms2.h>

#include <cmath>

namespace gamutforge {

bool buildHueCorrectionTable(Grid3D& table) {
    constexpr int32_t kNodes = 51;
    if (!table.resize(kNodes, kNodes, kNodes, 3, 100.0, 256.0, 256.0)) {
        return false;
    }
    cmsViewingConditions viewing;
    viewing.whitePoint.X = 100.0 * 0.9642;
    viewing.whitePoint.Y = 100.0;
    viewing.whitePoint.Z = 82.49;
    viewing.Yb = 18.0;
    viewing.La = 20.0;
    viewing.surround = AVG_SURROUND;
    viewing.D_value = 1.0;
    cmsHANDLE model = cmsCIECAM02Init(nullptr, &viewing);
    if (model == nullptr) {
        return false;
    }
    for (int32_t k = 0; k < kNodes; ++k) {
        for (int32_t j = 0; j < kNodes; ++j) {
            for (int32_t i = 0; i < kNodes; ++i) {
                const cmsCIELab lab = {2.0 * i, 5.12 * j - 128.0, 5.12 * k - 128.0};
                cmsCIEXYZ xyz;
                cmsLab2XYZ(&viewing.whitePoint, &xyz, &lab);
                cmsJCh jch;
                cmsCIECAM02Forward(model, &xyz, &jch);
                const cmsCIELCh lch = {lab.L, std::sqrt(lab.a * lab.a + lab.b * lab.b), jch.h};
                cmsCIELab corrected;
                cmsLCh2Lab(&corrected, &lch);
                table.set(i, j, k, 0, corrected.L);
                table.set(i, j, k, 1, corrected.a);
                table.set(i, j, k, 2, corrected.b);
            }
        }
    }
    cmsCIECAM02Done(model);
    return true;
}

}  // namespace gamutforge
