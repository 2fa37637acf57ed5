// A CMY printer table without black, for the inverse table's tests and benchmarks.
#include "gamutforge/cmy_printer_table.h"

#include <algorithm>

#include "gamutforge/gamut_test_tables.h"

namespace gamutforge {

CmyPrinter::CmyPrinter() {
    cmsHPROFILE cmyk = cmsOpenProfileFromFile(kDefaultCmykProfile, "r");
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    if (cmyk != nullptr && lab != nullptr) {
        transform_ =
            cmsCreateTransform(cmyk, TYPE_CMYK_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC,
                               cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE);
    }
    if (cmyk != nullptr) {
        cmsCloseProfile(cmyk);
    }
    if (lab != nullptr) {
        cmsCloseProfile(lab);
    }
}

CmyPrinter::~CmyPrinter() {
    if (transform_ != nullptr) {
        cmsDeleteTransform(transform_);
    }
}

ColourTriple CmyPrinter::lab(const double device[3]) const {
    double inks[4] = {0.0, 0.0, 0.0, 0.0};
    for (int c = 0; c < 3; ++c) {
        inks[c] = 100.0 * (1.0 - std::clamp(device[c], 0.0, 1.0));
    }
    cmsCIELab out;
    cmsDoTransform(transform_, inks, &out, 1);
    return {out.L, out.a, out.b};
}

bool CmyPrinter::sample(Grid3D& table, int32_t n) const {
    if (!ready() || !table.resize(n, n, n, 3, 1.0, 1.0, 1.0)) {
        return false;
    }
    for (int32_t z = 0; z < n; ++z) {
        for (int32_t y = 0; y < n; ++y) {
            for (int32_t x = 0; x < n; ++x) {
                const double device[3] = {table.nodeCoordinate(x, 0), table.nodeCoordinate(y, 1),
                                          table.nodeCoordinate(z, 2)};
                const ColourTriple v = lab(device);
                for (int32_t c = 0; c < 3; ++c) {
                    table.set(x, y, z, c, v[c]);
                }
            }
        }
    }
    return true;
}

}  // namespace gamutforge
