// Colour arithmetic on triples: HSL, XYZ and CIELAB conversions, hue angles, distances.
#include "base/colour_arithmetic.h"

#include <cmath>
#include <numbers>

namespace gamutforge {

namespace {

double labF(double t) {
    return t > kLabEpsilon ? std::cbrt(t) : kLabLinearSlope * t + kLabLinearOffset;
}

double labFInverse(double f) {
    return f > kLabInverseThreshold ? f * f * f : (f - kLabLinearOffset) / kLabLinearSlope;
}

}  // namespace

ColourTriple rgbToHsl(const ColourTriple& rgb) {
    double r = clampRange(rgb[0], 0.0, 1.0);
    double g = clampRange(rgb[1], 0.0, 1.0);
    double b = clampRange(rgb[2], 0.0, 1.0);
    double max = max3(r, g, b);
    double min = min3(r, g, b);
    double l = (max + min) / 2.0;
    double delta = max - min;
    if (delta == 0.0) {
        return {0.0, l, 0.0};
    }
    double s = l < 0.5 ? delta / (max + min) : delta / (2.0 - max - min);
    double dr = (delta / 2.0 + (max - r) / 6.0) / delta;
    double dg = (delta / 2.0 + (max - g) / 6.0) / delta;
    double db = (delta / 2.0 + (max - b) / 6.0) / delta;
    double h;
    // Red is tested first, so a tie between red and another channel is red.
    if (max == r) {
        h = db - dg;
    } else if (max == g) {
        h = kOneThird + dr - db;
    } else {
        h = kTwoThirds + dg - dr;
    }
    if (h < 0.0) {
        h += 1.0;
    } else if (h > 1.0) {
        h -= 1.0;
    }
    return {h, l, s};
}

double hueToChannel(double p, double q, double h) {
    if (h < 0.0) {
        h += 1.0;
    } else if (h > 1.0) {
        h -= 1.0;
    }
    if (6.0 * h < 1.0) {
        return p + (q - p) * 6.0 * h;
    }
    if (2.0 * h < 1.0) {
        return q;
    }
    if (3.0 * h < 2.0) {
        return p + (q - p) * (kTwoThirds - h) * 6.0;
    }
    return p;
}

ColourTriple hslToRgb(const ColourTriple& hls) {
    double h = hls[0];
    double l = hls[1];
    double s = hls[2];
    if (s == 0.0) {
        return {l, l, l};
    }
    double q = l < 0.5 ? l * (1.0 + s) : l + s - l * s;
    double p = 2.0 * l - q;
    return {hueToChannel(p, q, h + kOneThird), hueToChannel(p, q, h),
            hueToChannel(p, q, h - kOneThird)};
}

ColourTriple xyzToLab(const ColourTriple& xyz, const ColourTriple& white) {
    double fx = labF(xyz[0] / white[0]);
    double fz = labF(xyz[2] / white[2]);
    double yr = xyz[1] / white[1];
    double fy;
    double lightness;
    if (yr > kLabEpsilon) {
        fy = std::cbrt(yr);
        lightness = 116.0 * fy - 16.0;
    } else {
        fy = kLabLinearSlope * yr + kLabLinearOffset;
        lightness = kLabKappa * yr;
    }
    return {lightness, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

ColourTriple labToXyz(const ColourTriple& lab, const ColourTriple& white) {
    double fy;
    double yr;
    if (lab[0] > 8.0) {
        fy = (lab[0] + 16.0) / 116.0;
        yr = fy * fy * fy;
    } else {
        yr = lab[0] / kLabKappa;
        fy = kLabLinearSlope * yr + kLabLinearOffset;
    }
    double xr = labFInverse(lab[1] / 500.0 + fy);
    double zr = labFInverse(fy - lab[2] / 200.0);
    return {white[0] * xr, white[1] * yr, white[2] * zr};
}

ColourTriple xyzToLabD50(const ColourTriple& xyz) {
    return xyzToLab(xyz, kD50White);
}

ColourTriple labToXyzD50(const ColourTriple& lab) {
    return labToXyz(lab, kD50White);
}

double hueAngle(double a, double b) {
    constexpr double pi = std::numbers::pi;
    if (a == 0.0) {
        return b >= 0.0 ? pi / 2.0 : 3.0 * pi / 2.0;
    }
    if (a > 0.0) {
        return b >= 0.0 ? std::atan(b / a) : std::atan(b / a) + 2.0 * pi;
    }
    return b >= 0.0 ? pi - std::atan(b / std::fabs(a)) : std::atan(b / a) + pi;
}

double vectorAngle(double x, double y) {
    if (x == 0.0 && y == 0.0) {
        return 0.0;
    }
    double r = std::sqrt(x * x + y * y);
    return y >= 0.0 ? std::acos(x / r) : std::acos(-x / r) + std::numbers::pi;
}

double distance3(double x1, double y1, double z1, double x2, double y2, double z2) {
    double dx = x1 - x2;
    double dy = y1 - y2;
    double dz = z1 - z2;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double weightedDistance3(double x1, double y1, double z1, double x2, double y2, double z2,
                         double w1, double w2, double w3) {
    double dx = (x1 - x2) * w1;
    double dy = (y1 - y2) * w2;
    double dz = (z1 - z2) * w3;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace gamutforge
