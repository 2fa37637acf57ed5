#include "separation/black_curve_families.h"

#include <gtest/gtest.h>

namespace gamutforge {

namespace {

class BlackCurveFamiliesTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { families_ = new BlackCurveFamilies(); }
    static void TearDownTestSuite() {
        delete families_;
        families_ = nullptr;
    }
    static BlackCurveFamilies* families_;
};

BlackCurveFamilies* BlackCurveFamiliesTest::families_ = nullptr;

TEST_F(BlackCurveFamiliesTest, TableShape) {
    ASSERT_TRUE(families_->ready());
    const Grid3D& t = families_->table();
    EXPECT_EQ(t.nx(), 101);
    EXPECT_EQ(t.ny(), 101);
    EXPECT_EQ(t.nz(), 3);
    EXPECT_EQ(t.channels(), 1);
}

// Every curve runs from no black at the black start to all of it at the
// darkest neutral, and never takes black back on the way.
TEST_F(BlackCurveFamiliesTest, SharesRiseFromNoneToAll) {
    for (double family : {0.0, 0.25, 0.5, 1.0}) {
        for (double start : {0.0, 0.3, 0.7, 1.0}) {
            SCOPED_TRACE(testing::Message() << "family " << family << " start " << start);
            EXPECT_NEAR(families_->share(0.0, start, family), 0.0, 0.01);
            EXPECT_NEAR(families_->share(1.0, start, family), 1.0, 0.01);
            double previous = -1.0;
            for (int i = 0; i <= 100; ++i) {
                const double v = families_->share(i / 100.0, start, family);
                EXPECT_GE(v, previous - 1e-12);
                previous = v;
            }
        }
    }
}

// A late start reads the first curve, which all families share.
TEST_F(BlackCurveFamiliesTest, FamiliesAgreeAtLateStart) {
    for (int i = 0; i <= 100; i += 5) {
        const double x = i / 100.0;
        const double a = families_->share(x, 1.0, 0.0);
        EXPECT_NEAR(families_->share(x, 1.0, 0.5), a, 0.005) << x;
        EXPECT_NEAR(families_->share(x, 1.0, 1.0), a, 0.005) << x;
    }
}

// An early start reads the last curve: for the third family a straight line,
// for the first a slow start (0.236 at x = 0.558 as drawn).
TEST_F(BlackCurveFamiliesTest, EarlyStartReadsLastCurve) {
    for (int i = 10; i <= 90; i += 10) {
        EXPECT_NEAR(families_->share(i / 100.0, 0.0, 1.0), i / 100.0, 0.01) << i;
    }
    EXPECT_NEAR(families_->share(0.5583333, 0.0, 0.0), 0.2361111, 0.02);
    EXPECT_LT(families_->share(0.5, 0.0, 0.0), families_->share(0.5, 0.0, 1.0) - 0.1);
}

}  // namespace

}  // namespace gamutforge
