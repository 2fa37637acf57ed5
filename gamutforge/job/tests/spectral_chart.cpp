#include "spectral_chart.h"

#include <cmath>
#include <cstdio>
#include <memory>

namespace gamutforge {

namespace {

// CIE 1931 2° standard colorimetric observer, x̄, ȳ, z̄, and the relative
// spectral power of CIE standard illuminant D50, at 10 nm from 380 to 730 nm,
// as tabulated in CIE 15 (Colorimetry).
constexpr ChartSpectrum kXBar = {
    0.001368, 0.004243, 0.014310, 0.043510, 0.134380, 0.283900, 0.348280, 0.336200, 0.290800,
    0.195360, 0.095640, 0.032010, 0.004900, 0.009300, 0.063270, 0.165500, 0.290400, 0.433450,
    0.594500, 0.762100, 0.916300, 1.026300, 1.062200, 1.002600, 0.854450, 0.642400, 0.447900,
    0.283500, 0.164900, 0.087400, 0.046770, 0.022700, 0.011359, 0.005790, 0.002899, 0.001440};
constexpr ChartSpectrum kYBar = {
    0.000039, 0.000120, 0.000396, 0.001210, 0.004000, 0.011600, 0.023000, 0.038000, 0.060000,
    0.090980, 0.139020, 0.208020, 0.323000, 0.503000, 0.710000, 0.862000, 0.954000, 0.994950,
    0.995000, 0.952000, 0.870000, 0.757000, 0.631000, 0.503000, 0.381000, 0.265000, 0.175000,
    0.107000, 0.061000, 0.032000, 0.017000, 0.008210, 0.004102, 0.002091, 0.001047, 0.000520};
constexpr ChartSpectrum kZBar = {
    0.006450, 0.020050, 0.067850, 0.207400, 0.645600, 1.385600, 1.747060, 1.772110, 1.669200,
    1.287640, 0.812950, 0.465180, 0.272000, 0.158200, 0.078250, 0.042160, 0.020300, 0.008750,
    0.003900, 0.002100, 0.001650, 0.001100, 0.000800, 0.000340, 0.000190, 0.000050, 0.000020,
    0.0,      0.0,      0.0,      0.0,      0.0,      0.0,      0.0,      0.0,      0.0};
constexpr ChartSpectrum kD50 = {24.49,  29.87, 49.31,  56.51, 60.03, 57.82, 74.82,  87.25,  90.61,
                                91.37,  95.11, 91.96,  95.72, 96.61, 97.13, 102.10, 100.75, 102.32,
                                100.00, 97.74, 98.92,  93.50, 97.69, 99.27, 99.04,  95.72,  98.86,
                                95.67,  98.19, 103.00, 99.13, 87.38, 91.60, 92.89,  76.85,  86.51};

double logistic(double x) {
    return 1.0 / (1.0 + std::exp(-x));
}

// Paper and single-pass ink transmittances as smooth curves: cyan absorbs
// the red end, magenta a band in the green, yellow the blue end, black
// almost everything.
double paperReflectance(double nm) {
    return 0.90 - 0.10 * std::exp(-std::pow((nm - 380.0) / 40.0, 2.0));
}
double inkTransmittance(int ink, double nm) {
    switch (ink) {
        case 0:
            return 0.05 + 0.87 * logistic((585.0 - nm) / 18.0);
        case 1:
            return 1.0 - 0.90 * std::exp(-std::pow((nm - 545.0) / 40.0, 2.0));
        case 2:
            return 0.06 + 0.88 * logistic((nm - 495.0) / 12.0);
        default:
            return 0.10 + 0.02 * (nm - 380.0) / 350.0;
    }
}

}  // namespace

int chartWavelength(int band) {
    return 380 + 10 * band;
}

// Yule-Nielsen modified spectral Neugebauer model (n = 2) with Demichel
// weights: a halftone print is a mosaic of the sixteen ink overlaps, each
// paper seen through its inks twice (in and out), and light scattering in
// the paper is what the exponent stands for.
ChartSpectrum patchSpectrum(const std::array<double, 4>& inks) {
    constexpr double kYuleNielsen = 2.0;
    ChartSpectrum spectrum{};
    for (int band = 0; band < kChartBands; ++band) {
        const double nm = chartWavelength(band);
        double sum = 0.0;
        for (int primary = 0; primary < 16; ++primary) {
            double weight = 1.0;
            double reflectance = paperReflectance(nm);
            for (int ink = 0; ink < 4; ++ink) {
                if ((primary >> ink) & 1) {
                    weight *= inks[ink];
                    reflectance *= std::pow(inkTransmittance(ink, nm), 2.0);
                } else {
                    weight *= 1.0 - inks[ink];
                }
            }
            sum += weight * std::pow(reflectance, 1.0 / kYuleNielsen);
        }
        spectrum[band] = 100.0 * std::pow(sum, kYuleNielsen);
    }
    return spectrum;
}

std::array<double, 3> spectrumXyz(const ChartSpectrum& spectrum) {
    double norm = 0.0;
    std::array<double, 3> xyz = {0.0, 0.0, 0.0};
    for (int band = 0; band < kChartBands; ++band) {
        norm += kD50[band] * kYBar[band];
        xyz[0] += spectrum[band] * kD50[band] * kXBar[band];
        xyz[1] += spectrum[band] * kD50[band] * kYBar[band];
        xyz[2] += spectrum[band] * kD50[band] * kZBar[band];
    }
    for (double& v : xyz) {
        v /= norm;
    }
    return xyz;
}

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

void writeHeader(std::FILE* f, const char* columns, std::size_t count) {
    std::fprintf(f,
                 "CTI3\n\nDESCRIPTOR \"synthetic press chart\"\nBEGIN_DATA_FORMAT\n%s\n"
                 "END_DATA_FORMAT\nNUMBER_OF_SETS %zu\nBEGIN_DATA\n",
                 columns, count);
}

}  // namespace

