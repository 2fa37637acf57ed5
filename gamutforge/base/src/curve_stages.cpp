// The tone-curve stages profile tables start and end with.
#include "base/curve_stages.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/device_code.h"

namespace gamutforge {

namespace {

StageHandle stageOf(const uint16_t* const* tables, const int* entries, int n) {
    cmsToneCurve* curves[cmsMAXCHANNELS] = {};
    bool ok = n > 0 && n <= cmsMAXCHANNELS;
    for (int i = 0; ok && i < n; ++i) {
        curves[i] = cmsBuildTabulatedToneCurve16(nullptr, static_cast<cmsUInt32Number>(entries[i]),
                                                 tables[i]);
        ok = curves[i] != nullptr;
    }
    StageHandle stage(ok ? cmsStageAllocToneCurves(nullptr, static_cast<cmsUInt32Number>(n), curves)
                         : nullptr);
    for (int i = 0; i < n && i < cmsMAXCHANNELS; ++i) {
        if (curves[i] != nullptr) {
            cmsFreeToneCurve(curves[i]);
        }
    }
    return stage;
}

// The a and b entries of the shadow curves.
void fillAbEntries(uint16_t* table) {
    for (int e = 0; e < 256; ++e) {
        table[e] = static_cast<uint16_t>(std::floor(e * 255.99607843137255 + 0.5));
    }
}

template <typename LValue>
StageHandle shadowStage(LValue lValue) {
    uint16_t l[256] = {};
    uint16_t ab[256];
    for (int e = 9; e < 256; ++e) {
        const int j = e - 8;
        const double d = std::sqrt(std::min(j / 70.0, 1.0));
        l[e] = lValue(e, j, d);
    }
    fillAbEntries(ab);
    const uint16_t* tables[3] = {l, ab, ab};
    const int entries[3] = {256, 256, 256};
    return stageOf(tables, entries, 3);
}

}  // namespace

StageHandle identityCurves(int n) {
    static constexpr uint16_t kIdentity[2] = {0, 65535};
    const uint16_t* tables[cmsMAXCHANNELS];
    int entries[cmsMAXCHANNELS];
    for (int i = 0; i < cmsMAXCHANNELS; ++i) {
        tables[i] = kIdentity;
        entries[i] = 2;
    }
    return stageOf(tables, entries, n);
}

StageHandle labIdentityCurves() {
    static constexpr uint16_t kL[2] = {0, 65535};
    static constexpr uint16_t kAb[2] = {0, 65279};
    const uint16_t* tables[3] = {kL, kAb, kAb};
    const int entries[3] = {2, 2, 2};
    return stageOf(tables, entries, 3);
}

StageHandle shadowCurves() {
    return shadowStage([](int e, int j, double d) {
        return static_cast<uint16_t>(
            std::floor((1.0 - d) * j * 65535.0 / 247.0 + d * 257.0 * e + 0.5));
    });
}

StageHandle shadowCurvesFrom(const std::function<double(double)>& curve) {
    return shadowStage([&curve](int e, int j, double d) {
        return encodeDevice(curve((1.0 - d) * j / 247.0 + d * e / 255.0));
    });
}

}  // namespace gamutforge
