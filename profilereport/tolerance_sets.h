// The named sets of tolerances a profile is judged by, each figure with its source.
#pragma once

#include <string>
#include <vector>

namespace profilereport {

// What a criterion measures.
enum class Figure {
    PaperDeltaE,     // chart paper against the profile's media white, ΔE00
    Mean,            // mean ΔE00 of every patch
    P95,             // 95th percentile ΔE00
    Max,             // largest ΔE00
    SolidsMax,       // largest ΔE00 of the single-ink solids
    PrimaryHueMax,   // largest ΔH*ab of the cyan, magenta and yellow solids
    GreyChromaMean,  // mean ΔCh of the near-neutral patches
    GreyChromaMax,   // largest ΔCh of the near-neutral patches
};

// Which comparison a criterion applies to.
enum class Comparison {
    Paper,       // the chart against the profile's media white
    Prediction,  // A2B1 of the device values against the measured colour
    RoundTrip,   // the measured colour through B2A1 and A2B1 against itself
};

struct Criterion {
    Figure figure;
    Comparison comparison;
    double limit;        // the largest value that passes
    std::string source;  // where the figure comes from, with its year
};

struct ToleranceSet {
    std::string name;   // as given to --tolerances
    std::string title;  // for the page
    std::string about;  // one sentence on what the set is for
    std::vector<Criterion> criteria;
};

// The built-in sets; the first is the default.
const std::vector<ToleranceSet>& toleranceSets();

// The set of that name; null when there is none.
const ToleranceSet* findToleranceSet(const std::string& name);

// "profile-check, iso12647-7"
std::string toleranceSetNames();

// Key of a criterion for programs ("roundtrip-max", "paper-delta-e00").
std::string criterionKey(const Criterion& criterion);

// What a criterion measures, in words ("round trip: largest ΔE00").
std::string criterionLabel(const Criterion& criterion);

}  // namespace profilereport
