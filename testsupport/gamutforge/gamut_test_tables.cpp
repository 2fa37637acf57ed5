// Printer tables sampled through lcms2 from real profiles, for the gamut tests and benchmarks.
#include "gamutforge/gamut_test_tables.h"

#include <lcms2.h>

#include <vector>

namespace gamutforge {

namespace {

// Lab (D50, relative colorimetric, lcms2's own pipeline) of `count` pixels.
bool transformToLab(cmsHPROFILE source, cmsUInt32Number format, const double* pixels,
                    cmsCIELab* lab, cmsUInt32Number count) {
    cmsHPROFILE labProfile = cmsCreateLab4Profile(nullptr);
    if (source == nullptr || labProfile == nullptr) {
        if (labProfile != nullptr) {
            cmsCloseProfile(labProfile);
        }
        return false;
    }
    cmsHTRANSFORM transform =
        cmsCreateTransform(source, format, labProfile, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC,
                           cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
    cmsCloseProfile(labProfile);
    if (transform == nullptr) {
        return false;
    }
    cmsDoTransform(transform, pixels, lab, count);
    cmsDeleteTransform(transform);
    return true;
}

}  // namespace

bool sampleSrgbTable(Grid3D& table, int32_t n) {
    if (!table.resize(n, n, n, 3, 1.0, 1.0, 1.0)) {
        return false;
    }
    std::vector<double> rgb;
    for (int32_t z = 0; z < n; ++z) {
        for (int32_t y = 0; y < n; ++y) {
            for (int32_t x = 0; x < n; ++x) {
                rgb.insert(rgb.end(), {table.nodeCoordinate(x, 0), table.nodeCoordinate(y, 1),
                                       table.nodeCoordinate(z, 2)});
            }
        }
    }
    std::vector<cmsCIELab> lab(rgb.size() / 3);
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    const bool ok = transformToLab(srgb, TYPE_RGB_DBL, rgb.data(), lab.data(),
                                   static_cast<cmsUInt32Number>(lab.size()));
    if (srgb != nullptr) {
        cmsCloseProfile(srgb);
    }
    std::size_t i = 0;
    for (int32_t z = 0; z < n; ++z) {
        for (int32_t y = 0; y < n; ++y) {
            for (int32_t x = 0; x < n; ++x, ++i) {
                table.set(x, y, z, 0, lab[i].L);
                table.set(x, y, z, 1, lab[i].a);
                table.set(x, y, z, 2, lab[i].b);
            }
        }
    }
    return ok;
}

bool sampleCmykProfile(Grid4D& table, int32_t n, const char* path) {
    if (!table.resize(n, n, n, n, 3, 1.0, 1.0, 1.0, 1.0)) {
        return false;
    }
    const double step = 100.0 / (n - 1);
    std::vector<double> cmyk;
    for (int32_t w = 0; w < n; ++w) {
        for (int32_t z = 0; z < n; ++z) {
            for (int32_t y = 0; y < n; ++y) {
                for (int32_t x = 0; x < n; ++x) {
                    cmyk.insert(cmyk.end(), {x * step, y * step, z * step, w * step});
                }
            }
        }
    }
    std::vector<cmsCIELab> lab(cmyk.size() / 4);
    cmsHPROFILE profile = cmsOpenProfileFromFile(path, "r");
    const bool ok = transformToLab(profile, TYPE_CMYK_DBL, cmyk.data(), lab.data(),
                                   static_cast<cmsUInt32Number>(lab.size()));
    if (profile != nullptr) {
        cmsCloseProfile(profile);
    }
    std::size_t i = 0;
    for (int32_t w = 0; w < n; ++w) {
        for (int32_t z = 0; z < n; ++z) {
            for (int32_t y = 0; y < n; ++y) {
                for (int32_t x = 0; x < n; ++x, ++i) {
                    table.set(x, y, z, w, 0, lab[i].L);
                    table.set(x, y, z, w, 1, lab[i].a);
                    table.set(x, y, z, w, 2, lab[i].b);
                }
            }
        }
    }
    return ok;
}

bool cmykProfileLab(const char* path, const double inks[4], double lab[3]) {
    cmsHPROFILE profile = cmsOpenProfileFromFile(path, "r");
    const double cmyk[4] = {100.0 * inks[0], 100.0 * inks[1], 100.0 * inks[2], 100.0 * inks[3]};
    cmsCIELab out = {0.0, 0.0, 0.0};
    const bool ok = transformToLab(profile, TYPE_CMYK_DBL, cmyk, &out, 1);
    if (profile != nullptr) {
        cmsCloseProfile(profile);
    }
    lab[0] = out.L;
    lab[1] = out.a;
    lab[2] = out.b;
    return ok;
}

}  // namespace gamutforge
