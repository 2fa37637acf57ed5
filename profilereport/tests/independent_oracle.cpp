#include "independent_oracle.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

ExpectedStats statsOf(std::vector<double> values) {
    ExpectedStats s;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    s.count = n;
    s.mean = std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(n);
    s.median = n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
    s.p95 = values[static_cast<std::size_t>(std::ceil(0.95 * static_cast<double>(n))) - 1];
    s.max = values.back();
    return s;
}

}  // namespace

ExpectedAccuracy expectedAccuracy(const std::string& profilePath, const std::string& chartPath,
                                  bool inkAxes) {
    cmsHANDLE it8 = cmsIT8LoadFromFile(nullptr, chartPath.c_str());
    cmsHPROFILE profile = cmsOpenProfileFromFile(profilePath.c_str(), "r");
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    const bool rgbChart = cmsIT8FindDataFormat(it8, "RGB_R") >= 0;
    const bool rgbProfile = cmsGetColorSpace(profile) == cmsSigRgbData;
    const cmsUInt32Number format = rgbProfile ? TYPE_RGB_DBL : TYPE_CMYK_DBL;
    const cmsUInt32Number flags = cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE;
    cmsHTRANSFORM toLab =
        cmsCreateTransform(profile, format, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, flags);
    cmsHTRANSFORM toDevice =
        cmsCreateTransform(lab, TYPE_Lab_DBL, profile, format, INTENT_RELATIVE_COLORIMETRIC, flags);

    const int rows = static_cast<int>(cmsIT8GetPropertyDbl(it8, "NUMBER_OF_SETS"));
    const char* const cmykNames[] = {"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"};
    const char* const rgbNames[] = {"RGB_R", "RGB_G", "RGB_B"};
    std::vector<std::array<double, 4>> device(static_cast<std::size_t>(rows));
    std::vector<cmsCIEXYZ> xyz(static_cast<std::size_t>(rows));
    cmsCIEXYZ paper{0, 0, 0};
    int paperCount = 0;
    for (int r = 0; r < rows; ++r) {
        bool white = true;
        for (int k = 0; k < (rgbChart ? 3 : 4); ++k) {
            const double v = cmsIT8GetDataRowColDbl(
                it8, r, cmsIT8FindDataFormat(it8, rgbChart ? rgbNames[k] : cmykNames[k]));
            white = white && v == (rgbChart ? 255.0 : 0.0);
            device[r][k] = v;
        }
        xyz[r] = {cmsIT8GetDataRowColDbl(it8, r, cmsIT8FindDataFormat(it8, "XYZ_X")),
                  cmsIT8GetDataRowColDbl(it8, r, cmsIT8FindDataFormat(it8, "XYZ_Y")),
                  cmsIT8GetDataRowColDbl(it8, r, cmsIT8FindDataFormat(it8, "XYZ_Z"))};
        if (white) {
            paper.X += xyz[r].X;
            paper.Y += xyz[r].Y;
            paper.Z += xyz[r].Z;
            ++paperCount;
        }
    }
    paper = {paper.X / paperCount, paper.Y / paperCount, paper.Z / paperCount};

    ExpectedAccuracy expected;
    std::vector<double> roundTrip;
    for (int r = 0; r < rows; ++r) {
        // CIELAB against the paper as white is the XYZ scaling onto D50.
        cmsCIELab measured;
        cmsXYZ2Lab(&paper, &measured, &xyz[r]);
        double in[4];
        if (!rgbChart) {
            std::copy(device[r].begin(), device[r].end(), in);
        } else if (inkAxes) {
            for (int k = 0; k < 3; ++k) {
                in[k] = 100.0 - device[r][k] / 2.55;
            }
            in[3] = 0.0;
        } else {
            for (int k = 0; k < 3; ++k) {
                in[k] = device[r][k] / 255.0;
            }
        }
        cmsCIELab predicted;
        cmsDoTransform(toLab, in, &predicted, 1);
        double back[4];
        cmsCIELab returned;
        cmsDoTransform(toDevice, &measured, back, 1);
        cmsDoTransform(toLab, back, &returned, 1);
        expected.predictedDeltaE.push_back(cmsCIE2000DeltaE(&measured, &predicted, 1, 1, 1));
        roundTrip.push_back(cmsCIE2000DeltaE(&measured, &returned, 1, 1, 1));
        expected.device.push_back(device[r]);
    }
    expected.predicted = statsOf(expected.predictedDeltaE);
    expected.roundTripDeltaE = roundTrip;
    expected.roundTrip = statsOf(roundTrip);
    cmsDeleteTransform(toLab);
    cmsDeleteTransform(toDevice);
    cmsCloseProfile(lab);
    cmsCloseProfile(profile);
    cmsIT8Free(it8);
    return expected;
}

