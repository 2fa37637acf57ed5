// TrialGamuts: the trial gamuts and grey axes of the black search, with their cache.
#include "trial_gamuts.h"

#include <bit>
#include <cmath>

#include "tables/interpolation.h"

namespace gamutforge {

namespace {

std::size_t mix(std::size_t seed, std::uint64_t value) {
    return seed ^
           (static_cast<std::size_t>(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

}  // namespace

std::size_t TrialGamuts::SettingsHash::operator()(const TrialSettings& s) const {
    std::size_t h = mix(0, std::bit_cast<std::uint64_t>(s.inkLimit));
    h = mix(h, std::bit_cast<std::uint64_t>(s.black));
    h = mix(h, static_cast<std::uint64_t>(s.smoothing));
    return mix(h, static_cast<std::uint64_t>(s.interpolation));
}

TrialGamuts::TrialGamuts(Grid4D& model) : model_(model), gamut_(true) {
    // Room for a typical build's trials, so that recording them seldom allocates.
    index_.reserve(256);
    trials_.reserve(256);
    candidates_.reserve(4096);
    stored_.reserve(512);
}

void TrialGamuts::clear() {
    built_ = false;
    index_.clear();
    trials_.clear();
    candidates_.clear();
    stored_.clear();
}

bool TrialGamuts::build(const TrialSettings& settings, double tolerance) {
    ++gamutsBuilt_;
    built_ = true;
    builtSettings_ = settings;
    return gamut_.buildFromCmykModel(model_, settings.inkLimit, settings.black, settings.smoothing,
                                     static_cast<InterpolationMethod>(settings.interpolation)) ==
               0 &&
           axis_.buildGreyAxis(gamut_, tolerance, settings.smoothing);
}

const GreyAxis* TrialGamuts::greyAxis(const TrialSettings& settings, double tolerance) {
    // The curves depend on the settings alone, so the last build serves.
    if (!(built_ && builtSettings_ == settings && gamut_.valid() && axis_.valid()) &&
        !build(settings, tolerance)) {
        return nullptr;
    }
    return &axis_;
}

int32_t TrialGamuts::appendMoreNeutral(int32_t from, int32_t step) {
    const Curve1D& chroma = axis_.curveChroma();
    const std::size_t begin = candidates_.size();
    for (int32_t i = from; i >= 0 && i <= chroma.lastIndex(); i += step) {
        const double c = chroma.knotValue(i);
        if (candidates_.size() == begin || c < candidates_.back().chroma) {
            candidates_.push_back({i, c});
        }
    }
    return static_cast<int32_t>(candidates_.size() - begin);
}

void TrialGamuts::recordCandidates(Trial& trial) {
    // From the dark end, the first point within a tolerance is one that is
    // more neutral than every point before it; likewise from the light end.
    trial.darkBegin = static_cast<int32_t>(candidates_.size());
    trial.darkCount = appendMoreNeutral(0, 1);
    trial.lightBegin = static_cast<int32_t>(candidates_.size());
    trial.lightCount = appendMoreNeutral(axis_.curveChroma().lastIndex(), -1);
}

int32_t TrialGamuts::firstWithin(int32_t begin, int32_t count, double tolerance) const {
    for (int32_t i = begin; i < begin + count; ++i) {
        if (candidates_[i].chroma <= tolerance) {
            return candidates_[i].index;
        }
    }
    return -1;
}

void TrialGamuts::selectEnds(const Trial& trial, double tolerance, int32_t& darkest,
                             int32_t& lightest) const {
    darkest = -1;
    lightest = -1;
    if (std::trunc(tolerance + 0.5) >= 10.0) {
        return;
    }
    darkest = firstWithin(trial.darkBegin, trial.darkCount, tolerance);
    if (darkest >= 0) {
        lightest = firstWithin(trial.lightBegin, trial.lightCount, tolerance);
    }
}

void TrialGamuts::storeEnds(Trial& trial, int32_t darkest, int32_t lightest) {
    StoredEnds stored{darkest, lightest, trial.firstEnds, {}};
    stored.ends.neutralFraction = axis_.neutralFraction();
    axis_.copyBlackEnd(stored.ends.blackEnd);
    axis_.copyWhiteEnd(stored.ends.whiteEnd);
    trial.firstEnds = static_cast<int32_t>(stored_.size());
    stored_.push_back(stored);
}

bool TrialGamuts::neutralEnds(const TrialSettings& settings, double tolerance, NeutralEnds& ends) {
    if (!caching_) {
        if (!build(settings, tolerance)) {
            return false;
        }
        ends.neutralFraction = axis_.neutralFraction();
        axis_.copyBlackEnd(ends.blackEnd);
        axis_.copyWhiteEnd(ends.whiteEnd);
        return true;
    }
    const auto found = index_.find(settings);
    if (found == index_.end()) {
        Trial trial;
        trial.usable = build(settings, tolerance);
        if (trial.usable) {
            recordCandidates(trial);
            int32_t darkest;
            int32_t lightest;
            selectEnds(trial, tolerance, darkest, lightest);
            storeEnds(trial, darkest, lightest);
            ends = stored_.back().ends;
        }
        index_.emplace(settings, static_cast<int32_t>(trials_.size()));
        trials_.push_back(trial);
        return trial.usable;
    }
    Trial& trial = trials_[found->second];
    if (!trial.usable) {
        return false;
    }
    int32_t darkest;
    int32_t lightest;
    selectEnds(trial, tolerance, darkest, lightest);
    for (int32_t s = trial.firstEnds; s >= 0; s = stored_[s].next) {
        if (stored_[s].darkest == darkest && stored_[s].lightest == lightest) {
            ends = stored_[s].ends;
            return true;
        }
    }
    // Ends not seen yet for this trial: build it again at this tolerance.
    if (!build(settings, tolerance)) {
        return false;
    }
    storeEnds(trial, darkest, lightest);
    ends = stored_.back().ends;
    return true;
}

}  // namespace gamutforge
