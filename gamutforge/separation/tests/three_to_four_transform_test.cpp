#include "separation/three_to_four_transform.h"

#include <gtest/gtest.h>

#include "base/colour_arithmetic.h"
#include "separation_test_models.h"

namespace gamutforge {

namespace {

struct InkForBlackCase {
    double inkLimit, maxK, gcr, black, expected;
};

TEST(InkForBlack, AllowanceTable) {
    const InkForBlackCase cases[] = {
        {3.0, 0.8, 0.5, 0.8, 1.9},   // 0.8 + 2.2 x (1 - 0.5)
        {3.0, 0.8, 0.0, 0.4, 3.0},   // no replacement: the whole limit
        {3.0, 0.8, 1.0, 0.8, 0.85},  // nothing left for colour: black + 0.05
        {4.0, 0.5, 0.0, 0.2, 3.2},   // colour capped at 300 %
        {3.0, 0.5, 0.0, 0.9, 3.0},   // black beyond maxK counts as maxK
        {3.0, 0.0, 0.5, 0.3, 3.0},   // no black in use: colour alone
    };
    for (const InkForBlackCase& c : cases) {
        EXPECT_NEAR(inkForBlack(c.inkLimit, c.maxK, c.gcr, c.black), c.expected, 1e-12)
            << c.inkLimit << " " << c.maxK << " " << c.gcr << " " << c.black;
    }
}

TEST(LimitInk, ScalesColourNeverBlack) {
    InkValues over = {1.0, 0.9, 0.6, 0.8};  // colour 2.5 at black 0.8, limit 3.0
    limitInk(over, 3.0);
    const double scale = 2.2 / 2.5;
    EXPECT_NEAR(over[0], 1.0 * scale, 1e-12);
    EXPECT_NEAR(over[1], 0.9 * scale, 1e-12);
    EXPECT_NEAR(over[2], 0.6 * scale, 1e-12);
    EXPECT_EQ(over[3], 0.8);

    InkValues within = {0.5, 0.5, 0.5, 0.5};
    limitInk(within, 3.0);
    EXPECT_EQ(within, (InkValues{0.5, 0.5, 0.5, 0.5}));

    InkValues blackAlone = {0.2, 0.3, 0.1, 1.0};  // black already over the limit
    limitInk(blackAlone, 0.9);
    EXPECT_EQ(blackAlone, (InkValues{0.0, 0.0, 0.0, 1.0}));
}

class PlainTransformTest : public ::testing::Test {
  protected:
    void SetUp() override {
        syntheticModel(model_, 3, [](double c, double m, double y, double k) {
            return 100.0 - 25.0 * (c + m + y) - 20.0 * k;
        });
    }
    Grid4D model_;
};

TEST_F(PlainTransformTest, RgbPrinterUsesPrinterDefaults) {
    ThreeToFourTransform t;
    SeparationParams given;
    given.interpolation = 2;
    given.inkLimit = 2.5;  // an RGB printer has no ink limit of its own
    ASSERT_TRUE(t.configureTransform(model_, given, true));
    const SeparationParams& out = t.outputParams();
    EXPECT_EQ(out.inkLimit, 3.0);
    EXPECT_EQ(out.maxK, 0.0);
    EXPECT_EQ(out.gcr, 0.0);
    EXPECT_EQ(out.smoothing, 0);
    EXPECT_EQ(out.interpolation, 2);
    EXPECT_EQ(out.chromaTolerance, 0.05);
    EXPECT_EQ(t.effectiveParams().chromaTolerance, -1.0);
    EXPECT_EQ(t.effectiveParams().interpolation, -1);
}

TEST_F(PlainTransformTest, CompleteParametersAreUsedAsGiven) {
    ThreeToFourTransform t;
    SeparationParams given;
    given.inkLimit = 2.8;
    given.gcr = 0.3;
    given.kOptimize = 0.4;
    given.kLength = 0.6;
    given.maxK = 0.0;
    given.chromaTolerance = 0.02;
    given.smoothing = 1;
    ASSERT_TRUE(t.configureTransform(model_, given, false));
    const SeparationParams& out = t.outputParams();
    EXPECT_EQ(out.inkLimit, 2.8);
    EXPECT_EQ(out.gcr, 0.3);
    EXPECT_EQ(out.kOptimize, 0.4);
    EXPECT_EQ(out.kLength, 0.6);
    EXPECT_EQ(out.maxK, 0.0);
    EXPECT_EQ(out.chromaTolerance, 0.02);
    EXPECT_EQ(out.smoothing, 1);
    EXPECT_EQ(out.interpolation, -1);
}

// No black in use (an RGB printer, or maxK 0): plain inversion everywhere,
// and inputs outside 0..1 act as the nearest inside.
TEST_F(PlainTransformTest, NoBlackGivesPlainInversion) {
    for (const bool rgb : {true, false}) {
        ThreeToFourTransform t;
        SeparationParams given;
        given.inkLimit = 3.0;
        given.gcr = given.kOptimize = given.kLength = given.maxK = 0.0;
        ASSERT_TRUE(t.configureTransform(model_, given, rgb));
        ASSERT_TRUE(t.buildSeparation());
        const double nodes[][3] = {{0, 0, 0},          {1, 1, 1},          {1, 0, 0},
                                   {0, 1, 1},          {0.25, 0.25, 0.25}, {0.5, 0.5, 0.5},
                                   {0.75, 0.25, 0.25}, {0.4, 0.8, 0.4}};
        for (const auto& rgbNode : nodes) {
            const InkValues ink = t.evaluateTransform(rgbNode[0], rgbNode[1], rgbNode[2]);
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(ink[c], 1.0 - rgbNode[c], 1e-12);
            }
            EXPECT_EQ(ink[3], 0.0);
        }
        EXPECT_EQ(t.evaluateTransform(-0.5, 2.0, 0.3), t.evaluateTransform(0.0, 1.0, 0.3));
    }
}

TEST(ThreeToFourTransform, NothingToEvaluateBeforeBuild) {
    ThreeToFourTransform t;
    EXPECT_EQ(t.evaluateTransform(0.2, 0.4, 0.6), (InkValues{0.0, 0.0, 0.0, 0.0}));
}

}  // namespace

}  // namespace gamutforge
