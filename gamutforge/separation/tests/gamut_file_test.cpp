#include "separation/gamut_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <vector>

#include "gamut_coded_value.h"
#include "gamutforge/gamut_test_tables.h"
#include "separation/gamut_model.h"
#include "whole_file.h"

namespace gamutforge {

namespace {

struct CodedCase {
    double value;
    uint8_t bytes[4];
};

TEST(GamutCodedValue, EncodesByTheFileRules) {
    const CodedCase cases[] = {
        {1.5, {0, 1, 127, 129}},
        {-0.25, {1, 0, 63, 193}},
        {100.0, {0, 100, 0, 0}},
        {0.9642, {0, 0, 245, 225}},
        {0.0, {0, 0, 0, 0}},
        // 256/65536: the fraction count 256 would need a low byte of 256.
        {256.0 / 65536.0, {0, 0, 1, 0}},
        // A fraction that rounds up to a whole unit carries into the integer.
        {6.9999999999, {0, 7, 0, 0}},
        // Beyond the integer byte the value saturates instead of wrapping.
        {300.0, {0, 255, 255, 0}},
        {-1e9, {1, 255, 255, 0}},
        {std::numeric_limits<double>::quiet_NaN(), {0, 0, 0, 0}},
    };
    for (const CodedCase& c : cases) {
        uint8_t bytes[4] = {9, 9, 9, 9};
        encodeGamutValue(c.value, bytes);
        EXPECT_EQ(0, std::memcmp(bytes, c.bytes, 4))
            << c.value << " -> " << int(bytes[0]) << " " << int(bytes[1]) << " " << int(bytes[2])
            << " " << int(bytes[3]);
    }
    const uint8_t white[4] = {0, 0, 245, 225};
    EXPECT_EQ(decodeGamutValue(white), 0.964202880859375f);
}

TEST(GamutCodedValue, RoundTripsWithinOneFractionUnit) {
    for (double v = -130.0; v <= 130.0; v += 0.0137) {
        uint8_t bytes[4];
        encodeGamutValue(v, bytes);
        EXPECT_EQ(bytes[0], v < 0.0 ? 1 : 0) << v;
        EXPECT_LE(257 * bytes[2] + bytes[3], 65535) << v;
        const double back = decodeGamutValue(bytes);
        // The fraction is rounded up, so the magnitude never shrinks.
        EXPECT_GE(std::fabs(back), std::fabs(v) - 1e-5) << v;
        // Rounding up and stepping past a low byte of 256 add at most two
        // units; single precision adds its own rounding.
        EXPECT_LE(std::fabs(back), std::fabs(v) + 2.0 / 65536.0 + 1e-5) << v;
    }
}

class GamutFileTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        Grid3D table;
        ASSERT_TRUE(sampleSrgbTable(table, 41));
        model_ = std::make_unique<GamutModel>(false);
        ASSERT_EQ(model_->buildFromRgbTable(table, 2, InterpolationMethod::Tetrahedral), 0);
    }
    static void TearDownTestSuite() { model_.reset(); }

    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("gamut_file_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    static std::unique_ptr<GamutModel> model_;
    std::filesystem::path dir_;
};

std::unique_ptr<GamutModel> GamutFileTest::model_;

TEST_F(GamutFileTest, FineModelFileHasTheLayoutAndTheSlices) {
    const GamutModel& model = *model_;
    const std::string path = (dir_ / "job.002.gmt").string();
    const ColourTriple white = {0.9642, 1.0, 0.8249};
    ASSERT_EQ(writeGamutFile(model, white, path), GamutFileResult::Written);

    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 72942u);
    EXPECT_EQ(0, std::memcmp(bytes.data(), "GAMUTeZ\0", 8));
    EXPECT_EQ(decodeGamutValue(&bytes[8]), 0.964202880859375f);
    EXPECT_EQ(decodeGamutValue(&bytes[12]), 1.0f);
    EXPECT_NEAR(decodeGamutValue(&bytes[16]), 0.8249, 1.0 / 65536.0);

    int32_t filled = 0;
    Polyline2D outline;
    for (int32_t s = 0; s <= 100; ++s) {
        const uint8_t* record = &bytes[20 + 722 * s];
        ASSERT_EQ(record[0], s);
        // A fresh outline at this lightness is what the file must hold.
        model.sliceAt(s, outline);
        const int32_t n = record[1];
        ASSERT_EQ(n, outline.count()) << "slice " << s;
        ASSERT_LE(n, 90);
        if (n > 0) {
            ++filled;
            EXPECT_EQ(outline.a(n), outline.a(0));
            EXPECT_EQ(outline.b(n), outline.b(0));
        }
        for (int32_t v = 0; v < n; ++v) {
            uint8_t a[4];
            uint8_t b[4];
            encodeGamutValue(outline.a(v), a);
            encodeGamutValue(outline.b(v), b);
            ASSERT_EQ(0, std::memcmp(record + 2 + 8 * v, a, 4)) << s << " " << v;
            ASSERT_EQ(0, std::memcmp(record + 6 + 8 * v, b, 4)) << s << " " << v;
            EXPECT_NEAR(decodeGamutValue(a), outline.a(v), 2.0 / 65536.0 + 1e-5);
        }
        for (int32_t i = 2 + 8 * n; i < 722; ++i) {
            ASSERT_EQ(record[i], 0) << "slice " << s << " byte " << i;
        }
    }
    // sRGB reaches from about L* 0 to L* 100: nearly every slice has an outline.
    EXPECT_GE(filled, 95);
}

TEST_F(GamutFileTest, UnwritablePathIsNotWrittenAndLeavesNothing) {
    const std::string path = (dir_ / "missing" / "job.002.gmt").string();
    EXPECT_EQ(writeGamutFile(*model_, {0.9642, 1.0, 0.8249}, path), GamutFileResult::NotWritten);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A writer killed in the middle of the file leaves the file of the run before
// whole and nothing beside it. The file-size limit kills the writer with
// SIGXFSZ at its first write beyond 4 KiB, as a kill -9 at that moment would.
TEST_F(GamutFileTest, WriterKilledWhileWritingLeavesTheOlderFileWhole) {
    const std::string path = (dir_ / "job.002.gmt").string();
    ASSERT_EQ(writeGamutFile(*model_, {0.9642, 1.0, 0.8249}, path), GamutFileResult::Written);
    const std::string older = readWholeFile(path);
    ASSERT_EQ(older.size(), static_cast<std::size_t>(kGamutFileSize));
    const auto writeUnderLimit = [&path] {
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        writeGamutFile(*model_, {0.5, 0.5, 0.5}, path);
        std::_Exit(0);
    };
    EXPECT_EXIT(writeUnderLimit(), testing::KilledBySignal(SIGXFSZ), "");
    const std::string after = readWholeFile(path);
    EXPECT_EQ(after.size(), older.size());
    EXPECT_TRUE(after == older) << "the older gamut file was changed";
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace

}  // namespace gamutforge
