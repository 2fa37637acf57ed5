// Colour arithmetic on triples: HSL, XYZ and CIELAB conversions, hue angles, distances.
#pragma once

#include <array>

namespace gamutforge {

// Pure arithmetic on colour triples shared by the printer models, the gamut
// code, the inversion and the separation. A triple holds its components in
// the order of its name: (R, G, B), (H, L, S), (X, Y, Z), (L*, a*, b*).
using ColourTriple = std::array<double, 3>;

// CIELAB constants, kept at the precision the stored tables were made with.
inline constexpr double kLabEpsilon = 0.008856451586;
inline constexpr double kLabLinearSlope = 7.787036979;
inline constexpr double kLabLinearOffset = 0.137931034482759;  // 16/116
inline constexpr double kLabKappa = 903.2963058;
inline constexpr double kLabInverseThreshold = 0.206896551724138;  // 6/29
inline constexpr ColourTriple kD50White = {0.9642, 1.0, 0.8249};

inline constexpr double kOneThird = 1.0 / 3.0;
inline constexpr double kTwoThirds = 2.0 / 3.0;

// RGB in 0 ... 1 (clamped) to (H, L, S), each in 0 ... 1.
ColourTriple rgbToHsl(const ColourTriple& rgb);
// (H, L, S), the order rgbToHsl returns, to RGB.
ColourTriple hslToRgb(const ColourTriple& hls);
double hueToChannel(double p, double q, double h);

ColourTriple xyzToLab(const ColourTriple& xyz, const ColourTriple& white);
ColourTriple labToXyz(const ColourTriple& lab, const ColourTriple& white);
ColourTriple xyzToLabD50(const ColourTriple& xyz);
ColourTriple labToXyzD50(const ColourTriple& lab);

// Angle of (a, b) in radians, 0 <= angle < 2 pi.
double hueAngle(double a, double b);
// Angle of (x, y) in radians, 0 <= angle < 2 pi; 0 for the null vector.
double vectorAngle(double x, double y);

double distance3(double x1, double y1, double z1, double x2, double y2, double z2);
// Euclidean distance of the component differences, each scaled by its weight.
double weightedDistance3(double x1, double y1, double z1, double x2, double y2, double z2,
                         double w1, double w2, double w3);

inline double max3(double a, double b, double c) {
    double m = a > b ? a : b;
    return m > c ? m : c;
}

inline double min3(double a, double b, double c) {
    double m = a < b ? a : b;
    return m < c ? m : c;
}

// low wins when low > high.
inline double clampRange(double x, double low, double high) {
    double m = x < high ? x : high;
    return m > low ? m : low;
}

}  // namespace gamutforge
