// The 'grey' tag of the stage-2 profile: the grey axis ends and its separation.
#pragma once

#include <lcms2.h>

#include <string>

namespace gamutforge {

class GreyAxis;
class ThreeToFourTransform;

// 'grey' of the stage-2 profile: "data", the grey axis' dark and light end
// L* (16-bit, big-endian), then for L* = 0 ... 100 the separation's C, M, Y,
// K of the grey axis device colour at that lightness.
constexpr cmsTagSignature kGreyTag = static_cast<cmsTagSignature>(0x67726579);  // 'grey'
constexpr std::size_t kGreyTagSize = 816;

// The 816 bytes of the tag.
std::string greyTagBytes(const GreyAxis& greyAxis, const ThreeToFourTransform& transform);

}  // namespace gamutforge
