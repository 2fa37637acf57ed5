// ThreeToFourTransform: the RGB-to-CMYK separation of a printer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "base/separation_params.h"
#include "files/atomic_file.h"
#include "separation/black_curve_families.h"
#include "separation/black_search.h"
#include "separation/ink_values.h"
#include "tables/curve1d.h"
#include "tables/grid3d.h"
#include "tables/grid4d.h"
#include "tables/multi_curve.h"

namespace gamutforge {

class TrialGamuts;
struct NeutralEnds;

// The printer's RGB-to-CMYK separation. Device values are RGB-like (1 = no
// ink); the table is held over HSL hue, lightness and saturation so that the
// grey axis, where black generation happens, is one of its axes.
//
// Lifecycle: construct, then either configure and build, or load a
// separation file; then evaluate and, if wanted, write the file.
class ThreeToFourTransform {
  public:
    static constexpr int32_t kHueNodes = 7;
    static constexpr int32_t kLightnessNodes = 41;
    static constexpr int32_t kSaturationNodes = 41;

    ThreeToFourTransform();
    ~ThreeToFourTransform();
    ThreeToFourTransform(const ThreeToFourTransform&) = delete;
    ThreeToFourTransform& operator=(const ThreeToFourTransform&) = delete;

    // Copies the model (C, M, Y, K in 0..1 to L*, a*, b*) and decides which
    // separation parameters are used, estimating missing ones from the model.
    // False when the model cannot be copied.
    bool configureTransform(const Grid4D& model, const SeparationParams& params, bool rgbPrinter);
    // The whole black generation; false when no black point can be found at
    // any chroma tolerance (the table is then left unfilled).
    bool buildSeparation();
    // Estimates the ink limit and the black settings from the model into
    // effectiveParams; a usable ink limit, smoothing, interpolation and
    // chroma tolerance in outputParams are kept.
    void estimateSeparationParams();
    // The total coverage (1.0 = 100 %) beyond which adding C = M = Y to black
    // no longer darkens, plus a margin; 2.0 ... 4.0.
    double estimateInkLimit();
    InkValues separateHsl(double hue, double lightness, double saturation) const;
    // Inputs are clamped to 0..1.
    InkValues evaluateTransform(double r, double g, double b) const;

    // The separation file: an RGB-to-CMYK device link (separation_link_file.h).
    files::WriteResult writeTransformFile(const std::string& path) const;
    // Replaces the table (and the parameters) by those of a separation file;
    // the black search is not restored.
    bool loadTransformFile(const std::string& path);

    bool isRgbPrinter() const { return isRgbPrinter_; }
    const SeparationParams& outputParams() const { return outputParams_; }
    const SeparationParams& effectiveParams() const { return effectiveParams_; }
    const BlackCurveFamilies& families() const { return *families_; }
    const Grid3D& separationGrid() const { return separationGrid_; }
    const MultiCurve& greySeparation() const { return greySeparation_; }
    const Curve1D& greyBlackEquivalent() const { return greyBlackEquivalent_; }

    // The darkest neutral chosen by the build and the one found by estimation.
    InkValues blackPoint() const { return search_.blackPoint; }
    InkValues estimatedBlackPoint() const { return search_.estimatedBlackPoint; }
    double blackDarkness() const { return search_.blackDarkness; }
    double maxGreyDarkness() const { return search_.maxGreyDarkness; }
    double maxBlackOnlyDarkness() const { return search_.maxBlackOnlyDarkness; }
    double kStart() const { return search_.kStart; }
    double familySelector() const { return search_.familySelector; }
    const BlackSearch& blackSearch() const { return search_; }
    // Trial gamuts actually built (not answered from the trial cache).
    int64_t trialGamutsBuilt() const;
    // Off: every trial of the black search is built afresh. The result is
    // the same either way; only the time differs.
    void setTrialCaching(bool on);

  private:
    double darknessOf(double c, double m, double y, double k);
    double neutralTolerance() const;
    // Plain: C, M, Y = 1 - R, G, B without black; otherwise separateHsl.
    void fillSeparationGrid(bool plain);
    bool findBlackPoint(double tolerance);
    void adjustGcrForBlack(SeparationParams& params, double black, double tolerance,
                           NeutralEnds& ends);
    void buildDarknessCurves();
    void buildNeutralRanges(double tolerance);
    int32_t blackStartCost(double start, double family) const;
    void chooseBlackStart();
    bool buildGreySeparation(double tolerance);
    double blackAlongCurve(double position, double start, double family) const;

    bool isRgbPrinter_ = false;
    Grid4D model_;
    std::unique_ptr<BlackCurveFamilies> families_;
    BlackSearch search_;
    MultiCurve greySeparation_;
    Curve1D greyBlackEquivalent_;
    Grid3D separationGrid_;
    SeparationParams outputParams_;
    SeparationParams effectiveParams_;

    // Trial gamuts and grey axes of the black search, with their cache.
    std::unique_ptr<TrialGamuts> trials_;
};

// The ink allowance of a trial gamut at black amount `black`: black itself
// plus what the coloured inks may add, reduced by grey component replacement.
double inkForBlack(double inkLimit, double maxK, double gcr, double black);

// Scales C, M and Y down so that C + M + Y + K stays within the limit;
// black is never reduced.
void limitInk(InkValues& ink, double inkLimit);

}  // namespace gamutforge
