// PatchList: a bounded list of distinct patch codes, sortable by channel.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "measurement/patch_code.h"

namespace gamutforge {

// A bounded list of patch codes in which no two entries share a sample index
// or all four channel codes.
class PatchList {
  public:
    // An empty list for up to `capacity` entries. An entry for which no
    // memory can be had is not added.
    explicit PatchList(int32_t capacity);

    int32_t capacity() const { return capacity_; }
    int32_t count() const { return static_cast<int32_t>(items_.size()); }
    const PatchCode& item(int32_t i) const { return items_[static_cast<std::size_t>(i)]; }
    const std::vector<PatchCode>& items() const { return items_; }

    // Appends unless the list is full or the index or the four codes are
    // already present; returns whether the code was appended.
    bool addPatch(const PatchCode& code);
    bool addPatch(uint16_t c, uint16_t m, uint16_t y, uint16_t k, uint32_t index);

    // Stable ascending sort by the channel 'C', 'M', 'Y' or 'K' (either
    // case); any other letter returns false and leaves the list as it was.
    bool sortPatches(char letter);

  private:
    int32_t capacity_ = 0;
    std::vector<PatchCode> items_;
    // Lookups for the two uniqueness rules, so that listing every patch of a
    // large chart does not cost a scan of the list per patch.
    std::unordered_set<uint32_t> indices_;
    std::unordered_set<uint64_t> codes_;
};

}  // namespace gamutforge
