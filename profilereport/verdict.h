// The verdict on a profile: every criterion of a tolerance set measured, passed or failed.
#pragma once

#include <string>
#include <vector>

#include "chart.h"
#include "chart_agreement.h"
#include "patch_accuracy.h"
#include "patch_groups.h"
#include "tolerance_sets.h"

namespace profilereport {

struct CriterionResult {
    Criterion criterion;
    bool measured = false;  // false when the chart holds no patch it applies to
    double value = 0.0;
    std::size_t patches = 0;  // the patches it was measured on
    bool pass = true;         // true when not measured
};

struct Verdict {
    std::string tolerances;  // the set's name
    std::string title;
    bool judged = false;  // a chart was given
    bool pass = false;    // judged and every measured criterion passed
    std::vector<CriterionResult> criteria;
    int worst = -1;     // the measured criterion farthest over (or nearest) its limit
    std::string words;  // the reading at the top of the page
};

// What the chart needs to judge the profile by.
struct Judged {
    const Chart* chart = nullptr;
    const std::vector<PatchGroup>* groups = nullptr;  // one per patch
    const AccuracyResult* accuracy = nullptr;
    const ChartAgreement* agreement = nullptr;
};

// Measures every criterion of `set`. Without a chart (`judged.chart` null)
// nothing is judged.
Verdict judgeProfile(const ToleranceSet& set, const Judged& judged);

}  // namespace profilereport
