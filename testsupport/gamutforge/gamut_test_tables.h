// Printer tables sampled through lcms2 from real profiles, for the gamut tests and benchmarks.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "tables/grid3d.h"
#include "tables/grid4d.h"

namespace gamutforge {

// Printer tables sampled through lcms2 from real profiles, so the gamut code
// is checked against colours it did not compute itself.

// Lab of sRGB over R, G, B in 0 ... 1 (1 = full channel), n nodes per axis.
bool sampleSrgbTable(Grid3D& table, int32_t n);
// Lab of a CMYK profile over ink amounts C, M, Y, K in 0 ... 1, n nodes per axis.
bool sampleCmykProfile(Grid4D& table, int32_t n, const char* path);
// Lab of a CMYK profile at ink amounts in 0 ... 1.
bool cmykProfileLab(const char* path, const double inks[4], double lab[3]);

inline constexpr const char* kDefaultCmykProfile =
    "/usr/share/color/icc/ghostscript/default_cmyk.icc";

// Test suites that share one CMYK model sampled from the default profile.
class CmykProfileSuite : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        model_ = std::make_unique<Grid4D>();
        ASSERT_TRUE(sampleCmykProfile(*model_, 11, kDefaultCmykProfile));
    }
    static void TearDownTestSuite() { model_.reset(); }
    static inline std::unique_ptr<Grid4D> model_;
};

}  // namespace gamutforge
