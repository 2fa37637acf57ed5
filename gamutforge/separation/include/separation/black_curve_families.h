// BlackCurveFamilies: how quickly black takes over the grey scale once it starts.
#pragma once

#include "tables/grid3d.h"

namespace gamutforge {

// How quickly black takes over the grey scale once it has started: for a
// position x along the black curve (0 at the black start, 1 at the darkest
// neutral), a black start s and a family selector f, the share of the black
// amount in use. Three hand-drawn families (f = 0, 0.5, 1) run from gentle to
// linear; a late start (s near 1) makes every family follow the same curve.
class BlackCurveFamilies {
  public:
    static constexpr int32_t kPositions = 101;
    static constexpr int32_t kStarts = 101;
    static constexpr int32_t kFamilies = 3;

    // Builds the table at once; check ready().
    BlackCurveFamilies();
    BlackCurveFamilies(const BlackCurveFamilies&) = delete;
    BlackCurveFamilies& operator=(const BlackCurveFamilies&) = delete;

    bool ready() const { return ready_; }
    // The black share 0..1 at (x, s, f), each clamped to 0..1.
    double share(double x, double start, double family) const;
    const Grid3D& table() const { return table_; }

  private:
    bool build();

    Grid3D table_;
    bool ready_ = false;
};

}  // namespace gamutforge
