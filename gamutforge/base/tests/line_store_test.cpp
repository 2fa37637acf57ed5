#include "base/line_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gamutforge {

namespace {

std::vector<std::string> items(const LineStore& store) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < store.count(); ++i) {
        out.emplace_back(store.item(i));
    }
    return out;
}

struct SplitCase {
    const char* name;
    std::string text;
    SplitMode mode;
    std::vector<std::string> expected;
};

class LineStoreSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(LineStoreSplit, CutsIntoNonEmptyItemsInOrder) {
    const SplitCase& c = GetParam();
    const LineStore store(c.text.data(), c.text.size(), c.mode);
    EXPECT_EQ(items(store), c.expected);
    std::size_t longest = 0;
    for (const std::string& s : c.expected) {
        longest = std::max(longest, s.size() + 1);
    }
    EXPECT_EQ(store.longestItem(), static_cast<int32_t>(c.expected.empty() ? 0 : longest));
    EXPECT_EQ(store.built(), !c.expected.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineStoreSplit,
    testing::Values(
        SplitCase{"Empty", "", SplitMode::Lines, {}},
        SplitCase{"OnlySeparators", "\r\n\n|\r", SplitMode::Lines, {}},
        SplitCase{"LfEnds", "A=1\nB=2\n", SplitMode::Lines, {"A=1", "B=2"}},
        SplitCase{"CrLfEnds", "A=1\r\nB=2\r\n", SplitMode::Lines, {"A=1", "B=2"}},
        SplitCase{"CrEnds", "A=1\rB=2", SplitMode::Lines, {"A=1", "B=2"}},
        SplitCase{"BlankLinesVanish", "\n\nA=1\n\n\nB=2", SplitMode::Lines, {"A=1", "B=2"}},
        SplitCase{"BarCutsLines", "A=x|y\nB", SplitMode::Lines, {"A=x", "y", "B"}},
        SplitCase{"LinesKeepSpacesAndTabs", " a b\t\n", SplitMode::Lines, {" a b\t"}},
        SplitCase{"WordsAtWhiteSpace",
                  " one\ttwo  three\r\nfour\vfive",
                  SplitMode::Words,
                  {"one", "two", "three", "four", "five"}},
        SplitCase{"WordsAtControlSeparators",
                  std::string("a\x08"
                              "b\x1c"
                              "c\x1f"
                              "d"),
                  SplitMode::Words,
                  {"a", "b", "c", "d"}},
        SplitCase{"FormFeedIsNoWordSeparator", "a\fb c", SplitMode::Words, {"a\fb", "c"}},
        SplitCase{
            "TextEndsAtNul", std::string("A=1\nB\0C=3\n", 10), SplitMode::Lines, {"A=1", "B"}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST(LineStore, KeywordNeedsWhiteSpaceOrEndWhilePrefixDoesNot) {
    const LineStore store("BEGIN_DATA_FORMAT\nBEGIN_DATA\nBEGIN_DATA\tx\n", SplitMode::Lines);
    EXPECT_EQ(store.findKeyword("BEGIN_DATA"), 1);
    EXPECT_EQ(store.findKeyPrefix("BEGIN_DATA"), 0);
    EXPECT_EQ(store.findKeyword("BEGIN_DATA_FORMAT"), 0);
    EXPECT_EQ(store.findKeyword("BEGIN"), -1);
    EXPECT_EQ(store.findKeyPrefix("begin_data"), -1);                  // case-sensitive
    EXPECT_EQ(store.findKeyPrefix("BEGIN_DATA_FORMAT_AND_MORE"), -1);  // longer than any item
    EXPECT_EQ(store.findKeyword("BEGIN_DATA_FORMAT_AND_MORE"), -1);
}

TEST(LineStore, KeyAsLongAsTheLongestItemStillMatches) {
    const LineStore store("ab\nSTAGE=", SplitMode::Lines);
    EXPECT_EQ(store.findKeyPrefix("STAGE="), 1);
    EXPECT_EQ(store.findKeyword("STAGE="), 1);
}

TEST(LineStore, CopiesOnlyItemsInRange) {
    const LineStore store("first\nsecond-longest\nthird", SplitMode::Lines);
    ASSERT_EQ(store.count(), 3);
    EXPECT_EQ(store.longestItem(), 15);

    const auto copy = store.itemCopy(1);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy.get(), "second-longest");
    EXPECT_EQ(store.itemCopy(-1), nullptr);
    EXPECT_EQ(store.itemCopy(3), nullptr);

    std::string buffer(static_cast<std::size_t>(store.longestItem()), 'x');
    store.copyItem(2, buffer.data());
    EXPECT_STREQ(buffer.c_str(), "third");
    buffer.assign(buffer.size(), 'x');
    store.copyItem(3, buffer.data());
    store.copyItem(-5, buffer.data());
    EXPECT_EQ(buffer, std::string(buffer.size(), 'x'));
    EXPECT_EQ(store.item(3), nullptr);
}

TEST(LineStore, OneHugeLineAmongManyShortOnesStaysCompact) {
    std::string text(10 * 1024 * 1024, 'x');
    for (int i = 0; i < 100000; ++i) {
        text += "\nk=1";
    }
    const LineStore store(text.data(), text.size(), SplitMode::Lines);
    EXPECT_EQ(store.count(), 100001);
    EXPECT_EQ(store.longestItem(), 10 * 1024 * 1024 + 1);
    EXPECT_STREQ(store.item(100000), "k=1");
    EXPECT_EQ(store.findKeyPrefix("k="), 1);
}

TEST(TextHelpers, RemoveCharacterClosesUpAndLowerCaseTouchesOnlyLetters) {
    char name[] = "_SPECTRAL__NM_380_";
    removeCharacter(name, '_');
    EXPECT_STREQ(name, "SPECTRALNM380");
    toLowerText(name);
    EXPECT_STREQ(name, "spectralnm380");

    char mixed[] = "XYZ_X-\xC4Z";
    toLowerText(mixed);
    EXPECT_STREQ(mixed, "xyz_x-\xC4z");
}

}  // namespace

}  // namespace gamutforge
