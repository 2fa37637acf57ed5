#include "final_profile_checks.h"

#include <lcms2_plugin.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "base/lcms_handles.h"

namespace gamutforge {

namespace {

// Full evaluation of the profile's own tables: no optimisation, no cache.
constexpr cmsUInt32Number kExact = cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE;

}  // namespace

ErrorStats errorStats(std::vector<double> errors) {
    ErrorStats s;
    if (errors.empty()) {
        return s;
    }
    std::sort(errors.begin(), errors.end());
    for (const double e : errors) {
        s.mean += e;
    }
    s.count = errors.size();
    s.mean /= static_cast<double>(s.count);
    s.p95 = errors[(s.count - 1) * 95 / 100];
    s.max = errors.back();
    return s;
}

ErrorStats deltaE2000(const std::vector<cmsCIELab>& a, const std::vector<cmsCIELab>& b) {
    std::vector<double> errors;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        errors.push_back(cmsCIE2000DeltaE(&a[i], &b[i], 1.0, 1.0, 1.0));
    }
    return errorStats(errors);
}

std::vector<Cmyk> inkLattice(int steps) {
    std::vector<Cmyk> inks;
    for (int c = 0; c <= steps; ++c) {
        for (int m = 0; m <= steps; ++m) {
            for (int y = 0; y <= steps; ++y) {
                for (int k = 0; k <= steps; ++k) {
                    inks.push_back({100.0 * c / steps, 100.0 * m / steps, 100.0 * y / steps,
                                    100.0 * k / steps});
                }
            }
        }
    }
    return inks;
}

std::vector<cmsCIELab> deviceToLab(cmsHPROFILE profile, const std::vector<Cmyk>& inks) {
    const ProfileHandle lab(cmsCreateLab4Profile(nullptr));
    const TransformHandle toLab(cmsCreateTransform(profile, TYPE_CMYK_DBL, lab.get(), TYPE_Lab_DBL,
                                                   INTENT_RELATIVE_COLORIMETRIC, kExact));
    std::vector<cmsCIELab> colours(inks.size());
    if (!toLab) {
        return {};
    }
    cmsDoTransform(toLab.get(), inks.data(), colours.data(),
                   static_cast<cmsUInt32Number>(inks.size()));
    return colours;
}

std::vector<Cmyk> labToDevice(cmsHPROFILE profile, const std::vector<cmsCIELab>& colours) {
    const ProfileHandle lab(cmsCreateLab4Profile(nullptr));
    const TransformHandle toDevice(cmsCreateTransform(
        lab.get(), TYPE_Lab_DBL, profile, TYPE_CMYK_DBL, INTENT_RELATIVE_COLORIMETRIC, kExact));
    std::vector<Cmyk> inks(colours.size());
    if (!toDevice) {
        return {};
    }
    cmsDoTransform(toDevice.get(), colours.data(), inks.data(),
                   static_cast<cmsUInt32Number>(colours.size()));
    return inks;
}

MeasuredPatches paperRelativePatches(const ChartFile& chart) {
    const int ink[4] = {chart.column("CMYK_C"), chart.column("CMYK_M"), chart.column("CMYK_Y"),
                        chart.column("CMYK_K")};
    const int xyz[3] = {chart.column("XYZ_X"), chart.column("XYZ_Y"), chart.column("XYZ_Z")};
    MeasuredPatches patches;
    cmsCIEXYZ paper = {0.0, 0.0, 0.0};
    int paperCount = 0;
    for (const std::vector<double>& row : chart.rows) {
        if (row[ink[0]] == 0.0 && row[ink[1]] == 0.0 && row[ink[2]] == 0.0 && row[ink[3]] == 0.0) {
            paper.X += row[xyz[0]];
            paper.Y += row[xyz[1]];
            paper.Z += row[xyz[2]];
            ++paperCount;
        }
    }
    if (paperCount == 0) {
        return patches;
    }
    const cmsCIEXYZ* d50 = cmsD50_XYZ();
    for (const std::vector<double>& row : chart.rows) {
        patches.inks.push_back({row[ink[0]], row[ink[1]], row[ink[2]], row[ink[3]]});
        // Dividing by the mean paper white makes the paper D50 itself.
        const cmsCIEXYZ scaled = {row[xyz[0]] * paperCount / paper.X * d50->X,
                                  row[xyz[1]] * paperCount / paper.Y * d50->Y,
                                  row[xyz[2]] * paperCount / paper.Z * d50->Z};
        cmsCIELab lab;
        cmsXYZ2Lab(d50, &lab, &scaled);
        patches.colours.push_back(lab);
    }
    return patches;
}

double largestB2a1TotalInk(cmsHPROFILE profile) {
    const auto* lut = static_cast<cmsPipeline*>(cmsReadTag(profile, cmsSigBToA1Tag));
    double largest = -1.0;
    for (cmsStage* s = lut ? cmsPipelineGetPtrToFirstStage(lut) : nullptr; s != nullptr;
         s = cmsStageNext(s)) {
        if (cmsStageType(s) != cmsSigCLutElemType || cmsStageOutputChannels(s) != 4) {
            continue;
        }
        const auto* data = static_cast<const _cmsStageCLutData*>(cmsStageData(s));
        for (cmsUInt32Number i = 0; i + 3 < data->nEntries; i += 4) {
            double total = 0.0;
            for (cmsUInt32Number o = 0; o < 4; ++o) {
                total += data->Tab.T[i + o] / 65535.0;
            }
            largest = std::max(largest, total);
        }
    }
    return largest;
}

double separationInkLimit(cmsHPROFILE profile) {
    const cmsTagSignature opz1 = static_cast<cmsTagSignature>(0x6F707A31);
    const cmsUInt32Number size = cmsReadRawTag(profile, opz1, nullptr, 0);
    if (size == 0) {
        return -1.0;
    }
    std::string text(size, '\0');
    cmsReadRawTag(profile, opz1, text.data(), size);
    const std::string key = "\nINKLIMIT=";
    const std::size_t at = text.find(key);
    return at == std::string::npos ? -1.0 : std::atof(text.c_str() + at + key.size()) / 100.0;
}

}  // namespace gamutforge
