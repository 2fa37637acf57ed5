// What a profile's header and tags say about it, for the summary.
#pragma once

#include <lcms2.h>

#include <string>
#include <vector>

#include "base/profile_params.h"
#include "base/separation_params.h"
#include "output_profile.h"

using gamutforge::ProfileParams, gamutforge::SeparationParams, gamutforge::a2bGridSize,
    gamutforge::b2aGridSize;

namespace profilereport {

// What the header and tags of a profile say about it, for the summary.
struct IccSummary {
    std::string description;  // clean UTF-8
    std::string copyright;    // clean UTF-8
    std::string deviceClass;  // "output (printer)"
    std::string colourSpace;  // "CMYK", "RGB", ...
    std::string pcs;          // "L*a*b*", "XYZ"
    std::string version;      // "4.3"
    std::string created;      // "2024-05-01 10:22" or empty when not recorded
    bool hasWhitePoint = false;
    cmsCIEXYZ whiteXyz{};
    cmsCIELab whiteLab{};  // absolute, D50
    bool hasBlackPoint = false;
    cmsCIELab blackLab{};  // relative to the paper (lcms2's black point detection)

    bool hasProfileParams = false;  // 'opz0' read and its text accepted
    ProfileParams profileParams;
    bool hasSeparationParams = false;  // 'opz1' read and its text accepted
    SeparationParams separationParams;

    std::vector<int> a2bGrid;  // nodes per axis of the A2B1 table; empty when unreadable
    std::vector<int> b2aGrid;
};

IccSummary readIccSummary(const OutputProfile& profile);

// "4-letter" signature as text, trailing spaces removed.
std::string signatureText(cmsUInt32Number signature);

}  // namespace profilereport
