// Chart patches sorted into paper, solids, overprints, near-neutrals, darks and the rest.
#include "patch_groups.h"

#include <cmath>

namespace profilereport {

namespace {

// Device values are read from text; a patch within half a percent of full
// or no ink is taken as such.
constexpr double kFull = 0.995;
constexpr double kNone = 0.005;

}  // namespace

const char* patchGroupKey(PatchGroup group) {
    switch (group) {
        case PatchGroup::Paper:
            return "paper";
        case PatchGroup::Solid:
            return "solids";
        case PatchGroup::Overprint:
            return "overprints";
        case PatchGroup::NearNeutral:
            return "near_neutrals";
        case PatchGroup::Dark:
            return "darks";
        case PatchGroup::Rest:
            break;
    }
    return "rest";
}

std::string patchGroupTitle(PatchGroup group) {
    switch (group) {
        case PatchGroup::Paper:
            return "paper (no ink)";
        case PatchGroup::Solid:
            return "single-ink solids";
        case PatchGroup::Overprint:
            return "two-ink overprints (solids)";
        case PatchGroup::NearNeutral:
            return "near-neutrals (C*ab below 5)";
        case PatchGroup::Dark:
            return "darks (L* below 30)";
        case PatchGroup::Rest:
            break;
    }
    return "the rest";
}

std::array<double, 4> inkAmounts(const ChartPatch& patch, DeviceSpace space) {
    if (space == DeviceSpace::Cmyk) {
        return patch.device;
    }
    return {1.0 - patch.device[0], 1.0 - patch.device[1], 1.0 - patch.device[2], 0.0};
}

int solidInk(const ChartPatch& patch, DeviceSpace space) {
    const std::array<double, 4> ink = inkAmounts(patch, space);
    int full = -1;
    for (int k = 0; k < 4; ++k) {
        if (ink[k] >= kFull) {
            if (full >= 0) {
                return -1;
            }
            full = k;
        } else if (ink[k] > kNone) {
            return -1;
        }
    }
    return full;
}

PatchGroup classifyPatch(const ChartPatch& patch, DeviceSpace space, const cmsCIELab& measured) {
    const std::array<double, 4> ink = inkAmounts(patch, space);
    int full = 0;
    int none = 0;
    for (const double v : ink) {
        full += v >= kFull ? 1 : 0;
        none += v <= kNone ? 1 : 0;
    }
    if (none == 4) {
        return PatchGroup::Paper;
    }
    if (full == 1 && none == 3) {
        return PatchGroup::Solid;
    }
    if (full == 2 && none == 2) {
        return PatchGroup::Overprint;
    }
    if (std::hypot(measured.a, measured.b) < kNearNeutralChroma) {
        return PatchGroup::NearNeutral;
    }
    if (measured.L < kDarkLightness) {
        return PatchGroup::Dark;
    }
    return PatchGroup::Rest;
}

std::vector<GroupStats> groupBreakdown(const std::vector<PatchGroup>& groups,
                                       const std::vector<PatchAccuracy>& patches) {
    std::vector<GroupStats> result;
    for (int g = 0; g < kPatchGroupCount; ++g) {
        std::vector<double> predicted;
        std::vector<double> roundTrip;
        for (std::size_t i = 0; i < groups.size() && i < patches.size(); ++i) {
            if (static_cast<int>(groups[i]) == g) {
                predicted.push_back(patches[i].predictedDeltaE);
                roundTrip.push_back(patches[i].roundTripDeltaE);
            }
        }
        result.push_back({static_cast<PatchGroup>(g), summariseDeltaE(std::move(predicted)),
                          summariseDeltaE(std::move(roundTrip))});
    }
    return result;
}

}  // namespace profilereport
