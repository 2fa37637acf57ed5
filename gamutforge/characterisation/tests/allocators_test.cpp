#include "characterisation/allocators.h"

#include <gtest/gtest.h>

#include <cstdint>

// The failure tests ask for blocks no machine has; under AddressSanitizer such
// a request must come back as null (as from the C library) instead of being
// reported as a sanitizer error.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1";
}

namespace {

// Every element is written and read back: under AddressSanitizer any index
// outside its block fails the test.
TEST(Allocators, RangedVectorsCoverTheirIndexRange) {
    int32_t* iv = ivector(3, 7);
    for (int32_t i = 3; i <= 7; ++i) {
        iv[i] = i * 11;
    }
    iv[2] = -1;  // the spare element in front of index lo belongs to the block
    for (int32_t i = 3; i <= 7; ++i) {
        EXPECT_EQ(iv[i], i * 11);
    }
    freeIvector(iv, 3, 7);

    double* dv = dvector(-2, 2);
    for (int32_t i = -2; i <= 2; ++i) {
        dv[i] = i * 0.5;
    }
    EXPECT_EQ(&dv[2] - &dv[-2], 4);
    EXPECT_EQ(dv[-2], -1.0);
    EXPECT_EQ(dv[2], 1.0);
    freeDvector(dv, -2, 2);
}

TEST(Allocators, MatrixRowsShareOneContiguousBlock) {
    double** m = dmatrix(1, 3, -1, 2);
    for (int32_t r = 1; r <= 3; ++r) {
        for (int32_t c = -1; c <= 2; ++c) {
            m[r][c] = r * 10 + c;
        }
    }
    for (int32_t r = 1; r <= 3; ++r) {
        for (int32_t c = -1; c <= 2; ++c) {
            EXPECT_EQ(m[r][c], r * 10 + c);
        }
    }
    EXPECT_EQ(&m[2][-1], &m[1][2] + 1);
    EXPECT_EQ(&m[3][-1], &m[2][2] + 1);
    freeDmatrix(m, 1, 3, -1, 2);
}

TEST(Allocators, LookupArraysAreIndexedOutermostFirst) {
    double** p1 = p1lut(4, 3);  // [3][4]
    for (int32_t n = 0; n < 3; ++n) {
        for (int32_t i = 0; i < 4; ++i) {
            p1[n][i] = n * 100 + i;
        }
    }
    EXPECT_EQ(p1[2][3], 203);
    EXPECT_EQ(p1[1][0], 100);
    freeP1lut(p1, 4, 3);

    double*** p2 = p2lut(5, 3, 2);  // [2][3][5]
    for (int32_t ch = 0; ch < 2; ++ch) {
        for (int32_t y = 0; y < 3; ++y) {
            for (int32_t x = 0; x < 5; ++x) {
                p2[ch][y][x] = ch * 100 + y * 10 + x;
            }
        }
    }
    EXPECT_EQ(p2[1][2][4], 124);
    EXPECT_EQ(p2[0][1][0], 10);
    freeP2lut(p2, 5, 3, 2);

    double**** p3 = p3lut(4, 3, 2, 3);  // [3][2][3][4]
    for (int32_t ch = 0; ch < 3; ++ch) {
        for (int32_t z = 0; z < 2; ++z) {
            for (int32_t y = 0; y < 3; ++y) {
                for (int32_t x = 0; x < 4; ++x) {
                    p3[ch][z][y][x] = ch * 1000 + z * 100 + y * 10 + x;
                }
            }
        }
    }
    EXPECT_EQ(p3[2][1][2][3], 2123);
    EXPECT_EQ(p3[1][0][1][2], 1012);
    // Neighbouring rows of one channel are adjacent in memory.
    EXPECT_EQ(&p3[1][1][0][0], &p3[1][0][2][3] + 1);
    freeP3lut(p3, 4, 3, 2, 3);

    int32_t*** i3 = int3lut(2, 3, 4);  // [4][3][2]
    for (int32_t c = 0; c < 4; ++c) {
        for (int32_t b = 0; b < 3; ++b) {
            for (int32_t a = 0; a < 2; ++a) {
                i3[c][b][a] = c * 100 + b * 10 + a;
            }
        }
    }
    EXPECT_EQ(i3[3][2][1], 321);
    freeInt3lut(i3, 2, 3, 4);
}

TEST(Allocators, EmptyShapesAllocateAndRelease) {
    freeP1lut(p1lut(0, 0), 0, 0);
    freeP2lut(p2lut(3, 0, 2), 3, 0, 2);
    freeP3lut(p3lut(0, 0, 0, 0), 0, 0, 0, 0);
    freeDmatrix(dmatrix(1, 0, 1, 0), 1, 0, 1, 0);
    freeDvector(dvector(5, 4), 5, 4);
}

using AllocatorsDeathTest = testing::Test;

TEST_F(AllocatorsDeathTest, ExhaustionEndsTheProcessWithTheAllocatorsMessage) {
    // 2^53 and 2^48 bytes, more than the address space: requests the C library
    // refuses.
    EXPECT_EXIT(p3lut(1 << 30, 1 << 20, 1, 1), testing::ExitedWithCode(1),
                "Allocation failure in p3lut\\(\\)");
    EXPECT_EXIT(p1lut(1 << 30, 1 << 15), testing::ExitedWithCode(1),
                "Allocation failure in p1lut\\(\\)");
    // 2^63 bytes and beyond: larger than any object can be.
    EXPECT_EXIT(dmatrix(0, 1 << 30, 0, 1 << 30), testing::ExitedWithCode(1),
                "Allocation failure in dmatrix\\(\\)");
    EXPECT_EXIT(p2lut(1 << 30, 1 << 30, 1 << 30), testing::ExitedWithCode(1),
                "Allocation failure in p2lut\\(\\)");
    EXPECT_EXIT(int3lut(1 << 30, 1 << 30, 1 << 30), testing::ExitedWithCode(1),
                "Allocation failure in int3lut\\(\\)");
    // A range that cannot hold even the spare element.
    EXPECT_EXIT(ivector(5, 1), testing::ExitedWithCode(1), "Allocation failure in ivector\\(\\)");
    EXPECT_EXIT(dvector(3, 0), testing::ExitedWithCode(1), "Allocation failure in dvector\\(\\)");
}

}  // namespace