bool writeSpectralCharts(const ChartFile& layout, const std::string& spectralPath,
                         const std::string& xyzPath) {
    const int id = layout.column("SAMPLE_ID");
    const int ink[4] = {layout.column("CMYK_C"), layout.column("CMYK_M"), layout.column("CMYK_Y"),
                        layout.column("CMYK_K")};
    if (id < 0 || ink[0] < 0 || ink[1] < 0 || ink[2] < 0 || ink[3] < 0) {
        return false;
    }
    const File spectral(std::fopen(spectralPath.c_str(), "w"));
    const File twin(std::fopen(xyzPath.c_str(), "w"));
    if (!spectral || !twin) {
        return false;
    }
    std::string columns = "SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K";
    for (int band = 0; band < kChartBands; ++band) {
        columns += " SPECTRAL_NM" + std::to_string(chartWavelength(band));
    }
    writeHeader(spectral.get(), columns.c_str(), layout.rows.size());
    writeHeader(twin.get(), "SAMPLE_ID CMYK_C CMYK_M CMYK_Y CMYK_K XYZ_X XYZ_Y XYZ_Z",
                layout.rows.size());
    for (const std::vector<double>& row : layout.rows) {
        const std::array<double, 4> amounts = {row[ink[0]] / 100.0, row[ink[1]] / 100.0,
                                               row[ink[2]] / 100.0, row[ink[3]] / 100.0};
        const ChartSpectrum spectrum = patchSpectrum(amounts);
        const std::array<double, 3> xyz = spectrumXyz(spectrum);
        for (std::FILE* f : {spectral.get(), twin.get()}) {
            std::fprintf(f, "%d %g %g %g %g", static_cast<int>(row[id]), row[ink[0]], row[ink[1]],
                         row[ink[2]], row[ink[3]]);
        }
        for (const double v : spectrum) {
            std::fprintf(spectral.get(), " %.5f", v);
        }
        std::fprintf(twin.get(), " %.5f %.5f %.5f\n", xyz[0], xyz[1], xyz[2]);
        std::fputc('\n', spectral.get());
    }
    bool written = true;
    for (std::FILE* f : {spectral.get(), twin.get()}) {
        written = std::fputs("END_DATA\n", f) >= 0 && std::fflush(f) == 0 && written;
    }
    return written;
}

}  // namespace gamutforge
