// The parts of colour differences that tolerances name: ΔCh (CIEDE2000) and ΔH*ab.
#pragma once

#include <lcms2.h>

namespace profilereport {

// The three weighted terms of CIEDE2000 (kL = kC = kH = 1) and their total:
// total² = lightness² + chroma² + hue² + rotation · chroma · hue.
struct De2000Terms {
    double lightness = 0.0;  // ΔL′ / S_L
    double chroma = 0.0;     // ΔC′ / S_C
    double hue = 0.0;        // ΔH′ / S_H
    double rotation = 0.0;   // R_T
    double total = 0.0;
};

De2000Terms de2000Terms(const cmsCIELab& reference, const cmsCIELab& sample);

// ΔCh: the CIEDE2000 difference with its lightness term left out, the
// remaining difference of chroma and hue (used for grey patches).
double deltaCh00(const cmsCIELab& reference, const cmsCIELab& sample);

// ΔH*ab: the CIELAB hue difference, sqrt(ΔE*ab² − ΔL*² − ΔC*ab²).
double deltaHab(const cmsCIELab& reference, const cmsCIELab& sample);

}  // namespace profilereport
