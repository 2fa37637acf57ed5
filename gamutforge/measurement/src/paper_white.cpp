// Paper white: finding the paper samples of a set and averaging them.
#include "measurement/paper_white.h"

#include <cstring>
#include <vector>

#include "measurement/measurement_set.h"

namespace gamutforge {

namespace {

bool isPaperWhite(const MeasurementSample& sample, int32_t deviceCount, double white) {
    for (int32_t j = 0; j < deviceCount; ++j) {
        if (sample.device[static_cast<std::size_t>(j)] != white) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool averagePaperWhite(MeasurementSet& set) {
    const FieldTable& table = set.fieldTable();
    const double white = std::strncmp(table.deviceSpace, "RGB", 3) == 0 ? 1.0 : 0.0;
    set.paperWhiteIndex = -1;

    std::vector<std::size_t> whites;
    for (std::size_t i = 0; i < set.samples.size(); ++i) {
        if (isPaperWhite(set.samples[i], table.deviceFieldCount, white)) {
            whites.push_back(i);
        }
    }
    if (whites.empty()) {
        return false;
    }
    set.paperWhiteIndex = static_cast<int32_t>(whites.front());

    const double count = static_cast<double>(whites.size());
    if (table.kind == MeasurementKind::Spectral && whites.size() > 1) {
        std::vector<double> mean(MeasurementSample::kSpectrumSize, 0.0);
        for (std::size_t i : whites) {
            const std::vector<double>& spectrum = set.samples[i].spectrum;
            for (std::size_t w = 0; w < mean.size() && w < spectrum.size(); ++w) {
                mean[w] += spectrum[w];
            }
        }
        for (double& value : mean) {
            value /= count;
        }
        for (std::size_t i : whites) {
            set.samples[i].spectrum = mean;
        }
    } else if (table.kind == MeasurementKind::Xyz && whites.size() > 1) {
        double sum[3] = {0.0, 0.0, 0.0};
        for (std::size_t i : whites) {
            sum[0] += set.samples[i].X;
            sum[1] += set.samples[i].Y;
            sum[2] += set.samples[i].Z;
        }
        for (std::size_t i : whites) {
            set.samples[i].X = sum[0] / count;
            set.samples[i].Y = sum[1] / count;
            set.samples[i].Z = sum[2] / count;
        }
    }
    return table.kind != MeasurementKind::None;
}

}  // namespace gamutforge
