// GreyAxis: the printer's neutral axis through its gamut, and its ends.
#include "separation/grey_axis.h"

#include <algorithm>
#include <cmath>

#include "characterisation/smoothers.h"
#include "separation/gamut_model.h"
#include "tables/grid_inversion.h"

namespace gamutforge {

namespace {

enum PointField { kC, kM, kY, kL, kA, kB, kChroma, kPointFields };

// The inverse search weighs lightness this much more than a* and b*, so the
// axis follows the lightness levels and gives way on chroma instead.
constexpr double kLightnessWeight = 6.0;
// Outlines are smoothed like this before the sweep looks at them.
constexpr int32_t kOutlineSmoothing = 15;
// Lightness gap that keeps a one-point axis a valid curve.
constexpr double kMinimalRise = 0.0001;

}  // namespace

GreyAxis::GreyAxis() : slices_(kSlices) {}

bool GreyAxis::levelHasOutline(const GamutModel& gamut, double lightness, int32_t slot) {
    if (method_ == Method::Reference) {
        Polyline2D& outline = slices_[slot];
        gamut.sliceAt(lightness, outline);
        if (outline.count() > 1) {
            GamutModel::smoothSlice(outline, kOutlineSmoothing);
        }
        return outline.count() > 1 && outline.isClosed();
    }
    int32_t hues = 0;
    for (int32_t k = 0; k < gamut.hueSteps() && hues < 3; ++k) {
        if (gamut.hueMinL(k) <= lightness && lightness <= gamut.hueMaxL(k)) {
            ++hues;
        }
    }
    return hues >= 3;
}

bool GreyAxis::prepareSearchGrid(const Grid3D& labGrid) {
    Grid3D& grid = searchGrid_;
    if (grid.failed() || grid.nx() != labGrid.nx() || grid.ny() != labGrid.ny() ||
        grid.nz() != labGrid.nz() || grid.channels() != labGrid.channels() ||
        grid.rangeX() != labGrid.rangeX() || grid.rangeY() != labGrid.rangeY() ||
        grid.rangeZ() != labGrid.rangeZ()) {
        if (!grid.resize(labGrid.nx(), labGrid.ny(), labGrid.nz(), labGrid.channels(),
                         labGrid.rangeX(), labGrid.rangeY(), labGrid.rangeZ())) {
            return false;
        }
    }
    for (int32_t c = 0; c < grid.channels(); ++c) {
        const double scale = c == 0 ? kLightnessWeight : 1.0;
        for (int32_t z = 0; z < grid.nz(); ++z) {
            for (int32_t y = 0; y < grid.ny(); ++y) {
                for (int32_t x = 0; x < grid.nx(); ++x) {
                    const double value = labGrid.get(x, y, z, c);
                    grid.set(x, y, z, c, c == 0 ? value * scale : value);
                }
            }
        }
    }
    indexed_ = method_ == Method::Quick && nodeIndex_.build(grid);
    return true;
}

void GreyAxis::addPoint(const double device[3], const double lab[3]) {
    points_[kC].push_back(device[0]);
    points_[kM].push_back(device[1]);
    points_[kY].push_back(device[2]);
    points_[kL].push_back(lab[0]);
    points_[kA].push_back(lab[1]);
    points_[kB].push_back(lab[2]);
    points_[kChroma].push_back(std::sqrt(lab[1] * lab[1] + lab[2] * lab[2]));
}

void GreyAxis::addSearchedPoint(const GamutModel& gamut, double lightness) {
    const double target[3] = {kLightnessWeight * lightness, 0.0, 0.0};
    double start[3];
    double found[3];
    if (indexed_) {
        nodeIndex_.nearest(searchGrid_, target, start);
    } else {
        findNearestNode(searchGrid_, target, start);
    }
    invert(searchGrid_, start, target, found);
    double device[3];
    double lab[3];
    gamut.sampler().deviceGrid.interpolate(found, device);
    gamut.sampler().labGrid.interpolate(found, lab);
    // The axis must rise strictly in L* to be a curve over L*.
    if (!points_[kL].empty() && !(lab[0] > points_[kL].back())) {
        return;
    }
    addPoint(device, lab);
}

bool GreyAxis::buildGreyAxis(const GamutModel& gamut, double tolerance, int32_t smoothing,
                             Method method) {
    valid_ = false;
    method_ = method;
    if (!gamut.valid()) {
        return false;
    }
    const double lowest = std::max(gamut.blackL(), 0.0);
    const double highest = std::min(gamut.whiteL(), 100.0);
    const double range = highest - lowest;
    const int32_t steps = std::max(2 * static_cast<int32_t>(std::lround(range)), 10);
    const double step = range / steps;

    // Sweep: levels_[j] holds the L* of level j when it has an outline, else 0.
    levels_.assign(static_cast<std::size_t>(steps) + 1, 0.0);
    int32_t first = -1;
    for (int32_t j = 0; j <= steps; ++j) {
        const double lightness = lowest + j * step;
        if (levelHasOutline(gamut, lightness, j)) {
            levels_[j] = lightness;
            if (first < 0) {
                first = j;
            }
        }
    }
    if (first < 0) {
        return false;
    }
    // The darkest outline may start between two levels: look closer below.
    if (first > 0 && step > 0.0) {
        for (int32_t b = 1; b <= 9; ++b) {
            const double lightness = levels_[first] - step + step * b / 10.0;
            if (levelHasOutline(gamut, lightness, first - 1)) {
                --first;
                levels_[first] = lightness;
                break;
            }
        }
    }

    if (!prepareSearchGrid(gamut.sampler().labGrid)) {
        return false;
    }
    for (std::vector<double>& field : points_) {
        field.clear();
    }
    addSearchedPoint(gamut, levels_[first]);
    for (int32_t j = first + 1; j <= steps; ++j) {
        if (levels_[j] > 0.0) {
            addSearchedPoint(gamut, levels_[j]);
        }
    }
    finishCurves(smoothing);
    setEnds(tolerance);
    valid_ = true;
    return true;
}

bool GreyAxis::buildGreyAxisFromEqualRgb(const Grid3D& table, int32_t smoothing) {
    valid_ = false;
    if (table.failed() || table.channels() < 1) {
        return false;
    }
    for (std::vector<double>& field : points_) {
        field.clear();
    }
    const double black[3] = {0.0, 0.0, 0.0};
    const double fullInk[3] = {1.0, 1.0, 1.0};
    double lab[3] = {table.interpolateChannel(black, 0), 0.0, 0.0};
    addPoint(fullInk, lab);
    for (int32_t i = 1; i <= 99; ++i) {
        const double d = i / 100.0;
        const double grey[3] = {d, d, d};
        lab[0] = table.interpolateChannel(grey, 0);
        if (lab[0] > points_[kL].back()) {
            const double device[3] = {1.0 - d, 1.0 - d, 1.0 - d};
            addPoint(device, lab);
        }
    }
    const double last = points_[kL].back();
    if (last < 100.0) {
        // Paper white closes the axis; a table whose white is not above its
        // last grey still gets a strictly rising end so the curves stay valid.
        const double white[3] = {1.0, 1.0, 1.0};
        const double noInk[3] = {0.0, 0.0, 0.0};
        const double paper = table.interpolateChannel(white, 0);
        lab[0] = paper > last ? paper : last + kMinimalRise;
        addPoint(noInk, lab);
    }
    finishCurves(smoothing);
    const int32_t lastIndex = static_cast<int32_t>(points_[kL].size()) - 1;
    blackEnd_ = pointAt(0);
    whiteEnd_ = pointAt(lastIndex);
    blackEndL_ = firstL_;
    whiteEndL_ = lastL_;
    neutralFraction_ = 1.0;
    valid_ = true;
    return true;
}

void GreyAxis::finishCurves(int32_t smoothing) {
    if (points_[kL].size() == 1) {
        // A single point is no curve: repeat it a hair lighter.
        double device[3] = {points_[kC][0], points_[kM][0], points_[kY][0]};
        double lab[3] = {points_[kL][0] + kMinimalRise, points_[kA][0], points_[kB][0]};
        addPoint(device, lab);
    }
    const int32_t last = static_cast<int32_t>(points_[kL].size()) - 1;
    if (smoothing > 0 && last > 3) {
        const int32_t width = std::min(smoothing, last - 2);
        for (int field : {kC, kM, kY}) {
            smoothOpen(last, points_[field].data(), width);
        }
    }
    const double* lightness = points_[kL].data();
    c_.set(last, lightness, points_[kC].data());
    m_.set(last, lightness, points_[kM].data());
    y_.set(last, lightness, points_[kY].data());
    a_.set(last, lightness, points_[kA].data());
    b_.set(last, lightness, points_[kB].data());
    chroma_.set(last, lightness, points_[kChroma].data());
    firstL_ = lightness[0];
    lastL_ = lightness[last];
}

EndPoint GreyAxis::pointAt(int32_t index) const {
    EndPoint point;
    point.device[0] = c_.knotValue(index);
    point.device[1] = m_.knotValue(index);
    point.device[2] = y_.knotValue(index);
    point.lab[0] = points_[kL][index];
    point.lab[1] = points_[kA][index];
    point.lab[2] = points_[kB][index];
    return point;
}

void GreyAxis::setEnds(double tolerance) {
    const int32_t last = static_cast<int32_t>(points_[kL].size()) - 1;
    const std::vector<double>& chroma = points_[kChroma];
    int32_t darkest = -1;
    int32_t lightest = -1;
    for (int32_t i = 0; i <= last; ++i) {
        if (chroma[i] <= tolerance) {
            darkest = i;
            break;
        }
    }
    for (int32_t i = last; i >= 0; --i) {
        if (chroma[i] <= tolerance) {
            lightest = i;
            break;
        }
    }
    // Tolerances from 9.5 up accept any axis as neutral; an axis with no
    // neutral point at all is judged as a whole as well.
    const bool wholeAxis = std::trunc(tolerance + 0.5) >= 10.0 || darkest < 0;
    if (wholeAxis) {
        darkest = 0;
        lightest = last;
    }
    blackEnd_ = pointAt(darkest);
    whiteEnd_ = pointAt(lightest);
    blackEndL_ = points_[kL][darkest];
    whiteEndL_ = points_[kL][lightest];
    neutralFraction_ = wholeAxis ? 1.0 : 1.0 - (blackEndL_ - firstL_) / (lastL_ - firstL_);
}

}  // namespace gamutforge
