#include <gtest/gtest.h>

#include <lcms2.h>

#include <cmath>

#include "colour_difference.h"

using namespace profilereport;

// The terms add up to CIEDE2000 as published (Sharma, Wu and Dalal 2005,
// pairs 1, 2, 7, 17 and 25) and as lcms2 computes it.
TEST(ColourDifference, TermsAddUpToCiede2000) {
    const struct {
        cmsCIELab x, y;
        double published;
    } pairs[] = {
        {{50.0, 2.6772, -79.7751}, {50.0, 0.0, -82.7485}, 2.0425},
        {{50.0, 3.1571, -77.2803}, {50.0, 0.0, -82.7485}, 2.8615},
        {{50.0, 0.0, 0.0}, {50.0, -1.0, 2.0}, 2.3669},
        {{50.0, 2.5, 0.0}, {73.0, 25.0, -18.0}, 27.1492},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
    };
    for (const auto& p : pairs) {
        const De2000Terms t = de2000Terms(p.x, p.y);
        EXPECT_NEAR(t.total, p.published, 5e-5);
        EXPECT_NEAR(t.total, cmsCIE2000DeltaE(&p.x, &p.y, 1.0, 1.0, 1.0), 1e-6);
    }
    // Many more pairs against lcms2 alone.
    for (int i = 0; i < 500; ++i) {
        const cmsCIELab x{(i * 37) % 100 + 0.5, (i * 53) % 160 - 80.0, (i * 71) % 160 - 80.0};
        const cmsCIELab y{x.L + (i % 7) - 3.0, x.a + (i % 11) - 5.0, x.b + (i % 13) - 6.0};
        EXPECT_NEAR(de2000Terms(x, y).total, cmsCIE2000DeltaE(&x, &y, 1.0, 1.0, 1.0), 1e-6) << i;
    }
}

TEST(ColourDifference, ChromaHueAndHueParts) {
    // Equal lightness: ΔCh is the whole difference; lightness alone: nothing.
    const cmsCIELab a{50.0, 2.6772, -79.7751};
    const cmsCIELab b{50.0, 0.0, -82.7485};
    EXPECT_NEAR(deltaCh00(a, b), 2.0425, 5e-5);
    EXPECT_NEAR(deltaCh00({50.0, 0.0, 0.0}, {60.0, 0.0, 0.0}), 0.0, 1e-12);
    // ΔH*ab: a quarter turn at chroma 10 is the chord, sqrt(200); a chroma or
    // lightness step alone has no hue part.
    EXPECT_NEAR(deltaHab({50.0, 10.0, 0.0}, {50.0, 0.0, 10.0}), std::sqrt(200.0), 1e-9);
    EXPECT_NEAR(deltaHab({50.0, 10.0, 0.0}, {60.0, 20.0, 0.0}), 0.0, 1e-9);
}
