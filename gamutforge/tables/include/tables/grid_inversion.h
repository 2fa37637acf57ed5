// Grid inversion: the nearest node and the Newton-Raphson search for a wanted output.
#pragma once

#include <cstdint>

#include "tables/grid3d.h"

namespace gamutforge {

// Searching a forward Grid3D backwards: which input gives a wanted output.
// A nearest-node search gives the starting point that invert() refines.

// Writes the input coordinates of the node whose values (all channels) are
// closest to `target` in Euclidean distance. Of equally distant nodes the one
// with the smallest x index, then y, then z, wins; a node must be closer than
// 1e8 to be chosen at all, otherwise node (0, 0, 0) is reported.
void findNearestNode(const Grid3D& grid, const double* target, double out[3]);
// The same over every stride-th node on each axis (0, stride, 2 stride, ...).
void findNearestNode(const Grid3D& grid, const double* target, double out[3], int32_t stride);
// The same with each channel's difference multiplied by weights[channel].
void findNearestNode(const Grid3D& grid, const double* target, double out[3],
                     const double* weights);

// Newton-Raphson refinement from `start` towards the input whose tetrahedral
// value (first three channels) equals `target`. Steps may leave the domain:
// the residual is extrapolated linearly from the edge cell while each
// candidate is judged by the error at its clamped position. Writes the best
// point to `out` and returns its error, the sum of absolute differences.
// A grid with fewer than three channels or an axis of fewer than two nodes
// cannot be inverted: `out` = `start` and infinity are returned.
double invert(const Grid3D& grid, const double start[3], const double target[3], double out[3]);

}  // namespace gamutforge
