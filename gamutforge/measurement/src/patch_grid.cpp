// PatchGrid: the regular C x M x Y lattice of patches printed at one K code.
#include "measurement/patch_grid.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_map>

#include "measurement/patch_list.h"

namespace gamutforge {

namespace {

constexpr uint16_t kFull = 65535;

uint64_t cmyKey(uint16_t c, uint16_t m, uint16_t y) {
    return uint64_t{c} << 32 | uint64_t{m} << 16 | uint64_t{y};
}

// Everything a lattice try needs from the patches at one K code.
struct KLevel {
    std::vector<PatchCode> patches;
    // How many patches carry each code, per channel.
    std::vector<int32_t> cCount, mCount, yCount;
    // The first patch with each C, M, Y combination.
    std::unordered_map<uint64_t, uint32_t> firstByCmy;
};

// A single-ink ramp sorted on its channel; usable when it runs from no ink
// to full ink.
bool sortedRamp(PatchList& ramp, char letter, uint16_t PatchCode::*channel) {
    ramp.sortPatches(letter);
    return ramp.count() >= 2 && ramp.items().front().*channel == 0 &&
           ramp.items().back().*channel == kFull;
}

// The ramp codes shared by at least n × n patches; a lattice axis when there
// are exactly n of them.
bool axisValues(const PatchList& ramp, uint16_t PatchCode::*channel,
                const std::vector<int32_t>& counts, int32_t n, std::vector<uint16_t>& values) {
    values.clear();
    for (const PatchCode& p : ramp.items()) {
        if (counts[p.*channel] >= n * n) {
            values.push_back(p.*channel);
        }
    }
    return static_cast<int32_t>(values.size()) == n;
}

bool tryLattice(const KLevel& level, const PatchList (&ramps)[3], int32_t n, PatchGrid& grid) {
    std::vector<uint16_t> cs, ms, ys;
    if (!axisValues(ramps[0], &PatchCode::c, level.cCount, n, cs) ||
        !axisValues(ramps[1], &PatchCode::m, level.mCount, n, ms) ||
        !axisValues(ramps[2], &PatchCode::y, level.yCount, n, ys)) {
        return false;
    }
    std::vector<int32_t> indices(static_cast<std::size_t>(n) * n * n);
    std::size_t at = 0;
    for (uint16_t c : cs) {
        for (uint16_t m : ms) {
            for (uint16_t y : ys) {
                const auto found = level.firstByCmy.find(cmyKey(c, m, y));
                if (found == level.firstByCmy.end()) {
                    return false;
                }
                indices[at++] = static_cast<int32_t>(found->second);
            }
        }
    }
    grid.size = n;
    grid.indices = std::move(indices);
    return true;
}

bool search(PatchGrid& grid, const PatchList& all, uint16_t kCode) {
    KLevel level;
    for (const PatchCode& p : all.items()) {
        if (p.k == kCode) {
            level.patches.push_back(p);
        }
    }
    const int32_t count = static_cast<int32_t>(level.patches.size());
    if (count < 8) {
        return false;
    }
    const auto singleInk = [](const PatchCode& p) {
        return (p.c == 0) + (p.m == 0) + (p.y == 0) >= 2;
    };
    if (std::count_if(level.patches.begin(), level.patches.end(), singleInk) < 4) {
        return false;
    }

    PatchList ramps[3] = {PatchList(count), PatchList(count), PatchList(count)};
    bool paper = false, blue = false, green = false, red = false;
    level.cCount.assign(kFull + 1, 0);
    level.mCount.assign(kFull + 1, 0);
    level.yCount.assign(kFull + 1, 0);
    for (const PatchCode& p : level.patches) {
        if (p.m == 0 && p.y == 0) {
            ramps[0].addPatch(p);
        }
        if (p.c == 0 && p.y == 0) {
            ramps[1].addPatch(p);
        }
        if (p.c == 0 && p.m == 0) {
            ramps[2].addPatch(p);
        }
        paper = paper || (p.c == 0 && p.m == 0 && p.y == 0);
        blue = blue || (p.c == kFull && p.m == kFull && p.y == 0);
        green = green || (p.c == kFull && p.m == 0 && p.y == kFull);
        red = red || (p.c == 0 && p.m == kFull && p.y == kFull);
        ++level.cCount[p.c];
        ++level.mCount[p.m];
        ++level.yCount[p.y];
        level.firstByCmy.emplace(cmyKey(p.c, p.m, p.y), p.index);
    }
    if (!paper || !blue || !green || !red) {
        return false;
    }
    if (!sortedRamp(ramps[0], 'c', &PatchCode::c) || !sortedRamp(ramps[1], 'm', &PatchCode::m) ||
        !sortedRamp(ramps[2], 'y', &PatchCode::y)) {
        return false;
    }

    int32_t r = static_cast<int32_t>(std::floor(std::cbrt(static_cast<double>(count)))) + 1;
    for (const PatchList& ramp : ramps) {
        r = std::min(r, ramp.count());
    }
    for (int32_t n = r; n >= 2; --n) {
        if (tryLattice(level, ramps, n, grid)) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool findPatchGrid(PatchGrid& grid, const PatchList& all, uint16_t kCode) {
    grid.kCode = kCode;
    grid.size = 0;
    grid.indices.clear();
    grid.found = false;
    try {
        grid.found = search(grid, all, kCode);
    } catch (const std::bad_alloc&) {
        grid.found = false;
    }
    if (!grid.found) {
        grid.size = 0;
        grid.indices.clear();
    }
    return grid.found;
}

}  // namespace gamutforge
