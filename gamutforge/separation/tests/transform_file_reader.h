#pragma once

#include <lcms2.h>

#include <cstdint>
#include <string>
#include <vector>

namespace gamutforge {

// What a separation file holds, read back with lcms2 alone.
struct SeparationFile {
    double version = 0.0;
    cmsProfileClassSignature deviceClass = {};
    cmsColorSpaceSignature colourSpace = {};
    cmsColorSpaceSignature pcs = {};
    cmsUInt32Number intent = 99;
    std::string description;
    std::string deviceKind;  // raw 'xspc'
    std::string params;      // raw 'opz1'
    uint32_t nodes = 0;      // per axis; all three axes agree
    std::vector<uint16_t> entries;

    const uint16_t* entry(uint32_t r, uint32_t g, uint32_t b) const {
        return &entries[((r * nodes + g) * nodes + b) * 4];
    }
};

bool readSeparationFile(const std::string& path, SeparationFile& file);

}  // namespace gamutforge
