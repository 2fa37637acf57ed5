#include <gtest/gtest.h>

#include <vector>

#include "delta_e_stats.h"

using namespace profilereport;

TEST(DeltaEStats, HandComputedValues) {
    // Sorted: 1 2 3 4 ... 20; mean 10.5, median (10 + 11) / 2, 95 % rank = ceil(19) = 19th.
    std::vector<double> twenty;
    for (int i = 20; i >= 1; --i) {
        twenty.push_back(i);
    }
    const DeltaEStats s = summariseDeltaE(twenty);
    EXPECT_EQ(s.count, 20u);
    EXPECT_DOUBLE_EQ(s.mean, 10.5);
    EXPECT_DOUBLE_EQ(s.median, 10.5);
    EXPECT_DOUBLE_EQ(s.p95, 19.0);
    EXPECT_DOUBLE_EQ(s.max, 20.0);

    // Odd count: the middle value; 95 % of 21 = 19.95, so the 20th.
    twenty.push_back(0.5);
    const DeltaEStats odd = summariseDeltaE(twenty);
    EXPECT_DOUBLE_EQ(odd.median, 10.0);
    EXPECT_DOUBLE_EQ(odd.p95, 19.0);

    const DeltaEStats one = summariseDeltaE({2.5});
    EXPECT_DOUBLE_EQ(one.median, 2.5);
    EXPECT_DOUBLE_EQ(one.p95, 2.5);
    EXPECT_EQ(summariseDeltaE({}).count, 0u);
}

TEST(DeltaEStats, HistogramPutsLargeValuesInTheLastBin) {
    const std::vector<int> counts = deltaEHistogram({0.0, 0.49, 0.5, 1.2, 1.5, 7.0, 100.0}, 0.5, 4);
    EXPECT_EQ(counts, (std::vector<int>{2, 1, 1, 3}));
}
