// What a profile's header and tags say about it, for the summary.
#include "icc_summary.h"

#include <climits>
#include <cstdio>
#include <ctime>
#include <cwchar>

#include "base/private_tags.h"
#include "clut_nodes.h"
#include "text_utf8.h"

using gamutforge::kSeparationParamsTag, gamutforge::readProfileParamsTag, gamutforge::readTextTag;

namespace profilereport {

namespace {

std::string infoText(cmsHPROFILE profile, cmsInfoType info) {
    const cmsUInt32Number bytes = cmsGetProfileInfo(profile, info, "en", "US", nullptr, 0);
    if (bytes == 0) {
        return {};
    }
    std::wstring text(bytes / sizeof(wchar_t) + 1, L'\0');
    cmsGetProfileInfo(profile, info, "en", "US", text.data(), bytes);
    text.resize(std::wcslen(text.c_str()));
    return utf8FromWide(text);
}

std::string deviceClassText(cmsProfileClassSignature c) {
    switch (c) {
        case cmsSigOutputClass:
            return "output (printer)";
        case cmsSigDisplayClass:
            return "display";
        case cmsSigInputClass:
            return "input";
        case cmsSigColorSpaceClass:
            return "colour space";
        case cmsSigAbstractClass:
            return "abstract";
        default:
            return signatureText(c);
    }
}

std::string versionText(cmsUInt32Number encoded) {
    const unsigned major = (encoded >> 24) & 0xFF;
    const unsigned minor = (encoded >> 20) & 0x0F;
    const unsigned fix = (encoded >> 16) & 0x0F;
    char text[16];
    if (fix != 0) {
        std::snprintf(text, sizeof text, "%u.%u.%u", major, minor, fix);
    } else {
        std::snprintf(text, sizeof text, "%u.%u", major, minor);
    }
    return text;
}

std::string creationText(cmsHPROFILE profile) {
    struct tm when {};
    if (!cmsGetHeaderCreationDateTime(profile, &when) || when.tm_mday == 0) {
        return {};
    }
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d UTC", when.tm_year + 1900,
                  when.tm_mon + 1, when.tm_mday, when.tm_hour, when.tm_min);
    return text;
}

// The parsers keep a record unchanged when its text lacks "VERSION=400"; a
// marker value that no text can leave behind tells whether it was accepted.
bool readProfileParams(cmsHPROFILE profile, ProfileParams& params) {
    params.a2bResolution = INT_MIN;
    const bool read = readProfileParamsTag(profile, params);
    const bool accepted = read && params.a2bResolution != INT_MIN;
    if (!accepted) {
        params = ProfileParams{};
    }
    return accepted;
}

bool readSeparationParams(cmsHPROFILE profile, SeparationParams& params) {
    std::string text;
    if (!readTextTag(profile, kSeparationParamsTag, text)) {
        params = SeparationParams{};
        return false;
    }
    SeparationParams parsed;
    parsed.parseSeparationParams(text.data(), text.size());
    // Every key unset: the text was refused or carried nothing.
    const bool accepted = parsed.inkLimit >= 0.0 || parsed.gcr >= 0.0 || parsed.kOptimize >= 0.0 ||
                          parsed.kLength >= 0.0 || parsed.maxK >= 0.0 ||
                          parsed.chromaTolerance >= 0.0 || parsed.smoothing >= 0 ||
                          parsed.interpolation >= 0;
    params = parsed;
    return accepted;
}

}  // namespace

std::string signatureText(cmsUInt32Number signature) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((signature >> shift) & 0xFF);
        text.push_back(c >= 0x20 && c < 0x7F ? c : '?');
    }
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

IccSummary readIccSummary(const OutputProfile& output) {
    cmsHPROFILE p = output.handle.get();
    IccSummary s;
    s.description = infoText(p, cmsInfoDescription);
    s.copyright = infoText(p, cmsInfoCopyright);
    s.deviceClass = deviceClassText(cmsGetDeviceClass(p));
    s.colourSpace = signatureText(cmsGetColorSpace(p));
    const cmsColorSpaceSignature pcs = cmsGetPCS(p);
    s.pcs = pcs == cmsSigLabData ? "L*a*b*" : pcs == cmsSigXYZData ? "XYZ" : signatureText(pcs);
    s.version = versionText(cmsGetEncodedICCversion(p));
    s.created = creationText(p);

    if (const auto* white =
            static_cast<const cmsCIEXYZ*>(cmsReadTag(p, cmsSigMediaWhitePointTag))) {
        s.hasWhitePoint = true;
        s.whiteXyz = *white;
        cmsXYZ2Lab(cmsD50_XYZ(), &s.whiteLab, white);
    }
    cmsCIEXYZ black;
    if (cmsDetectDestinationBlackPoint(&black, p, INTENT_RELATIVE_COLORIMETRIC, 0)) {
        s.hasBlackPoint = true;
        cmsXYZ2Lab(cmsD50_XYZ(), &s.blackLab, &black);
    }
    s.hasProfileParams = readProfileParams(p, s.profileParams);
    s.hasSeparationParams = readSeparationParams(p, s.separationParams);

    ClutNodes nodes;
    if (readClutNodes(p, cmsSigAToB1Tag, nodes, false)) {
        s.a2bGrid = nodes.gridPoints;
    }
    if (readClutNodes(p, cmsSigBToA1Tag, nodes, false)) {
        s.b2aGrid = nodes.gridPoints;
    }
    return s;
}

}  // namespace profilereport
