// GamutModel: the boundary of the colours a printer reproduces, slice by slice in CIELAB.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "base/colour_arithmetic.h"
#include "characterisation/polyline2d.h"
#include "characterisation/segment2d.h"
#include "separation/gamut_sampler.h"
#include "separation/gamut_surface_index.h"
#include "tables/curve1d.h"
#include "tables/grid2d.h"
#include "tables/grid3d.h"
#include "tables/grid4d.h"
#include "tables/interpolation.h"
#include "tables/multi_curve.h"

namespace gamutforge {

// The boundary of the colours a printer reproduces, in CIELAB (D50). The
// boundary is traced along the HSL colours of full saturation (the surface of
// the RGB-like device cube) and answers the questions of gamut mapping and
// black generation: outlines at a lightness, largest chroma per hue, the cusp
// line, nearest boundary points and two mapping tables over Lab space.
//
// A model is constructed once and may be rebuilt many times (black generation
// builds thousands of trials); a rebuild reuses the model's working storage.
class GamutModel {
  public:
    static constexpr int32_t kLightnessSteps = 100;
    static constexpr int32_t kSurfaceFields = 6;  // L*, a*, b*, R, G, B
    static constexpr int32_t kPolarFields = 4;    // hue angle, chroma, 100 cos, 100 sin
    static constexpr int32_t kNoBlackL = 1000;

    explicit GamutModel(bool coarse);
    GamutModel(const GamutModel&) = delete;
    GamutModel& operator=(const GamutModel&) = delete;

    // Both return 0 (valid) or -1 (not valid).
    int32_t buildFromRgbTable(const Grid3D& table, int32_t smoothing, InterpolationMethod method);
    int32_t buildFromCmykModel(Grid4D& model, double inkLimit, double black, int32_t smoothing,
                               InterpolationMethod method);

    // The outline at a lightness: one vertex per hue whose boundary line
    // reaches it, closed; empty (last index 0) with fewer than three hues.
    void sliceAt(double lightness, Polyline2D& outline) const;
    // Circular smoothing of the outline's a* and b*.
    static void smoothSlice(Polyline2D& outline, int32_t halfWidth);
    void smoothSurface(int32_t halfWidth, int32_t passes);
    double distanceToSurface(double lightness, double a, double b) const;
    // R, G, B of the nearest boundary point, L* differences scaled by the weight.
    ColourTriple nearestSurfaceDevice(const ColourTriple& lab, double lightnessWeight) const;
    ColourTriple weightedNearestSurfaceDevice(const ColourTriple& lab,
                                              double lightnessWeight) const;
    void buildMappingTables(double light, double mid, double shadow);
    double outsideDistanceAt(const ColourTriple& lab) const;
    double lightnessWeightAt(const ColourTriple& lab) const;
    // Cusp L* over the hue angle 0 ... 2 pi; -1 when the curve has no nodes.
    int32_t cuspLightnessCurve(Curve1D& curve, int32_t halfWidth) const;

    // The reference build tests every boundary edge against every probe and
    // gives every outline fresh storage; the normal build skips what cannot
    // change a result. Both give the same doubles; the switch exists so that
    // this can be checked.
    void setReferenceBuild(bool on) { reference_ = on; }

