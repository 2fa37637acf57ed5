#include "base/read_int_value.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace gamutforge {

namespace {

struct IntCase {
    std::string text;
    int32_t expected;
};

class ReadIntValue : public testing::TestWithParam<IntCase> {};

TEST_P(ReadIntValue, ReadsLeadingDecimalInteger) {
    EXPECT_EQ(readIntValue(GetParam().text.c_str()), GetParam().expected);
}

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadIntValue,
    testing::Values(IntCase{"42", 42}, IntCase{"  \t42", 42}, IntCase{"3abc", 3},
                    IntCase{"4 remark", 4}, IntCase{"-7", -7}, IntCase{"+9", 9}, IntCase{"01", 1},
                    IntCase{"", 0}, IntCase{"abc", 0}, IntCase{"-", 0}, IntCase{"- 5", 0},
                    IntCase{"300%", 300}, IntCase{"2147483647", kMax}, IntCase{"-2147483648", kMin},
                    // Past the 32-bit range the value saturates instead of overflowing.
                    IntCase{"2147483648", kMax}, IntCase{"-2147483649", kMin},
                    IntCase{"99999999999", kMax}, IntCase{"-99999999999", kMin},
                    IntCase{std::string(10000, '9'), kMax},
                    IntCase{"-" + std::string(10000, '7'), kMin},
                    IntCase{std::string(500, '0') + "12", 12}));

TEST(ReadIntValueNull, NullTextIsZero) {
    EXPECT_EQ(readIntValue(nullptr), 0);
}

}  // namespace

}  // namespace gamutforge
