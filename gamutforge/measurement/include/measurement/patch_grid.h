// PatchGrid: the regular C x M x Y lattice of patches printed at one K code.
#pragma once

#include <cstdint>
#include <vector>

namespace gamutforge {

class PatchList;

// A regular C × M × Y lattice of patches printed at one K code.
struct PatchGrid {
    // Sample index of the patch with the i-th C, j-th M and l-th Y lattice
    // value (each axis in ascending code order).
    int32_t index(int32_t i, int32_t j, int32_t l) const {
        return indices[static_cast<std::size_t>((i * size + j) * size + l)];
    }

    uint16_t kCode = 0;
    // Nodes per axis.
    int32_t size = 0;
    // size³ sample indices, C slowest and Y fastest.
    std::vector<int32_t> indices;
    bool found = false;
};

// Searches the patches of `all` printed at `kCode` for the largest lattice
// whose axis values are shared by enough patches to be lattice steps rather
// than extra ramp steps. Fills `grid` and returns its found flag.
bool findPatchGrid(PatchGrid& grid, const PatchList& all, uint16_t kCode);

}  // namespace gamutforge
