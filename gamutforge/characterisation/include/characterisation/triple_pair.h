// TriplePair: the device and Lab triples of one gamut point, travelling together.
#pragma once

namespace gamutforge {

// Two triples travelling together: the device values of a gamut point and its
// (L*, a*, b*).
struct TriplePair {
    double first[3] = {0.0, 0.0, 0.0};
    double second[3] = {0.0, 0.0, 0.0};

    void copyFrom(const TriplePair& other) { *this = other; }
    void setFirst(double a, double b, double c) {
        first[0] = a;
        first[1] = b;
        first[2] = c;
    }
    void setSecond(double a, double b, double c) {
        second[0] = a;
        second[1] = b;
        second[2] = c;
    }
};

}  // namespace gamutforge