    bool coarse() const { return coarse_; }
    bool valid() const { return valid_; }
    bool surfaceSmoothed() const { return surfaceSmoothed_; }
    int32_t hueNodes() const { return hueNodes_; }
    int32_t hueSteps() const { return hueSteps_; }
    int32_t smoothing() const { return smoothing_; }
    double hueChordUnit() const { return hueChordUnit_; }
    const GamutSampler& sampler() const { return sampler_; }
    // Six values of boundary point (hue k, lightness index i).
    const double* surfacePoint(int32_t k, int32_t i) const {
        return &surface_[(static_cast<std::size_t>(k) * (kLightnessSteps + 1) + i) *
                         kSurfaceFields];
    }
    const double* surfacePolarPoint(int32_t k, int32_t i) const {
        return &surfacePolar_[(static_cast<std::size_t>(k) * (kLightnessSteps + 1) + i) *
                              kPolarFields];
    }
    const Curve1D& lightnessCurve(int32_t k) const { return lightnessCurves_[k]; }
    const Curve1D& hueWeight() const { return hueWeight_; }
    double hueMinL(int32_t k) const { return hueMinL_[k]; }
    double hueMaxL(int32_t k) const { return hueMaxL_[k]; }
    const Grid2D& maxChroma() const { return maxChroma_; }
    const Grid3D& outsideDistance() const { return outsideDistance_; }
    const Grid3D& lightnessWeight() const { return lightnessWeight_; }
    double maxSurfaceChroma() const { return maxSurfaceChroma_; }
    double blackL() const { return blackL_; }
    double whiteL() const { return whiteL_; }
    double maxLightnessWeight() const { return maxLightnessWeight_; }
    const Polyline2D& cuspLine() const { return cuspLine_; }
    const Polyline2D& slice(int32_t s) const { return slices_[s]; }
    const GamutSurfaceIndex& surfaceIndex() const { return surfaceIndex_; }

  private:
    double* surfaceAt(int32_t k, int32_t i) {
        return &surface_[(static_cast<std::size_t>(k) * (kLightnessSteps + 1) + i) *
                         kSurfaceFields];
    }
    double* polarAt(int32_t k, int32_t i) {
        return &surfacePolar_[(static_cast<std::size_t>(k) * (kLightnessSteps + 1) + i) *
                              kPolarFields];
    }
    int32_t build(int32_t smoothing);
    void traceSurface();
    void smoothSurfaceRows(int32_t smoothing);
    void smoothSurfaceColumns(int32_t smoothing);
    void updatePolar();
    bool buildLightnessCurves();
    void buildLightnessCurve(int32_t k);
    void listEdgesByLevel(int32_t k, double minL, double span, int32_t m);
    void buildSlicesAndChroma();
    void listEdgesByRay(const Polyline2D& outline);
    double rayChroma(const Polyline2D& outline, int32_t k) const;
    bool buildCuspLine();
    void refreshSurfaceIndex();
    void buildOutsideDistance();
    void buildLightnessWeight(double light, double mid, double shadow);

    bool coarse_;
    bool valid_ = false;
    bool surfaceSmoothed_ = false;
    bool reference_ = false;
    int32_t hueNodes_;
    int32_t hueSteps_;
    int32_t smoothing_ = 0;
    double hueChordUnit_;
    GamutSampler sampler_;
    std::vector<double> surface_;
    std::vector<double> surfacePolar_;
    std::vector<Curve1D> lightnessCurves_;
    Curve1D hueWeight_;
    std::vector<double> hueMinL_;
    std::vector<double> hueMaxL_;
    Grid2D maxChroma_;
    Grid3D outsideDistance_;
    Grid3D lightnessWeight_;
    double maxSurfaceChroma_ = 0.0;
    double blackL_ = kNoBlackL;
    double whiteL_ = -1.0;
    double maxLightnessWeight_ = 0.0;
    Polyline2D cuspLine_;
    std::vector<Polyline2D> slices_;

    // Working storage reused by every build.
    GamutSurfaceIndex surfaceIndex_;
    Polyline2D boundaryLine_;
    std::vector<double> scratch_;
    std::vector<double> curveX_;
    std::vector<double> curveY_;
    // Boundary edges per lightness level d: levelEdges_[levelEdgeStart_[d] ...
    // levelEdgeStart_[d + 1]).
    std::vector<int32_t> levelEdgeStart_;
    std::vector<int32_t> levelEdgeFill_;
    std::vector<int32_t> levelEdges_;
    MultiCurve cuspCurve_;
    // The chroma probes from the origin along each hue angle, and per probe
    // the outline edges it may cross: rayEdges_[rayEdgeStart_[k] ...
    // rayEdgeStart_[k + 1]).
    std::vector<Segment2D> rays_;
    std::vector<int32_t> rayEdgeStart_;
    std::vector<int32_t> rayEdgeFill_;
    std::vector<int32_t> rayEdges_;
    std::vector<double> vertexAngles_;
    std::vector<std::pair<int32_t, int32_t>> edgeRays_;
};

}  // namespace gamutforge
