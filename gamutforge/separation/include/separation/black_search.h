// BlackSearch: what black generation finds on its way to the grey separation.
#pragma once

#include "separation/ink_values.h"
#include "tables/curve1d.h"

namespace gamutforge {

// The state of the black search of a ThreeToFourTransform. Darkness is
// (100 - L*) / 100; black amounts and inks run 0 ... 1.
struct BlackSearch {
    // The darkest usable neutral the build chose (C, M, Y, then the black
    // amount), and the one parameter estimation found.
    InkValues blackPoint = {0.0, 0.0, 0.0, 0.0};
    InkValues estimatedBlackPoint = {0.0, 0.0, 0.0, 0.0};
    double blackDarkness = 0.0;         // of the black point
    double maxGreyDarkness = 0.0;       // darkest C = M = Y without black
    double maxBlackOnlyDarkness = 0.0;  // black alone at its maximum
    double upperDarknessMin = 0.0;      // the lightest of the neutral ranges' dark ends
    // Where black starts along the grey scale, and the family of its curve.
    double kStart = 0.0;
    double familySelector = 0.0;

    Curve1D blackOnlyDarkness;   // black amount -> darkness of black alone
    Curve1D greyDarkness;        // C = M = Y -> darkness
    Curve1D greyTargetDarkness;  // darkness of a grey -> the darkness it aims at
    Curve1D blackLinear;         // black amounts spaced evenly in darkness
    Curve1D neutralUpper;        // black amount -> darkness of the darkest neutral
    Curve1D neutralLower;        // black amount -> darkness of the lightest neutral
};

}  // namespace gamutforge
