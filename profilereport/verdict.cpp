// The verdict on a profile: every criterion of a tolerance set measured, passed or failed.
#include "verdict.h"

#include <algorithm>
#include <cstdio>

#include "colour_difference.h"

namespace profilereport {

namespace {

std::string twoDecimals(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// The per-patch difference a figure is taken over, or a negative number when
// the patch does not count for it.
double patchValue(Figure figure, Comparison comparison, const ChartPatch& chartPatch,
                  DeviceSpace space, PatchGroup group, const PatchAccuracy& p) {
    const bool prediction = comparison == Comparison::Prediction;
    const cmsCIELab& result = prediction ? p.predicted : p.roundTrip;
    switch (figure) {
        case Figure::SolidsMax:
            if (group != PatchGroup::Solid) {
                return -1.0;
            }
            return prediction ? p.predictedDeltaE : p.roundTripDeltaE;
        case Figure::PrimaryHueMax: {
            const int ink = solidInk(chartPatch, space);
            return group == PatchGroup::Solid && ink >= 0 && ink < 3 ? deltaHab(p.measured, result)
                                                                     : -1.0;
        }
        case Figure::GreyChromaMean:
        case Figure::GreyChromaMax:
            return group == PatchGroup::NearNeutral ? deltaCh00(p.measured, result) : -1.0;
        default:
            return -1.0;
    }
}

CriterionResult measure(const Criterion& c, const Judged& j) {
    CriterionResult r;
    r.criterion = c;
    if (c.comparison == Comparison::Paper) {
        r.measured = j.agreement->paper.compared;
        r.value = j.agreement->paper.deltaE00;
        r.patches = r.measured ? 1 : 0;
    } else if (c.figure == Figure::Mean || c.figure == Figure::P95 || c.figure == Figure::Max) {
        const DeltaEStats& s =
            c.comparison == Comparison::Prediction ? j.accuracy->predicted : j.accuracy->roundTrip;
        r.measured = s.count > 0;
        r.patches = s.count;
        r.value = c.figure == Figure::Mean ? s.mean : c.figure == Figure::P95 ? s.p95 : s.max;
    } else {
        double sum = 0.0;
        double largest = 0.0;
        for (std::size_t i = 0; i < j.chart->patches.size(); ++i) {
            const double v = patchValue(c.figure, c.comparison, j.chart->patches[i], j.chart->space,
                                        (*j.groups)[i], j.accuracy->patches[i]);
            if (v >= 0.0) {
                sum += v;
                largest = std::max(largest, v);
                ++r.patches;
            }
        }
        r.measured = r.patches > 0;
        r.value = c.figure == Figure::GreyChromaMean && r.measured ? sum / r.patches : largest;
    }
    r.pass = !r.measured || r.value <= c.limit;
    return r;
}

}  // namespace

Verdict judgeProfile(const ToleranceSet& set, const Judged& judged) {
    Verdict v;
    v.tolerances = set.name;
    v.title = set.title;
    if (judged.chart == nullptr) {
        v.words = "not judged: no measurement file was given";
        return v;
    }
    v.judged = true;
    v.pass = true;
    int failed = 0;
    int measured = 0;
    double worstRatio = -1.0;
    for (const Criterion& c : set.criteria) {
        v.criteria.push_back(measure(c, judged));
        const CriterionResult& r = v.criteria.back();
        if (!r.measured) {
            continue;
        }
        ++measured;
        failed += r.pass ? 0 : 1;
        v.pass = v.pass && r.pass;
        const double ratio = r.value / c.limit;
        if (ratio > worstRatio) {
            worstRatio = ratio;
            v.worst = static_cast<int>(v.criteria.size()) - 1;
        }
    }
    if (v.worst < 0) {
        v.words = "not judged: the chart holds no patch any criterion of the " + set.title +
                  " applies to";
        v.pass = false;
        return v;
    }
    const CriterionResult& w = v.criteria[static_cast<std::size_t>(v.worst)];
    const std::string worst = criterionLabel(w.criterion) + " " + twoDecimals(w.value);
    if (!v.pass) {
        v.words = "outside the tolerances of the " + set.title + ": " + std::to_string(failed) +
                  " of " + std::to_string(measured) + " criteria fail; the worst is " + worst +
                  " where " + twoDecimals(w.criterion.limit) + " is allowed";
    } else if (worstRatio <= 0.5) {
        v.words = "well within the tolerances of the " + set.title +
                  " (every criterion at half its limit or less; nearest: " + worst + " of " +
                  twoDecimals(w.criterion.limit) + ")";
    } else {
        v.words = "within the tolerances of the " + set.title + ", nearest to its limit: " + worst +
                  " of " + twoDecimals(w.criterion.limit);
    }
    return v;
}

}  // namespace profilereport
