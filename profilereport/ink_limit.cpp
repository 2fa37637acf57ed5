// Where a CMYK profile's ink limit comes from, and whether its tables keep to it.
#include "ink_limit.h"

#include <algorithm>
#include <cmath>

#include "profile_transforms.h"

namespace profilereport {

namespace {

// Per-mille values are stored rounded; the estimate's rules hold within this.
constexpr double kPerMille = 0.0015;
// Tables rounded to 16 bits stay within this of their true total.
constexpr double kRoundingPercent = 0.01;
// How far this report's estimate on the finished table may lie from the one
// gamutforge made on its printer model and still count as the same.
constexpr double kEstimateAgreement = 25.0;

// gamutforge derives its black settings from the estimated black point in a
// fixed way; settings given in a file rarely fall on these lines exactly.
bool followsEstimateRules(const SeparationParams& s) {
    if (s.gcr < 0.0 || s.kLength < 0.0 || s.kOptimize < 0.0 || s.maxK < 0.0) {
        return false;
    }
    if (s.maxK == 0.0) {
        return s.gcr == 0.0 && s.kLength == 0.0 && s.kOptimize == 0.0;
    }
    return std::abs(s.kLength - std::min(1.0, 0.7 * s.gcr + 0.55)) <= kPerMille &&
           std::abs(s.kOptimize - std::min(0.75, 0.5 * s.gcr + 0.5)) <= kPerMille;
}

// For every black level, equal cyan, magenta and yellow are added while the
// colour keeps getting darker; the darkest such patch of the lowest black
// level that is darker than full black alone sets the limit: its coverage
// plus 10 %, within 200 .. 400 %.
double estimateFromTable(const OutputProfile& profile) {
    const TransformHandle forward = makeDeviceToLab(profile, INTENT_RELATIVE_COLORIMETRIC);
    if (!forward) {
        return -1.0;
    }
    std::vector<double> device;
    device.reserve(101 * 101 * 4);
    for (int k = 0; k <= 100; ++k) {
        for (int s = 0; s <= 100; ++s) {
            device.insert(device.end(), {double(s), double(s), double(s), double(k)});
        }
    }
    std::vector<cmsCIELab> lab(101 * 101);
    cmsDoTransform(forward.get(), device.data(), lab.data(),
                   static_cast<cmsUInt32Number>(lab.size()));
    double darkest[101];
    int at[101];
    for (int k = 0; k <= 100; ++k) {
        const cmsCIELab* row = &lab[static_cast<std::size_t>(k) * 101];
        darkest[k] = row[0].L;
        at[k] = 0;
        for (int s = 1; s <= 100 && row[s].L < darkest[k]; ++s) {
            darkest[k] = row[s].L;
            at[k] = s;
        }
    }
    int c = 100;
    for (int k = 0; k < 100; ++k) {
        if (darkest[k] < darkest[100]) {
            c = k;
            break;
        }
    }
    return std::clamp(3.0 * at[c] + c + 10.0, 200.0, 400.0);
}

}  // namespace

const char* inkLimitSourceKey(InkLimitSource source) {
    switch (source) {
        case InkLimitSource::Separation:
            return "separation";
        case InkLimitSource::Estimated:
            return "estimated";
        case InkLimitSource::Tables:
            return "tables";
        case InkLimitSource::None:
            break;
    }
    return "none";
}

InkLimit findInkLimit(const OutputProfile& profile, const IccSummary& summary,
                      const std::vector<NodeInk>& nodes) {
    InkLimit limit;
    if (profile.kind != PrinterKind::Cmyk) {
        return limit;
    }
    double b2a1Max = -1.0;
    for (const NodeInk& n : nodes) {
        limit.tablesMax = std::max(limit.tablesMax, n.maxTotal);
        if (n.tag == "B2A1") {
            b2a1Max = n.maxTotal;
        }
    }
    if (summary.hasProfileParams && summary.profileParams.inkLimit >= 0) {
        limit.stored = summary.profileParams.inkLimit;
        limit.storedFollowed = limit.tablesMax <= limit.stored + kRoundingPercent;
    }
    const SeparationParams& s = summary.separationParams;
    if (summary.hasSeparationParams && s.inkLimit > 0.0) {
        limit.recorded = s.inkLimit * 100.0;
        limit.percent = limit.recorded;
        limit.blackSettingsEstimated = followsEstimateRules(s);
        if (limit.blackSettingsEstimated) {
            limit.tableEstimate = estimateFromTable(profile);
        }
        limit.source = limit.blackSettingsEstimated && limit.tableEstimate > 0.0 &&
                               std::abs(limit.tableEstimate - limit.recorded) <= kEstimateAgreement
                           ? InkLimitSource::Estimated
                           : InkLimitSource::Separation;
    } else if (b2a1Max > 0.0) {
        limit.percent = b2a1Max;
        limit.source = InkLimitSource::Tables;
    }
    return limit;
}

}  // namespace profilereport
