// The MC profile of stage 4: the final profile through the link onto the MC inks.
#pragma once

#include <lcms2.h>

#include <cstdint>

namespace gamutforge {

struct BuilderJob;
struct ProfileParams;

// 'opz2' of the MC profile: "data", then the lines of the job's .spc text,
// each followed by a line feed.
constexpr cmsTagSignature kSpcTextTag = static_cast<cmsTagSignature>(0x6F707A32);  // 'opz2'

// Writes the MC profile (outputMcPath + outputMcName) for the device of the
// MC input profile: its colour space, white, colorant table and A2B1 come
// from the MC input, its B2A tables chain the open final profile's B2A with
// the link profile's A2B0, and tmpPath + outputMcName + ".spc", when it
// opens, is kept in 'opz2'. False, with no file written and an older file of
// that name left as it was, when any step fails.
bool writeMcProfile(const BuilderJob& job, cmsHPROFILE mcInput, cmsHPROFILE link,
                    cmsHPROFILE finalProfile);

// 'A2B1' copied from the MC input; 'A2B0' and 'A2B2' the same table scaled
// so that the final profile's black point maps to 0. The MC input's table
// must be curves, 16-bit CLUT, curves with Lab outputs.
bool makeMcA2BTables(cmsHPROFILE mcProfile, cmsHPROFILE finalProfile, cmsHPROFILE mcInput);

// The B2A table of `intent` (0, 1 or 2): Lab through the final profile's B2A
// of that number, then through `linkA2B0`, sampled on b2aGridSize nodes per
// axis; paper white gives no ink.
bool makeMcB2ATable(cmsHPROFILE mcProfile, cmsHPROFILE finalProfile, const cmsPipeline* linkA2B0,
                    int32_t intent, const ProfileParams& params);

}  // namespace gamutforge
