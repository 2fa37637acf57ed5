// TrialGamuts: the trial gamuts and grey axes of the black search, with their cache.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "separation/gamut_model.h"
#include "separation/grey_axis.h"
#include "tables/grid4d.h"

namespace gamutforge {

// What makes one trial gamut of the black search: the gamut depends on these
// and the printer model only.
struct TrialSettings {
    double inkLimit = 0.0;  // allowance of C + M + Y + K
    double black = 0.0;
    int32_t smoothing = 0;
    int32_t interpolation = 0;

    bool operator==(const TrialSettings&) const = default;
};

// The neutral ends of a trial's grey axis at one chroma tolerance.
struct NeutralEnds {
    double neutralFraction = 0.0;
    EndPoint blackEnd;
    EndPoint whiteEnd;
};

// Builds the coarse trial gamuts and grey axes of black generation and
// remembers what they gave. The black search asks for the same trial many
// times, mostly at other chroma tolerances; the tolerance only decides which
// axis points become the neutral ends, so a trial is built again only when a
// tolerance selects ends that were not seen before. Answers are bit for bit
// those of a fresh build.
class TrialGamuts {
  public:
    // The model must outlive this object; it is read, never changed.
    explicit TrialGamuts(Grid4D& model);
    TrialGamuts(const TrialGamuts&) = delete;
    TrialGamuts& operator=(const TrialGamuts&) = delete;

    // False when the gamut does not build or has no grey axis.
    bool neutralEnds(const TrialSettings& settings, double tolerance, NeutralEnds& ends);
    // The trial's grey axis (its curves do not depend on the tolerance);
    // null when the trial fails.
    const GreyAxis* greyAxis(const TrialSettings& settings, double tolerance);

    // Forget every trial (the model changed).
    void clear();
    // Off: every request builds afresh (the reference the cache must match).
    void setCaching(bool on) { caching_ = on; }
    int64_t gamutsBuilt() const { return gamutsBuilt_; }

  private:
    struct SettingsHash {
        std::size_t operator()(const TrialSettings& s) const;
    };
    // A point of the axis that is the most neutral so far, seen from one end.
    struct Candidate {
        int32_t index;
        double chroma;
    };
    struct Trial {
        bool usable = false;
        int32_t darkBegin = 0;
        int32_t darkCount = 0;
        int32_t lightBegin = 0;
        int32_t lightCount = 0;
        int32_t firstEnds = -1;  // into stored_, chained by `next`
    };
    struct StoredEnds {
        int32_t darkest;
        int32_t lightest;
        int32_t next;
        NeutralEnds ends;
    };

    bool build(const TrialSettings& settings, double tolerance);
    void recordCandidates(Trial& trial);
    // Appends the axis points, walked from `from` in steps of `step`, that
    // are more neutral than all before them; returns how many.
    int32_t appendMoreNeutral(int32_t from, int32_t step);
    // The axis index of the first candidate within the tolerance, or -1.
    int32_t firstWithin(int32_t begin, int32_t count, double tolerance) const;
    // Indices of the axis points the tolerance makes the ends; (-1, -1) when
    // the whole axis counts.
    void selectEnds(const Trial& trial, double tolerance, int32_t& darkest,
                    int32_t& lightest) const;
    void storeEnds(Trial& trial, int32_t darkest, int32_t lightest);

    Grid4D& model_;
    GamutModel gamut_;
    GreyAxis axis_;
    bool built_ = false;
    TrialSettings builtSettings_;
    bool caching_ = true;
    int64_t gamutsBuilt_ = 0;

    std::unordered_map<TrialSettings, int32_t, SettingsHash> index_;
    std::vector<Trial> trials_;
    std::vector<Candidate> candidates_;
    std::vector<StoredEnds> stored_;
};

}  // namespace gamutforge