namespace {

// C, M, Y, K in percent for L* 0 .. 100 at a* = b* = 0 through `intent`.
std::vector<std::array<double, 4>> greyInks(cmsHPROFILE profile, cmsUInt32Number intent) {
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM toDevice = cmsCreateTransform(lab, TYPE_Lab_DBL, profile, TYPE_CMYK_DBL, intent,
                                                cmsFLAGS_NOOPTIMIZE | cmsFLAGS_NOCACHE);
    std::vector<std::array<double, 4>> inks(101);
    for (int l = 0; l <= 100; ++l) {
        const cmsCIELab grey{static_cast<double>(l), 0.0, 0.0};
        cmsDoTransform(toDevice, &grey, inks[l].data(), 1);
    }
    cmsDeleteTransform(toDevice);
    cmsCloseProfile(lab);
    return inks;
}

}  // namespace

std::vector<std::array<double, 4>> expectedNeutralInks(const std::string& profilePath) {
    cmsHPROFILE profile = cmsOpenProfileFromFile(profilePath.c_str(), "r");
    const std::vector<std::array<double, 4>> inks = greyInks(profile, INTENT_RELATIVE_COLORIMETRIC);
    cmsCloseProfile(profile);
    return inks;
}

std::vector<std::array<double, 4>> perceptualGreyInks(const std::string& profilePath,
                                                      bool asLcmsPrints) {
    cmsHPROFILE profile = cmsOpenProfileFromFile(profilePath.c_str(), "r");
    if (!asLcmsPrints) {
        cmsSetProfileVersion(profile, 2.4);
    }
    const std::vector<std::array<double, 4>> inks = greyInks(profile, INTENT_PERCEPTUAL);
    cmsCloseProfile(profile);
    return inks;
}

ExpectedPaper expectedPaper(const std::string& profilePath, const std::string& chartPath) {
    cmsHANDLE it8 = cmsIT8LoadFromFile(nullptr, chartPath.c_str());
    const int rows = static_cast<int>(cmsIT8GetPropertyDbl(it8, "NUMBER_OF_SETS"));
    double sum[3] = {0.0, 0.0, 0.0};
    int count = 0;
    for (int r = 0; r < rows; ++r) {
        bool paper = true;
        for (const char* ink : {"CMYK_C", "CMYK_M", "CMYK_Y", "CMYK_K"}) {
            paper = paper && cmsIT8GetDataRowColDbl(it8, r, cmsIT8FindDataFormat(it8, ink)) == 0.0;
        }
        if (paper) {
            int k = 0;
            for (const char* axis : {"XYZ_X", "XYZ_Y", "XYZ_Z"}) {
                sum[k++] += cmsIT8GetDataRowColDbl(it8, r, cmsIT8FindDataFormat(it8, axis));
            }
            ++count;
        }
    }
    cmsIT8Free(it8);
    // Charts give XYZ on 0..100.
    const cmsCIEXYZ paper{sum[0] / count / 100.0, sum[1] / count / 100.0, sum[2] / count / 100.0};
    ExpectedPaper expected;
    cmsXYZ2Lab(cmsD50_XYZ(), &expected.chartPaper, &paper);
    cmsHPROFILE profile = cmsOpenProfileFromFile(profilePath.c_str(), "r");
    const auto* white =
        static_cast<const cmsCIEXYZ*>(cmsReadTag(profile, cmsSigMediaWhitePointTag));
    cmsXYZ2Lab(cmsD50_XYZ(), &expected.profileWhite, white);
    cmsCloseProfile(profile);
    expected.deltaE00 =
        cmsCIE2000DeltaE(&expected.profileWhite, &expected.chartPaper, 1.0, 1.0, 1.0);
    return expected;
}

std::string rawTextTag(const std::string& profilePath, const char* signature) {
    cmsHPROFILE profile = cmsOpenProfileFromFile(profilePath.c_str(), "r");
    const auto tag = static_cast<cmsTagSignature>(
        (cmsUInt32Number{static_cast<unsigned char>(signature[0])} << 24) |
        (cmsUInt32Number{static_cast<unsigned char>(signature[1])} << 16) |
        (cmsUInt32Number{static_cast<unsigned char>(signature[2])} << 8) |
        cmsUInt32Number{static_cast<unsigned char>(signature[3])});
    std::string text;
    const cmsUInt32Number size = cmsReadRawTag(profile, tag, nullptr, 0);
    if (size > 4) {
        text.resize(size);
        cmsReadRawTag(profile, tag, text.data(), size);
        text.erase(0, 4);
    }
    cmsCloseProfile(profile);
    return text;
}
