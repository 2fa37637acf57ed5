// The named sets of tolerances a profile is judged by, each figure with its source.
#include "tolerance_sets.h"

namespace profilereport {

namespace {

// ISO 12647-7:2016 (third edition, 2016-11-15), the tolerances of the
// control strip (media wedge) a contract proof is verified with, in
// CIEDE2000 since that edition.
const char* const kIso = "ISO 12647-7:2016, tolerances of the control strip (media wedge)";
// The paper criterion of the default set is taken from the same table.
const char* const kIsoPaper = "ISO 12647-7:2016, substrate (paper white) tolerance";
// Our own figures, chosen for a profile judged against the chart it was made
// from: below 1 ΔE00 differences are hard to see side by side, and a round
// trip loses what lies outside the gamut as well.
const char* const kOwn = "profilereport's profile check (2026): our own figure";

std::vector<ToleranceSet> makeSets() {
    std::vector<ToleranceSet> sets;
    sets.push_back({"profile-check",
                    "profile check (profilereport's default)",
                    "How well a profile reproduces the chart it was made from or checked with.",
                    {{Figure::PaperDeltaE, Comparison::Paper, 3.0, kIsoPaper},
                     {Figure::Mean, Comparison::Prediction, 1.0, kOwn},
                     {Figure::P95, Comparison::Prediction, 2.0, kOwn},
                     {Figure::Max, Comparison::Prediction, 5.0, kOwn},
                     {Figure::Mean, Comparison::RoundTrip, 1.5, kOwn},
                     {Figure::P95, Comparison::RoundTrip, 3.0, kOwn},
                     {Figure::Max, Comparison::RoundTrip, 5.0, kOwn}}});
    ToleranceSet iso{"iso12647-7",
                     "ISO 12647-7 media-wedge practice",
                     "The tolerances a contract proof is verified with, applied to every patch of "
                     "the chart.",
                     {{Figure::PaperDeltaE, Comparison::Paper, 3.0, kIso}}};
    for (const Comparison c : {Comparison::Prediction, Comparison::RoundTrip}) {
        iso.criteria.push_back({Figure::Mean, c, 2.5, kIso});
        iso.criteria.push_back({Figure::Max, c, 5.0, kIso});
        iso.criteria.push_back({Figure::SolidsMax, c, 3.0, kIso});
        iso.criteria.push_back({Figure::PrimaryHueMax, c, 2.5, kIso});
        iso.criteria.push_back({Figure::GreyChromaMean, c, 2.0, kIso});
        iso.criteria.push_back({Figure::GreyChromaMax, c, 3.5, kIso});
    }
    sets.push_back(std::move(iso));
    return sets;
}

const char* figureKey(Figure figure) {
    switch (figure) {
        case Figure::PaperDeltaE:
            return "delta-e00";
        case Figure::Mean:
            return "mean";
        case Figure::P95:
            return "p95";
        case Figure::Max:
            return "max";
        case Figure::SolidsMax:
            return "solids-max";
        case Figure::PrimaryHueMax:
            return "primaries-dh-max";
        case Figure::GreyChromaMean:
            return "grey-dch-mean";
        case Figure::GreyChromaMax:
            break;
    }
    return "grey-dch-max";
}

const char* figureLabel(Figure figure) {
    switch (figure) {
        case Figure::PaperDeltaE:
            return "chart paper against the profile's media white, \u0394E00";
        case Figure::Mean:
            return "mean \u0394E00, every patch";
        case Figure::P95:
            return "95th percentile \u0394E00";
        case Figure::Max:
            return "largest \u0394E00";
        case Figure::SolidsMax:
            return "largest \u0394E00 of the single-ink solids";
        case Figure::PrimaryHueMax:
            return "largest \u0394H*ab of the cyan, magenta and yellow solids";
        case Figure::GreyChromaMean:
            return "mean \u0394Ch of the near-neutrals";
        case Figure::GreyChromaMax:
            break;
    }
    return "largest \u0394Ch of the near-neutrals";
}

}  // namespace

const std::vector<ToleranceSet>& toleranceSets() {
    static const std::vector<ToleranceSet> sets = makeSets();
    return sets;
}

const ToleranceSet* findToleranceSet(const std::string& name) {
    for (const ToleranceSet& set : toleranceSets()) {
        if (set.name == name) {
            return &set;
        }
    }
    return nullptr;
}

std::string toleranceSetNames() {
    std::string names;
    for (const ToleranceSet& set : toleranceSets()) {
        names += (names.empty() ? "" : ", ") + set.name;
    }
    return names;
}

std::string criterionKey(const Criterion& criterion) {
    const char* prefix = criterion.comparison == Comparison::Paper        ? "paper-"
                         : criterion.comparison == Comparison::Prediction ? "prediction-"
                                                                          : "roundtrip-";
    return prefix + std::string(figureKey(criterion.figure));
}

std::string criterionLabel(const Criterion& criterion) {
    const char* prefix = criterion.comparison == Comparison::Paper        ? "Paper: "
                         : criterion.comparison == Comparison::Prediction ? "Prediction: "
                                                                          : "Round trip: ";
    return prefix + std::string(figureLabel(criterion.figure));
}

}  // namespace profilereport
