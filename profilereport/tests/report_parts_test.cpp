#include <gtest/gtest.h>

#include <string>

#include "icc_structure.h"
#include "patch_groups.h"

using namespace profilereport;

namespace {

void putBigEndian(std::string& bytes, std::size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xFF);
    }
}

// An ICC header with one tag directory entry.
std::string profileBytes(uint32_t declared, std::size_t actual, uint32_t tagOffset,
                         uint32_t tagSize) {
    std::string bytes(actual, '\0');
    putBigEndian(bytes, 0, declared);
    bytes.replace(12, 12, "prtrCMYKLab ");
    bytes.replace(36, 4, "acsp");
    putBigEndian(bytes, 128, 1);
    bytes.replace(132, 4, "A2B1");
    putBigEndian(bytes, 136, tagOffset);
    putBigEndian(bytes, 140, tagSize);
    return bytes;
}

std::string withColourSpace(uint32_t space) {
    std::string bytes = profileBytes(400, 400, 144, 256);
    putBigEndian(bytes, 16, space);
    return bytes;
}

}  // namespace

TEST(IccStructure, NamesAProfileCutShortOrWithATagBeyondItsEndOrAHeaderOfNoSignatures) {
    const struct {
        std::string bytes;
        std::string damage;
    } cases[] = {
        {profileBytes(400, 400, 144, 256), ""},
        {"this is no profile at all, nothing to call damaged", ""},
        {profileBytes(400, 300, 144, 256),
         "it is truncated: its header declares 400 bytes but the file holds 300"},
        {profileBytes(400, 400, 144, 300),
         "it is damaged: its tag 'A2B1' (bytes 144 to 444) lies beyond the end of the file (400 "
         "bytes)"},
        {profileBytes(400, 400, 144, 256).substr(0, 100),
         "it is cut short: 100 bytes, less than an ICC header and tag count"},
        // A value lcms2 would hand back as an enum it cannot hold.
        {withColourSpace(0xB3A0B320u),
         "it is damaged: its header's colour space '??? ' is no ICC signature"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(damageOf(c.bytes), c.damage);
    }
}

TEST(PatchGroups, EachPatchInTheFirstGroupThatTakesIt) {
    const struct {
        std::array<double, 4> device;
        DeviceSpace space;
        cmsCIELab measured;
        PatchGroup group;
        int solid;
    } cases[] = {
        {{0, 0, 0, 0}, DeviceSpace::Cmyk, {100, 0, 0}, PatchGroup::Paper, -1},
        {{1, 1, 1, 0}, DeviceSpace::Rgb, {100, 0, 0}, PatchGroup::Paper, -1},
        {{0, 0, 0, 1}, DeviceSpace::Cmyk, {17, 0, 1}, PatchGroup::Solid, 3},
        {{1, 0, 1, 0}, DeviceSpace::Rgb, {50, 80, 0}, PatchGroup::Solid, 1},
        {{1, 1, 0, 0}, DeviceSpace::Cmyk, {24, 20, -45}, PatchGroup::Overprint, -1},
        {{0.5, 0.4, 0.4, 0}, DeviceSpace::Cmyk, {55, 1, 3}, PatchGroup::NearNeutral, -1},
        {{1, 1, 1, 1}, DeviceSpace::Cmyk, {9, 0.5, 0}, PatchGroup::NearNeutral, -1},
        {{1, 0.4, 1, 0.2}, DeviceSpace::Cmyk, {29, -38, 15}, PatchGroup::Dark, -1},
        {{0.2, 0.1, 0, 0}, DeviceSpace::Cmyk, {85, 1, -10}, PatchGroup::Rest, -1},
    };
    for (const auto& c : cases) {
        const ChartPatch patch{"id", "", c.device, {}};
        EXPECT_EQ(classifyPatch(patch, c.space, c.measured), c.group) << patchGroupKey(c.group);
        EXPECT_EQ(solidInk(patch, c.space), c.solid) << patchGroupKey(c.group);
    }
}
