#include "p1lut.h"

#include <gtest/gtest.h>

#include <cstdint>

// The failure test asks for blocks no machine has; under AddressSanitizer such
// a request must come back as null (as from the C library) instead of being
// reported as a sanitizer error.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

namespace gamutforge {

namespace {

// Every element is written and read back: under AddressSanitizer any index
// outside its block fails the test.
TEST(P1lut, RowsAreIndexedOutermostFirstInOneBlock) {
    double** p1 = p1lut(4, 3);  // [3][4]
    for (int32_t n = 0; n < 3; ++n) {
        for (int32_t i = 0; i < 4; ++i) {
            p1[n][i] = n * 100 + i;
        }
    }
    EXPECT_EQ(p1[2][3], 203);
    EXPECT_EQ(p1[1][0], 100);
    EXPECT_EQ(&p1[1][0], &p1[0][3] + 1);
    EXPECT_EQ(&p1[2][0], &p1[1][3] + 1);
    freeP1lut(p1, 4, 3);
}

TEST(P1lut, EmptyShapeStillHasARowEntryToRelease) {
    double** empty = p1lut(0, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_NE(empty[0], nullptr);
    freeP1lut(empty, 0, 0);
}

using P1lutDeathTest = testing::Test;

TEST_F(P1lutDeathTest, ExhaustionEndsTheProcessWithItsMessage) {
    // 2^48 bytes, more than the address space: a request the C library refuses.
    EXPECT_EXIT(p1lut(1 << 30, 1 << 15), testing::ExitedWithCode(1),
                "Allocation failure in p1lut\\(\\)");
    // A negative shape cannot be served at all.
    EXPECT_EXIT(p1lut(4, -1), testing::ExitedWithCode(1), "Allocation failure in p1lut\\(\\)");
}

}  // namespace

}  // namespace gamutforge
