// ResidualCorrection judged on points it was not fitted to.
#include "characterisation/residual_correction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace gamutforge {

namespace {

// A fixed pseudo-random sequence in [0, 1), so the cases never change.
class Sequence {
  public:
    double next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(state_ >> 11) / 9007199254740992.0;
    }

  private:
    uint64_t state_ = 12345;
};

using Truth = std::function<double(const std::array<double, 4>&)>;

const std::array<std::vector<double>, 4> kAxes = {
    std::vector<double>{0.0, 0.1, 0.2, 0.4, 0.7, 1.0}, std::vector<double>{0.0, 0.2, 0.4, 0.7, 1.0},
    std::vector<double>{0.0, 0.4, 1.0}, std::vector<double>{0.0, 0.5, 1.0}};

std::vector<CorrectionSample> samplesOf(const Truth& truth, double noise, int count,
                                        Sequence& random) {
    std::vector<CorrectionSample> samples;
    for (int i = 0; i < count; ++i) {
        CorrectionSample s{};
        for (double& v : s.point) {
            v = random.next();
        }
        for (std::size_t c = 0; c < 3; ++c) {
            s.miss[c] = (c == 0 ? truth(s.point) : 0.5 * truth(s.point)) +
                        noise * (2.0 * random.next() - 1.0);
        }
        samples.push_back(s);
    }
    return samples;
}

TEST(ResidualCorrection, FollowsASmoothMissAndLeavesNoiseAlone) {
    struct Case {
        const char* name;
        Truth truth;
        double noise;
        bool expectCorrection;
        // Largest error on fresh points, channel 0, when corrected.
        double tolerance;
    };
    const Case cases[] = {
        {"smooth", [](const std::array<double, 4>& p) { return 2.0 * p[0] * p[1] + p[3]; }, 0.05,
         true, 0.25},
        {"curved", [](const std::array<double, 4>& p) { return std::sin(3.0 * p[0]) * p[2]; }, 0.05,
         true, 0.3},
        {"noise only", [](const std::array<double, 4>&) { return 0.0; }, 1.0, false, 0.0},
    };
    for (const Case& c : cases) {
        Sequence random;
        const std::vector<CorrectionSample> samples = samplesOf(c.truth, c.noise, 600, random);
        ResidualCorrection correction;
        ASSERT_TRUE(correction.fit(kAxes, samples)) << c.name;
        EXPECT_EQ(correction.bendingWeight() >= 0.0, c.expectCorrection) << c.name;

        double largestMiss = 0.0;
        for (const CorrectionSample& s : samples) {
            largestMiss = std::max(largestMiss, std::fabs(s.miss[0]));
        }
        double worst = 0.0;
        double left = 0.0;
        for (int i = 0; i < 200; ++i) {
            std::array<double, 4> p{};
            for (double& v : p) {
                v = random.next();
            }
            const std::array<double, 3> got = correction.evaluate(p);
            // Never beyond what was measured.
            EXPECT_LE(std::fabs(got[0]), largestMiss + 1e-12) << c.name;
            worst = std::max(worst, std::fabs(got[0] - c.truth(p)));
            left = std::max(left, std::fabs(c.truth(p)));
        }
        if (c.expectCorrection) {
            EXPECT_LT(worst, c.tolerance) << c.name;
            EXPECT_LT(worst, 0.5 * left) << c.name;
        } else {
            EXPECT_EQ(worst, 0.0) << c.name;
        }
    }
}

TEST(ResidualCorrection, RefusesUnusableAxesAndTooFewPatches) {
    Sequence random;
    const std::vector<CorrectionSample> samples =
        samplesOf([](const std::array<double, 4>& p) { return p[0]; }, 0.0, 100, random);
    std::array<std::vector<double>, 4> descending = kAxes;
    descending[0] = {1.0, 0.5, 0.0};
    std::array<std::vector<double>, 4> empty = kAxes;
    empty[2].clear();
    ResidualCorrection correction;
    EXPECT_FALSE(correction.fit(descending, samples));
    EXPECT_FALSE(correction.fit(empty, samples));
    EXPECT_FALSE(correction.fit(kAxes, {samples.begin(), samples.begin() + 5}));
    EXPECT_LT(correction.bendingWeight(), 0.0);
    EXPECT_EQ(correction.evaluate({0.5, 0.5, 0.5, 0.5})[0], 0.0);
}

}  // namespace

}  // namespace gamutforge
