// PrinterModel: the forward model of a printer built from a measured chart.
#include "characterisation/printer_model.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "base/profile_params.h"
#include "base/spectral_tables.h"
#include "characterisation/residual_correction.h"
#include "measurement/measurement_set.h"
#include "measurement/paper_white.h"
#include "measurement/patch_code.h"
#include "measurement/patch_list.h"
#include "tables/shaped_grid3d.h"
#include "tables/shaped_grid4d.h"

namespace gamutforge {

namespace {

enum Ink { kC = 0, kM = 1, kY = 2, kK = 3 };

uint16_t codeOf(const PatchCode& code, int ink) {
    switch (ink) {
        case kC:
            return code.c;
        case kM:
            return code.m;
        case kY:
            return code.y;
        default:
            return code.k;
    }
}

// Charts written in percent put paper white near Y = 90; ICC consumers need
// Y near 1. Lab relative to paper white does not change with the scale.
constexpr double kPercentScaleThreshold = 2.0;

// The every-patch correction's widest cell along an ink. IT8.7/3 steps its
// lattice 40/70/100 %: the grey-balance patches inside those 30 % cells
// (60/45/45, 80/65/65) lie off every cell edge, a cell is multilinear between
// its corner nodes and cannot bend to follow them, and held out they were
// missed by up to 1.6 dE00 (60/45/45/100: 1.50, 0.61 with halved cells).
// 15 % cells fit that chart's mean better and its worst patch worse (held-out
// max 1.77 -> 1.97). The FOGRA and TR003-TR006 lattices step at most 15 % and
// keep their cells.
constexpr double kWidestCorrectionCell = 0.2;

// Nodes added inside every cell wider than kWidestCorrectionCell, evenly.
void splitWideCells(std::vector<double>& axis) {
    std::vector<double> finer;
    for (std::size_t i = 0; i + 1 < axis.size(); ++i) {
        const double width = axis[i + 1] - axis[i];
        // A cell exactly as wide as allowed stays whole despite rounding.
        const auto parts = static_cast<int32_t>(std::ceil(width / kWidestCorrectionCell - 1e-6));
        for (int32_t p = 0; p < parts; ++p) {
            finer.push_back(axis[i] + width * p / parts);
        }
    }
    if (!axis.empty()) {
        finer.push_back(axis.back());
    }
    axis = std::move(finer);
}

// The correction's nodes: C, M and Y at the chart's lattice steps, black at
// every level the chart printed on as many patches as a lattice needs, both
// ends always, and every cell wider than kWidestCorrectionCell split.
std::array<std::vector<double>, 4> correctionAxes(
    const std::array<std::vector<double>, 3>& latticeSteps, bool isRgb,
    const std::vector<CorrectionSample>& samples) {
    std::array<std::vector<double>, 4> axes;
    for (int ink = 0; ink < 3; ++ink) {
        std::vector<double>& axis = axes[static_cast<std::size_t>(ink)];
        axis = latticeSteps[static_cast<std::size_t>(ink)];
        axis.push_back(0.0);
        axis.push_back(1.0);
    }
    axes[kK].push_back(0.0);
    if (!isRgb) {
        std::map<double, int32_t> blackCounts;
        for (const CorrectionSample& sample : samples) {
            ++blackCounts[sample.point[kK]];
        }
        axes[kK].push_back(1.0);
        for (const auto& [k, count] : blackCounts) {
            if (count >= 8 && k > 0.0 && k < 1.0) {
                axes[kK].push_back(k);
            }
        }
    }
    for (std::vector<double>& axis : axes) {
        std::sort(axis.begin(), axis.end());
        axis.erase(std::unique(axis.begin(), axis.end()), axis.end());
        splitWideCells(axis);
    }
    return axes;
}

}  // namespace

// Everything the build reads of a set, band by band.
struct PrinterModel::Bands {
    const MeasurementSet& set;
    bool rgb;
    int32_t count;  // 71 spectral bands or X, Y, Z

