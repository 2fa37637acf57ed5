// GreyAxis: the printer's neutral axis through its gamut, and its ends.
#pragma once

#include <cstdint>
#include <vector>

#include "characterisation/polyline2d.h"
#include "separation/lightness_node_index.h"
#include "tables/curve1d.h"
#include "tables/grid3d.h"

namespace gamutforge {

class GamutModel;

// A point of the neutral axis: device C, M, Y, then L*, a*, b*.
struct EndPoint {
    double device[3] = {0.0, 0.0, 0.0};
    double lab[3] = {0.0, 0.0, 0.0};
};

// The printer's neutral axis: for each lightness from the darkest printable
// neutral up to white, the device C, M, Y whose colour comes closest to
// a* = b* = 0, and the darkest and lightest points within a chroma tolerance.
// Building again replaces everything and reuses the storage, so black
// generation can judge thousands of trial gamuts with one axis object.
class GreyAxis {
  public:
    // Reference traces and smooths the outline of every lightness level and
    // scans every node for each axis point. Quick gives the very same doubles
    // cheaply: a level has an outline exactly when three or more hues reach
    // it (outlines are closed by construction and smoothing keeps them so),
    // and the node search skips nodes whose lightness alone is too far off.
    enum class Method { Quick, Reference };

    GreyAxis();
    GreyAxis(const GreyAxis&) = delete;
    GreyAxis& operator=(const GreyAxis&) = delete;

    // Tolerance is the neutral chroma tolerance in CIELAB units. Returns valid().
    bool buildGreyAxis(const GamutModel& gamut, double tolerance, int32_t smoothing,
                       Method method = Method::Quick);
    // The axis of equal R, G, B through a table of RGB-like inputs (1 = no
    // ink) to Lab. Returns valid().
    bool buildGreyAxisFromEqualRgb(const Grid3D& table, int32_t smoothing);

    bool valid() const { return valid_; }
    double neutralFraction() const { return neutralFraction_; }
    // Device values at a lightness; 0 while the axis is not valid.
    double greyC(double lightness) const { return curveAt(c_, lightness); }
    double greyM(double lightness) const { return curveAt(m_, lightness); }
    double greyY(double lightness) const { return curveAt(y_, lightness); }
    void copyBlackEnd(EndPoint& out) const { out = blackEnd_; }
    void copyWhiteEnd(EndPoint& out) const { out = whiteEnd_; }
    double firstL() const { return firstL_; }
    double lastL() const { return lastL_; }
    double blackEndL() const { return blackEndL_; }
    double whiteEndL() const { return whiteEndL_; }
    // The six curves over the axis L*: device C, M, Y, a*, b*, chroma.
    const Curve1D& curveC() const { return c_; }
    const Curve1D& curveM() const { return m_; }
    const Curve1D& curveY() const { return y_; }
    const Curve1D& curveA() const { return a_; }
    const Curve1D& curveB() const { return b_; }
    const Curve1D& curveChroma() const { return chroma_; }

  private:
    static constexpr int32_t kSlices = 202;

    double curveAt(const Curve1D& curve, double lightness) const {
        return valid_ ? curve.evaluate(lightness) : 0.0;
    }
    bool levelHasOutline(const GamutModel& gamut, double lightness, int32_t slot);
    bool prepareSearchGrid(const Grid3D& labGrid);
    void addSearchedPoint(const GamutModel& gamut, double lightness);
    void addPoint(const double device[3], const double lab[3]);
    void finishCurves(int32_t smoothing);
    void setEnds(double tolerance);
    EndPoint pointAt(int32_t index) const;

    bool valid_ = false;
    double neutralFraction_ = 1.0;
    EndPoint blackEnd_;
    EndPoint whiteEnd_;
    std::vector<Polyline2D> slices_;
    double firstL_ = 0.0;
    double lastL_ = 0.0;
    double blackEndL_ = 0.0;
    double whiteEndL_ = 0.0;
    Curve1D c_;
    Curve1D m_;
    Curve1D y_;
    Curve1D a_;
    Curve1D b_;
    Curve1D chroma_;

    // Working storage reused by every build.
    std::vector<double> levels_;
    std::vector<double> points_[7];  // C, M, Y, L*, a*, b*, chroma
    Grid3D searchGrid_;
    LightnessNodeIndex nodeIndex_;
    bool indexed_ = false;
    Method method_ = Method::Quick;
};

}  // namespace gamutforge
