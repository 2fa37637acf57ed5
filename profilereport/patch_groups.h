// Chart patches sorted into paper, solids, overprints, near-neutrals, darks and the rest.
#pragma once

#include <lcms2.h>

#include <array>
#include <string>
#include <vector>

#include "chart.h"
#include "delta_e_stats.h"
#include "patch_accuracy.h"

namespace profilereport {

// Every patch belongs to the first group that takes it, in this order.
enum class PatchGroup { Paper, Solid, Overprint, NearNeutral, Dark, Rest };
constexpr int kPatchGroupCount = 6;

// Measured chroma (relative to the paper) below which a patch counts as grey.
constexpr double kNearNeutralChroma = 5.0;
// Measured L* (relative to the paper) below which a patch counts as dark.
constexpr double kDarkLightness = 30.0;

// "paper", "solids", "overprints", "near_neutrals", "darks", "rest".
const char* patchGroupKey(PatchGroup group);
// "paper (no ink)", "single-ink solids", ... for the page.
std::string patchGroupTitle(PatchGroup group);

// The patch's inks as fractions 0..1: CMYK as they are, RGB as the ink an
// RGB printer lays down (1 − value, no black).
std::array<double, 4> inkAmounts(const ChartPatch& patch, DeviceSpace space);

// The one ink at full strength of a single-ink solid; -1 for any other patch.
int solidInk(const ChartPatch& patch, DeviceSpace space);

PatchGroup classifyPatch(const ChartPatch& patch, DeviceSpace space, const cmsCIELab& measured);

struct GroupStats {
    PatchGroup group = PatchGroup::Rest;
    DeltaEStats predicted;
    DeltaEStats roundTrip;
};

// One entry per group, in group order, empty groups included (count 0).
std::vector<GroupStats> groupBreakdown(const std::vector<PatchGroup>& groups,
                                       const std::vector<PatchAccuracy>& patches);

}  // namespace profilereport
