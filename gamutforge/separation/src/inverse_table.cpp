// InverseTable: building the Lab-to-device tables and their gamut distance.
#include "separation/inverse_table.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "hue_correction_table.h"

namespace gamutforge {

namespace {

// Mode-1 weight of the plain gamut's nearest point over the hue angle, at
// k pi / 60 for k = 9 ... 54 (zero elsewhere): the mapping keeps the printer's
// own hues between yellow-green and green, where CIECAM02 lines bend most.
constexpr int32_t kHueWeightFirst = 9;
constexpr double kHueWeights[] = {
    0.00102076, 0.00415957, 0.01051374, 0.02118057, 0.03725737, 0.05984144, 0.09003007, 0.12892057,
    0.17761023, 0.23528246, 0.30112065, 0.37328746, 0.44986898, 0.52895132, 0.60862058, 0.68696287,
    0.76206427, 0.83099015, 0.89072929, 0.93827051, 0.97251650, 0.99318657, 1.00000000, 0.99267609,
    0.97093413, 0.93449343, 0.88498718, 0.82404857, 0.75433156, 0.67856664, 0.59948430, 0.51981504,
    0.44147275, 0.36637135, 0.29642472, 0.23354677, 0.17965137, 0.13473854, 0.09799168, 0.06859419,
    0.04572947, 0.02858092, 0.01633196, 0.00816599, 0.00326640, 0.00081660,
};
constexpr int32_t kHueWeightSteps = 120;

constexpr double kSaturationBoost = 1.09;

// A weight parameter 0 ... 100 becomes 1 ... 11.
double weightFrom(int32_t value) {
    return value >= 0 && value <= 100 ? value / 10.0 + 1.0 : 1.0;
}

}  // namespace

InverseTable::InverseTable() {
    double values[kHueWeightSteps + 1] = {};
    std::copy(std::begin(kHueWeights), std::end(kHueWeights), values + kHueWeightFirst);
    hueWeight_.setUniform(kHueWeightSteps, 0.0, 2.0 * std::numbers::pi, values);
}

InverseTable::~InverseTable() = default;

void InverseTable::configure(const ProfileParams& params) {
    mode_ = params.mode >= 1 && params.mode <= 3 ? params.mode : 1;
    gridSize_ = b2aGridSize(params.b2aResolution);
    interpolation_ = params.interpolation == 1   ? InterpolationMethod::CatmullRom
                     : params.interpolation == 2 ? InterpolationMethod::BSpline
                                                 : InterpolationMethod::Tetrahedral;
    smoothing_ = params.smoothing >= 1 && params.smoothing <= 10 ? params.smoothing : 0;
    openShadows_ = params.openShadows == 1;
    preserveGrey_ = params.preserveGrey == 1;
    lightWeight_ = weightFrom(params.weightLight);
    midWeight_ = weightFrom(params.weightMid);
    shadowWeight_ = weightFrom(params.weightShadow);
    chromaTolerance_ =
        params.chromaTol >= 0 && params.chromaTol <= 100 ? params.chromaTol / 100.0 * 10.0 : 0.5;
    dynamicWhite_ =
        params.dynamicWhite >= 2 && params.dynamicWhite <= 100 ? params.dynamicWhite / 100.0 : 0.0;
    centreIndex_ = (gridSize_ - 1) / 2;
}

int32_t InverseTable::build(const Grid3D& input, const ColourTriple& mediaWhite,
                            const ProfileParams& params, std::FILE* progress) {
    progress_ = progress;
    errorCode_ = kSuccess;
    if (!buildHueCorrectionTable(hueCorrection_)) {
        return errorCode_ = kHueCorrectionFailed;
    }
    configure(params);
    mediaWhite_ = mediaWhite;
    const bool copied =
        dynamicWhite_ > 0.01 ? applyDynamicWhite(input, mediaWhite) : labTable_.copyFrom(input);
    gamut_ = std::make_unique<GamutModel>(false);
    // Without L*, a* and b* on every node there is no gamut to build.
    if (!copied || labTable_.channels() < 3 ||
        gamut_->buildFromRgbTable(labTable_, smoothing_, interpolation_) < 0) {
        return errorCode_ = kGamutFailed;
    }
    const bool greyValid = preserveGrey_
                               ? greyAxis_.buildGreyAxisFromEqualRgb(labTable_, smoothing_)
                               : greyAxis_.buildGreyAxis(*gamut_, chromaTolerance_, smoothing_);
    if (!greyValid) {
        return errorCode_ = kGreyAxisInvalid;
    }
    if (!allocateTables()) {
        return errorCode_ = kAllocationFailed;
    }
    setBlackPoint();
    errorCode_ = mode_ == 3 ? invertClipped() : mode_ == 2 ? invertNearest() : invertMapped();
    if (errorCode_ != kSuccess) {
        return errorCode_;
    }
    finish();
    reportProgress(100);
    return errorCode_;
}

bool InverseTable::applyDynamicWhite(const Grid3D& input, const ColourTriple& mediaWhite) {
    if (!labTable_.copyFrom(input) || labTable_.channels() < 3) {
        return false;
    }
    const ColourTriple paper = xyzToLabD50(mediaWhite);
    const double d = dynamicWhite_;
    const ColourTriple target = {d * paper[0] + (1.0 - d) * 100.0, d * paper[1], d * paper[2]};
    for (int32_t z = 0; z < labTable_.nz(); ++z) {
        const double dz = 1.0 - labTable_.nodeCoordinate(z, 2);
        for (int32_t y = 0; y < labTable_.ny(); ++y) {
            const double dy = 1.0 - labTable_.nodeCoordinate(y, 1);
            for (int32_t x = 0; x < labTable_.nx(); ++x) {
                const double dx = 1.0 - labTable_.nodeCoordinate(x, 0);
                // Twice the ink vector's length: from half of it on, a colour
                // is read against the full target white.
                const double v = std::min(1.0, 2.0 * std::sqrt(dx * dx + dy * dy + dz * dz));
                const ColourTriple white =
                    labToXyzD50({v * target[0] + (1.0 - v) * 100.0, v * target[1] + (1.0 - v) * 0.0,
                                 v * target[2] + (1.0 - v) * 0.0});
                const ColourTriple lab = {labTable_.get(x, y, z, 0), labTable_.get(x, y, z, 1),
                                          labTable_.get(x, y, z, 2)};
                const ColourTriple moved = xyzToLabD50(labToXyz(lab, white));
                for (int32_t c = 0; c < 3; ++c) {
                    labTable_.set(x, y, z, c, moved[c]);
                }
            }
        }
    }
    return true;
}

bool InverseTable::allocateTables() {
    const int32_t n = gridSize_;
    return rawTable_.resize(n, n, n, 3, 100.0, 256.0, 256.0) &&
           outsideTable_.resize(n, n, n, 1, 100.0, 256.0, 256.0) &&
           compensatedTable_.resize(n, n, n, 3, 100.0, 256.0, 256.0) &&
           saturatedTable_.resize(n, n, n, 3, 100.0, 256.0, 256.0);
}

void InverseTable::setBlackPoint() {
    greyAxis_.copyBlackEnd(blackEnd_);
    for (int32_t c = 0; c < 3; ++c) {
        blackDevice_[c] = 1.0 - blackEnd_.device[c];
    }
    blackL_ = blackEnd_.lab[0];
    blackXyz_ = labToXyzD50({blackL_, 0.0, 0.0});
    lightRange_ = 100.0 - blackL_;
}

void InverseTable::setNeutralColumn() {
    for (int32_t x = 0; x < gridSize_; ++x) {
        const double lightness = rawTable_.nodeCoordinate(x, 0);
        rawTable_.set(x, centreIndex_, centreIndex_, 0, 1.0 - greyAxis_.greyC(lightness));
        rawTable_.set(x, centreIndex_, centreIndex_, 1, 1.0 - greyAxis_.greyM(lightness));
        rawTable_.set(x, centreIndex_, centreIndex_, 2, 1.0 - greyAxis_.greyY(lightness));
    }
}

ColourTriple InverseTable::nodeLab(int32_t x, int32_t y, int32_t z) const {
    return {rawTable_.nodeCoordinate(x, 0), rawTable_.nodeCoordinate(y, 1) - 128.0,
            rawTable_.nodeCoordinate(z, 2) - 128.0};
}

void InverseTable::evaluate(const Grid3D& table, const double point[3], double out[3]) const {
    if (interpolation_ == InterpolationMethod::Tetrahedral) {
        table.interpolate(point, out);
        return;
    }
    const auto cubic = [&](const double* p) {
        return interpolation_ == InterpolationMethod::CatmullRom
                   ? table.interpolateCatmullRom(p, out)
                   : table.interpolateBSpline(p, out);
    };
    if (cubic(point)) {
        return;
    }
    // Black point compensation can move saturated corners of Lab space more
    // than a cell beyond the table, where the cubic lookups give no value;
    // they take the value at the nearest point of the table instead.
    const double clamped[3] = {std::clamp(point[0], 0.0, table.rangeX()),
                               std::clamp(point[1], 0.0, table.rangeY()),
                               std::clamp(point[2], 0.0, table.rangeZ())};
    cubic(clamped);
}

void InverseTable::compensate(Grid3D& table, double chromaBoost,
                              std::vector<double>* lightAt) const {
    const double sx = (kD50White[0] - blackXyz_[0]) / kD50White[0];
    const double sy = 1.0 - blackXyz_[1];
    const double sz = (kD50White[2] - blackXyz_[2]) / kD50White[2];
    for (int32_t z = 0; z < gridSize_; ++z) {
        for (int32_t y = 0; y < gridSize_; ++y) {
            const bool neutral = y == centreIndex_ && z == centreIndex_;
            for (int32_t x = 0; x < gridSize_; ++x) {
                ColourTriple lab = nodeLab(x, y, z);
                lab[1] = std::clamp(lab[1] * chromaBoost, -128.0, 128.0);
                lab[2] = std::clamp(lab[2] * chromaBoost, -128.0, 128.0);
                const ColourTriple xyz = labToXyzD50(lab);
                ColourTriple moved =
                    xyzToLabD50({xyz[0] * sx + blackXyz_[0], xyz[1] * sy + blackXyz_[1],
                                 xyz[2] * sz + blackXyz_[2]});
                if (neutral) {
                    moved[1] = 0.0;
                    moved[2] = 0.0;
                }
                const double point[3] = {moved[0], moved[1] + 128.0, moved[2] + 128.0};
                double device[3];
                evaluate(rawTable_, point, device);
                for (int32_t c = 0; c < 3; ++c) {
                    table.set(x, y, z, c, device[c]);
                }
                if (neutral && lightAt != nullptr) {
                    (*lightAt)[x] = labTable_.interpolateChannel(device, 0);
                }
            }
        }
    }
}

void InverseTable::finish() {
    std::vector<double> lightAt(gridSize_, 0.0);
    compensate(compensatedTable_, 1.0, &lightAt);
    compensate(saturatedTable_, kSaturationBoost, nullptr);
    for (int32_t c = 0; c < 3; ++c) {
        compensatedTable_.set(0, centreIndex_, centreIndex_, c, blackDevice_[c]);
        saturatedTable_.set(0, centreIndex_, centreIndex_, c, blackDevice_[c]);
    }
    if (!openShadows_) {
        return;
    }
    // Printed L* of the neutral column over the nominal L* of its nodes.
    const int32_t last = gridSize_ - 1;
    std::vector<double> nominal(gridSize_);
    std::vector<double> printed(gridSize_);
    nominal[0] = 0.0;
    printed[0] = blackL_;
    for (int32_t g = 1; g < last; ++g) {
        nominal[g] = rawTable_.nodeCoordinate(g, 0);
        printed[g] = lightAt[g];
    }
    nominal[last] = 100.0;
    printed[last] = 100.0;
    Curve1D curve;
    curve.set(last, nominal.data(), printed.data());
    // Respace the rows so that the neutral column prints evenly from black to
    // white; all rows are read before any is replaced.
    for (int32_t g = 1; g < last; ++g) {
        const double lightness = curve.inverse(blackL_ + g * lightRange_ / last);
        for (int32_t z = 0; z < gridSize_; ++z) {
            for (int32_t y = 0; y < gridSize_; ++y) {
                const double point[3] = {lightness, compensatedTable_.nodeCoordinate(y, 1),
                                         compensatedTable_.nodeCoordinate(z, 2)};
                double device[3];
                evaluate(compensatedTable_, point, device);
                for (int32_t c = 0; c < 3; ++c) {
                    saturatedTable_.set(g, y, z, c, device[c]);
                }
            }
        }
    }
    for (int32_t g = 1; g < last; ++g) {
        for (int32_t z = 0; z < gridSize_; ++z) {
            for (int32_t y = 0; y < gridSize_; ++y) {
                for (int32_t c = 0; c < 3; ++c) {
                    compensatedTable_.set(g, y, z, c, saturatedTable_.get(g, y, z, c));
                }
            }
        }
    }
}

void InverseTable::reportProgress(int32_t value) const {
    if (progress_ == nullptr) {
        return;
    }
    std::fprintf(progress_, "$%d\n", static_cast<int>(value));
    std::fflush(progress_);
}

std::unique_ptr<InverseTable> buildInverseTable(const Grid3D& input, const ColourTriple& mediaWhite,
                                                const ProfileParams& params, std::FILE* progress) {
    auto table = std::make_unique<InverseTable>();
    table->build(input, mediaWhite, params, progress);
    return table;
}

}  // namespace gamutforge
