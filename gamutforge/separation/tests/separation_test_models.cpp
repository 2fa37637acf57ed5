#include "separation_test_models.h"

#include <lcms2.h>

namespace gamutforge {

namespace {

cmsHTRANSFORM cmykToLab(const char* path) {
    cmsHPROFILE cmyk = cmsOpenProfileFromFile(path, "r");
    if (cmyk == nullptr) {
        return nullptr;
    }
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM t = cmsCreateTransform(cmyk, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL, INTENT_PERCEPTUAL,
                                         cmsFLAGS_NOCACHE);
    cmsCloseProfile(lab);
    cmsCloseProfile(cmyk);
    return t;
}

}  // namespace

bool sampleCmykProfileModel(Grid4D& model, int32_t n, const char* path) {
    cmsHTRANSFORM t = cmykToLab(path);
    if (t == nullptr || !model.resize(n, n, n, n, 3, 1.0, 1.0, 1.0, 1.0)) {
        if (t != nullptr) {
            cmsDeleteTransform(t);
        }
        return false;
    }
    const double step = 100.0 / (n - 1);
    for (int32_t c = 0; c < n; ++c) {
        for (int32_t m = 0; m < n; ++m) {
            for (int32_t y = 0; y < n; ++y) {
                for (int32_t k = 0; k < n; ++k) {
                    const double ink[4] = {c * step, m * step, y * step, k * step};
                    double lab[3];
                    cmsDoTransform(t, ink, lab, 1);
                    for (int32_t ch = 0; ch < 3; ++ch) {
                        model.set(c, m, y, k, ch, lab[ch]);
                    }
                }
            }
        }
    }
    cmsDeleteTransform(t);
    return true;
}

bool profileLab(const char* path, const double inks[4], double lab[3]) {
    cmsHTRANSFORM t = cmykToLab(path);
    if (t == nullptr) {
        return false;
    }
    const double percent[4] = {inks[0] * 100.0, inks[1] * 100.0, inks[2] * 100.0, inks[3] * 100.0};
    cmsDoTransform(t, percent, lab, 1);
    cmsDeleteTransform(t);
    return true;
}

void syntheticModel(Grid4D& model, int32_t n,
                    const std::function<double(double, double, double, double)>& lightness) {
    model.resize(n, n, n, n, 3, 1.0, 1.0, 1.0, 1.0);
    const double step = 1.0 / (n - 1);
    for (int32_t c = 0; c < n; ++c) {
        for (int32_t m = 0; m < n; ++m) {
            for (int32_t y = 0; y < n; ++y) {
                for (int32_t k = 0; k < n; ++k) {
                    model.set(c, m, y, k, 0, lightness(c * step, m * step, y * step, k * step));
                    model.set(c, m, y, k, 1, 0.0);
                    model.set(c, m, y, k, 2, 0.0);
                }
            }
        }
    }
}

}  // namespace gamutforge
