// GamutSampler: the printer's colours on a regular lattice of device coordinates.
#pragma once

#include <cstdint>

#include "tables/grid3d.h"
#include "tables/grid4d.h"
#include "tables/interpolation.h"

namespace gamutforge {

// The printer's colours on a regular lattice of RGB-like device coordinates
// (1 = no ink), together with the inks that print them. The gamut boundary is
// traced through this lattice rather than through the caller's table, so every
// model sees the same device parametrisation whatever its source.
struct GamutSampler {
    int32_t nodes = 0;
    // L*, a*, b* at each node, ranges 1, 1, 1.
    Grid3D labGrid;
    // C, M, Y printed at each node (after any ink-limit scaling).
    Grid3D deviceGrid;

    // Node x = (i, j, k) / (nodes - 1) holds the table evaluated at 1 - x.
    // False when the lattice cannot be prepared.
    bool sampleRgbTable(int32_t nodeCount, const Grid3D& table, InterpolationMethod method);
    // Node index 0 is full ink on each axis. Inks whose sum exceeds the
    // allowance inkLimit - black are scaled down onto it; black stays as given.
    bool sampleCmykModel(int32_t nodeCount, Grid4D& model, double inkLimit, double black,
                         InterpolationMethod method);

  private:
    // Resizes only when the shape changes, so repeated trials reuse storage.
    bool prepare(int32_t nodeCount);
};

}  // namespace gamutforge
