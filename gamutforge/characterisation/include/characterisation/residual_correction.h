// ResidualCorrection: a smooth correction of a printer model fitted to measured patches.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace gamutforge {

// What a model misses at one measured patch: where it was printed (ink
// amounts 0..1, C, M, Y, K) and the measured colour minus the model's, in
// three channels.
struct CorrectionSample {
    std::array<double, 4> point;
    std::array<double, 3> miss;
    // A patch the model was built on (a lattice node, a ramp step, paper):
    // the model already answers there, so it is never held out.
    bool anchored = false;
};

// A correction tabulated on a coarse lattice whose nodes sit at the chart's
// own lattice steps, interpolated multilinearly, and fitted by least squares
// to every patch's miss with a penalty on its bending and twisting (a
// discrete thin-plate energy). How much bending to allow is chosen by
// five-fold cross-validation on the patches the model was not built on,
// among a few weights and no correction at all, so a chart whose misses are
// noise gets none. Node values are held within the largest miss measured in
// each channel, so the correction does not run beyond what was measured.
class ResidualCorrection {
  public:
    // axes: the ascending node positions of each axis, at least one each (an
    // axis of one node is constant). False when the axes are unusable or
    // memory runs out; the correction is then zero.
    bool fit(const std::array<std::vector<double>, 4>& axes,
             const std::vector<CorrectionSample>& samples);
    // Zero when nothing was fitted or cross-validation chose no correction.
    std::array<double, 3> evaluate(const std::array<double, 4>& point) const;
    // The bending weight chosen; negative when no correction was chosen.
    double bendingWeight() const { return weight_; }

  private:
    struct Stencil {
        std::array<int32_t, 16> nodes;
        std::array<double, 16> weights;
        int32_t count;
    };
    // One second difference along an axis: nodes mid - stride, mid, mid + stride.
    struct Bend {
        int32_t mid;
        int32_t stride;
        double c0, c1, c2;
        double length;
    };
    // One mixed difference, c times the alternating sum of a cell face's
    // corners: base, base + strideA, base + strideB and both.
    struct Twist {
        int32_t base;
        int32_t strideA, strideB;
        double c;
        double length;
    };
    void listBends();
    Stencil stencilOf(const std::array<double, 4>& point) const;
    static std::array<double, 3> interpolate(const Stencil& s, const std::vector<double>& values);
    // Solves the three channels over the samples whose flag is set.
    void solve(const std::vector<Stencil>& stencils, const std::vector<CorrectionSample>& samples,
               const std::vector<char>& use, double weight, std::vector<double>& values) const;
    void addBending(const std::vector<double>& values, double weight,
                    std::vector<double>& out) const;
    void addBendingDiagonal(double weight, std::vector<double>& diagonal) const;

    std::array<std::vector<double>, 4> axes_;
    std::array<int32_t, 4> strides_{};
    int32_t nodeCount_ = 0;
    std::vector<Bend> bends_;
    std::vector<Twist> twists_;
    // Three channels per node.
    std::vector<double> values_;
    double weight_ = -1.0;
};

}  // namespace gamutforge
