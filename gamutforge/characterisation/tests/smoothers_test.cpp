#include "characterisation/smoothers.h"

#include <gtest/gtest.h>

#include <vector>

namespace gamutforge {

namespace {

void expectValues(const std::vector<double>& actual, const std::vector<double>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-12) << "index " << i;
    }
}

TEST(Smoothers, OpenWindowNarrowsTowardsTheEnds) {
    struct Case {
        std::vector<double> in;
        int32_t w;
        std::vector<double> out;
    };
    const Case cases[] = {
        // Half widths 1, 2, 1.
        {{0, 0, 9, 0, 0}, 2, {0, 3, 1.8, 3, 0}},
        // Half widths 1, 1, 1 (w = 1); ends kept.
        {{3, 0, 6, 0, 3}, 1, {3, 3, 2, 3, 3}},
        // Half widths 1, 2, 3, 2, 1: means of 3, 5, 7, 5, 3 values read from the
        // original sequence, not the partly smoothed one.
        {{0, 0, 0, 7, 0, 0, 0}, 5, {0, 0, 7.0 / 5, 1, 7.0 / 5, 0, 0}},
        // w = 0 leaves everything alone.
        {{1, 5, 2}, 0, {1, 5, 2}},
    };
    for (const auto& c : cases) {
        std::vector<double> v = c.in;
        smoothOpen(static_cast<int32_t>(v.size()) - 1, v.data(), c.w);
        expectValues(v, c.out);
    }
}

TEST(Smoothers, CircularWrapsAroundThePeriod) {
    std::vector<double> v = {0, 3, 0, 0};  // period 3; index 3 reads index 0
    smoothCircular(3, v.data(), 1);
    // v[0] = (v[2] + v[0] + v[1]) / 3; v[1] = (v[0] + v[1] + v[2]) / 3;
    // v[2] = (v[1] + v[2] + v[0]) / 3; v[3] = (v[2] + v[0] + v[1]) / 3.
    expectValues(v, {1, 1, 1, 1});

    std::vector<double> ring = {6, 0, 0, 0, 0, 0, 6};  // closed outline, period 6
    smoothCircular(6, ring.data(), 1);
    expectValues(ring, {2, 2, 0, 0, 0, 2, 2});

    // A window wider than the period wraps more than once.
    std::vector<double> wide = {4, 1, 4};  // period 2
    smoothCircular(2, wide.data(), 2);
    // i = 0 reads 0, 1, 0, 1, 0 of (4, 1): (4 + 1 + 4 + 1 + 4) / 5.
    expectValues(wide, {14.0 / 5, 11.0 / 5, 14.0 / 5});
}

TEST(Smoothers, ResampleSmoothWidensTheWindowEachPass) {
    // A step at 0.5 over [0, 1]: samples 0, 0, 0, 1, 1 at n = 4 after a knot
    // set-up through (0, 0), (0.5, 0), (0.75, 1), (1, 1).
    const double xs[] = {0, 0.5, 0.75, 1};
    const double ys[] = {0, 0, 1, 1};
    Curve1D step;
    step.set(3, xs, ys);

    Curve1D unsmoothed = resampleSmooth(step, 4, 0);
    ASSERT_EQ(unsmoothed.lastIndex(), 4);
    EXPECT_DOUBLE_EQ(unsmoothed.knotValue(2), 0);
    EXPECT_DOUBLE_EQ(unsmoothed.knotValue(3), 1);

    // Pass 1 (half widths 1, 1, 1): 0, 0, 1/3, 2/3, 1.
    // Pass 2 (half widths 1, 2, 1): 0, 1/9, 2/5, 2/3, 1.
    Curve1D smoothed = resampleSmooth(step, 4, 2);
    ASSERT_EQ(smoothed.lastIndex(), 4);
    const double expected[] = {0, 1.0 / 9, 2.0 / 5, 2.0 / 3, 1};
    for (int32_t i = 0; i <= 4; ++i) {
        EXPECT_NEAR(smoothed.knotValue(i), expected[i], 1e-12) << i;
        EXPECT_DOUBLE_EQ(smoothed.knotPosition(i), i / 4.0);
    }
    EXPECT_EQ(smoothed.start(), 0);
    EXPECT_EQ(smoothed.range(), 1);

    Curve1D invalid;
    EXPECT_EQ(resampleSmooth(invalid, 4, 2).lastIndex(), -1);
}

}  // namespace

}  // namespace gamutforge
