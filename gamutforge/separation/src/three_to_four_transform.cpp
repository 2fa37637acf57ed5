// ThreeToFourTransform: configuring, evaluating and filling the separation table.
#include "separation/three_to_four_transform.h"

#include <algorithm>

#include "base/colour_arithmetic.h"
#include "separation_link_file.h"
#include "trial_gamuts.h"

namespace gamutforge {

ThreeToFourTransform::ThreeToFourTransform()
    : families_(std::make_unique<BlackCurveFamilies>()),
      trials_(std::make_unique<TrialGamuts>(model_)) {}

ThreeToFourTransform::~ThreeToFourTransform() = default;

bool ThreeToFourTransform::configureTransform(const Grid4D& model, const SeparationParams& params,
                                              bool rgbPrinter) {
    const bool copied = model_.copyFrom(model);
    trials_->clear();
    isRgbPrinter_ = rgbPrinter;
    effectiveParams_ = SeparationParams{};
    if (rgbPrinter) {
        effectiveParams_.setPrinterDefaults(true);
        outputParams_.copyParamsFrom(effectiveParams_);
        outputParams_.interpolation = params.interpolation >= 0 ? params.interpolation : 0;
        outputParams_.chromaTolerance = params.chromaTolerance > 0 ? params.chromaTolerance : 0.05;
        return copied;
    }
    if (!params.isComplete()) {
        outputParams_.copyParamsFrom(params);
        if (copied) {
            estimateSeparationParams();
        }
    } else {
        effectiveParams_.copyParamsFrom(params);
    }
    outputParams_.copyParamsFrom(effectiveParams_);
    return copied;
}

int64_t ThreeToFourTransform::trialGamutsBuilt() const {
    return trials_->gamutsBuilt();
}

void ThreeToFourTransform::setTrialCaching(bool on) {
    trials_->setCaching(on);
}

double ThreeToFourTransform::darknessOf(double c, double m, double y, double k) {
    const double point[4] = {c, m, y, k};
    return (100.0 - model_.interpolateChannel(point, 0)) / 100.0;
}

double ThreeToFourTransform::neutralTolerance() const {
    if (outputParams_.chromaTolerance < 0) {
        return 0.5;
    }
    return std::max(0.05, outputParams_.chromaTolerance * 10.0);
}

InkValues ThreeToFourTransform::evaluateTransform(double r, double g, double b) const {
    InkValues ink = {0.0, 0.0, 0.0, 0.0};
    if (separationGrid_.failed() || separationGrid_.channels() != 4) {
        return ink;
    }
    const ColourTriple hls =
        rgbToHsl({clampRange(r, 0.0, 1.0), clampRange(g, 0.0, 1.0), clampRange(b, 0.0, 1.0)});
    separationGrid_.interpolate(hls.data(), ink.data());
    return ink;
}

InkValues ThreeToFourTransform::separateHsl(double hue, double lightness, double saturation) const {
    InkValues grey = {0.0, 0.0, 0.0, 0.0};
    if (!greySeparation_.valid()) {
        return grey;
    }
    greySeparation_.evaluate(lightness, grey.data());
    if (lightness == 0.0 || saturation == 0.0) {
        return grey;
    }
    const ColourTriple rgb = hslToRgb({hue, lightness, 1.0});
    const double full[3] = {1.0 - rgb[0], 1.0 - rgb[1], 1.0 - rgb[2]};
    const double s = saturation;
    InkValues ink;
    if (lightness >= 0.5) {
        for (int c = 0; c < 3; ++c) {
            ink[c] = s * full[c] + (1.0 - s) * grey[c];
        }
        ink[3] = (1.0 - s) * grey[3];
    } else {
        // Dark colours lean towards the grey of twice their lightness, with
        // part of its coloured ink handed to black.
        InkValues lighter;
        greySeparation_.evaluate(std::min(2.0 * lightness, 1.0), lighter.data());
        const double q = outputParams_.kOptimize;
        for (int c = 0; c < 3; ++c) {
            lighter[c] *= 1.0 - q;
        }
        lighter[3] = (1.0 - q) * lighter[3] +
                     q * greyBlackEquivalent_.evaluate(std::min(2.0 * lightness, 1.0));
        for (int c = 0; c < 3; ++c) {
            // A channel the saturated colour prints at full strength must
            // reach full ink, whatever the grey beside it holds.
            ink[c] = full[c] > 0.9999 ? grey[c] + (1.0 - grey[c]) * s
                                      : (1.0 - s) * grey[c] + s * lighter[c];
        }
        ink[3] = (1.0 - s) * grey[3] + s * lighter[3];
    }
    limitInk(ink, outputParams_.inkLimit);
    return ink;
}

void ThreeToFourTransform::fillSeparationGrid(bool plain) {
    separationGrid_.resize(kHueNodes, kLightnessNodes, kSaturationNodes, 4, 1.0, 1.0, 1.0);
    for (int32_t i = 0; i < kHueNodes - 1; ++i) {
        for (int32_t j = 0; j < kLightnessNodes; ++j) {
            for (int32_t k = 0; k < kSaturationNodes; ++k) {
                const double h = i / 6.0;
                const double l = j / 40.0;
                const double s = k / 40.0;
                InkValues ink;
                if (plain) {
                    const ColourTriple rgb = hslToRgb({h, l, s});
                    ink = {1.0 - rgb[0], 1.0 - rgb[1], 1.0 - rgb[2], 0.0};
                } else {
                    ink = separateHsl(h, l, s);
                }
                for (int c = 0; c < 4; ++c) {
                    separationGrid_.set(i, j, k, c, ink[c]);
                }
            }
        }
    }
    // The hue axis is a circle: its last node is its first.
    for (int32_t j = 0; j < kLightnessNodes; ++j) {
        for (int32_t k = 0; k < kSaturationNodes; ++k) {
            for (int c = 0; c < 4; ++c) {
                separationGrid_.set(kHueNodes - 1, j, k, c, separationGrid_.get(0, j, k, c));
            }
        }
    }
}

files::WriteResult ThreeToFourTransform::writeTransformFile(const std::string& path) const {
    return writeSeparationLink(*this, path);
}

bool ThreeToFourTransform::loadTransformFile(const std::string& path) {
    SeparationLink link;
    if (!readSeparationLink(path, outputParams_, link) || !separationGrid_.copyFrom(link.table)) {
        return false;
    }
    isRgbPrinter_ = link.rgbPrinter;
    outputParams_ = link.params;
    return true;
}

double inkForBlack(double inkLimit, double maxK, double gcr, double black) {
    const double m = std::min(black, maxK);
    double r = std::min(inkLimit - m, 3.0);
    if (maxK <= 0) {
        return r;
    }
    r *= 1.0 - m * gcr / maxK;
    return r < 0.05 ? m + 0.05 : m + r;
}

void limitInk(InkValues& ink, double inkLimit) {
    const double sum = ink[0] + ink[1] + ink[2];
    if (sum <= 0) {
        return;
    }
    const double allowance = inkLimit - ink[3];
    if (allowance < 0) {
        ink[0] = ink[1] = ink[2] = 0.0;
    } else if (sum > allowance) {
        const double scale = allowance / sum;
        for (int c = 0; c < 3; ++c) {
            ink[c] *= scale;
        }
    }
}

}  // namespace gamutforge
