// XYZ of a spectral measurement under D50 with the 2-degree observer.
#include "spectral_xyz.h"

#include <algorithm>
#include <numeric>

#include "base/spectral_tables.h"

using gamutforge::ColourTriple, gamutforge::kD50Table, gamutforge::kSpectralBandCount,
    gamutforge::SpectralTable, gamutforge::spectralWavelength, gamutforge::spectrumToXyz;

namespace profilereport {

std::array<double, 3> xyzFromSpectrum(const std::vector<double>& wavelengths,
                                      const std::vector<double>& values) {
    std::vector<std::size_t> order(wavelengths.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return wavelengths[a] < wavelengths[b]; });
    SpectralTable spectrum{};
    for (int32_t band = 0; band < kSpectralBandCount; ++band) {
        const double nm = spectralWavelength(band);
        if (order.empty()) {
            break;
        }
        if (nm <= wavelengths[order.front()]) {
            spectrum[band] = values[order.front()];
            continue;
        }
        if (nm >= wavelengths[order.back()]) {
            spectrum[band] = values[order.back()];
            continue;
        }
        std::size_t k = 1;
        while (wavelengths[order[k]] < nm) {
            ++k;
        }
        const double x0 = wavelengths[order[k - 1]];
        const double x1 = wavelengths[order[k]];
        const double y0 = values[order[k - 1]];
        const double y1 = values[order[k]];
        spectrum[band] = x1 == x0 ? y1 : y0 + (y1 - y0) * (nm - x0) / (x1 - x0);
    }
    const ColourTriple xyz = spectrumToXyz(spectrum.data(), kD50Table.data());
    return {xyz[0], xyz[1], xyz[2]};
}

}  // namespace profilereport
