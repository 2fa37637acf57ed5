#include "tables/curve1d.h"

#include <gtest/gtest.h>

namespace gamutforge {

namespace {

Curve1D curveThrough(std::initializer_list<double> xs, std::initializer_list<double> ys) {
    Curve1D curve;
    curve.set(static_cast<int32_t>(xs.size()) - 1, xs.begin(), ys.begin());
    return curve;
}

TEST(Curve1D, EvaluatesLinearlyAndHoldsEndValues) {
    Curve1D curve = curveThrough({0, 1, 2}, {0, 10, 30});
    ASSERT_EQ(curve.lastIndex(), 2);
    const struct {
        double x;
        double y;
    } cases[] = {{1.5, 20}, {-1, 0}, {5, 30}, {0, 0}, {1, 10}, {2, 30}, {0.25, 2.5}, {1.75, 25}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(curve.evaluate(c.x), c.y) << "x = " << c.x;
    }
}

TEST(Curve1D, UnevenAndDescendingPositions) {
    // Knots at 10, 12, 20: the second segment is four times as long.
    Curve1D uneven = curveThrough({10, 12, 20}, {1, 3, 7});
    EXPECT_DOUBLE_EQ(uneven.evaluate(11), 2);
    EXPECT_DOUBLE_EQ(uneven.evaluate(16), 5);
    EXPECT_DOUBLE_EQ(uneven.knotPosition(1), 12);
    EXPECT_DOUBLE_EQ(uneven.knotValue(2), 7);
    EXPECT_EQ(uneven.start(), 10);
    EXPECT_EQ(uneven.end(), 20);
    EXPECT_EQ(uneven.range(), 10);

    // The same knots given from the far end describe the same curve.
    Curve1D descending = curveThrough({2, 1, 0}, {30, 10, 0});
    EXPECT_DOUBLE_EQ(descending.evaluate(1.5), 20);
    EXPECT_DOUBLE_EQ(descending.evaluate(0.5), 5);
    EXPECT_DOUBLE_EQ(descending.evaluate(3), 30);
    EXPECT_DOUBLE_EQ(descending.evaluate(-1), 0);
}

TEST(Curve1D, InverseFindsTheFirstMatchingSegment) {
    Curve1D rising = curveThrough({0, 1, 2}, {0, 10, 30});
    EXPECT_DOUBLE_EQ(rising.inverse(20), 1.5);
    EXPECT_DOUBLE_EQ(rising.inverse(5), 0.5);
    EXPECT_DOUBLE_EQ(rising.inverse(-4), 0);
    EXPECT_DOUBLE_EQ(rising.inverse(99), 2);

    Curve1D falling = curveThrough({0, 1}, {30, 10});
    EXPECT_DOUBLE_EQ(falling.inverse(20), 0.5);
    EXPECT_DOUBLE_EQ(falling.inverse(40), 0);
    EXPECT_DOUBLE_EQ(falling.inverse(5), 1);

    // Flat segments are skipped; the first segment that spans the value wins.
    Curve1D flatStart = curveThrough({0, 1, 2}, {5, 5, 10});
    EXPECT_DOUBLE_EQ(flatStart.inverse(5), 1);
    Curve1D peak = curveThrough({0, 1, 2}, {0, 10, 0});
    EXPECT_DOUBLE_EQ(peak.inverse(5), 0.5);
    // Both ends equal: below goes to the last knot, above to the first.
    EXPECT_DOUBLE_EQ(peak.inverse(-1), 2);
    EXPECT_DOUBLE_EQ(peak.inverse(11), 0);
}

TEST(Curve1D, RefusedSetUpsLeaveTheCurveInvalid) {
    Curve1D same = curveThrough({3, 4, 3}, {0, 1, 2});
    EXPECT_EQ(same.lastIndex(), -1);
    EXPECT_FALSE(same.valid());
    Curve1D single = curveThrough({3}, {1});
    EXPECT_EQ(single.lastIndex(), -1);
    Curve1D fresh;
    EXPECT_EQ(fresh.lastIndex(), -1);

    // A valid curve that is set up again with bad knots becomes invalid.
    Curve1D curve = curveThrough({0, 1}, {0, 1});
    ASSERT_TRUE(curve.valid());
    const double ys[] = {1, 2};
    curve.setUniform(1, 5, 5, ys);
    EXPECT_EQ(curve.lastIndex(), -1);
}

TEST(Curve1D, UniformKnotsAndCopies) {
    const double ys[] = {0, 4, 16, 36, 64};
    Curve1D curve;
    curve.setUniform(4, 1, 3, ys);  // knots at 1, 1.5, 2, 2.5, 3
    ASSERT_EQ(curve.lastIndex(), 4);
    EXPECT_DOUBLE_EQ(curve.knotPosition(3), 2.5);
    EXPECT_DOUBLE_EQ(curve.evaluate(2.5), 36);
    EXPECT_DOUBLE_EQ(curve.evaluate(1.25), 2);
    EXPECT_DOUBLE_EQ(curve.inverse(26), 2.25);

    Curve1D copy = curve;
    curve.setUniform(0, 0, 1, ys);
    EXPECT_EQ(curve.lastIndex(), -1);
    EXPECT_DOUBLE_EQ(copy.evaluate(2.75), 50);
}

TEST(Curve1D, EveryKnotEvaluatesToItsValue) {
    double xs[41];
    double ys[41];
    for (int i = 0; i <= 40; ++i) {
        xs[i] = 380 + 9.0 * i + (i % 3);
        ys[i] = (i * 37) % 11 - 5.0;
    }
    Curve1D curve;
    curve.set(40, xs, ys);
    for (int i = 0; i <= 40; ++i) {
        EXPECT_DOUBLE_EQ(curve.evaluate(xs[i]), ys[i]) << "knot " << i;
    }
}

}  // namespace

}  // namespace gamutforge
