#include "tables/multi_curve.h"

#include <gtest/gtest.h>

#include <utility>

#include "tables/curve1d.h"

namespace gamutforge {

namespace {

// Three channels over knots 0, 1, 3: rising, falling and constant.
MultiCurve threeChannels() {
    const double xs[] = {0, 1, 3};
    const double values[3][3] = {{0, 10, 30}, {8, 4, 0}, {5, 5, 5}};
    MultiCurve curve;
    curve.set(2, 2, xs);
    for (int32_t c = 0; c < 3; ++c) {
        for (int32_t k = 0; k < 3; ++k) {
            curve.setValue(k, c, values[c][k]);
        }
    }
    return curve;
}

TEST(MultiCurve, InterpolatesEveryChannelAndHoldsTheEnds) {
    MultiCurve curve = threeChannels();
    ASSERT_TRUE(curve.valid());
    const struct {
        double x;
        double out[3];
    } cases[] = {
        {0.5, {5, 6, 5}}, {2, {20, 2, 5}}, {1, {10, 4, 5}},
        {-1, {0, 8, 5}},  {3, {30, 0, 5}}, {9, {30, 0, 5}},
    };
    for (const auto& c : cases) {
        double out[3] = {-1, -1, -1};
        curve.evaluate(c.x, out);
        for (int i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(out[i], c.out[i]) << "x = " << c.x << " channel " << i;
        }
    }
}

TEST(MultiCurve, AgreesWithOneCurvePerChannel) {
    const double xs[] = {380, 395, 430, 500, 610, 730};
    const double ys[2][6] = {{0.1, 0.4, 0.35, 0.8, 0.9, 0.2}, {1.0, 0.7, 0.72, 0.1, 0.0, 0.5}};
    MultiCurve multi;
    multi.set(5, 1, xs);
    Curve1D single[2];
    for (int32_t c = 0; c < 2; ++c) {
        single[c].set(5, xs, ys[c]);
        for (int32_t k = 0; k <= 5; ++k) {
            multi.setValue(k, c, ys[c][k]);
        }
    }
    for (double x = 370; x <= 740; x += 2.5) {
        double out[2];
        multi.evaluate(x, out);
        EXPECT_DOUBLE_EQ(out[0], single[0].evaluate(x)) << x;
        EXPECT_DOUBLE_EQ(out[1], single[1].evaluate(x)) << x;
    }
}

TEST(MultiCurve, RefusedSetUpsAndMoves) {
    MultiCurve curve = threeChannels();
    const double same[] = {2, 2};
    curve.set(1, 0, same);
    EXPECT_FALSE(curve.valid());
    const double one[] = {0};
    curve.set(0, 3, one);
    EXPECT_FALSE(curve.valid());
    EXPECT_EQ(curve.lastKnot(), -1);

    MultiCurve moved = threeChannels();
    MultiCurve target(std::move(moved));
    EXPECT_FALSE(moved.valid());
    double out[3];
    target.evaluate(2, out);
    EXPECT_DOUBLE_EQ(out[0], 20);
    EXPECT_EQ(target.lastChannel(), 2);
    target.release();
    EXPECT_FALSE(target.valid());
}

}  // namespace

}  // namespace gamutforge
