// The 'grey' tag of the stage-2 profile: the grey axis ends and its separation.
#include "grey_tag.h"

#include <cmath>

#include "base/device_code.h"
#include "separation/grey_axis.h"
#include "separation/three_to_four_transform.h"

namespace gamutforge {

namespace {

void putBigEndian16(std::string& bytes, std::size_t offset, uint16_t value) {
    bytes[offset] = static_cast<char>(value >> 8);
    bytes[offset + 1] = static_cast<char>(value & 0xFF);
}

// The separation's input for a grey axis device value (ink amount).
double deviceInput(double ink) {
    if (ink < 0.0) {
        return 1.0;
    }
    if (ink > 1.0) {
        return 0.0;
    }
    return 1.0 - ink;
}

}  // namespace

std::string greyTagBytes(const GreyAxis& greyAxis, const ThreeToFourTransform& transform) {
    std::string bytes(kGreyTagSize, '\0');
    bytes.replace(0, 4, "data");
    EndPoint dark;
    EndPoint light;
    greyAxis.copyBlackEnd(dark);
    greyAxis.copyWhiteEnd(light);
    putBigEndian16(bytes, 4, encodeDevice(dark.lab[0] / 100.0));
    putBigEndian16(bytes, 6, encodeDevice(light.lab[0] / 100.0));
    for (int32_t lightness = 0; lightness <= 100; ++lightness) {
        const double l = lightness;
        const InkValues ink = transform.evaluateTransform(deviceInput(greyAxis.greyC(l)),
                                                          deviceInput(greyAxis.greyM(l)),
                                                          deviceInput(greyAxis.greyY(l)));
        for (std::size_t c = 0; c < 4; ++c) {
            putBigEndian16(bytes, 8 + 8 * static_cast<std::size_t>(lightness) + 2 * c,
                           encodeDevice(ink[c]));
        }
    }
    return bytes;
}

}  // namespace gamutforge
