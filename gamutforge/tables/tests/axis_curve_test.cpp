#include <gtest/gtest.h>

#include <cmath>

#include "tables/axis_curve.h"

namespace gamutforge {

namespace {

TEST(AxisCurve, DegreeOneIsThePolylineThroughThePoints) {
    const double xs[] = {0.0, 0.1, 0.5, 2.0};
    const double ys[] = {0.0, 1.0, 2.0, 3.0};
    AxisCurve curve;
    ASSERT_TRUE(curve.setup(3, xs, ys, 1));
    EXPECT_EQ(curve.degree(), 1);
    EXPECT_DOUBLE_EQ(curve.span(), 2.0);
    struct Case {
        double x, y;
    };
    const Case cases[] = {{0.0, 0.0},  {0.05, 0.5}, {0.1, 1.0},  {0.3, 1.5},
                          {1.25, 2.5}, {2.0, 3.0},  {-4.0, 0.0}, {9.0, 3.0}};
    for (const Case& k : cases)
        EXPECT_NEAR(curve.evaluate(k.x), k.y, 1e-12) << k.x;
}

// The spline space of degree k holds every polynomial of degree <= k, so the
// interpolating spline through samples of one is that polynomial.
TEST(AxisCurve, HigherDegreesReproducePolynomials) {
    const double xs[] = {-1.0, -0.7, 0.0, 0.2, 0.9, 1.5, 2.5, 3.0};
    auto p = [](double x) { return 2.0 - x + 0.5 * x * x + 0.1 * x * x * x; };
    double ys[8];
    for (int i = 0; i < 8; ++i)
        ys[i] = p(xs[i]);
    struct Case {
        int32_t asked, used;
    };
    for (const Case& k : {Case{3, 3}, Case{5, 5}, Case{0, 7}, Case{12, 7}, Case{-2, 7}}) {
        AxisCurve curve;
        ASSERT_TRUE(curve.setup(7, xs, ys, k.asked));
        EXPECT_EQ(curve.degree(), k.used);
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(curve.evaluate(xs[i]), ys[i], 1e-9);
        for (double x = -1.0; x <= 3.0; x += 0.037)
            EXPECT_NEAR(curve.evaluate(x), p(x), 1e-8) << x;
    }
}

TEST(AxisCurve, SetupFailsWithoutAnInterval) {
    const double xs[] = {1.0, 1.0};
    const double ys[] = {0.0, 1.0};
    AxisCurve curve;
    EXPECT_FALSE(curve.setup(0, xs, ys, 1));
    EXPECT_FALSE(curve.setup(1, xs, ys, 1));
    EXPECT_FALSE(curve.ready());
    EXPECT_EQ(curve.evaluate(1.0), 0.0);
}

}  // namespace

}  // namespace gamutforge
