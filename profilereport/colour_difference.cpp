// The parts of colour differences that tolerances name: ΔCh (CIEDE2000) and ΔH*ab.
#include "colour_difference.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace profilereport {

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;

double hueAngle(double b, double a) {
    if (a == 0.0 && b == 0.0) {
        return 0.0;
    }
    const double h = std::atan2(b, a) / kDegree;
    return h < 0.0 ? h + 360.0 : h;
}

}  // namespace

De2000Terms de2000Terms(const cmsCIELab& x, const cmsCIELab& y) {
    const double c1 = std::hypot(x.a, x.b);
    const double c2 = std::hypot(y.a, y.b);
    const double meanC = (c1 + c2) / 2.0;
    const double c7 = std::pow(meanC, 7.0);
    const double g = 0.5 * (1.0 - std::sqrt(c7 / (c7 + std::pow(25.0, 7.0))));
    const double a1 = (1.0 + g) * x.a;
    const double a2 = (1.0 + g) * y.a;
    const double cp1 = std::hypot(a1, x.b);
    const double cp2 = std::hypot(a2, y.b);
    const double hp1 = hueAngle(x.b, a1);
    const double hp2 = hueAngle(y.b, a2);

    const double dL = y.L - x.L;
    const double dC = cp2 - cp1;
    double dh = 0.0;
    if (cp1 * cp2 != 0.0) {
        dh = hp2 - hp1;
        if (dh > 180.0) {
            dh -= 360.0;
        } else if (dh < -180.0) {
            dh += 360.0;
        }
    }
    const double dH = 2.0 * std::sqrt(cp1 * cp2) * std::sin(dh / 2.0 * kDegree);

    const double meanL = (x.L + y.L) / 2.0;
    const double meanCp = (cp1 + cp2) / 2.0;
    double meanH = hp1 + hp2;
    if (cp1 * cp2 != 0.0) {
        if (std::abs(hp1 - hp2) <= 180.0) {
            meanH = (hp1 + hp2) / 2.0;
        } else {
            meanH = (hp1 + hp2 + (hp1 + hp2 < 360.0 ? 360.0 : -360.0)) / 2.0;
        }
    }
    const double t = 1.0 - 0.17 * std::cos((meanH - 30.0) * kDegree) +
                     0.24 * std::cos(2.0 * meanH * kDegree) +
                     0.32 * std::cos((3.0 * meanH + 6.0) * kDegree) -
                     0.20 * std::cos((4.0 * meanH - 63.0) * kDegree);
    const double dTheta = 30.0 * std::exp(-std::pow((meanH - 275.0) / 25.0, 2.0));
    const double cp7 = std::pow(meanCp, 7.0);
    const double rc = 2.0 * std::sqrt(cp7 / (cp7 + std::pow(25.0, 7.0)));
    const double l50 = (meanL - 50.0) * (meanL - 50.0);
    const double sl = 1.0 + 0.015 * l50 / std::sqrt(20.0 + l50);
    const double sc = 1.0 + 0.045 * meanCp;
    const double sh = 1.0 + 0.015 * meanCp * t;

    De2000Terms terms;
    terms.lightness = dL / sl;
    terms.chroma = dC / sc;
    terms.hue = dH / sh;
    terms.rotation = -std::sin(2.0 * dTheta * kDegree) * rc;
    terms.total = std::sqrt(std::max(0.0, terms.lightness * terms.lightness +
                                              terms.chroma * terms.chroma + terms.hue * terms.hue +
                                              terms.rotation * terms.chroma * terms.hue));
    return terms;
}

double deltaCh00(const cmsCIELab& reference, const cmsCIELab& sample) {
    const De2000Terms t = de2000Terms(reference, sample);
    return std::sqrt(std::max(0.0, t.total * t.total - t.lightness * t.lightness));
}

double deltaHab(const cmsCIELab& reference, const cmsCIELab& sample) {
    const double dE2 = (sample.L - reference.L) * (sample.L - reference.L) +
                       (sample.a - reference.a) * (sample.a - reference.a) +
                       (sample.b - reference.b) * (sample.b - reference.b);
    const double dL = sample.L - reference.L;
    const double dC = std::hypot(sample.a, sample.b) - std::hypot(reference.a, reference.b);
    return std::sqrt(std::max(0.0, dE2 - dL * dL - dC * dC));
}

}  // namespace profilereport
