#include "base/spectral_tables.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace gamutforge {

namespace {

TEST(SpectralTables, GridAndPublishedEntries) {
    EXPECT_EQ(spectralWavelength(0), 380.0);
    EXPECT_EQ(spectralWavelength(kSpectralBandCount - 1), 730.0);
    EXPECT_EQ(kObserverXBar[0], 0.001368);
    EXPECT_EQ(kObserverYBar[0], 0.000039);
    EXPECT_EQ(kObserverZBar[0], 0.006450001);
    // Landmarks of the CIE tables: y-bar peaks at 555 nm, x-bar's red lobe at
    // 600 nm, z-bar at 445 nm; D50 is normalised at 560 nm.
    EXPECT_EQ(kObserverYBar[35], 1.0);
    EXPECT_EQ(kObserverXBar[44], 1.0622);
    EXPECT_EQ(kObserverZBar[13], 1.7826);
    EXPECT_EQ(std::max_element(kObserverYBar.begin(), kObserverYBar.end()) - kObserverYBar.begin(),
              35);
    EXPECT_NEAR(kD50Table[0], 0.2449, 5e-5);
    EXPECT_EQ(kD50Table[36], 1.0);
    EXPECT_NEAR(kD50Table[70], 0.8651, 5e-5);
}

TEST(SpectralTables, PerfectReflectorUnderD50GivesTheD50White) {
    SpectralTable one;
    one.fill(1.0);
    ColourTriple xyz = spectrumToXyz(one.data(), kD50Table.data());
    EXPECT_EQ(xyz[1], 1.0);
    EXPECT_NEAR(xyz[0], 0.96412, 2e-5);
    EXPECT_NEAR(xyz[2], 0.82516, 2e-5);
}

TEST(SpectralTables, ResultKeepsTheScaleOfTheSpectrum) {
    SpectralTable zero{};
    ColourTriple black = spectrumToXyz(zero.data(), kD50Table.data());
    EXPECT_EQ(black[0], 0.0);
    EXPECT_EQ(black[1], 0.0);
    EXPECT_EQ(black[2], 0.0);

    SpectralTable half;
    half.fill(0.5);
    SpectralTable one;
    one.fill(1.0);
    ColourTriple grey = spectrumToXyz(half.data(), kD50Table.data());
    ColourTriple white = spectrumToXyz(one.data(), kD50Table.data());
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(grey[i], 0.5 * white[i]);
    }
}

TEST(SpectralTables, EqualEnergyWhiteHasNearlyEqualTristimulus) {
    // The three colour-matching functions have equal integrals; cutting the
    // range at 380 and 730 nm leaves them within 0.02 % of each other.
    SpectralTable flat;
    flat.fill(1.0);
    ColourTriple xyz = spectrumToXyz(flat.data(), flat.data());
    EXPECT_EQ(xyz[1], 1.0);
    EXPECT_NEAR(xyz[0], 1.0, 2e-4);
    EXPECT_NEAR(xyz[2], 1.0, 2e-4);
}

}  // namespace

}  // namespace gamutforge