    const double* of(int32_t sample, double xyz[3]) const {
        const MeasurementSample& s = set.samples[static_cast<std::size_t>(sample)];
        if (set.spectral) {
            return s.spectrum.data();
        }
        xyz[0] = s.X;
        xyz[1] = s.Y;
        xyz[2] = s.Z;
        return xyz;
    }
    // Ink amount 0..1 of a sample on one channel; RGB values are inverted.
    double inkAmount(int32_t sample, int ink) const {
        const double v =
            set.samples[static_cast<std::size_t>(sample)].device[static_cast<std::size_t>(ink)];
        return rgb ? 1.0 - v : v;
    }
    // A lattice's C, M and Y steps, as ink amounts.
    std::array<std::vector<double>, 3> stepsOf(const PatchGrid& grid) const {
        std::array<std::vector<double>, 3> steps;
        for (int32_t i = 0; i < grid.size; ++i) {
            steps[kC].push_back(inkAmount(grid.index(i, 0, 0), kC));
            steps[kM].push_back(inkAmount(grid.index(0, i, 0), kM));
            steps[kY].push_back(inkAmount(grid.index(0, 0, i), kY));
        }
        return steps;
    }
    // Paper white's bands.
    std::vector<double> paperWhite() const {
        double xyz[3];
        const double* v = of(set.paperWhiteIndex, xyz);
        return std::vector<double>(v, v + count);
    }
};

PrinterModel::PrinterModel(MeasurementSet& set, const ProfileParams& params)
    : set_(set), params_(params) {
    const char* space = set.fieldTable().deviceSpace;
    if (std::strncmp(space, "RGB", 3) == 0) {
        isRgb_ = true;
    } else if (std::strncmp(space, "CMYK", 4) != 0) {
        return;
    }
    // Without a paper white and colorimetry there is nothing to model against.
    if (!averagePaperWhite(set) || set.paperWhiteIndex < 0 || set.sampleCount() <= 3) {
        return;
    }
    for (const MeasurementSample& s : set.samples) {
        if (set.spectral && s.spectrum.size() != static_cast<std::size_t>(kSpectralBandCount)) {
            return;
        }
    }

    const int32_t n = set.sampleCount();
    PatchList all(n);
    PatchList singles(n);
    for (int32_t i = 0; i < n; ++i) {
        MeasurementSample& s = set.samples[static_cast<std::size_t>(i)];
        if (set.spectral) {
            const ColourTriple xyz = spectrumToXyz(s.spectrum.data(), kD50Table.data());
            s.X = xyz[0];
            s.Y = xyz[1];
            s.Z = xyz[2];
        }
        const PatchCode code = toPatchCode(set, i);
        all.addPatch(code);
        const int zeros = (code.c == 0) + (code.m == 0) + (code.y == 0) + (code.k == 0);
        if (zeros >= 3) {
            singles.addPatch(code);
        }
    }
    if (set.samples[static_cast<std::size_t>(set.paperWhiteIndex)].Y > kPercentScaleThreshold) {
        for (MeasurementSample& s : set.samples) {
            s.X /= 100.0;
            s.Y /= 100.0;
            s.Z /= 100.0;
            for (double& v : s.spectrum) {
                v /= 100.0;
            }
        }
    }
    // Cells that are not numbers, or a paper white that reflects nothing,
    // leave nothing to model against: without this the table would be NaN.
    const MeasurementSample& paper = set.samples[static_cast<std::size_t>(set.paperWhiteIndex)];
    if (!(paper.X > 0.0 && paper.Y > 0.0 && paper.Z > 0.0)) {
        return;
    }
    for (const MeasurementSample& s : set.samples) {
        if (!std::isfinite(s.X) || !std::isfinite(s.Y) || !std::isfinite(s.Z)) {
            return;
        }
    }
    built_ = true;
    // A spectral paper white with a band of zero reflectance divides by zero
    // in that band; such a chart is refused rather than modelled into NaNs.
    valid_ = build(all, singles) && labTable_.allFinite();
}

PrinterModel::~PrinterModel() = default;

cmsCIEXYZ PrinterModel::paperWhiteXyz() const {
    if (set_.paperWhiteIndex < 0) {
        return {0.0, 0.0, 0.0};
    }
    const MeasurementSample& white = set_.samples[static_cast<std::size_t>(set_.paperWhiteIndex)];
    return {white.X, white.Y, white.Z};
}

bool PrinterModel::build(PatchList& all, PatchList& singles) {
    const Bands bands{set_, isRgb_, set_.spectral ? kSpectralBandCount : 3};
    const std::vector<PatchList> ramps = singleInkRamps(singles);
    if (!allocateLabTable() || !rampsCoverInks(ramps)) {
        return false;
    }
    const std::vector<double> white = bands.paperWhite();
    if (!fitInkCurves(bands, ramps, white)) {
        return false;
    }
    const bool fitAll = params_.fitAllPatches == 1;
    if (fitAll) {
        // The model the job would make without fitting every patch: the
        // separation is made on it, and ramps the correction would bend
        // fall back to it.
        ShapedGrid4D plain;
        if (!findKLevels(bands, all, ramps[kK], false) ||
            !fitResiduals(bands, white, plain, false)) {
            return false;
        }
        tabulate(bands, white, plain);
        if (!latticeTable_.copyFrom(labTable_)) {
            return false;
        }
        corrected_ = true;
    }
    ShapedGrid4D residuals;
    if (!findKLevels(bands, all, ramps[kK], fitAll) ||
        !fitResiduals(bands, white, residuals, fitAll)) {
        return false;
    }
    tabulate(bands, white, residuals);
    if (fitAll) {
        correctWithAllPatches(bands, ramps);
    }
    return true;
}

std::vector<PatchList> PrinterModel::singleInkRamps(const PatchList& singles) {
    std::vector<PatchList> ramps;
    for (int ink = 0; ink < 4; ++ink) {
        ramps.emplace_back(singles.count());
        for (const PatchCode& code : singles.items()) {
            bool onRamp = true;
            for (int other = 0; other < 4; ++other) {
                onRamp = onRamp && (other == ink || codeOf(code, other) == 0);
            }
            if (onRamp) {
                ramps[static_cast<std::size_t>(ink)].addPatch(code);
            }
        }
        ramps[static_cast<std::size_t>(ink)].sortPatches("CMYK"[ink]);
    }
    return ramps;
}

bool PrinterModel::allocateLabTable() {
    const int32_t n = a2bGridSize(params_.a2bResolution, isRgb_);
    return labTable_.resize(n, n, n, isRgb_ ? 2 : n, 3, 1.0, 1.0, 1.0, 1.0);
}

bool PrinterModel::rampsCoverInks(const std::vector<PatchList>& ramps) const {
    for (int ink = 0; ink < (isRgb_ ? 3 : 4); ++ink) {
        const PatchList& r = ramps[static_cast<std::size_t>(ink)];
        if (r.count() < 2 || codeOf(r.item(0), ink) != 0 ||
            codeOf(r.item(r.count() - 1), ink) != 65535) {
            return false;
        }
    }
    return true;
}

bool PrinterModel::fitInkCurves(const Bands& bands, const std::vector<PatchList>& ramps,
                                const std::vector<double>& white) {
    const int32_t count = bands.count;
    for (int ink = 0; ink < 4; ++ink) {
        MultiCurve& curve = inkCurves_[static_cast<std::size_t>(ink)];
        if (isRgb_ && ink == kK) {
            const double positions[2] = {0.0, 1.0};
            curve.set(1, count - 1, positions);
            for (int32_t knot = 0; knot < 2; ++knot) {
                for (int32_t b = 0; b < count; ++b) {
                    curve.setValue(knot, b, 1.0);
                }
            }
            continue;
        }
        const PatchList& ramp = ramps[static_cast<std::size_t>(ink)];
        std::vector<double> positions(static_cast<std::size_t>(ramp.count()));
        for (int32_t j = 0; j < ramp.count(); ++j) {
            positions[static_cast<std::size_t>(j)] =
                bands.inkAmount(static_cast<int32_t>(ramp.item(j).index), ink);
        }
        curve.set(ramp.count() - 1, count - 1, positions.data());
        if (!curve.valid()) {
            return false;
        }
        for (int32_t j = 0; j < ramp.count(); ++j) {
            double xyz[3];
            const double* v = bands.of(static_cast<int32_t>(ramp.item(j).index), xyz);
            for (int32_t b = 0; b < count; ++b) {
                // A band the paper does not reflect at all carries no ink information.
                curve.setValue(j, b,
                               white[static_cast<std::size_t>(b)] != 0.0
                                   ? v[b] / white[static_cast<std::size_t>(b)]
                                   : 1.0);
            }
        }
    }
    return true;
}

// Lattices that never grow as black increases, unless the job asks for every
// level the chart measured. Charts of the IT8.7/4 kind print a finer lattice
// at 20 % black than at 10 %; the shrinking rule drops it, and dark colours
// with a little black are then only interpolated between coarser levels.
//
// A level is found when it printed paper, the three overprints of two full
// inks and a lattice; IT8.7/4 charts print the overprints at 10 % black
// beside a lattice that stops at 70 %, so by default that level enters with
// its 70 % residuals, which the shaped grid holds flat up to full ink. When
// the job fits every patch, such a partial level is left to the correction
// (which sees all its patches) and black is interpolated between complete
// levels instead.
bool PrinterModel::findKLevels(const Bands& bands, const PatchList& all, const PatchList& kRamp,
                               bool fitAll) {
    const bool keepEveryLevel = params_.keepKLevels == 1 || fitAll;
    const auto reachesFullInk = [&](const PatchGrid& grid) {
        const int32_t last = grid.size - 1;
        return bands.inkAmount(grid.index(last, 0, 0), kC) >= 1.0 &&
               bands.inkAmount(grid.index(0, last, 0), kM) >= 1.0 &&
               bands.inkAmount(grid.index(0, 0, last), kY) >= 1.0;
    };
    const auto noteSteps = [&](const PatchGrid& grid) {
        if (!fitAll) {
            return;
        }
        const std::array<std::vector<double>, 3> steps = bands.stepsOf(grid);
        for (std::size_t ink = 0; ink < steps.size(); ++ink) {
            latticeSteps_[ink].insert(latticeSteps_[ink].end(), steps[ink].begin(),
                                      steps[ink].end());
        }
    };
    const int32_t slots = isRgb_ ? 2 : kRamp.count();
    kLevelGrids_ = std::make_unique<PatchGrid[]>(static_cast<std::size_t>(slots));
    kLevelPositions_ = std::make_unique<double[]>(static_cast<std::size_t>(slots));
    if (!findPatchGrid(kLevelGrids_[0], all, 0)) {
        return false;
    }
    kLevelPositions_[0] = 0.0;
    kLevelCount_ = 1;
    noteSteps(kLevelGrids_[0]);
    if (isRgb_) {
        if (!findPatchGrid(kLevelGrids_[1], all, 0)) {
            return false;
        }
        kLevelPositions_[1] = 1.0;
        kLevelCount_ = 2;
        return true;
    }
    int32_t lastSize = kLevelGrids_[0].size;
    for (int32_t j = 1; j < kRamp.count(); ++j) {
        PatchGrid& slot = kLevelGrids_[static_cast<std::size_t>(kLevelCount_)];
        const bool found = findPatchGrid(slot, all, kRamp.item(j).k);
        if (found) {
            noteSteps(slot);
        }
        const bool partial = fitAll && found && j + 1 < kRamp.count() && !reachesFullInk(slot);
        if (found && !partial && (keepEveryLevel || slot.size <= lastSize)) {
            kLevelPositions_[static_cast<std::size_t>(kLevelCount_)] =
                bands.inkAmount(static_cast<int32_t>(kRamp.item(j).index), kK);
            lastSize = slot.size;
            ++kLevelCount_;
        } else {
            slot = PatchGrid{};
        }
    }
    // Negated so that a position that is not a number passes, as it always has.
    return !(kLevelPositions_[static_cast<std::size_t>(kLevelCount_ - 1)] < 1.0);
}

bool PrinterModel::fitResiduals(const Bands& bands, const std::vector<double>& white,
                                ShapedGrid4D& residuals, bool fitAll) {
    const int32_t count = bands.count;
    std::vector<double> tc(static_cast<std::size_t>(count)), tm(tc), ty(tc), tk(tc);
    const std::unique_ptr<ShapedGrid3D[]> slices =
        std::make_unique<ShapedGrid3D[]>(static_cast<std::size_t>(kLevelCount_));
    for (int32_t u = 0; u < kLevelCount_; ++u) {
        const PatchGrid& grid = kLevelGrids_[static_cast<std::size_t>(u)];
        const int32_t size = grid.size;
        const std::array<std::vector<double>, 3> steps = bands.stepsOf(grid);
        ShapedGrid3D& slice = slices[static_cast<std::size_t>(u)];
        if (!slice.build(steps[kC].data(), steps[kM].data(), steps[kY].data(), size, size, size,
                         count, 1)) {
            return false;
        }
        inkCurves_[kK].evaluate(kLevelPositions_[static_cast<std::size_t>(u)], tk.data());
        for (int32_t i = 0; i < size; ++i) {
            for (int32_t j = 0; j < size; ++j) {
                for (int32_t l = 0; l < size; ++l) {
                    const int32_t s = grid.index(i, j, l);
                    inkCurves_[kC].evaluate(bands.inkAmount(s, kC), tc.data());
                    inkCurves_[kM].evaluate(bands.inkAmount(s, kM), tm.data());
                    inkCurves_[kY].evaluate(bands.inkAmount(s, kY), ty.data());
                    double xyz[3];
                    const double* v = bands.of(s, xyz);
                    for (int32_t b = 0; b < count; ++b) {
                        const auto k = static_cast<std::size_t>(b);
                        slice.set(i, j, l, b, v[b] - white[k] * tc[k] * tm[k] * ty[k] * tk[k]);
                    }
                }
            }
        }
    }
    if (fitAll) {
        for (int32_t u = 1; u < kLevelCount_; ++u) {
            if (!borrowShapeBelow(bands, u, slices[static_cast<std::size_t>(u - 1)],
                                  slices[static_cast<std::size_t>(u)])) {
                return false;
            }
        }
    }
    return residuals.build(kLevelCount_, kLevelPositions_.get(), slices.get());
}

// A black level printed only at the corners of its lattice (IT8.7/3 prints
// full black with paper, the overprints and the grey balance patches only)
// says nothing about its residual between them, and a residual interpolated
// from eight corners misses its grey balance by up to 6 L*. The level below
// has the shape: the level keeps it, moved by what the two levels differ at
// the corners.
bool PrinterModel::borrowShapeBelow(const Bands& bands, int32_t level, ShapedGrid3D& lower,
                                    ShapedGrid3D& upper) {
    const PatchGrid& top = kLevelGrids_[static_cast<std::size_t>(level)];
    const PatchGrid& below = kLevelGrids_[static_cast<std::size_t>(level - 1)];
    if (top.size != 2 || below.size <= 2) {
        return true;
    }
    const int32_t count = bands.count;
    const InterpolationMethod method = interpolationMethodOf(params_.interpolation);
    // out = base + sign * sampled, at each node of out's lattice (base's own).
    std::vector<double> value(static_cast<std::size_t>(count));
    const auto combine = [&](const std::array<std::vector<double>, 3>& axes,
                             const ShapedGrid3D& base, ShapedGrid3D& sampled, double sign,
                             ShapedGrid3D& out) {
        const auto n = static_cast<int32_t>(axes[0].size());
        if (!out.build(axes[0].data(), axes[1].data(), axes[2].data(), n, n, n, count, 1)) {
            return false;
        }
        for (int32_t i = 0; i < n; ++i) {
            for (int32_t j = 0; j < n; ++j) {
                for (int32_t l = 0; l < n; ++l) {
                    const double point[3] = {axes[0][static_cast<std::size_t>(i)],
                                             axes[1][static_cast<std::size_t>(j)],
                                             axes[2][static_cast<std::size_t>(l)]};
                    sampled.evaluate(point, value.data(), method);
                    for (int32_t b = 0; b < count; ++b) {
                        out.set(i, j, l, b,
                                base.grid().get(i, j, l, b) +
                                    sign * value[static_cast<std::size_t>(b)]);
                    }
                }
            }
        }
        return true;
    };
    ShapedGrid3D corners;
    ShapedGrid3D shaped;
    return combine(bands.stepsOf(top), upper, lower, -1.0, corners) &&
           combine(bands.stepsOf(below), lower, corners, 1.0, shaped) && upper.copyFrom(shaped);
}

void PrinterModel::tabulate(const Bands& bands, const std::vector<double>& white,
                            ShapedGrid4D& residuals) {
    const int32_t count = bands.count;
    const InterpolationMethod method = interpolationMethodOf(params_.interpolation);
    const cmsCIEXYZ paper = paperWhiteXyz();
    const ColourTriple paperXyz = {paper.X, paper.Y, paper.Z};
    std::vector<double> tc(static_cast<std::size_t>(count)), tm(tc), ty(tc), tk(tc);
    std::vector<double> residual(static_cast<std::size_t>(count));
    std::vector<double> prediction(static_cast<std::size_t>(count));
    const int32_t n = labTable_.nx();
    const int32_t nk = labTable_.nw();
    for (int32_t w = 0; w < nk; ++w) {
        const double k = labTable_.nodeCoordinate(w, 3);
        inkCurves_[kK].evaluate(k, tk.data());
        for (int32_t i = 0; i < n; ++i) {
            const double c = labTable_.nodeCoordinate(i, 0);
            inkCurves_[kC].evaluate(c, tc.data());
            for (int32_t j = 0; j < n; ++j) {
                const double m = labTable_.nodeCoordinate(j, 1);
                inkCurves_[kM].evaluate(m, tm.data());
                for (int32_t l = 0; l < n; ++l) {
                    const double y = labTable_.nodeCoordinate(l, 2);
                    inkCurves_[kY].evaluate(y, ty.data());
                    const double point[4] = {c, m, y, k};
                    residuals.evaluate(point, residual.data(), method);
                    for (int32_t b = 0; b < count; ++b) {
                        const auto q = static_cast<std::size_t>(b);
                        prediction[q] = white[q] * tc[q] * tm[q] * ty[q] * tk[q] + residual[q];
                    }
                    const ColourTriple xyz =
                        set_.spectral ? spectrumToXyz(prediction.data(), kD50Table.data())
                                      : ColourTriple{prediction[0], prediction[1], prediction[2]};
                    const ColourTriple lab = xyzToLab(xyz, paperXyz);
                    labTable_.set(i, j, l, w, 0, lab[0]);
                    labTable_.set(i, j, l, w, 1, lab[1]);
                    labTable_.set(i, j, l, w, 2, lab[2]);
                }
            }
        }
    }
}

void PrinterModel::correctWithAllPatches(const Bands& bands, const std::vector<PatchList>& ramps) {
    const cmsCIEXYZ paper = paperWhiteXyz();
    const ColourTriple paperXyz = {paper.X, paper.Y, paper.Z};
    const int32_t n = set_.sampleCount();
    std::vector<char> anchored(static_cast<std::size_t>(n), 0);
    const auto anchor = [&](int64_t index) {
        if (index >= 0 && index < n) {
            anchored[static_cast<std::size_t>(index)] = 1;
        }
    };
    anchor(set_.paperWhiteIndex);
    for (const PatchList& ramp : ramps) {
        for (const PatchCode& code : ramp.items()) {
            anchor(code.index);
        }
    }
    for (int32_t level = 0; level < kLevelCount_; ++level) {
        for (int32_t index : kLevelGrids_[static_cast<std::size_t>(level)].indices) {
            anchor(index);
        }
    }
    std::vector<CorrectionSample> samples;
    samples.reserve(static_cast<std::size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const MeasurementSample& s = set_.samples[static_cast<std::size_t>(i)];
        CorrectionSample sample{};
        sample.anchored = anchored[static_cast<std::size_t>(i)] != 0;
        for (int ink = 0; ink < (isRgb_ ? 3 : 4); ++ink) {
            sample.point[static_cast<std::size_t>(ink)] = bands.inkAmount(i, ink);
        }
        double point[4] = {sample.point[0], sample.point[1], sample.point[2], sample.point[3]};
        double model[3];
        labTable_.interpolate(point, model);
        const ColourTriple lab = xyzToLab(ColourTriple{s.X, s.Y, s.Z}, paperXyz);
        for (std::size_t c = 0; c < 3; ++c) {
            sample.miss[c] = lab[c] - model[c];
        }
        samples.push_back(sample);
    }
    ResidualCorrection correction;
    if (!correction.fit(correctionAxes(latticeSteps_, isRgb_, samples), samples) ||
        correction.bendingWeight() < 0.0) {
        return;
    }
    const int32_t nodes = labTable_.nx();
    for (int32_t w = 0; w < labTable_.nw(); ++w) {
        const double k = isRgb_ ? 0.0 : labTable_.nodeCoordinate(w, 3);
        for (int32_t i = 0; i < nodes; ++i) {
            for (int32_t j = 0; j < nodes; ++j) {
                for (int32_t l = 0; l < nodes; ++l) {
                    const std::array<double, 3> add = correction.evaluate(
                        {labTable_.nodeCoordinate(i, 0), labTable_.nodeCoordinate(j, 1),
                         labTable_.nodeCoordinate(l, 2), k});
                    for (int32_t c = 0; c < 3; ++c) {
                        labTable_.set(
                            i, j, l, w, c,
                            labTable_.get(i, j, l, w, c) + add[static_cast<std::size_t>(c)]);
                    }
                }
            }
        }
    }
    keepRampsMonotone();
}

void PrinterModel::keepRampsMonotone() {
    const int32_t n = labTable_.nx();
    const int32_t nk = labTable_.nw();
    using Node = std::array<int32_t, 4>;
    // Each guarded line as pairs of nodes whose lightness must not rise from
    // the first to the second. Single-ink ramps and the C = M = Y diagonal
    // run along edges and cube diagonals, which lcms2 interpolates between
    // their own nodes; along C = M = Y = K it blends the two black slices,
    // so each step also involves the nodes one slice up and one slice down.
    std::vector<std::vector<std::pair<Node, Node>>> lines;
    const int inks = isRgb_ ? 3 : 4;
    const int32_t slices = isRgb_ ? nk : 1;
    for (int32_t w0 = 0; w0 < slices; ++w0) {
        for (int ink = 0; ink <= inks; ++ink) {
            std::vector<std::pair<Node, Node>> line;
            const int32_t steps = ink == kK && !isRgb_ ? nk : n;
            for (int32_t t = 1; t < steps; ++t) {
                const auto at = [&](int32_t v) {
                    if (ink == inks) {
                        return Node{v, v, v, w0};
                    }
                    Node node{0, 0, 0, w0};
                    node[static_cast<std::size_t>(ink)] = v;
                    return node;
                };
                line.emplace_back(at(t - 1), at(t));
            }
            lines.push_back(std::move(line));
        }
    }
    if (!isRgb_ && nk == n) {
        std::vector<std::pair<Node, Node>> line;
        for (int32_t t = 1; t < n; ++t) {
            const Node a{t - 1, t - 1, t - 1, t - 1};
            const Node b{t, t, t, t - 1};
            const Node c{t - 1, t - 1, t - 1, t};
            const Node d{t, t, t, t};
            line.insert(line.end(), {{a, b}, {a, c}, {b, d}, {c, d}});
        }
        lines.push_back(std::move(line));
    }
    const auto lightness = [](const Grid4D& table, const Node& v) {
        return table.get(v[0], v[1], v[2], v[3], 0);
    };
    for (const std::vector<std::pair<Node, Node>>& line : lines) {
        bool monotone = true;
        for (const auto& [from, to] : line) {
            monotone = monotone && lightness(labTable_, to) <= lightness(labTable_, from);
        }
        if (monotone) {
            continue;
        }
        for (const auto& pair : line) {
            for (const Node& v : {pair.first, pair.second}) {
                for (int32_t c = 0; c < 3; ++c) {
                    labTable_.set(v[0], v[1], v[2], v[3], c,
                                  latticeTable_.get(v[0], v[1], v[2], v[3], c));
                }
            }
        }
    }
}

}  // namespace gamutforge
