// GamutSampler: the printer's colours on a regular lattice of device coordinates.
#include "separation/gamut_sampler.h"

namespace gamutforge {

namespace {

// Tables carry L*, a*, b* and at most a few companions; the evaluation buffer
// lives on the stack so sampling allocates nothing.
constexpr int32_t kMaxChannels = 16;

}  // namespace

bool GamutSampler::prepare(int32_t nodeCount) {
    if (nodeCount < 2) {
        return false;
    }
    if (nodeCount == nodes && !labGrid.failed() && !deviceGrid.failed()) {
        return true;
    }
    nodes = 0;
    if (!labGrid.resize(nodeCount, nodeCount, nodeCount, 3, 1.0, 1.0, 1.0) ||
        !deviceGrid.resize(nodeCount, nodeCount, nodeCount, 3, 1.0, 1.0, 1.0)) {
        return false;
    }
    nodes = nodeCount;
    return true;
}

bool GamutSampler::sampleRgbTable(int32_t nodeCount, const Grid3D& table,
                                  InterpolationMethod method) {
    if (table.failed() || table.channels() < 3 || table.channels() > kMaxChannels ||
        !prepare(nodeCount)) {
        return false;
    }
    const double last = nodes - 1;
    double out[kMaxChannels];
    for (int32_t k = 0; k < nodes; ++k) {
        for (int32_t j = 0; j < nodes; ++j) {
            for (int32_t i = 0; i < nodes; ++i) {
                const double x[3] = {i / last, j / last, k / last};
                const double inks[3] = {1.0 - x[0], 1.0 - x[1], 1.0 - x[2]};
                table.evaluate(inks, out, method);
                for (int32_t c = 0; c < 3; ++c) {
                    deviceGrid.set(i, j, k, c, x[c]);
                    labGrid.set(i, j, k, c, out[c]);
                }
            }
        }
    }
    return true;
}

bool GamutSampler::sampleCmykModel(int32_t nodeCount, Grid4D& model, double inkLimit, double black,
                                   InterpolationMethod method) {
    if (model.failed() || model.channels() < 3 || model.channels() > kMaxChannels ||
        !prepare(nodeCount)) {
        return false;
    }
    const double last = nodes - 1;
    // A black above the ink limit leaves no room for C, M and Y; scaling by a
    // negative allowance would print negative inks instead.
    const double allowance = inkLimit - black > 0.0 ? inkLimit - black : 0.0;
    double out[kMaxChannels];
    for (int32_t k = 0; k < nodes; ++k) {
        for (int32_t j = 0; j < nodes; ++j) {
            for (int32_t i = 0; i < nodes; ++i) {
                double point[4] = {1.0 - i / last, 1.0 - j / last, 1.0 - k / last, black};
                const double sum = point[0] + point[1] + point[2];
                if (sum > allowance) {
                    const double scale = allowance / sum;
                    point[0] *= scale;
                    point[1] *= scale;
                    point[2] *= scale;
                }
                model.evaluate(point, out, method);
                for (int32_t c = 0; c < 3; ++c) {
                    deviceGrid.set(i, j, k, c, point[c]);
                    labGrid.set(i, j, k, c, out[c]);
                }
            }
        }
    }
    return true;
}

}  // namespace gamutforge
