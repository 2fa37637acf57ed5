// PatchList: a bounded list of distinct patch codes, sortable by channel.
#include "measurement/patch_list.h"

#include <algorithm>
#include <new>

namespace gamutforge {

// The room is taken as entries arrive, not all at once: a capacity is an
// upper bound that callers size from a sample count.
PatchList::PatchList(int32_t capacity) : capacity_(capacity > 0 ? capacity : 0) {}

bool PatchList::addPatch(const PatchCode& code) {
    if (count() >= capacity_) {
        return false;
    }
    const uint64_t channels =
        uint64_t{code.c} << 48 | uint64_t{code.m} << 32 | uint64_t{code.y} << 16 | uint64_t{code.k};
    if (indices_.count(code.index) != 0 || codes_.count(channels) != 0) {
        return false;
    }
    try {
        indices_.insert(code.index);
        codes_.insert(channels);
        items_.push_back(code);
    } catch (const std::bad_alloc&) {
        indices_.erase(code.index);
        codes_.erase(channels);
        return false;
    }
    return true;
}

bool PatchList::addPatch(uint16_t c, uint16_t m, uint16_t y, uint16_t k, uint32_t index) {
    return addPatch(PatchCode{c, m, y, k, index});
}

bool PatchList::sortPatches(char letter) {
    uint16_t PatchCode::*channel = nullptr;
    switch (letter) {
        case 'C':
        case 'c':
            channel = &PatchCode::c;
            break;
        case 'M':
        case 'm':
            channel = &PatchCode::m;
            break;
        case 'Y':
        case 'y':
            channel = &PatchCode::y;
            break;
        case 'K':
        case 'k':
            channel = &PatchCode::k;
            break;
        default:
            return false;
    }
    std::stable_sort(
        items_.begin(), items_.end(),
        [channel](const PatchCode& a, const PatchCode& b) { return a.*channel < b.*channel; });
    return true;
}

}  // namespace gamutforge
